#include "Operations/ConversionOperation.h"

#include "Units/UnitConverter.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

} // namespace

std::optional<Value> ConversionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    // A date or a time of day names no unit to convert to: "to" between two of them writes a
    // span ("9:00 to 17:30"), whose reading is not this.
    if (rhs.hasAttribute(keys::date))
        return std::nullopt;
    const QString *unit = rhs.unit();
    // A plain number shown as a percentage is a fraction of one hundred ("3/4 in %" is 75%).
    if (unit && *unit == QLatin1String("percent") && !lhs.unit() && lhs.decimal())
        return lhs.merging(rhs).with(
            IsEquatable(Decimal::multiply(*lhs.decimal(), Decimal(qint64{100}), kEngine)), keys::decimal);
    if (unit) {
        std::optional<Value> converted = m_unitConverter.convert(lhs, *unit, context);
        if (converted || lhs.unit())
            return converted;
    }
    return lhs.merging(rhs);
}

} // namespace zalt
