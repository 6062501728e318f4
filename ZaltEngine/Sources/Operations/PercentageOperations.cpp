/*
 * Implements the percentage operations on four rounded Decimal helpers and three frames. Each
 * frame picks the amount and the percentage from the operands, declines when a decimal is missing
 * or the percentage is on the wrong side, and puts the computed decimal back into one operand.
 * Each public calculate supplies only the formula for its frame.
 */
#include "Operations/PercentageOperations.h"

#include "Reading/Operands.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

// Built once and shared by every call that labels a result as a percentage.
const QString &percentUnit()
{
    static const QString unit = QStringLiteral("percent");
    return unit;
}

using reading::isPercentage;

Decimal hundred()
{
    return Decimal(std::int64_t{100});
}

Decimal add(const Decimal &a, const Decimal &b)
{
    return Decimal::add(a, b, kEngine);
}
Decimal subtract(const Decimal &a, const Decimal &b)
{
    return Decimal::subtract(a, b, kEngine);
}
Decimal multiply(const Decimal &a, const Decimal &b)
{
    return Decimal::multiply(a, b, kEngine);
}
Decimal divide(const Decimal &a, const Decimal &b)
{
    return Decimal::divide(a, b, kEngine);
}

// Replaces only the decimal; the unit and every other attribute of `value` stay as they are.
Value withDecimal(const Value &value, const Decimal &decimal)
{
    return value.with(IsEquatable(decimal), keys::decimal);
}

// The common frame of the six operators with the percentage on the left: P from lhs, X from
// rhs, the result in rhs.
template <typename Compute>
std::optional<Value> percentageOnTheLeft(const Value &lhs, const Value &rhs, Compute compute)
{
    const Decimal *p = lhs.decimal();
    const Decimal *x = rhs.decimal();
    // Only the left operand must be a percentage; the right one may be any value with a decimal, a
    // percentage included.
    if (!p || !x || !isPercentage(lhs))
        return std::nullopt;
    // Example: "20% of 50" gives p = 20, x = 50 and the result 10, carried in the right operand so
    // that a unit of the 50 stays.
    return withDecimal(rhs, compute(*p, *x));
}

// The common frame of the three "as a %" operators: x from lhs in rhs's unit, y from rhs.
template <typename Compute>
std::optional<Value> amountAsAPercentage(const Value &lhs, const Value &rhs, const UnitConverter &converter,
                                         Context &context, Compute compute)
{
    Value converted = lhs;
    // A unit-less right operand leaves the left one unconverted, whatever its unit; a failed
    // conversion declines the whole operation.
    if (const QString *unit = rhs.unit()) {
        std::optional<Value> inUnit = converter.convert(lhs, *unit, context);
        if (!inUnit)
            return std::nullopt;
        converted = std::move(*inUnit);
    }
    const Decimal *x = converted.decimal();
    const Decimal *y = rhs.decimal();
    if (!x || !y)
        return std::nullopt;
    // The decimal comes from the converted left operand, but the attributes come from the original
    // one merged with the right, and the unit is then forced to percent.
    return withDecimal(lhs.merging(rhs), compute(*x, *y)).with(IsEquatable(percentUnit()), keys::unit);
}

// The common frame of the readings of "+", "-" and "*": X from lhs, P from rhs, the result in lhs.
template <typename Compute>
std::optional<Value> percentageOnTheRight(const Value &lhs, const Value &rhs, bool percentLeftAllowed,
                                          Compute compute)
{
    const Decimal *x = lhs.decimal();
    const Decimal *p = rhs.decimal();
    // With percentLeftAllowed false, "10% + 5%" declines here so that a later candidate adds the
    // two as plain numbers.
    if (!x || !p || !isPercentage(rhs) || (!percentLeftAllowed && isPercentage(lhs)))
        return std::nullopt;
    return withDecimal(lhs, compute(*x, *p));
}

// X × P / 100.
Decimal share(const Decimal &x, const Decimal &p)
{
    // Example: x = 200 and p = 15 give 200 × 0.15 = 30.
    return multiply(x, divide(p, hundred()));
}

} // namespace

