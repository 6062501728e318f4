/*
 * Implements plain decimal arithmetic on values. Addition and subtraction first bring the left
 * operand into the right one's unit, and division converts only between units of one base. Each
 * operation declines (empty) when either operand lacks a decimal. Every result is built from the
 * left operand, merged with the right one for the four basic operations, with its decimal
 * replaced.
 */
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
    // A failed conversion is not an error here: the operation goes on with the left operand's own
    // number.
    return converter.convert(lhs, *unit, context).value_or(lhs);
}

// The number of `value` in `unitId`; empty when it does not convert.
std::optional<Decimal> amountIn(const Value &value, const QString &unitId, const UnitConverter &converter,
                                Context &context)
{
    const std::optional<Value> converted = converter.convert(value, unitId, context);
    const Decimal *amount = converted ? converted->decimal() : nullptr;
    // A conversion that yields NaN counts as no conversion, so the caller declines rather than
    // divide by NaN.
    if (!amount || amount->isNaN())
        return std::nullopt;
    return *amount;
}

} // namespace

std::optional<Value> DecimalAdditionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    // Example: "1 km + 500 m" brings 1 km into metres when the converter has that path, giving
    // 1000 + 500 = 1500.
    const Value left = inRightUnit(lhs, rhs, *m_unitConverter, context);
    const Decimal *a = left.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return left.merging(rhs).with(IsEquatable(Decimal::add(*a, *b, kEngine)), keys::decimal);
}

std::optional<Value> DecimalSubtractionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    // An empty left operand is replaced by a value holding a default Decimal, so a subtraction
    // with nothing on its left still has a number and is not declined.
    const Value zeroIfEmpty = lhs.isEmpty() ? Value::fromDecimal(Decimal()) : lhs;
    const Value left = inRightUnit(zeroIfEmpty, rhs, *m_unitConverter, context);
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
    // No unit conversion: the numbers multiply as they stand, and the attributes come from merging
    // both operands.
    return lhs.merging(rhs).with(IsEquatable(Decimal::multiply(*a, *b, kEngine)), keys::decimal);
}

std::optional<Value> DecimalDivisionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    Decimal divisor = *b;
    const QString *lhsUnit = lhs.unit();
    const QString *rhsUnit = rhs.unit();
    if (lhsUnit && rhsUnit && *lhsUnit != *rhsUnit) {
        // Two quantities of one kind: the divisor in the dividend's unit, so that the quotient
        // is their ratio. Of different kinds (100 km / 2 h) the numbers are divided as they are.
        const std::optional<QString> leftBase = m_unitConverter->baseUnitId(*lhsUnit);
        const std::optional<QString> rightBase = m_unitConverter->baseUnitId(*rhsUnit);
        // Example: "1 km / 500 m" shares a base, so 500 m becomes 0.5 km and the quotient is 2; a
        // divisor that does not convert declines.
        if (leftBase && rightBase && *leftBase == *rightBase) {
            const std::optional<Decimal> converted = amountIn(rhs, *lhsUnit, *m_unitConverter, context);
            if (!converted)
                return std::nullopt;
            divisor = *converted;
        }
    }
    const Value quotient = lhs.merging(rhs).with(IsEquatable(Decimal::divide(*a, divisor, kEngine)), keys::decimal);
    // Whenever the divisor has a unit, the quotient loses its unit, so "100 km / 2 h" gives 50
    // with no unit as well.
    return rhsUnit ? quotient.without(keys::unit) : quotient;
}

std::optional<Value> ExponentOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    // Only the left operand's attributes are kept; the right operand gives just its number.
    return lhs.with(IsEquatable(platform::decimalmath::power(*a, *b)), keys::decimal);
}

std::optional<Value> ModuloOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    // As with the power, the right operand contributes only its number, and the left operand's
    // unit stays.
    return lhs.with(IsEquatable(platform::decimalmath::modulo(*a, *b)), keys::decimal);
}

} // namespace zalt
