/*
 * Each mathematical function is one row of kRows: an identifier, an optional phrase key, a kind, a
 * formula and a rule for the result's unit. MathematicalFunction::evaluate() dispatches on the
 * kind to one evaluator. The evaluator takes its arguments' decimals, applies the formula (through
 * doubles for the double kinds) and writes the result into a copy of the first argument.
 * inResultUnit() then checks or replaces the unit for the non-angle kinds. Sine, cosine and
 * tangent convert their argument to radians and take exact table values at whole quarter turns,
 * while the inverse functions give radians converted to degrees.
 */
#include "Functions/MathematicalFunctions.h"

#include "Platform/DecimalMath.h"
#include "Reading/Numbers.h"
#include "Units/UnitCatalogue.h"
#include "Units/UnitConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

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
    // The copy keeps the unit and every other attribute of `base`; only its "decimal" changes.
    return base.with(IsEquatable(number), keys::decimal);
}

Decimal fromDouble(double value)
{
    return Decimal::fromDouble(value);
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
double lnOf(double x)
{
    // ln(0) gives NaN instead of the −infinity std::log would give. NaN is the failure sign
    // Function.h describes, and evaluateInLine() turns it into a refusal.
    return x == 0 ? std::numeric_limits<double>::quiet_NaN() : std::log(x);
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

// Degree n, radicand x: x^(1/n); for a negative x and an odd integer n, −((−x)^(1/n)), the real
// root that pow() does not find.
double nthRootOf(double n, double x)
{
    // For example, n = 3 and x = -8: fmod gives 1, so the result is −(8^(1/3)) = −2. With n = -3,
    // fmod gives -1, and fabs still selects the real root. With n = 2 and x = -4, pow gives NaN.
    return x < 0 && std::fabs(std::fmod(n, 2.0)) == 1.0 ? -std::pow(-x, 1.0 / n) : std::pow(x, 1.0 / n);
}

// Base b, value x: log2(x) / log2(b); NaN in base 1.
double logOf(double b, double x)
{
    // The first argument is the base: "log 2 8" gives log2(8) / log2(2) = 3 / 1 = 3. A base of 1
    // has log2 0, which gives NaN instead of a division by zero.
    const double baseLog = std::log2(b);
    return baseLog == 0 ? std::numeric_limits<double>::quiet_NaN() : std::log2(x) / baseLog;
}

using Kind = MathematicalKind;

// The tangent's table entry at 90 and 270 degrees, where it has no value.
constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Rows are registered in this order. Each angle row's four table values are the results at 0, 90,
// 180 and 270 degrees.
constexpr MathematicalFunctionRow kRows[] = {
    {"sqrt", "sqrt.variants", Kind::Double, sqrtOf, ResultUnit::SquareRoot},
    {"root", nullptr, Kind::TwoDoubles, nthRootOf, ResultUnit::PlainNumbersOnly},
    {"cbrt", "cbrt.variants", Kind::Double, cbrtOf, ResultUnit::CubeRoot},
    {"abs", "abs.variants", Kind::Decimal, absOf},
    {"log", nullptr, Kind::TwoDoubles, logOf, ResultUnit::PlainNumbersOnly},
    {"ln", nullptr, Kind::Double, lnOf, ResultUnit::PlainNumbersOnly},
    {"fact", nullptr, Kind::Decimal, dm::factorial, ResultUnit::PlainNumbersOnly},
    {"sin", nullptr, Kind::Angle, AngleFormula{sinOf, {0, 1, 0, -1}}},
    {"cos", nullptr, Kind::Angle, AngleFormula{cosOf, {1, 0, -1, 0}}},
    {"tan", nullptr, Kind::Angle, AngleFormula{tanOf, {0, undefined, 0, undefined}}},
    {"arcsin", nullptr, Kind::InverseAngle, dm::arcsin},
    {"arccos", nullptr, Kind::InverseAngle, dm::arccos},
    {"arctan", nullptr, Kind::InverseAngle, arctanOf},
    {"sinh", nullptr, Kind::Decimal, dm::sinh, ResultUnit::PlainNumbersOnly},
    {"cosh", nullptr, Kind::Decimal, dm::cosh, ResultUnit::PlainNumbersOnly},
    {"tanh", nullptr, Kind::Decimal, dm::tanh, ResultUnit::PlainNumbersOnly},
    {"round", "round.variants", Kind::Decimal, roundOf},
    {"ceil", "ceil.variants", Kind::Double, ceilOf},
    {"floor", "floor.variants", Kind::Double, floorOf},
};

constexpr bool formulaFitsKind(const MathematicalFunctionRow &row)
{
    switch (row.kind) {
    case Kind::Double:
        return std::holds_alternative<DoubleFormula>(row.formula);
    case Kind::Angle:
        return std::holds_alternative<AngleFormula>(row.formula);
    case Kind::Decimal:
    case Kind::InverseAngle:
        return std::holds_alternative<DecimalFormula>(row.formula);
    case Kind::TwoDoubles:
        return std::holds_alternative<TwoDoublesFormula>(row.formula);
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}
// The table is constexpr, so a row whose formula alternative does not match its kind fails to
// compile instead of failing std::get in evaluate().
static_assert(std::ranges::all_of(kRows, formulaFitsKind), "a row's formula does not fit its kind");

// The evaluators, one per kind.

std::optional<Value> ofDouble(const QList<Value> &arguments, DoubleFormula formula)
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    // The argument goes through a double, so the result has at most a double's precision. The
    // first argument's unit stays on it until inResultUnit() settles it.
    return withNumber(arguments.front(), fromDouble(formula(x->toDouble())));
}

std::optional<Value> ofDecimal(const QList<Value> &arguments, DecimalFormula formula)
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    return withNumber(arguments.front(), formula(*x));
}

std::optional<Value> ofTwoDoubles(const QList<Value> &arguments, TwoDoublesFormula formula)
{
    const Decimal *first = number(arguments, 0);
    const Decimal *second = number(arguments, 1);
    if (!first || !second)
        return std::nullopt;
    // Both numbers are required: "root 3" alone, with no second number, gives empty.
    return withNumber(arguments.front(), fromDouble(formula(first->toDouble(), second->toDouble())));
}

// The whole number of quarter turns (0 to 3) that `radians` is, within the rounding of a double:
// an angle typed as 90 degrees or as pi / 2 radians reaches here a few units in the last place
// away from π/2, where the functions of doubles give 6E-17 for 0 and 1.6E16 for undefined.
std::optional<int> quarterTurns(double radians)
{
    // For example, 90 degrees arrives as about 1.5707963267948966 radians. The quotient is within
    // a few ulps of 1, so it rounds to 1 and sin takes 1 from its table.
    const double quarters = radians / (std::numbers::pi / 2);
    if (!std::isfinite(quarters))
        return std::nullopt;
    const double whole = std::nearbyint(quarters);
    // The tolerance scales with the size of the turn count, so many full turns still land on a
    // table value. An angle such as 45 degrees is far from any whole count and uses the formula.
    if (std::fabs(quarters - whole) >
        4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(whole)))
        return std::nullopt;
    // This folds the count into 0 to 3, negatives included: -1 becomes fmod(-1, 4) + 4 = 3, the
    // entry for 270 degrees.
    return static_cast<int>(std::fmod(std::fmod(whole, 4.0) + 4.0, 4.0));
}

