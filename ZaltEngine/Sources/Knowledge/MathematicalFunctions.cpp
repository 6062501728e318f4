#include "MathematicalFunctions.h"

#include "Platform/DecimalMath.h"
#include "UnitCatalogue.h"
#include "UnitConverter.h"

#include <cmath>

namespace zalt {

namespace {

namespace dm = platform::decimalmath;

// The decimal of argument `index`; nullptr when there is no such argument or it has none.
const Decimal *number(const QList<Value> &arguments, qsizetype index)
{
    return index < arguments.size() ? arguments.at(index).decimal() : nullptr;
}

// `base` with `number` as its "decimal".
Value withNumber(const Value &base, const Decimal &number)
{
    return base.with(IsEquatable(number), keys::decimal);
}

Decimal fromDouble(double value)
{
    return Decimal::fromDouble(value);
}

// One argument through a double function of the C library.
std::optional<Value> viaDouble(const QList<Value> &arguments, double (*function)(double))
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    return withNumber(arguments.front(), fromDouble(function(x->toDouble())));
}

// One argument through a decimal function.
std::optional<Value> viaDecimal(const QList<Value> &arguments, Decimal (*function)(const Decimal &))
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    return withNumber(arguments.front(), function(*x));
}

// The overloads of the C library need picking before they can be passed on.
double sqrtOf(double x)
{
    return std::sqrt(x);
}
double cbrtOf(double x)
{
    return std::cbrt(x);
}
double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double ceilOf(double x)
{
    return std::ceil(x);
}
double floorOf(double x)
{
    return std::floor(x);
}
Decimal arctanOf(const Decimal &x)
{
    return fromDouble(std::atan(x.toDouble()));
}
Decimal absOf(const Decimal &x)
{
    return decimals::abs(x);
}
Decimal roundOf(const Decimal &x)
{
    return x.rounded(0, platform::RoundingMode::Plain);
}

} // namespace

std::optional<Value> SqrtFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDouble(arguments, sqrtOf);
}

std::optional<Value> NthRootFunction::evaluate(const QList<Value> &arguments, Context &)
{
    const Decimal *degree = number(arguments, 0);
    const Decimal *radicand = number(arguments, 1);
    if (!degree || !radicand)
        return std::nullopt;
    const double n = degree->toDouble();
    const double x = radicand->toDouble();
    // An odd degree has a real root of a negative radicand, which pow() does not find.
    const double root =
        x < 0 && std::fabs(std::fmod(n, 2.0)) == 1.0 ? -std::pow(-x, 1.0 / n) : std::pow(x, 1.0 / n);
    return withNumber(arguments.front(), fromDouble(root));
}

std::optional<Value> CbrtFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDouble(arguments, cbrtOf);
}

std::optional<Value> AbsFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, absOf);
}

std::optional<Value> LogFunction::evaluate(const QList<Value> &arguments, Context &)
{
    const Decimal *base = number(arguments, 0);
    const Decimal *x = number(arguments, 1);
    if (!base || !x)
        return std::nullopt;
    const double baseLog = std::log2(base->toDouble());
    const Decimal result =
        baseLog == 0 ? Decimal::notANumber() : fromDouble(std::log2(x->toDouble()) / baseLog);
    return withNumber(arguments.front(), result);
}

std::optional<Value> LnFunction::evaluate(const QList<Value> &arguments, Context &)
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    const Decimal result = x->isZero() ? Decimal::notANumber() : fromDouble(std::log(x->toDouble()));
    return withNumber(arguments.front(), result);
}

std::optional<Value> FactorialFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, dm::factorial);
}

std::optional<Value> DirectTrigonometricFunction::evaluateAngle(const QList<Value> &arguments,
                                                                Context &context, double (*function)(double))
{
    if (!number(arguments, 0))
        return std::nullopt;
    const Value &argument = arguments.front();
    const Value angle = argument.withUnitIfMissing(degreeUnitId);
    const std::optional<Value> radians = m_unitConverter.convert(angle, radianUnitId, context);
    if (!radians)
        return std::nullopt;
    const Decimal *x = radians->decimal();
    if (!x)
        return std::nullopt;
    return withNumber(argument.without(keys::unit), fromDouble(function(x->toDouble())));
}

std::optional<Value> SinFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, sinOf);
}

std::optional<Value> CosFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, cosOf);
}

std::optional<Value> TanFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, tanOf);
}

std::optional<Value> InverseTrigonometricFunction::evaluateAngle(const QList<Value> &arguments,
                                                                 Context &context,
                                                                 Decimal (*radians)(const Decimal &))
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    const Value angle =
        withNumber(arguments.front().with(IsEquatable(radianUnitId), keys::unit), radians(*x));
    if (std::optional<Value> degrees = m_unitConverter.convert(angle, degreeUnitId, context))
        return degrees;
    return angle;
}

std::optional<Value> ArcsinFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, dm::arcsin);
}

std::optional<Value> ArccosFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, dm::arccos);
}

std::optional<Value> ArctanFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    return evaluateAngle(arguments, context, arctanOf);
}

std::optional<Value> SinhFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, dm::sinh);
}

std::optional<Value> CoshFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, dm::cosh);
}

std::optional<Value> TanhFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, dm::tanh);
}

std::optional<Value> RoundFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDecimal(arguments, roundOf);
}

std::optional<Value> CeilFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDouble(arguments, ceilOf);
}

std::optional<Value> FloorFunction::evaluate(const QList<Value> &arguments, Context &)
{
    return viaDouble(arguments, floorOf);
}

} // namespace zalt
