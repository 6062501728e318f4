#include "Platform/Decimal.h"

#include "BoostMultiprecision.h"
#include "DecimalCore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>
#include <utility>

namespace platform {

static_assert(std::is_trivially_copyable_v<Decimal>);

using detail::DecimalCore;
using detail::kPow10;
using detail::kTenTo38;
using detail::Rest;
using detail::UInt256;

namespace {

constexpr int kDigits = Decimal::kMaxDigits;

// Classifies a dropped part `r` of k digits (0 <= r < 10^k) against half of 10^k; `sticky` says
// that something non-zero lies below it.
Rest classify(UInt128 r, UInt128 half, bool sticky)
{
    if (r < half) {
        return (r != 0 || sticky) ? Rest::Below : Rest::Exact;
    }
    if (r == half) {
        return sticky ? Rest::Above : Rest::Half;
    }
    return Rest::Above;
}

// Drops the k lowest digits (1 <= k <= 38) of m.
[[gnu::always_inline]] inline Rest dropDigits(UInt128 &m, int k, Rest rest)
{
    UInt128 r;
    m = detail::divideByPow10(m, k, r);
    return classify(r, 5 * kPow10[k - 1], rest != Rest::Exact);
}

// Drops the k lowest digits of n, when what is left has at most 38 digits.
[[gnu::always_inline]] inline Rest dropDigits(const UInt256 &n, int k, Rest rest, UInt128 &kept)
{
    bool sticky = rest != Rest::Exact;
    UInt256 x = n;
    while (k > kDigits) {
        sticky = detail::divideInPlaceByPow10(x, 19) != 0 || sticky;
        k -= 19;
    }
    UInt128 r;
    kept = detail::divideByPow10(x, k, r);
    return classify(r, 5 * kPow10[k - 1], sticky);
}

// Whether rounding moves the magnitude up by one unit of the last kept digit.
bool roundsAway(RoundingMode mode, bool negative, Rest rest, bool lastDigitOdd)
{
    if (rest == Rest::Exact) {
        return false;
    }
    switch (mode) {
    case RoundingMode::Plain:
        return rest != Rest::Below;
    case RoundingMode::Down:
        return negative;
    case RoundingMode::Up:
        return !negative;
    case RoundingMode::Bankers:
        return rest == Rest::Above || (rest == Rest::Half && lastDigitOdd);
    }
    return false;
}

int signOf(const Decimal &d)
{
    return d.isZero() ? 0 : (d.isNegative() ? -1 : 1);
}

// Magnitude comparison of two non-zero numbers.
int compareMagnitudes(UInt128 ma, int ea, UInt128 mb, int eb)
{
    const int da = detail::digitCount(ma), db = detail::digitCount(mb);
    if (da + ea != db + eb) {
        return da + ea < db + eb ? -1 : 1;
    }
    // Same leading position, so the exponents differ by at most 37 and the scaled side fits.
    if (ea > eb) {
        ma *= kPow10[ea - eb];
    } else if (eb > ea) {
        mb *= kPow10[eb - ea];
    }
    return ma == mb ? 0 : (ma < mb ? -1 : 1);
}

// Rounds sign × (magnitude + rest) × 10^exponent to 38 significant digits with the behaviour's
// mode, then to its scale. NaN above the exponent range, and NaN for a value that would lose any
// of its 38 leading digits below 10^-128 (underflow): fewer digits, or zero, would misstate it.
// Inlined into each operation, so that the wide intermediate stays in registers.
[[gnu::always_inline]] inline Decimal finish(bool negative, const UInt256 &magnitude, std::int64_t exponent,
                                             Rest rest, RoundingBehavior behavior)
{
    const RoundingMode mode = behavior.mode;

    // 1. To 38 significant digits, none of them below 10^-128.
    const std::int64_t exactExponent = exponent;
    const bool fits = magnitude.fits128() && magnitude.low128() < kTenTo38;
    std::int64_t lowest = fits ? exponent : exponent + detail::digitCount(magnitude) - kDigits;
    const bool floorBinds = lowest < Decimal::kMinExponent;
    if (floorBinds) {
        lowest = Decimal::kMinExponent;
    }
    UInt128 m;
    if (lowest == exponent) {
        m = magnitude.low128();
    } else {
        const std::int64_t k = lowest - exponent;
        if (k > detail::digitCount(magnitude)) {
            // Less than a tenth of the last kept digit.
            m = 0;
            rest = magnitude.isZero() && rest == Rest::Exact ? Rest::Exact : Rest::Below;
        } else {
            rest = dropDigits(magnitude, static_cast<int>(k), rest, m);
        }
        exponent = lowest;
    }
    // Below the floor only the digits above it are kept: as many as there are, none of them
    // made up. With none left it underflows (a zero would misstate it).
    int held = 0;
    if (floorBinds && rest != Rest::Exact) {
        // The digits of the exact value at or above 10^-128.
        const std::int64_t kept = exactExponent + detail::digitCount(magnitude) - Decimal::kMinExponent;
        if (kept <= 0) {
            return Decimal::notANumber(); // underflow
        }
        held = kept < kDigits ? static_cast<int>(kept) : 0;
    }
    if (roundsAway(mode, negative, rest, (m & 1) != 0)) {
        if (++m == kTenTo38) {
            m = kPow10[kDigits - 1];
            ++exponent;
        }
    }
    if (m == 0) {
        return Decimal();
    }

    // 2. To the scale.
    if (behavior.scale != RoundingBehavior::kNoScale &&
        exponent < -static_cast<std::int64_t>(behavior.scale)) {
        const std::int64_t k = -static_cast<std::int64_t>(behavior.scale) - exponent;
        Rest scaleRest;
        if (k > kDigits) {
            // Every digit goes; what is dropped lies below half a unit of the scale.
            scaleRest = Rest::Below;
            m = 0;
        } else {
            scaleRest = dropDigits(m, static_cast<int>(k), Rest::Exact);
        }
        exponent = -static_cast<std::int64_t>(behavior.scale);
        if (roundsAway(mode, negative, scaleRest, (m & 1) != 0)) {
            ++m; // at least one digit went, so no carry into a 39th digit
        }
        if (m == 0) {
            return Decimal();
        }
    }

    // 3. Into the exponent range above.
    if (exponent > Decimal::kMaxExponent) {
        const std::int64_t need = exponent - Decimal::kMaxExponent;
        if (need > kDigits - detail::digitCount(m)) {
            return Decimal::notANumber(); // overflow
        }
        m *= kPow10[need];
        exponent = Decimal::kMaxExponent;
    }
    return DecimalCore::raw(negative, m, static_cast<int>(exponent), held);
}

// `result` made of numbers the fewest of which holds only `held` leading digits: a product, a
// quotient or a power is known to no more digits than that.
Decimal holding(const Decimal &result, int held)
{
    return held < kDigits ? result.heldTo(held) : result;
}

// What a sum or difference still holds: its digits down to the lowest digit both operands still
// know. Nothing of it is known where that lies at or above its leading digit.
Decimal sumHolding(const Decimal &result, const Decimal &a, const Decimal &b)
{
    if (result.isNaN() || result.isZero() || (a.heldDigits() == kDigits && b.heldDigits() == kDigits)) {
        return result;
    }
    std::int64_t lowestKnown = std::numeric_limits<std::int64_t>::min();
    for (const Decimal *x : {&a, &b}) {
        if (x->heldDigits() < kDigits && !x->isZero()) {
            lowestKnown = std::max<std::int64_t>(
                lowestKnown, x->exponent() + detail::digitCount(x->mantissa()) - x->heldDigits());
        }
    }
    const std::int64_t known = result.exponent() + detail::digitCount(result.mantissa()) - lowestKnown;
    if (known <= 0) {
        return Decimal::notANumber();
    }
    return holding(result, static_cast<int>(std::min<std::int64_t>(known, kDigits)));
}

Decimal addSignedDigits(const Decimal &a, const Decimal &b, bool negateB, RoundingBehavior behavior)
{
    if (a.isNaN() || b.isNaN()) {
        return Decimal::notANumber();
    }
    bool signA = a.isNegative();
    bool signB = b.isNegative() != negateB;
    if (b.isZero()) {
        return finish(signA, a.mantissa(), a.exponent(), Rest::Exact, behavior);
    }
    if (a.isZero()) {
        return finish(signB, b.mantissa(), b.exponent(), Rest::Exact, behavior);
    }
    // hi has the larger exponent; lo is aligned to it.
    const Decimal *hi = &a, *lo = &b;
    if (a.exponent() < b.exponent()) {
        std::swap(hi, lo);
        std::swap(signA, signB);
    }
    const bool signHi = signA, signLo = signB;
    const int shift = hi->exponent() - lo->exponent();
    const int digitsHi = detail::digitCount(hi->mantissa());

    UInt256 big, small;
    std::int64_t exponent = lo->exponent();
    if (digitsHi + shift <= kDigits) {
        big = hi->mantissa() * kPow10[shift];
        small = lo->mantissa();
    } else if (shift < 40 + detail::digitCount(lo->mantissa()) - digitsHi) {
        // Both fit 256 bits exactly (at most 77 + 1 digits).
        big = shift <= kDigits ? detail::multiply(hi->mantissa(), kPow10[shift])
                               : detail::multiplyByPow10(hi->mantissa(), shift);
        small = lo->mantissa();
    } else {
        // lo is below one unit of hi scaled to 40 digits. Any value strictly between 0 and that
        // unit rounds the same way at 38 digits, so lo stands in as a tenth of the unit.
        const int s = 41 - digitsHi;
        big = detail::multiplyByPow10(hi->mantissa(), s);
        small = UInt128{1};
        exponent = static_cast<std::int64_t>(hi->exponent()) - s;
    }

    if (signHi == signLo) {
        return finish(signHi, detail::add(big, small), exponent, Rest::Exact, behavior);
    }
    const int order = detail::compare(big, small);
    if (order == 0) {
        return Decimal();
    }
    return order > 0 ? finish(signHi, detail::subtract(big, small), exponent, Rest::Exact, behavior)
                     : finish(signLo, detail::subtract(small, big), exponent, Rest::Exact, behavior);
}

Decimal addSigned(const Decimal &a, const Decimal &b, bool negateB, RoundingBehavior behavior)
{
    return sumHolding(addSignedDigits(a, b, negateB, behavior), a, b);
}

// Reads a number from a sequence of ASCII code units (char or char16_t).
template <typename Char> Decimal parseNumber(const Char *text, std::size_t size)
{
    std::size_t i = 0;
    auto isDigit = [&](std::size_t at) { return at < size && text[at] >= '0' && text[at] <= '9'; };

    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    UInt128 mantissa = 0;
    int significant = 0;         // digits held in mantissa
    int firstDropped = -1;       // the first significant digit that did not fit
    bool droppedNonZero = false; // any later dropped digit was non-zero
    std::int64_t exponent = 0;
    bool anyDigit = false;

    auto take = [&](int digit, bool fraction) {
        anyDigit = true;
        if (significant == 0 && digit == 0) {
            if (fraction) {
                --exponent; // a leading zero after the point
            }
            return;
        }
        if (significant < kDigits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(digit);
            ++significant;
            if (fraction) {
                --exponent;
            }
            return;
        }
        if (firstDropped < 0) {
            firstDropped = digit;
        } else if (digit != 0) {
            droppedNonZero = true;
        }
        if (!fraction) {
            ++exponent; // an integer digit that did not fit still counts
        }
    };

    while (isDigit(i)) {
        take(static_cast<int>(text[i] - '0'), false);
        ++i;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (isDigit(i)) {
            take(static_cast<int>(text[i] - '0'), true);
            ++i;
        }
    }
    if (!anyDigit) {
        return Decimal::notANumber();
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (!isDigit(i)) {
            return Decimal::notANumber();
        }
        // Saturates far beyond any representable exponent, so a long exponent cannot overflow.
        std::int64_t written = 0;
        while (isDigit(i)) {
            written = std::min<std::int64_t>(written * 10 + (text[i] - '0'), 1'000'000'000);
            ++i;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (i != size) {
        return Decimal::notANumber();
    }

    Rest rest = Rest::Exact;
    if (firstDropped > 5 || (firstDropped == 5 && droppedNonZero)) {
        rest = Rest::Above;
    } else if (firstDropped == 5) {
        rest = Rest::Half;
    } else if (firstDropped > 0 || droppedNonZero) {
        rest = Rest::Below;
    }
    return finish(negative, mantissa, exponent, rest, RoundingBehavior::plain());
}

// Writes the decimal digits of m (> 0) into out; returns the count.
int writeDigits(UInt128 m, char *out)
{
    char buffer[40];
    int n = 0;
    constexpr std::uint64_t chunk = 10'000'000'000'000'000'000ULL;
    std::uint64_t high = static_cast<std::uint64_t>(m / chunk);
    std::uint64_t low = static_cast<std::uint64_t>(m % chunk);
    // Low chunk first, padded to 19 digits when a high chunk follows.
    do {
        buffer[n++] = static_cast<char>('0' + low % 10);
        low /= 10;
    } while (low != 0);
    if (high != 0) {
        while (n < 19) {
            buffer[n++] = '0';
        }
        while (high != 0) {
            buffer[n++] = static_cast<char>('0' + high % 10);
            high /= 10;
        }
    }
    for (int i = 0; i < n; ++i) {
        out[i] = buffer[n - 1 - i];
    }
    return n;
}

// m^n × 10^(e×n) by squaring and multiplying, with every step kept to 70 significant digits
// (truncated, `inexact` recording what was cut). A truncation of base^(2^k) is raised to at most
// n / 2^k, so together they leave the result below the true power by less than (2n + 32) × 10^-69
// of it (under 10^-59): the one rounding to 38 digits at the end is right unless the power lies
// that close to a rounding boundary. A power whose digits fit is exact,
// since every step is a smaller power of the same digits. False when a step leaves
// 10^-200 .. 10^200, which the result would then leave too.
bool wideIntegerPower(UInt128 m, int e, unsigned n, UInt256 &magnitude, std::int64_t &exponent, bool &inexact)
{
    using Wide = boost::multiprecision::uint512_t;
    constexpr int kKept = 70;
    static const Wide tenTo19 = Wide(static_cast<std::uint64_t>(kPow10[19]));

    struct Step {
        Wide mantissa;
        std::int64_t exponent;
    };
    auto digits = [](const Wide &v) {
        const int bits = static_cast<int>(boost::multiprecision::msb(v)) + 1;
        const int t = (bits * 1233) >> 12;
        return t + (v >= boost::multiprecision::pow(Wide(10), static_cast<unsigned>(t)) ? 1 : 0);
    };
    auto keep = [&](Step &s) {
        int cut = digits(s.mantissa) - kKept;
        if (cut <= 0) {
            return;
        }
        s.exponent += cut;
        while (cut > 0) {
            const int k = cut < 19 ? cut : 19;
            const Wide divisor = k == 19 ? tenTo19 : Wide(static_cast<std::uint64_t>(kPow10[k]));
            if (s.mantissa % divisor != 0) {
                inexact = true;
            }
            s.mantissa /= divisor;
            cut -= k;
        }
    };
    auto inRange = [&](const Step &s) {
        const std::int64_t top = digits(s.mantissa) + s.exponent;
        return top <= 200 && top >= -200;
    };
    auto toWide = [](UInt128 v) {
        return (Wide(static_cast<std::uint64_t>(v >> 64)) << 64) | static_cast<std::uint64_t>(v);
    };

    Step result{Wide(1), 0};
    Step base{toWide(m), e};
    for (;;) {
        if (n & 1U) {
            result = Step{result.mantissa * base.mantissa, result.exponent + base.exponent};
            keep(result);
            if (!inRange(result)) {
                return false;
            }
        }
        n >>= 1U;
        if (n == 0) {
            break;
        }
        base = Step{base.mantissa * base.mantissa, base.exponent * 2};
        keep(base);
        if (!inRange(base)) {
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        magnitude.w[i] = static_cast<std::uint64_t>((result.mantissa >> (64 * i)) & Wide(~std::uint64_t{0}));
    }
    exponent = result.exponent;
    return true;
}

} // namespace

Decimal::Decimal(std::int64_t value)
    : m_mantissa(value < 0 ? static_cast<UInt128>(0 - static_cast<std::uint64_t>(value))
                           : static_cast<UInt128>(value)),
      m_negative(value < 0)
{
}

Decimal Decimal::notANumber()
{
    Decimal d;
    d.m_nan = true;
    return d;
}

Decimal Decimal::fromUInt64(std::uint64_t value)
{
    return DecimalCore::raw(false, value, 0);
}

Decimal Decimal::fromParts(bool negative, UInt128 mantissa, int exponent)
{
    return finish(negative, mantissa, exponent, Rest::Exact, RoundingBehavior::plain());
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value)) {
        return notANumber();
    }
    // Scientific, since the plain form writes a large whole double's every binary digit
    // (1.2345678901234568e20 as 123456789012345683968).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return parseNumber(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

Decimal Decimal::fromString(QStringView text)
{
    return parseNumber(text.utf16(), static_cast<std::size_t>(text.size()));
}

Decimal Decimal::add(const Decimal &a, const Decimal &b, RoundingBehavior behavior)
{
    return addSigned(a, b, false, behavior);
}

Decimal Decimal::subtract(const Decimal &a, const Decimal &b, RoundingBehavior behavior)
{
    return addSigned(a, b, true, behavior);
}

Decimal Decimal::multiply(const Decimal &a, const Decimal &b, RoundingBehavior behavior)
{
    if (a.m_nan || b.m_nan) {
        return notANumber();
    }
    if (a.isZero() || b.isZero()) {
        return Decimal();
    }
    return holding(finish(a.isNegative() != b.isNegative(), detail::multiply(a.m_mantissa, b.m_mantissa),
                          static_cast<std::int64_t>(a.m_exponent) + b.m_exponent, Rest::Exact, behavior),
                   std::min(a.heldDigits(), b.heldDigits()));
}

Decimal Decimal::divide(const Decimal &a, const Decimal &b, RoundingBehavior behavior)
{
    if (a.m_nan || b.m_nan || b.isZero()) {
        return notANumber();
    }
    if (a.isZero()) {
        return Decimal();
    }
    // Scale the dividend so that the quotient has exactly 38 digits; the remainder then tells
    // where the dropped part lies against half a unit, which every mode needs.
    const UInt128 ma = a.m_mantissa, mb = b.m_mantissa;
    const int da = detail::digitCount(ma), db = detail::digitCount(mb);
    int p = 37 + db - da;
    const bool aTooSmall = db >= da ? ma * kPow10[db - da] < mb : ma < mb * kPow10[da - db];
    if (aTooSmall) {
        ++p;
    }
    const UInt256 dividend =
        p <= kDigits && da + p <= kDigits ? UInt256(ma * kPow10[p]) : detail::multiplyByPow10(ma, p);
    UInt128 remainder;
    const UInt128 quotient = detail::divide(dividend, mb, remainder);
    Rest rest = Rest::Exact;
    if (remainder != 0) {
        const UInt128 twice = remainder * 2; // remainder < mb < 10^38, so no overflow
        rest = twice < mb ? Rest::Below : (twice == mb ? Rest::Half : Rest::Above);
    }
    const std::int64_t exponent = static_cast<std::int64_t>(a.m_exponent) - b.m_exponent - p;
    return holding(finish(a.isNegative() != b.isNegative(), quotient, exponent, rest, behavior),
                   std::min(a.heldDigits(), b.heldDigits()));
}

Decimal Decimal::power(const Decimal &a, unsigned n, RoundingBehavior behavior)
{
    if (a.m_nan) {
        return notANumber();
    }
    if (n == 0) {
        return one();
    }
    if (a.isZero()) {
        return Decimal();
    }
    const bool negative = a.m_negative && (n & 1U) != 0;
    UInt256 magnitude;
    std::int64_t exponent = 0;
    bool inexact = false;
    if (!wideIntegerPower(a.m_mantissa, a.m_exponent, n, magnitude, exponent, inexact)) {
        // Beyond 10^±200 at some step, so beyond the range in the end (above or below it).
        return notANumber();
    }
    // Each tenfold of the exponent costs about a digit of what the base holds.
    const int held =
        a.heldDigits() < kDigits ? std::max(1, a.heldDigits() - detail::digitCount(n) + 1) : kDigits;
    return holding(finish(negative, magnitude, exponent, inexact ? Rest::Below : Rest::Exact, behavior),
                   held);
}

Decimal Decimal::multiplyByPowerOf10(const Decimal &a, std::int16_t n, RoundingBehavior behavior)
{
    if (a.m_nan) {
        return notANumber();
    }
    return holding(finish(a.isNegative(), a.m_mantissa, static_cast<std::int64_t>(a.m_exponent) + n,
                          Rest::Exact, behavior),
                   a.heldDigits());
}

Decimal Decimal::rounded(int scale, RoundingMode mode) const
{
    if (m_nan) {
        return *this;
    }
    return holding(finish(isNegative(), m_mantissa, m_exponent, Rest::Exact, RoundingBehavior{mode, scale}),
                   heldDigits());
}

Decimal Decimal::negated() const
{
    if (m_nan || isZero()) {
        return *this;
    }
    return DecimalCore::raw(!m_negative, m_mantissa, m_exponent, m_held);
}

Decimal Decimal::heldTo(int digits) const
{
    Decimal d = *this;
    if (!m_nan && m_mantissa != 0 && digits < kMaxDigits && (m_held == 0 || digits < m_held)) {
        d.m_held = static_cast<std::int8_t>(std::max(1, digits));
    }
    return d;
}

std::optional<int> Decimal::compare(const Decimal &other) const
{
    if (m_nan || other.m_nan) {
        return m_nan && other.m_nan ? std::optional<int>(0) : std::nullopt;
    }
    const int sa = signOf(*this), sb = signOf(other);
    if (sa != sb) {
        return sa < sb ? -1 : 1;
    }
    if (sa == 0) {
        return 0;
    }
    const int magnitude = compareMagnitudes(m_mantissa, m_exponent, other.m_mantissa, other.m_exponent);
    return sa > 0 ? magnitude : -magnitude;
}

bool Decimal::operator==(const Decimal &other) const
{
    return compare(other) == 0;
}

bool Decimal::operator<(const Decimal &other) const
{
    return !m_nan && !other.m_nan && *compare(other) < 0;
}

QString Decimal::toString() const
{
    if (m_nan) {
        return QStringLiteral("NaN");
    }
    if (isZero()) {
        return QStringLiteral("0");
    }
    char digits[40];
    int count = writeDigits(m_mantissa, digits);
    int exponent = m_exponent;
    while (exponent < 0 && digits[count - 1] == '0') {
        --count; // trailing fraction zeros are not written
        ++exponent;
    }

    // Longest: a sign, "0.", 127 zeros and 38 digits; or 38 digits and 127 zeros.
    char out[200];
    int n = 0;
    if (m_negative) {
        out[n++] = '-';
    }
    if (exponent >= 0) {
        std::copy(digits, digits + count, out + n);
        n += count;
        std::fill(out + n, out + n + exponent, '0');
        n += exponent;
    } else if (count > -exponent) {
        const int integerDigits = count + exponent;
        std::copy(digits, digits + integerDigits, out + n);
        n += integerDigits;
        out[n++] = '.';
        std::copy(digits + integerDigits, digits + count, out + n);
        n += count - integerDigits;
    } else {
        out[n++] = '0';
        out[n++] = '.';
        const int zeros = -exponent - count;
        std::fill(out + n, out + n + zeros, '0');
        n += zeros;
        std::copy(digits, digits + count, out + n);
        n += count;
    }
    return QString::fromLatin1(out, n);
}

double Decimal::toDouble() const
{
    if (m_nan) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (isZero()) {
        return 0.0;
    }
    // from_chars rounds correctly and, unlike strtod, ignores the C locale.
    char text[64];
    int n = writeDigits(m_mantissa, text);
    text[n++] = 'e';
    const auto end = std::to_chars(text + n, text + sizeof text, static_cast<int>(m_exponent)).ptr;
    double value = 0.0;
    std::from_chars(text, end, value);
    return m_negative ? -value : value;
}

std::optional<std::int64_t> Decimal::toInt64() const
{
    if (m_nan) {
        return std::nullopt;
    }
    UInt128 magnitude = m_mantissa;
    if (m_exponent < 0) {
        magnitude = -m_exponent > kDigits ? 0 : magnitude / kPow10[-m_exponent];
    } else if (m_exponent > 0 && magnitude != 0) {
        if (m_exponent > 19 || magnitude > (UInt128{1} << 64) / kPow10[m_exponent]) {
            return std::nullopt;
        }
        magnitude *= kPow10[m_exponent];
    }
    constexpr UInt128 limit = static_cast<UInt128>(std::numeric_limits<std::int64_t>::max());
    if (m_negative) {
        if (magnitude > limit + 1) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude));
    }
    if (magnitude > limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::ostream &operator<<(std::ostream &out, const Decimal &value)
{
    return out << value.toString().toStdString();
}

} // namespace platform
