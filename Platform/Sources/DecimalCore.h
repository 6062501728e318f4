#pragma once

// Internals of Decimal shared by Decimal.cpp and DecimalMath.cpp: a fixed 256-bit unsigned
// integer for exact intermediates (a product of two 38-digit mantissas, a scaled dividend), and
// the one rounding step every operation ends with. Nothing here allocates.

#include "Platform/Decimal.h"

#include <array>
#include <cstdint>

namespace platform::detail {

__extension__ typedef __int128 Int128;

// Powers of ten that fit 128 bits: 10^0 .. 10^38.
inline constexpr std::array<UInt128, 39> kPow10 = [] {
    std::array<UInt128, 39> table{};
    table[0] = 1;
    for (std::size_t i = 1; i < table.size(); ++i) {
        table[i] = table[i - 1] * 10;
    }
    return table;
}();

inline constexpr UInt128 kTenTo38 = kPow10[38];

// An unsigned 256-bit integer, four 64-bit limbs, least significant first.
struct UInt256 {
    std::uint64_t w[4] = {0, 0, 0, 0};

    constexpr UInt256() = default;
    constexpr UInt256(UInt128 value) // NOLINT: implicit widening is the point
        : w{static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64), 0, 0}
    {
    }

    constexpr bool fits128() const { return (w[2] | w[3]) == 0; }
    constexpr UInt128 low128() const { return (static_cast<UInt128>(w[1]) << 64) | w[0]; }
    constexpr bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
};

// a × b, exact.
constexpr UInt256 multiply(UInt128 a, UInt128 b)
{
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    UInt256 r;
    if ((a1 | b1) == 0) {
        const UInt128 p = static_cast<UInt128>(a0) * b0;
        r.w[0] = static_cast<std::uint64_t>(p);
        r.w[1] = static_cast<std::uint64_t>(p >> 64);
        return r;
    }
    const UInt128 p00 = static_cast<UInt128>(a0) * b0;
    const UInt128 p01 = static_cast<UInt128>(a0) * b1;
    const UInt128 p10 = static_cast<UInt128>(a1) * b0;
    const UInt128 p11 = static_cast<UInt128>(a1) * b1;
    r.w[0] = static_cast<std::uint64_t>(p00);
    const UInt128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    r.w[1] = static_cast<std::uint64_t>(mid);
    const UInt128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<std::uint64_t>(p11);
    r.w[2] = static_cast<std::uint64_t>(high);
    r.w[3] = static_cast<std::uint64_t>((high >> 64) + (p11 >> 64));
    return r;
}

// a × b; the caller knows the product fits 256 bits.
constexpr UInt256 multiply(const UInt256 &a, std::uint64_t b)
{
    UInt256 r;
    UInt128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        const UInt128 p = static_cast<UInt128>(a.w[i]) * b + carry;
        r.w[i] = static_cast<std::uint64_t>(p);
        carry = p >> 64;
    }
    return r;
}

constexpr UInt256 add(const UInt256 &a, const UInt256 &b)
{
    UInt256 r;
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const UInt128 s = static_cast<UInt128>(a.w[i]) + b.w[i] + carry;
        r.w[i] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return r;
}

// a - b for a >= b.
constexpr UInt256 subtract(const UInt256 &a, const UInt256 &b)
{
    UInt256 r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t d = a.w[i] - b.w[i];
        const std::uint64_t nextBorrow = (a.w[i] < b.w[i]) || (d < borrow) ? 1 : 0;
        r.w[i] = d - borrow;
        borrow = nextBorrow;
    }
    return r;
}

constexpr int compare(const UInt256 &a, const UInt256 &b)
{
    for (int i = 3; i >= 0; --i) {
        if (a.w[i] != b.w[i]) {
            return a.w[i] < b.w[i] ? -1 : 1;
        }
    }
    return 0;
}

// Divides `a` in place by a non-zero d and returns the remainder.
inline std::uint64_t divideInPlace(UInt256 &a, std::uint64_t d)
{
    std::uint64_t rem = 0;
    for (int i = 3; i >= 0; --i) {
        // rem < d, so the quotient of this step fits 64 bits (a single hardware division).
        const UInt128 cur = (static_cast<UInt128>(rem) << 64) | a.w[i];
        a.w[i] = static_cast<std::uint64_t>(cur / d);
        rem = static_cast<std::uint64_t>(cur - static_cast<UInt128>(a.w[i]) * d);
    }
    return rem;
}

