#include "Operations/ArithmeticOperations.h"

#include "Platform/DecimalMath.h"
#include "Reading/Totals.h"
#include "Units/SpatialUnits.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <utility>

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

// The left operand brought into the right operand's unit, when the right one has a unit and a
// conversion path exists; otherwise the left operand as it is. A left operand in another unit
// that does not convert (a currency before its rates arrive) is no amount in the right one's:
// its number becomes NaN rather than the same number relabelled.
Value inRightUnit(const Value &lhs, const Value &rhs, const UnitConverter &converter, Context &context)
{
    const QString *unit = rhs.unit();
    if (!unit)
        return lhs;
    if (std::optional<Value> converted = converter.convert(lhs, *unit, context))
        return *converted;
    const QString *leftUnit = lhs.unit();
    if (leftUnit && *leftUnit != *unit)
        return lhs.with(IsEquatable(Decimal::notANumber()), keys::decimal);
    return lhs;
}

// The number of `value` in `unitId`; empty when it does not convert.
std::optional<Decimal> amountIn(const Value &value, const QString &unitId, const UnitConverter &converter,
                                Context &context)
{
    const std::optional<Value> converted = converter.convert(value, unitId, context);
    const Decimal *amount = converted ? converted->decimal() : nullptr;
    if (!amount || amount->isNaN())
        return std::nullopt;
    return *amount;
}

// `lhs` times or divided by `rhs`, both lengths, areas or volumes, as a `power` of one length:
// the left operand's length names the result, failing that the right one's, else the metre.
std::optional<Value> spatialCombination(const Value &lhs, const Value &rhs, int power,
                                        const UnitConverter &converter, Context &context)
{
    const int left = spatialDimension(converter, *lhs.unit());
    const int right = spatialDimension(converter, *rhs.unit());
    const bool product = power == left + right;
    QString length = QStringLiteral("m");
    QString target = QStringLiteral("m") + QString::number(power);
    for (const auto &[unit, dimension] : {std::pair(*lhs.unit(), left), std::pair(*rhs.unit(), right)}) {
        const std::optional<QString> side = lengthOf(converter, unit, dimension);
        const std::optional<QString> powered = !side        ? std::nullopt
                                               : power == 1 ? side
                                                            : poweredLength(converter, *side, power);
        if (powered) {
            length = *side;
            target = *powered;
            break;
        }
    }
    const auto unitFor = [&length](int dimension) {
        return dimension == 1 ? length : length + QString::number(dimension);
    };
    const std::optional<Decimal> a = amountIn(lhs, unitFor(left), converter, context);
    const std::optional<Decimal> b = amountIn(rhs, unitFor(right), converter, context);
    if (!a || !b || (!product && b->isZero()))
        return std::nullopt;
    const Decimal amount = product ? Decimal::multiply(*a, *b, kEngine) : Decimal::divide(*a, *b, kEngine);
    return lhs.merging(rhs).with(IsEquatable(amount), keys::decimal, IsEquatable(target), keys::unit);
}

// The operands' attributes with `amount` as the number. A right operand that brings nothing but
// its number leaves the left one's attributes as they are: one value made instead of two.
Value combined(const Value &left, const Value &right, const Decimal &amount)
{
    if (right.attributeCount() == 1 && right.decimal())
        return left.with(IsEquatable(amount), keys::decimal);
    return left.merging(right).with(IsEquatable(amount), keys::decimal);
}

} // namespace

std::optional<Value> DecimalAdditionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    const Value left = inRightUnit(lhs, rhs, m_unitConverter, context);
    const Decimal *a = left.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return combined(left, rhs, Decimal::add(*a, *b, kEngine));
}

std::optional<Value> DecimalSubtractionOperation::calculate(const Value &lhs, const Value &rhs,
                                                            Context &context)
{
    const Value zeroIfEmpty = lhs.isEmpty() ? Value::fromDecimal(Decimal()) : lhs;
    const Value left = inRightUnit(zeroIfEmpty, rhs, m_unitConverter, context);
    const Decimal *a = left.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    return combined(left, rhs, Decimal::subtract(*a, *b, kEngine));
}

