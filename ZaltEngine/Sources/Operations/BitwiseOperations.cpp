/*
 * Implements the bitwise operators on decimal values. Each operation reads its operands as 64-bit
 * integers through integers() or shiftCount(), computes with the native integer operators, and
 * writes the result into a copy of the left value through withInteger(). An operand that holds no
 * decimal, or whose toInt64() gives nothing, makes the operation return empty, so the operator's
 * next candidate is tried.
 */
#include "Operations/BitwiseOperations.h"

#include <limits>

namespace zalt {

namespace {

struct Operands {
    qint64 left;
    qint64 right;
};

// Both operands must hold decimals and both must convert to 64 bits; either failing gives empty
// for the pair.
std::optional<Operands> integers(const Value &lhs, const Value &rhs)
{
    const Decimal *a = lhs.decimal();
    const Decimal *b = rhs.decimal();
    if (!a || !b)
        return std::nullopt;
    const std::optional<qint64> left = a->toInt64();
    const std::optional<qint64> right = b->toInt64();
    if (!left || !right)
        return std::nullopt;
    return Operands{*left, *right};
}

// Only the decimal key is replaced, so the left operand's unit and other attributes carry over to
// the result.
Value withInteger(const Value &lhs, qint64 result)
{
    return lhs.with(IsEquatable(Decimal(result)), keys::decimal);
}

// The shift count: min(count, 63); empty for a negative or non-numeric count. A count too
// large for 64 bits is more than 63.
std::optional<int> shiftCount(const Value &rhs)
{
    const Decimal *count = rhs.decimal();
    if (!count || count->isNaN() || count->isNegative())
        return std::nullopt;
    const std::optional<qint64> n = count->toInt64();
    // The clamp keeps the shift defined in C++, where shifting a 64-bit value by 64 or more bits
    // is undefined.
    return static_cast<int>(n ? std::min<qint64>(*n, 63) : 63);
}

} // namespace

std::optional<Value> BitwiseAndOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<Operands> operands = integers(lhs, rhs);
    return operands ? std::optional<Value>(withInteger(lhs, operands->left & operands->right)) : std::nullopt;
}

std::optional<Value> BitwiseOrOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<Operands> operands = integers(lhs, rhs);
    return operands ? std::optional<Value>(withInteger(lhs, operands->left | operands->right)) : std::nullopt;
}

std::optional<Value> BitwiseXorOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<Operands> operands = integers(lhs, rhs);
    return operands ? std::optional<Value>(withInteger(lhs, operands->left ^ operands->right)) : std::nullopt;
}

std::optional<Value> LeftShiftOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<int> n = shiftCount(rhs);
    const Decimal *a = lhs.decimal();
    if (!n || !a)
        return std::nullopt;
    const std::optional<qint64> left = a->toInt64();
    if (!left)
        return std::nullopt;
    // Multiplying by 2^n in 128 bits avoids shifting a negative number and cannot overflow: at
    // most 2^63 times 2^63 is 2^126. For example, 3 << 62 gives 3·2^62, above the qint64 maximum,
    // so the result is empty rather than wrapped.
    __extension__ typedef __int128 Int128;
    const Int128 shifted = static_cast<Int128>(*left) * (static_cast<Int128>(1) << *n);
    if (shifted > std::numeric_limits<qint64>::max() || shifted < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return withInteger(lhs, static_cast<qint64>(shifted));
}

std::optional<Value> RightShiftOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<int> n = shiftCount(rhs);
    const Decimal *a = lhs.decimal();
    if (!n || !a)
        return std::nullopt;
    const std::optional<qint64> left = a->toInt64();
    if (!left)
        return std::nullopt;
    // The shift rounds toward negative infinity on negative values: -5 >> 1 is -3.
    return withInteger(lhs, *left >> *n);
}

} // namespace zalt