// n / d and n mod d for a non-zero d, when the caller knows the quotient fits 128 bits.
// Long division in 64-bit limbs (Knuth's algorithm D).
inline UInt128 divide(const UInt256 &n, UInt128 d, UInt128 &remainder)
{
    const std::uint64_t d1 = static_cast<std::uint64_t>(d >> 64);
    if (n.fits128()) {
        const UInt128 a = n.low128();
        const UInt128 q = a / d;
        remainder = a - q * d;
        return q;
    }
    if (d1 == 0) {
        UInt256 q = n;
        remainder = divideInPlace(q, static_cast<std::uint64_t>(d));
        return q.low128();
    }
    const std::uint64_t d0 = static_cast<std::uint64_t>(d);
    const int s = __builtin_clzll(d1);
    const std::uint64_t vn[2] = {d0 << s, s ? (d1 << s) | (d0 >> (64 - s)) : d1};
    std::uint64_t un[5];
    un[4] = s ? n.w[3] >> (64 - s) : 0;
    for (int i = 3; i > 0; --i) {
        un[i] = s ? (n.w[i] << s) | (n.w[i - 1] >> (64 - s)) : n.w[i];
    }
    un[0] = n.w[0] << s;

    constexpr UInt128 base = static_cast<UInt128>(1) << 64;
    std::uint64_t q[3] = {0, 0, 0};
    for (int j = 2; j >= 0; --j) {
        const UInt128 top = (static_cast<UInt128>(un[j + 2]) << 64) | un[j + 1];
        UInt128 qhat = top / vn[1];
        UInt128 rhat = top - qhat * vn[1];
        while (qhat >= base || qhat * vn[0] > ((rhat << 64) | un[j])) {
            --qhat;
            rhat += vn[1];
            if (rhat >= base) {
                break;
            }
        }
        // Multiply and subtract qhat × divisor from the current window.
        Int128 k = 0;
        Int128 t = 0;
        for (int i = 0; i < 2; ++i) {
            const UInt128 p = qhat * vn[i];
            t = static_cast<Int128>(un[i + j]) - k - static_cast<Int128>(static_cast<std::uint64_t>(p));
            un[i + j] = static_cast<std::uint64_t>(t);
            k = static_cast<Int128>(p >> 64) - (t >> 64);
        }
        t = static_cast<Int128>(un[j + 2]) - k;
        un[j + 2] = static_cast<std::uint64_t>(t);
        q[j] = static_cast<std::uint64_t>(qhat);
        if (t < 0) {
            // qhat was one too large: add the divisor back.
            --q[j];
            UInt128 carry = 0;
            for (int i = 0; i < 2; ++i) {
                const UInt128 sum = static_cast<UInt128>(un[i + j]) + vn[i] + carry;
                un[i + j] = static_cast<std::uint64_t>(sum);
                carry = sum >> 64;
            }
            un[j + 2] += static_cast<std::uint64_t>(carry);
        }
    }
    const std::uint64_t r0 = s ? (un[0] >> s) | (un[1] << (64 - s)) : un[0];
    const std::uint64_t r1 = s ? (un[1] >> s) | (un[2] << (64 - s)) : un[1];
    remainder = (static_cast<UInt128>(r1) << 64) | r0;
    return (static_cast<UInt128>(q[1]) << 64) | q[0];
}

// Powers of ten that fit 256 bits: 10^0 .. 10^77.
inline constexpr std::array<UInt256, 78> kPow10Wide = [] {
    std::array<UInt256, 78> table{};
    table[0] = UInt256(1);
    for (std::size_t i = 1; i < table.size(); ++i) {
        table[i] = multiply(table[i - 1], 10);
    }
    return table;
}();

// Number of decimal digits (0 for zero).
inline int digitCount(UInt128 v)
{
    if (v == 0) {
        return 0;
    }
    const std::uint64_t hi = static_cast<std::uint64_t>(v >> 64);
    const int bits = hi ? 128 - __builtin_clzll(hi) : 64 - __builtin_clzll(static_cast<std::uint64_t>(v));
    const int t = (bits * 1233) >> 12; // floor(bits × log10 2), at most one below the answer
    return t + (v >= kPow10[t] ? 1 : 0);
}

inline int digitCount(const UInt256 &v)
{
    if (v.fits128()) {
        return digitCount(v.low128());
    }
    int bits = 0;
    for (int i = 3; i >= 0; --i) {
        if (v.w[i]) {
            bits = 64 * i + 64 - __builtin_clzll(v.w[i]);
            break;
        }
    }
    const int t = (bits * 1233) >> 12;
    return t + (compare(v, kPow10Wide[t]) >= 0 ? 1 : 0);
}

