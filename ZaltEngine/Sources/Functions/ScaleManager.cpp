#include "Functions/ScaleManager.h"

namespace zalt {

ScaleManager::ScaleManager(StringRangeDetector &stringRangeDetector) : m_phraseDetector(stringRangeDetector)
{
    m_phraseDetector.setMaxWordsLookup(7);
}

const Scale *ScaleManager::scale(const QString &id) const
{
    const auto found = m_scales.constFind(id);
    return found == m_scales.cend() ? nullptr : &found.value();
}

void ScaleManager::add(const Scale &scale)
{
    for (const QString &phrase : scale.phrases())
        m_phraseDetector.add(phrase, scale.id(), true);
    m_scales.insert(scale.id(), scale);
}

} // namespace zalt
