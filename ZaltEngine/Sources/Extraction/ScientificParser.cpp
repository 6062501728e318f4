#include "ScientificParser.h"

#include "DecimalParser.h"

namespace zalt {

using platform::Decimal;
using platform::RoundingBehavior;

std::optional<Decimal> ScientificParser::decimalNumberFromString(const QString &string) const
{
    const QList<QStringView> parts = QStringView(string).split(u'e', Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return std::nullopt;
    const Decimal mantissa = m_decimalParser.decimalNumberFromString(parts[0].toString());
    const Decimal exponent = m_decimalParser.decimalNumberFromString(parts[1].toString());
    if (mantissa.isNaN() || exponent.isNaN())
        return std::nullopt;
    const std::optional<std::int64_t> power = exponent.toInt64();
    if (!power || *power >= 32767 || *power <= -32767)
        return std::nullopt;
    return Decimal::multiplyByPowerOf10(mantissa, static_cast<std::int16_t>(*power),
                                        RoundingBehavior::engine());
}

} // namespace zalt
