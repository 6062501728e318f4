#pragma once

#include "Function.h"

#include <memory>

namespace zalt {

class UnitConverter;

// The functions that compute a number from numbers. Each needs one argument ("root" and
// "log" two) holding a decimal, and gives nothing otherwise. The result is the first
// argument's value with its "decimal" replaced, so a unit, numeral system or scale stays;
// the trigonometric functions are the exception for the unit (see below).
//
// Each function computes one fixed way, and that way is visible in its digits:
// - in double precision (the decimal to the nearest double, the C library function, back
//   through Decimal::fromDouble): exact only to about 16 digits; NaN and infinities become
//   the NaN decimal;
// - with platform::decimalmath, or with Decimal itself: 38 digits.
// A failed computation (a root of a negative number, "ln" of 0, "log" in base 1, "arcsin" of
// 2, an overflowing factorial) gives the NaN decimal, never an empty result.
//
// Stateless; the trigonometric functions read the calculator's unit converter.

// The common frame: a function of numbers reads one argument unless it says otherwise.
class MathematicalFunction : public Function {
public:
    using Function::Function;
    std::optional<int> argumentCount() const override { return 1; }
};

// √x, double.
class SqrtFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// Degree n, radicand x: x^(1/n) in double; for a negative x and an odd integer n, −((−x)^(1/n)).
// Built on the degree's value.
class NthRootFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 2; }
};

// ∛x, double (negative for a negative x).
class CbrtFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// |x| in the decimal type (NaN stays NaN).
class AbsFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// Base b, value x: log2(x) / log2(b) in double; NaN when b is 1. Built on the base's value.
class LogFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 2; }
};

// ln x in double; NaN for 0.
class LnFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// x! with decimalmath::factorial (exact for integers, gamma(x + 1) otherwise).
class FactorialFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// Sine, cosine and tangent in double. The angle is taken in degrees when it has no unit and
// converted to radians with the unit converter; a unit of another
// category makes the result NaN, a unit the converter cannot place at all makes it empty.
// The result has no unit.
class DirectTrigonometricFunction : public MathematicalFunction {
public:
    DirectTrigonometricFunction(UnitConverter &unitConverter, QString id, QStringList phrases)
        : MathematicalFunction(std::move(id), std::move(phrases)), m_unitConverter(unitConverter)
    {
    }
    UnitConverter &unitConverter() const { return m_unitConverter; }

protected:
    std::optional<Value> evaluateAngle(const QList<Value> &arguments, Context &context,
                                       double (*function)(double));

private:
    UnitConverter &m_unitConverter;
};

class SinFunction final : public DirectTrigonometricFunction {
public:
    using DirectTrigonometricFunction::DirectTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class CosFunction final : public DirectTrigonometricFunction {
public:
    using DirectTrigonometricFunction::DirectTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class TanFunction final : public DirectTrigonometricFunction {
public:
    using DirectTrigonometricFunction::DirectTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// Arcsine and arccosine (decimalmath, NaN outside −1 … 1) and arctangent (double). The
// argument is read as a plain number whatever its unit; the angle comes back in degrees
// through the unit converter, or in radians when it cannot be converted.
class InverseTrigonometricFunction : public MathematicalFunction {
public:
    InverseTrigonometricFunction(UnitConverter &unitConverter, QString id,
                                 QStringList phrases)
        : MathematicalFunction(std::move(id), std::move(phrases)), m_unitConverter(unitConverter)
    {
    }
    UnitConverter &unitConverter() const { return m_unitConverter; }

protected:
    // `radians` gives the angle of the argument's number.
    std::optional<Value> evaluateAngle(const QList<Value> &arguments, Context &context,
                                       Decimal (*radians)(const Decimal &));

private:
    UnitConverter &m_unitConverter;
};

class ArcsinFunction final : public InverseTrigonometricFunction {
public:
    using InverseTrigonometricFunction::InverseTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class ArccosFunction final : public InverseTrigonometricFunction {
public:
    using InverseTrigonometricFunction::InverseTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class ArctanFunction final : public InverseTrigonometricFunction {
public:
    using InverseTrigonometricFunction::InverseTrigonometricFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// Hyperbolic sine, cosine and tangent with decimalmath.
class SinhFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class CoshFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

class TanhFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// To the nearest integer, halves away from zero, in the decimal type (2.5 gives 3, −2.5 −3).
class RoundFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// The smallest integer not below x, double.
class CeilFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// The largest integer not above x, double.
class FloorFunction final : public MathematicalFunction {
public:
    using MathematicalFunction::MathematicalFunction;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

} // namespace zalt