std::optional<Value> PercentOfOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    return percentageOnTheLeft(lhs, rhs, [](const Decimal &p, const Decimal &x) { return share(x, p); });
}

std::optional<Value> PercentOnOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    return percentageOnTheLeft(lhs, rhs,
                               [](const Decimal &p, const Decimal &x) { return add(x, share(x, p)); });
}

std::optional<Value> PercentOffOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    return percentageOnTheLeft(lhs, rhs,
                               [](const Decimal &p, const Decimal &x) { return subtract(x, share(x, p)); });
}

std::optional<Value> PercentOfWhatOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    // Example: "20% of what is 10" is 10 / 0.2 = 50.
    return percentageOnTheLeft(
        lhs, rhs, [](const Decimal &p, const Decimal &x) { return divide(x, divide(p, hundred())); });
}

std::optional<Value> PercentOnWhatOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    return percentageOnTheLeft(lhs, rhs, [](const Decimal &p, const Decimal &x) {
        // Example: "20% on what is 60" is 6000 / 120 = 50.
        return divide(multiply(x, hundred()), add(hundred(), p));
    });
}

std::optional<Value> PercentOffWhatOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    return percentageOnTheLeft(lhs, rhs, [](const Decimal &p, const Decimal &x) {
        // Example: "20% off what is 40" is 4000 / 80 = 50.
        return divide(multiply(x, hundred()), subtract(hundred(), p));
    });
}

std::optional<Value> AsAPercentOfOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    return amountAsAPercentage(lhs, rhs, m_unitConverter, context, [](const Decimal &x, const Decimal &y) {
        // Example: "60 as a % of 50" is 60 / 50 × 100 = 120, with the unit percent.
        return multiply(divide(x, y), hundred());
    });
}

std::optional<Value> AsAPercentOnOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    return amountAsAPercentage(lhs, rhs, m_unitConverter, context, [](const Decimal &x, const Decimal &y) {
        // Example: "60 as a % on 50" is 10 / 50 × 100 = 20.
        return multiply(divide(subtract(x, y), y), hundred());
    });
}

std::optional<Value> AsAPercentOffOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    return amountAsAPercentage(lhs, rhs, m_unitConverter, context, [](const Decimal &x, const Decimal &y) {
        // Example: "40 as a % off 50" is 10 / 50 × 100 = 20.
        return multiply(divide(subtract(y, x), y), hundred());
    });
}

std::optional<Value> PercentageAdditionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    // Example: "50 + 10%" is 50 + 5 = 55, kept in the left operand with its unit.
    return percentageOnTheRight(lhs, rhs, false,
                                [](const Decimal &x, const Decimal &p) { return add(x, share(x, p)); });
}

std::optional<Value> PercentageSubtractionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    // Example: "50 − 10%" is 50 − 5 = 45.
    return percentageOnTheRight(lhs, rhs, false,
                                [](const Decimal &x, const Decimal &p) { return subtract(x, share(x, p)); });
}

std::optional<Value> PercentageMultiplicationOperation::calculate(const Value &lhs, const Value &rhs,
                                                                  Context &)
{
    const auto times = [](const Decimal &x, const Decimal &p) { return share(x, p); };
    // With the percentage on the right, the left operand is the amount even when it is a
    // percentage too, so "10% × 10%" keeps the left 10% and gives 1%.
    if (isPercentage(rhs))
        return percentageOnTheRight(lhs, rhs, true, times);
    // Otherwise the operands swap roles: the left must be the percentage and the right, known here
    // not to be one, is the amount, so "20% × 50" gives 10 in the attributes of the 50.
    return percentageOnTheRight(rhs, lhs, false, times);
}

std::optional<Value> PercentageDivisionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    // Example: "50 / 10%" is 50 / 0.1 = 500.
    return percentageOnTheRight(
        lhs, rhs, false, [](const Decimal &x, const Decimal &p) { return divide(x, divide(p, hundred())); });
}

} // namespace zalt
