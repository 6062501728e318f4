#include "UnitManager.h"

#include "Unit.h"

namespace zalt {

UnitManager::UnitManager(StringRangeDetector &stringRangeDetector)
    : m_phraseDetector(stringRangeDetector)
{
    m_phraseDetector.setMaxWordsLookup(7);
}

std::optional<QString> UnitManager::format(const QString &unitId) const
{
    const auto found = m_formats.constFind(unitId);
    return found == m_formats.cend() ? std::nullopt : std::optional<QString>(found.value());
}

void UnitManager::add(const Unit &unit, bool wordPhrases)
{
    if (unit.phrases()) {
        for (const QString &phrase : *unit.phrases())
            m_phraseDetector.add(phrase, unit.id(), !wordPhrases);
    }
    if (unit.internationalSymbol())
        m_phraseDetector.add(*unit.internationalSymbol(), unit.id(), false);
    if (unit.localizedSymbol())
        m_phraseDetector.add(*unit.localizedSymbol(), unit.id(), false);
    if (unit.format())
        m_formats.insert(unit.id(), *unit.format());
}

} // namespace zalt