std::optional<Value> DecimalMultiplicationOperation::calculate(const Value &lhs, const Value &rhs,
                                                               Context &context)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    if (lhs.unit() && rhs.unit()) {
        // A price times a quantity of anything else (8 h * $45): the amount of money.
        const bool leftPrice = m_unitConverter.isCurrency(*lhs.unit());
        const bool rightPrice = m_unitConverter.isCurrency(*rhs.unit());
        if (leftPrice != rightPrice) {
            const Value &price = leftPrice ? lhs : rhs;
            const Value &quantity = leftPrice ? rhs : lhs;
            return quantity.merging(price).with(IsEquatable(Decimal::multiply(*a, *b, kEngine)),
                                                keys::decimal);
        }
        return spatialProduct(lhs, rhs, context);
    }
    return combined(lhs, rhs, Decimal::multiply(*a, *b, kEngine));
}

std::optional<Value> DecimalMultiplicationOperation::spatialProduct(const Value &lhs, const Value &rhs,
                                                                    Context &context) const
{
    const int left = spatialDimension(m_unitConverter, *lhs.unit());
    const int right = spatialDimension(m_unitConverter, *rhs.unit());
    if (left == 0 || right == 0 || left + right > 3)
        return std::nullopt;
    return spatialCombination(lhs, rhs, left + right, m_unitConverter, context);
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
    if (lhsUnit && rhsUnit) {
        // An area or a volume over a smaller power of length: the remaining power (6 m2 / 2 m
        // is 3 m). Over a greater power the quotient is per length, which no unit shows.
        const int left = spatialDimension(m_unitConverter, *lhsUnit);
        const int right = spatialDimension(m_unitConverter, *rhsUnit);
        if (left > 0 && right > left)
            return std::nullopt;
        if (right > 0 && left > right)
            return spatialCombination(lhs, rhs, left - right, m_unitConverter, context);
    }
    if (lhsUnit && rhsUnit && *lhsUnit != *rhsUnit) {
        const std::optional<QString> leftBase = m_unitConverter.baseUnitId(*lhsUnit);
        const std::optional<QString> rightBase = m_unitConverter.baseUnitId(*rhsUnit);
        if (leftBase && rightBase && *leftBase == *rightBase) {
            // Two quantities of one kind: the divisor in the dividend's unit, so that the
            // quotient is their ratio.
            const std::optional<Decimal> converted = amountIn(rhs, *lhsUnit, m_unitConverter, context);
            if (!converted)
                return std::nullopt;
            divisor = *converted;
        } else {
            const Value quotient = combined(lhs, rhs, Decimal::divide(*a, divisor, kEngine));
            // A price over a quantity of anything else is a price per unit ($10 / 2 kg).
            if (m_unitConverter.isCurrency(*lhsUnit))
                return quotient.with(IsEquatable(*lhsUnit), keys::unit);
            // Of two other kinds (500 km / 8 l) the quotient is a kind no unit of the engine
            // measures: never the bare ratio of the numbers.
            return reading::quotientOfKinds(lhs, rhs, m_unitConverter);
        }
    }
    const Value quotient = combined(lhs, rhs, Decimal::divide(*a, divisor, kEngine));
    return rhsUnit ? quotient.without(keys::unit) : quotient;
}

std::optional<Value> ExponentOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b || rhs.unit())
        return std::nullopt;
    const QString *unit = lhs.unit();
    if (!unit)
        return lhs.with(IsEquatable(platform::decimalmath::power(*a, *b)), keys::decimal);
    if (*b == Decimal::one())
        return lhs;
    const std::optional<qint64> exponent = rhs.integer(keys::decimal);
    if (!exponent || !(*b == Decimal(static_cast<std::int64_t>(*exponent))) ||
        (*exponent != 2 && *exponent != 3) || spatialDimension(m_unitConverter, *unit) != 1)
        return std::nullopt;
    const std::optional<QString> powered = poweredLength(m_unitConverter, *unit, static_cast<int>(*exponent));
    if (!powered)
        return std::nullopt;
    return lhs.with(IsEquatable(platform::decimalmath::power(*a, *b)), keys::decimal, IsEquatable(*powered),
                    keys::unit);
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