std::optional<Value> ofAngle(const QList<Value> &arguments, Context &context, UnitConverter &angles,
                             const AngleFormula &formula)
{
    if (!number(arguments, 0))
        return std::nullopt;
    const Value &argument = arguments.front();
    // A plain number is taken in degrees: "sin 90" is the sine of 90 degrees, not of 90 radians.
    const Value angle = argument.withUnitIfMissing(degreeUnitId);
    const std::optional<Value> radians = angles.convert(angle, radianUnitId, context);
    // Empty when the argument's unit does not convert to radians.
    if (!radians)
        return std::nullopt;
    const Decimal *x = radians->decimal();
    if (!x)
        return std::nullopt;
    const double radiansValue = x->toDouble();
    const std::optional<int> quarters = quarterTurns(radiansValue);
    const double result = quarters ? formula.atQuarterTurns[*quarters] : formula.formula(radiansValue);
    // The unit is dropped: a sine or cosine is a plain number.
    return withNumber(argument.without(keys::unit), fromDouble(result));
}

std::optional<Value> toAngle(const QList<Value> &arguments, Context &context, UnitConverter &angles,
                             DecimalFormula radians)
{
    const Decimal *x = number(arguments, 0);
    if (!x)
        return std::nullopt;
    const Value angle =
        withNumber(arguments.front().with(IsEquatable(radianUnitId), keys::unit), radians(*x));
    if (std::optional<Value> degrees = angles.convert(angle, degreeUnitId, context))
        return degrees;
    return angle;
}

} // namespace

