#include "ArithmeticOperations.h"

#include "UnitConverter.h"

#include "Platform/DecimalMath.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

// The left operand brought into the right operand's unit, when the right one has a unit and a
// conversion path exists; otherwise the left operand as it is.
Value inRightUnit(const Value &lhs, const Value &rhs, const UnitConverter &converter, Context &context)
{
    const QString *unit = rhs.unit();
    if (!unit)
        return lhs;
    return converter.convert(lhs, *unit, context).value_or(lhs);
}

} // namespace

std::optional<Value> DecimalAdditionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    const Value left = inRightUnit(lhs, rhs, m_unitConverter, context);
    const Decimal *a = left.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return left.merging(rhs).with(IsEquatable(Decimal::add(*a, *b, kEngine)), keys::decimal);
}

std::optional<Value> DecimalSubtractionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    const Value zeroIfEmpty = lhs.isEmpty() ? Value::fromDecimal(Decimal()) : lhs;
    const Value left = inRightUnit(zeroIfEmpty, rhs, m_unitConverter, context);
    const Decimal *a = left.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return left.merging(rhs).with(IsEquatable(Decimal::subtract(*a, *b, kEngine)), keys::decimal);
}

std::optional<Value> DecimalMultiplicationOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return lhs.merging(rhs).with(IsEquatable(Decimal::multiply(*a, *b, kEngine)), keys::decimal);
}

std::optional<Value> DecimalDivisionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    const Value quotient = lhs.merging(rhs).with(IsEquatable(Decimal::divide(*a, *b, kEngine)), keys::decimal);
    return rhs.unit() ? quotient.without(keys::unit) : quotient;
}

std::optional<Value> ExponentOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return lhs.with(IsEquatable(platform::decimalmath::power(*a, *b)), keys::decimal);
}

std::optional<Value> ModuloOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return lhs.with(IsEquatable(platform::decimalmath::modulo(*a, *b)), keys::decimal);
}

} // namespace zalt
