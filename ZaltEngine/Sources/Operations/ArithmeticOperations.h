#pragma once

#include "Operations/Operation.h"

#include <memory>

namespace zalt {

class UnitConverter;

// The plain meanings of "+", "-", "*", "/", "^" and "mod" on decimal values. Sums and
// differences first bring the left operand into the right operand's unit; results carry the
// attributes of both operands, the right one winning. All arithmetic rounds to nearest
// at 38 significant digits.

class DecimalAdditionOperation final : public Operation {
public:
    explicit DecimalAdditionOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// A left operand without attributes counts as 0 (a leading minus).
class DecimalSubtractionOperation final : public Operation {
public:
    explicit DecimalSubtractionOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// A quantity times a plain number keeps its unit. A price times a quantity of anything else is
// the amount of money (8 h * $45 is $360). Two lengths give an area, a length and an area a
// volume, in the square or cube of the left operand's length (2 m * 3 m is 6 m²); any other
// product of two quantities with units has no meaning here and no result.
class DecimalMultiplicationOperation final : public Operation {
public:
    explicit DecimalMultiplicationOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    std::optional<Value> spatialProduct(const Value &lhs, const Value &rhs, Context &context) const;

    UnitConverter &m_unitConverter;
};

// A divisor with a unit removes the unit from the quotient (10 m / 2 m is 5). Two quantities
// of one kind give their ratio, the divisor first converted into the dividend's unit (1 m / 25
// cm is 4); no result when that conversion fails. An area or a volume over a length (or a
// volume over an area) keeps the remaining power of length (6 m2 / 2 m is 3 m). A price over a
// quantity of another kind keeps the price's currency ($10 / 2 kg is $5); two other kinds make
// a kind the engine has no unit for, and give nothing (reading::quotientOfKinds()).
class DecimalDivisionOperation final : public Operation {
public:
    explicit DecimalDivisionOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// The power keeps the left operand's attributes only. A quantity's power is the product of as
// many quantities: a length squared or cubed is an area or a volume in the square or cube of that
// length ((3 m)^2 is 9 m²), the first power is the quantity itself, and any other power of a
// quantity has no result, nor has an exponent with a unit: 9 m or $25 would be wrong numbers.
class ExponentOperation final : public Operation {
public:
    explicit ExponentOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// The remainder has the sign of the divisor; keeps the left operand's attributes.
class ModuloOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

} // namespace zalt
