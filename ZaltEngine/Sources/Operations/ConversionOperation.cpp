/*
 * Implements "in". A span end or a range or ratio on the right is refused; a plain number shown as
 * a percentage is multiplied by 100; a unit on the right goes to the UnitConverter; anything else
 * merges the two values.
 */
#include "Operations/ConversionOperation.h"

#include "Reading/Operands.h"
#include "Units/UnitConverter.h"

namespace zalt {

namespace {

// The rounding used for the percentage product.
constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

} // namespace

std::optional<Value> ConversionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    // With nothing on the left there is no value to refuse, so the operation gives empty instead.
    if (reading::namesSpanEnd(rhs))
        return lhs.isEmpty() ? std::nullopt : std::optional<Value>(refused(Refusal::SideBySide));
    if (reading::namesRangeOrRatio(rhs))
        return lhs.isEmpty() ? std::nullopt : std::optional<Value>(refused(Refusal::NoUnitToConvertTo));
    const QString *unit = rhs.unit();
    // A plain number shown as a percentage is a fraction of one hundred ("3/4 in %" is 75%).
    if (reading::isPercentage(rhs) && !lhs.unit() && lhs.decimal())
        return lhs.merging(rhs).with(
            IsEquatable(Decimal::multiply(*lhs.decimal(), Decimal(qint64{100}), kEngine)), keys::decimal);
    if (unit) {
        std::optional<Value> converted = m_unitConverter.convert(lhs, *unit, context);
        // A left value without a unit whose conversion failed falls through to merging and takes
        // the unit; a left value with a unit returns the converter's answer, even an empty one.
        if (converted || lhs.unit())
            return converted;
    }
    return lhs.merging(rhs);
}

} // namespace zalt
