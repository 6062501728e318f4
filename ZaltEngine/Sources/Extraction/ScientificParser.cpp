/*
 * Splits scientific-notation text at its single e or E, reads both halves with the decimal parser,
 * and scales the mantissa by ten to the whole exponent.
 */
#include "Extraction/ScientificParser.h"

#include "Core/DecimalParser.h"

namespace zalt {

using platform::Decimal;
using platform::RoundingBehavior;

std::optional<Decimal> ScientificParser::decimalNumberFromString(const QString &string) const
{
    qsizetype e = -1;
    for (qsizetype i = 0; i < string.size(); ++i) {
        if (string.at(i) == u'e' || string.at(i) == u'E') {
            // A second e or E ends the scan with no result, so "1e2e3" is rejected rather than
            // split twice.
            if (e >= 0)
                return std::nullopt;
            e = i;
        }
    }
    if (e < 0)
        return std::nullopt;
    const Decimal mantissa = m_decimalParser.decimalNumberFromString(QStringView(string).first(e));
    const Decimal exponent = m_decimalParser.decimalNumberFromString(QStringView(string).sliced(e + 1));
    if (mantissa.isNaN() || exponent.isNaN())
        return std::nullopt;
    const std::optional<std::int64_t> power = exponent.toInt64();
    // The open bounds keep the power inside the int16 the scaling takes. For "1.5e3" the mantissa
    // is 1.5, the power is 3, and the result is 1500.
    if (!power || *power >= 32767 || *power <= -32767)
        return std::nullopt;
    return Decimal::multiplyByPowerOf10(mantissa, static_cast<std::int16_t>(*power),
                                        RoundingBehavior::engine());
}

} // namespace zalt