std::span<const MathematicalFunctionRow> mathematicalFunctions()
{
    // The span views the static table, so it stays valid for the whole program.
    return kRows;
}

MathematicalFunction::MathematicalFunction(const MathematicalFunctionRow &row, QStringList phrases,
                                           UnitConverter &unitConverter)
    : Function(QString::fromLatin1(row.id), std::move(phrases)), m_row(row), m_unitConverter(unitConverter)
{
}

std::optional<Value> MathematicalFunction::evaluate(const QList<Value> &arguments, Context &context)
{
    // The last argument passed to inResultUnit() is how many arguments the kind reads, so only
    // those have their units checked.
    switch (m_row.kind) {
    case Kind::Double:
        return inResultUnit(ofDouble(arguments, std::get<DoubleFormula>(m_row.formula)), arguments, 1);
    case Kind::Decimal:
        return inResultUnit(ofDecimal(arguments, std::get<DecimalFormula>(m_row.formula)), arguments, 1);
    case Kind::TwoDoubles:
        return inResultUnit(ofTwoDoubles(arguments, std::get<TwoDoublesFormula>(m_row.formula)), arguments,
                            2);
    case Kind::Angle:
        return ofAngle(arguments, context, m_unitConverter, std::get<AngleFormula>(m_row.formula));
    case Kind::InverseAngle:
        return toAngle(arguments, context, m_unitConverter, std::get<DecimalFormula>(m_row.formula));
    }
    return std::nullopt;
}

std::optional<Value> MathematicalFunction::inResultUnit(std::optional<Value> result,
                                                        const QList<Value> &arguments, qsizetype used) const
{
    // A Kept rule, or an empty result, passes through untouched.
    if (!result || m_row.resultUnit == ResultUnit::Kept)
        return result;
    for (qsizetype i = 0; i < used; ++i) {
        const QString *unit = arguments.at(i).unit();
        // Arguments without a unit impose nothing on the result.
        if (!unit)
            continue;
        const std::optional<QString> resultUnit =
            reading::unitOfFunctionResult(*unit, static_cast<int>(m_row.resultUnit), m_unitConverter);
        // Any used argument whose unit has no result unit under this row's rule refuses the whole
        // call.
        if (!resultUnit)
            return refused(Refusal::UnitNotTaken);
        // Only the first argument's unit is written into the result; the second argument's unit is
        // checked but never applied.
        if (i == 0)
            result = result->with(IsEquatable(*resultUnit), keys::unit);
    }
    return result;
}

std::optional<int> MathematicalFunction::argumentCount() const
{
    // Matches the evaluators: only TwoDoubles reads two numbers, and every other kind reads one.
    return m_row.kind == Kind::TwoDoubles ? 2 : 1;
}

} // namespace zalt
