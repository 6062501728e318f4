/*
 * Scales numbers by a scale's multiple and power of ten, and keeps the calculator's scales. add()
 * files each phrase with the phrase detector under the scale's identifier and stores the scale by
 * identifier; scale() looks one up by that identifier.
 */
#include "Functions/ScaleManager.h"

#include <limits>

namespace zalt {

Decimal Scale::scaled(const Decimal &number) const
{
    constexpr platform::RoundingBehavior engine = platform::RoundingBehavior::engine();
    // The power-of-ten step takes a 16-bit exponent, so a ratio beyond it has no representable
    // result.
    if (m_ratio < std::numeric_limits<std::int16_t>::min() ||
        m_ratio > std::numeric_limits<std::int16_t>::max())
        return Decimal::notANumber();
    const Decimal multiplied =
        m_multiple == 1 ? number
                        : Decimal::multiply(number, Decimal(static_cast<std::int64_t>(m_multiple)), engine);
    // For "half 50": 50 × 5 = 250, then 250 × 10^-1 = 25.
    return m_ratio == 0
               ? multiplied
               : Decimal::multiplyByPowerOf10(multiplied, static_cast<std::int16_t>(m_ratio), engine);
}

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
