#pragma once

#include "Functions/Function.h"

#include <span>
#include <variant>

namespace zalt {

class UnitConverter;

// The functions that compute a number from numbers, one row each in `mathematicalFunctions()`.
// Each needs one argument ("root" and "log" two) holding a decimal, and gives nothing otherwise.
// The result is the first argument's value with its "decimal" replaced, so a numeral system or
// scale stays; its unit is what `ResultUnit` says, and the trigonometric functions have their own
// (see the kinds below).
//
// Each function computes one fixed way, and that way is visible in its digits:
// - in double precision (the decimal to the nearest double, the C library function, back
//   through Decimal::fromDouble): exact only to about 16 digits; NaN and infinities become
//   the NaN decimal;
// - with platform::decimalmath, or with Decimal itself: 38 digits.
// A failed computation (a root of a negative number, "ln" of 0, "log" in base 1, "arcsin" of
// 2, an overflowing factorial) gives the NaN decimal, never an empty result.

// How a row computes, and so which evaluator runs it.
enum class MathematicalKind {
    // x through a function of doubles.
    Double,
    // x through a function of decimals, keeping 38 digits.
    Decimal,
    // Two arguments through a function of doubles; the first (a root's degree, a logarithm's
    // base) gives the result its attributes.
    TwoDoubles,
    // Sine, cosine and tangent: the angle is taken in degrees when it has no unit and converted
    // to radians with the unit converter; a unit of another category makes the result NaN, a
    // unit the converter cannot place at all makes it empty. The result has no unit. At a whole
    // number of quarter turns (90°, π/2 within a double's rounding) the exact value is given:
    // sin 180 is 0, not 1.2E-16, and tan 90 is undefined (NaN), not 1.6E16.
    Angle,
    // Arcsine, arccosine, arctangent: x is read as a plain number whatever its unit, the function
    // gives radians, and the angle comes back in degrees through the unit converter (in radians
    // when it cannot be converted).
    InverseAngle,
};

using DoubleFormula = double (*)(double);
using DecimalFormula = Decimal (*)(const Decimal &);
using TwoDoublesFormula = double (*)(double, double);
// A function of an angle in radians, with its exact values at 0, 1, 2 and 3 quarter turns.
struct AngleFormula {
    DoubleFormula formula;
    double atQuarterTurns[4];
};

// What becomes of the argument's unit in the result (the angle kinds have rules of their own and
// take `Kept`): kept by the absolute value and the roundings; a square or cube root of an area or
// a volume is its length; the other functions take plain numbers only, and a unit (a percentage,
// a currency) refuses the call. The values are the degrees reading::unitOfFunctionResult takes.
enum class ResultUnit {
    Kept = 0,
    SquareRoot = 2,
    CubeRoot = 3,
    PlainNumbersOnly = -1,
};

// One built-in function of numbers. `formula` holds the alternative `kind` reads: a DoubleFormula
// for Double, an AngleFormula for Angle, a DecimalFormula for Decimal and InverseAngle, a
// TwoDoublesFormula for TwoDoubles (the source checks this at compile time).
struct MathematicalFunctionRow {
    const char *id;
    // The key of its phrases in the "Operations" table; null when the id is its only phrase.
    const char *phraseKey;
    MathematicalKind kind;
    std::variant<DoubleFormula, DecimalFormula, TwoDoublesFormula, AngleFormula> formula;
    ResultUnit resultUnit = ResultUnit::Kept;
};

// The rows in the order the calculator registers them (a later function takes over a phrase an
// earlier one shares).
std::span<const MathematicalFunctionRow> mathematicalFunctions();

// A function of the table. Stateless; the angle kinds read the calculator's unit converter,
// which outlives the function.
class MathematicalFunction final : public Function {
public:
    MathematicalFunction(const MathematicalFunctionRow &row, QStringList phrases,
                         UnitConverter &unitConverter);

    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override;

private:
    // `result` in the unit the row's `resultUnit` gives it from the first `used` arguments, or the
    // refusal of a unit the function cannot take.
    std::optional<Value> inResultUnit(std::optional<Value> result, const QList<Value> &arguments,
                                      qsizetype used) const;

    MathematicalFunctionRow m_row;
    UnitConverter &m_unitConverter;
};

} // namespace zalt
