#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace platform {

namespace detail {
struct DecimalCore;
}

// A 128-bit unsigned integer; holds any 38-digit mantissa.
__extension__ typedef unsigned __int128 UInt128;

// How a result is brought to a given number of digits.
enum class RoundingMode {
    Plain,  // to nearest, a tie away from zero
    Down,   // toward negative infinity
    Up,     // toward positive infinity
    Bankers // to nearest, a tie to the even digit
};

// A rounding behaviour: a mode and a scale (digits kept after the decimal point).
// kNoScale keeps every digit the 38-digit mantissa can hold.
struct RoundingBehavior {
    static constexpr int kNoScale = 32767;
    RoundingMode mode = RoundingMode::Plain;
    int scale = kNoScale;

    static constexpr RoundingBehavior plain() { return {RoundingMode::Plain, kNoScale}; }
    // The engine's arithmetic: to nearest at the 38th significant digit, at every magnitude (a
    // scale would leave a tiny value fewer digits, or none).
    static constexpr RoundingBehavior engine() { return plain(); }
};

// A decimal floating-point number: sign × mantissa × 10^exponent with at most 38
// significant digits and an exponent in -128..127, or not-a-number (NaN).
//
// Every arithmetic operation computes the exact result (for division: enough digits and the
// remainder to round it correctly), rounds it to 38 significant digits with the behaviour's
// mode, then to the behaviour's scale with the same mode.
// Nothing throws: division by zero, overflow (beyond (10^38 - 1) × 10^127) and underflow give
// NaN, NaN in gives NaN out. No digit lies below 10^-128, so below 10^-90 a number holds fewer
// digits: a result whose digits all fit stays exact (1.5e-127, 1e-128), one that would lose some
// keeps those above the floor, rounded, and knows how many it holds (heldDigits(): 28 for
// 1e-100 / 3, 3 for 2e-125 / 3); one with no digit left above the floor underflows (1e-200,
// 5e-129), since zero would misstate it. A result made of such a number holds no more digits
// than it does (a product, a quotient, a power), or than its lowest known digit leaves (a sum).
// Zero has no sign.
// A number may keep trailing zeros in its mantissa (1.50 as 150 × 10^-2): mantissa() and
// exponent() give that representation, while equality, order and printing are numeric.
// Values are small and trivially copyable, with no shared state: safe on any thread.
class Decimal {
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -128;
    static constexpr int kMaxExponent = 127;

    constexpr Decimal() = default; // zero
    explicit Decimal(std::int64_t value);

    static Decimal zero() { return Decimal(); }
    static Decimal one() { return Decimal(std::int64_t{1}); }
    static Decimal notANumber();

    static Decimal fromUInt64(std::uint64_t value);
    // The shortest decimal text that reads back as the same double (0.1 is 0.1, 1e20 is 1e20).
    // NaN, infinities and doubles beyond the range (above, or below 10^-128) give NaN; below
    // 10^-111 the exponent floor leaves fewer than 17 digits.
    static Decimal fromDouble(double value);
    // Reads plain and exponent notation with "." as the decimal point ("1.5", "-0.001",
    // "1.5e3", "+2", ".5", "5."): an optional sign, ASCII digits with at most one point, an
    // optional exponent ("e" or "E", optional sign, digits). The whole text must be the number
    // (no spaces). An over-long text keeps its 38 leading digits, rounded plainly; a number
    // beyond the range, above or below, gives NaN. Anything else (empty,
    // garbage, lone signs, "1e", "1.2.3") gives NaN. Linear in the text's length.
    static Decimal fromString(QStringView text);
    // Builds sign × mantissa × 10^exponent, normalising to 38 digits (plain rounding).
    static Decimal fromParts(bool negative, UInt128 mantissa, int exponent);

    bool isNaN() const { return m_nan; }
    // How many of its leading digits are known: kMaxDigits for every number but one rounded at
    // the floor below 10^-90, or made of one (see above), which holds fewer.
    int heldDigits() const { return m_held == 0 ? kMaxDigits : m_held; }
    // This number known to no more than `digits` (>= 1) leading digits: for what is computed from
    // one that holds fewer than all, outside this type's own arithmetic. NaN and zero stay.
    Decimal heldTo(int digits) const;
    bool isZero() const { return !m_nan && m_mantissa == 0; }
    // False for NaN and zero.
    bool isNegative() const { return !m_nan && m_negative && m_mantissa != 0; }
    bool negativeFlag() const { return m_negative; }
    UInt128 mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }

    static Decimal add(const Decimal &a, const Decimal &b,
                       RoundingBehavior behavior = RoundingBehavior::plain());
    static Decimal subtract(const Decimal &a, const Decimal &b,
                            RoundingBehavior behavior = RoundingBehavior::plain());
    static Decimal multiply(const Decimal &a, const Decimal &b,
                            RoundingBehavior behavior = RoundingBehavior::plain());
    static Decimal divide(const Decimal &a, const Decimal &b,
                          RoundingBehavior behavior = RoundingBehavior::plain());
    // a^n for a whole n >= 0, rounded once from 70-digit steps: exact where the digits fit,
    // otherwise correctly rounded (barring a power within 10^-59 of a rounding boundary).
    // a^0 is 1 (0^0 too); NaN^n is NaN. At most 64 multiplications.
    static Decimal power(const Decimal &a, unsigned n, RoundingBehavior behavior = RoundingBehavior::plain());
    // a × 10^n.
    static Decimal multiplyByPowerOf10(const Decimal &a, std::int16_t n,
                                       RoundingBehavior behavior = RoundingBehavior::plain());

    // This number rounded to `scale` digits after the point (a negative scale rounds to tens,
    // hundreds, ...); RoundingBehavior::kNoScale leaves it unchanged. NaN stays NaN.
    Decimal rounded(int scale, RoundingMode mode) const;
    Decimal negated() const;

    // Numeric comparison; NaN is unordered against numbers and equal to NaN.
    // Returns -1, 0 or 1; NaN against a number gives std::nullopt.
    std::optional<int> compare(const Decimal &other) const;
    // Numeric equality (1 equals 1.0; NaN equals NaN: object equality of the number type).
    bool operator==(const Decimal &other) const;
    // Plain ordering for numbers; false whenever one side is NaN.
    bool operator<(const Decimal &other) const;
    bool operator>(const Decimal &other) const { return other < *this; }
    bool operator<=(const Decimal &other) const { return !m_nan && !other.m_nan && *compare(other) <= 0; }
    bool operator>=(const Decimal &other) const { return !m_nan && !other.m_nan && *compare(other) >= 0; }

    // Plain notation without exponent, "." as the point, no grouping; "NaN" for NaN.
    // Trailing fraction zeros are not written (1.50 prints "1.5"; 100 prints "100").
    QString toString() const;
    // The nearest double (correctly rounded, independent of the C locale); NaN for NaN.
    double toDouble() const;
    // The integer part (fraction dropped toward zero); nullopt for NaN or out of range.
    std::optional<std::int64_t> toInt64() const;

private:
    friend struct detail::DecimalCore;

    // Stored on an 8-byte boundary: a decimal then takes 24 bytes, not 32, and so does every
    // value slot that can hold one.
    __extension__ typedef unsigned __int128 StoredUInt128 __attribute__((aligned(8)));
    StoredUInt128 m_mantissa = 0;
    std::int16_t m_exponent = 0;
    bool m_negative = false;
    bool m_nan = false;
    // The leading digits known, 0 for all of them.
    std::int8_t m_held = 0;
};

// Writes toString(), for test failure messages and diagnostics.
std::ostream &operator<<(std::ostream &out, const Decimal &value);

} // namespace platform