// v × 10^k; the caller knows the product fits 256 bits.
inline UInt256 multiplyByPow10(UInt256 v, int k)
{
    while (k > 19) {
        v = multiply(v, static_cast<std::uint64_t>(kPow10[19]));
        k -= 19;
    }
    return multiply(v, static_cast<std::uint64_t>(kPow10[k]));
}

// Division by a power of ten without hardware division: the divisor 10^k is normalised (shifted
// so that its top bit is set) and paired with its reciprocal, and each step of the long division
// becomes a few multiplications (Möller and Granlund, "Improved division by invariant integers").
struct Pow10Divisor {
    std::uint64_t d1 = 0; // high limb of the normalised divisor; 0 when it fits one limb
    std::uint64_t d0 = 0;
    int shift = 0;
    std::uint64_t inverse = 0; // floor((β² - 1) / d0) - β for one limb, floor((β³ - 1) / d) - β for two
};

inline constexpr std::array<Pow10Divisor, 39> kPow10Divisors = [] {
    std::array<Pow10Divisor, 39> table{};
    for (std::size_t k = 1; k < table.size(); ++k) {
        Pow10Divisor &d = table[k];
        const UInt128 value = kPow10[k];
        const std::uint64_t high = static_cast<std::uint64_t>(value >> 64);
        if (high == 0) {
            d.shift = __builtin_clzll(static_cast<std::uint64_t>(value));
            d.d0 = static_cast<std::uint64_t>(value) << d.shift;
            d.inverse = static_cast<std::uint64_t>(~UInt128{0} / d.d0 - (UInt128{1} << 64));
        } else {
            d.shift = __builtin_clzll(high);
            const UInt128 normalized = value << d.shift;
            d.d1 = static_cast<std::uint64_t>(normalized >> 64);
            d.d0 = static_cast<std::uint64_t>(normalized);
            // floor((β³ - 1) / d) by binary long division; the quotient lies in [β, 2β).
            UInt128 remainder = 0, quotient = 0;
            for (int bit = 0; bit < 192; ++bit) {
                const bool carry = (remainder >> 127) != 0;
                remainder = (remainder << 1) | 1;
                quotient <<= 1;
                if (carry || remainder >= normalized) {
                    remainder -= normalized;
                    quotient |= 1;
                }
            }
            d.inverse = static_cast<std::uint64_t>(quotient - (UInt128{1} << 64));
        }
    }
    return table;
}();

// (u1, u0) / d for a normalised one-limb d with u1 < d.
inline std::uint64_t divide2by1(std::uint64_t u1, std::uint64_t u0, std::uint64_t d, std::uint64_t inverse,
                                std::uint64_t &remainder)
{
    const UInt128 q = static_cast<UInt128>(inverse) * u1 + ((static_cast<UInt128>(u1) << 64) | u0);
    std::uint64_t q1 = static_cast<std::uint64_t>(q >> 64) + 1;
    const std::uint64_t q0 = static_cast<std::uint64_t>(q);
    std::uint64_t r = u0 - q1 * d;
    if (r > q0) {
        --q1;
        r += d;
    }
    if (r >= d) {
        ++q1;
        r -= d;
    }
    remainder = r;
    return q1;
}

// (u2, u1, u0) / (d1, d0) for a normalised two-limb divisor with (u2, u1) < (d1, d0).
inline std::uint64_t divide3by2(std::uint64_t u2, std::uint64_t u1, std::uint64_t u0, std::uint64_t d1,
                                std::uint64_t d0, std::uint64_t inverse, UInt128 &remainder)
{
    const UInt128 q = static_cast<UInt128>(inverse) * u2 + ((static_cast<UInt128>(u2) << 64) | u1);
    std::uint64_t q1 = static_cast<std::uint64_t>(q >> 64);
    const std::uint64_t q0 = static_cast<std::uint64_t>(q);
    const std::uint64_t r1 = u1 - q1 * d1;
    const UInt128 d = (static_cast<UInt128>(d1) << 64) | d0;
    UInt128 r = ((static_cast<UInt128>(r1) << 64) | u0) - static_cast<UInt128>(d0) * q1 - d;
    ++q1;
    if (static_cast<std::uint64_t>(r >> 64) >= q0) {
        --q1;
        r += d;
    }
    if (r >= d) {
        ++q1;
        r -= d;
    }
    remainder = r;
    return q1;
}

