#pragma once

#include "Operations/Operation.h"

namespace zalt {

// Bitwise operations on the 64-bit integer parts (fractions dropped toward zero) of two
// decimals. An operand whose integer part does not fit 64 bits, or a left shift whose result
// would not fit, gives no result rather than a wrapped number. Results keep the left
// operand's attributes.

class BitwiseAndOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

class BitwiseOrOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

class BitwiseXorOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// Shifts by min(count, 63) bits; a negative count does not apply.
class LeftShiftOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

// Arithmetic shift (the sign bit is copied) by min(count, 63) bits.
class RightShiftOperation final : public Operation {
public:
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;
};

} // namespace zalt
