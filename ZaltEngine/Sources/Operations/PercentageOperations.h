#pragma once

#include "Operations/Operation.h"

#include <memory>

namespace zalt {

class UnitConverter;

// What percentages mean. A percentage is a value whose "unit" is "percent" and whose decimal is
// the number of percent (20 for twenty percent). Every step rounds to nearest at 38 significant
// digits; a division by zero gives NaN. Each operation declines (empty) when an operand has no decimal or the
// percentage is not where the operation needs it.

// The six word operators with the percentage on the left, P % <op> X. The result is the right
// operand with the computed decimal (its unit and other attributes kept).

// P % of X = X × P / 100.
class PercentOfOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// P % on X = X + X × P / 100.
class PercentOnOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// P % off X = X − X × P / 100.
class PercentOffOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// P % of what is X: the amount of which X is P percent, X / (P / 100).
class PercentOfWhatOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// P % on what is X: the amount that P percent on gives X, X × 100 / (100 + P).
class PercentOnWhatOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// P % off what is X: the amount that P percent off gives X, X × 100 / (100 − P).
class PercentOffWhatOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// An amount as a percentage of another, x <op> y. The left operand is first brought into the
// right operand's unit (a unit-less one takes it; incompatible units give NaN; no conversion
// path: declined). The result is the unconverted left operand merged with the right one, with
// the percentage as decimal and "unit" = "percent".

// x as a % of y = x / y × 100.
class AsAPercentOfOperation final : public Operation {
public:
    explicit AsAPercentOfOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// x as a % on y = (x − y) / y × 100.
class AsAPercentOnOperation final : public Operation {
public:
    explicit AsAPercentOnOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// x as a % off y = (y − x) / y × 100.
class AsAPercentOffOperation final : public Operation {
public:
    explicit AsAPercentOffOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

// The percentage readings of "+", "-", "*" and "/", asked before plain arithmetic: an amount
// and a percentage on the right (on either side for "*"). The result is the amount with the
// computed decimal.

// X + P % = X + X × P / 100. Declines when the left operand is itself a percentage (10% + 5% is
// plain addition).
class PercentageAdditionOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// X − P % = X − X × P / 100. Declines like the addition.
class PercentageSubtractionOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// X × P % = P % × X = X × P / 100: a percentage is its fraction on either side. With two
// percentages the left one is the amount (10% × 10% is 1%).
class PercentageMultiplicationOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// X ÷ P % = X / (P / 100). Declines when the left operand is itself a percentage: 10% ÷ 2 is 5%,
// and 10% ÷ 5% is the plain ratio 2.
class PercentageDivisionOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

} // namespace zalt