// The limbs of n shifted left by s (0 <= s < 64), five limbs, least significant first.
inline void shiftLeft(const UInt256 &n, int s, std::uint64_t (&un)[5])
{
    un[4] = s ? n.w[3] >> (64 - s) : 0;
    for (int i = 3; i > 0; --i) {
        un[i] = s ? (n.w[i] << s) | (n.w[i - 1] >> (64 - s)) : n.w[i];
    }
    un[0] = n.w[0] << s;
}

// Divides `a` in place by 10^k (1 <= k <= 19) and returns the remainder.
inline std::uint64_t divideInPlaceByPow10(UInt256 &a, int k)
{
    const Pow10Divisor &d = kPow10Divisors[k];
    std::uint64_t un[5];
    shiftLeft(a, d.shift, un);
    std::uint64_t r = un[4]; // below 2^shift, so below d
    for (int i = 3; i >= 0; --i) {
        a.w[i] = divide2by1(r, un[i], d.d0, d.inverse, r);
    }
    return r >> d.shift;
}

// m / 10^k and m mod 10^k (1 <= k <= 38), on two limbs.
inline UInt128 divideByPow10(UInt128 m, int k, UInt128 &remainder)
{
    const Pow10Divisor &d = kPow10Divisors[k];
    const int s = d.shift;
    const std::uint64_t hi = static_cast<std::uint64_t>(m >> 64), lo = static_cast<std::uint64_t>(m);
    const std::uint64_t u2 = s ? hi >> (64 - s) : 0;
    const std::uint64_t u1 = s ? (hi << s) | (lo >> (64 - s)) : hi;
    const std::uint64_t u0 = lo << s;
    if (d.d1 == 0) {
        std::uint64_t r = u2; // below 2^shift, so below d
        const std::uint64_t q1 = divide2by1(r, u1, d.d0, d.inverse, r);
        const std::uint64_t q0 = divide2by1(r, u0, d.d0, d.inverse, r);
        remainder = r >> s;
        return (static_cast<UInt128>(q1) << 64) | q0;
    }
    // 10^k > 2^64 here, so the quotient fits one limb; (u2, u1) < 2^(64+shift) <= d.
    UInt128 r;
    const std::uint64_t q = divide3by2(u2, u1, u0, d.d1, d.d0, d.inverse, r);
    remainder = r >> s;
    return q;
}

// n / 10^k and n mod 10^k (1 <= k <= 38) when the caller knows the quotient fits 128 bits.
inline UInt128 divideByPow10(const UInt256 &n, int k, UInt128 &remainder)
{
    const Pow10Divisor &d = kPow10Divisors[k];
    std::uint64_t un[5];
    shiftLeft(n, d.shift, un);
    std::uint64_t q[3] = {0, 0, 0};
    if (d.d1 == 0) {
        std::uint64_t r = 0;
        for (int i = 4; i >= 0; --i) {
            const std::uint64_t qi = divide2by1(r, un[i], d.d0, d.inverse, r);
            if (i < 2) {
                q[i] = qi;
            }
        }
        remainder = r >> d.shift;
        return (static_cast<UInt128>(q[1]) << 64) | q[0];
    }
    UInt128 r = (static_cast<UInt128>(un[4]) << 64) | un[3]; // below 2^(64+shift), so below d
    for (int i = 2; i >= 0; --i) {
        q[i] = divide3by2(static_cast<std::uint64_t>(r >> 64), static_cast<std::uint64_t>(r), un[i], d.d1,
                          d.d0, d.inverse, r);
    }
    remainder = r >> d.shift;
    return (static_cast<UInt128>(q[1]) << 64) | q[0];
}

// What lies beyond the last kept digit of an exact intermediate, in units of that digit.
enum class Rest : std::uint8_t {
    Exact, // nothing
    Below, // more than nothing, less than half a unit
    Half,  // exactly half a unit
    Above  // more than half a unit
};

// The friend of Decimal that may set its fields.
struct DecimalCore {
    // A Decimal from parts the caller has already normalised (mantissa below 10^38, exponent in range).
    // `held`: the leading digits known, 0 for all of them.
    static Decimal raw(bool negative, UInt128 mantissa, int exponent, int held = 0)
    {
        Decimal d;
        d.m_mantissa = mantissa;
        d.m_exponent = static_cast<std::int16_t>(exponent);
        d.m_negative = negative && mantissa != 0;
        d.m_held = mantissa != 0 ? static_cast<std::int8_t>(held) : 0;
        return d;
    }
};

} // namespace platform::detail
