#include "Platform/DecimalMath.h"

#include "BoostMultiprecision.h"
#include "DecimalCore.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

// Boost builds every constant of a decimal float type (among them a table of 255 powers of two,
// each read from its digits) while the library loads, so that none is first built by racing
// threads. Each is a function-local static built on first use as well, which the language makes
// safe across threads, so the eager pass is left empty for the two types used here: a process
// that never calls a math function does not wait about a millisecond for them at start. This file
// is the only one that uses the types, and these come before any use.
template <> boost::multiprecision::backends::cpp_dec_float<50>::initializer::initializer()
{
}
template <> boost::multiprecision::backends::cpp_dec_float<250>::initializer::initializer()
{
}

namespace platform::decimalmath {

namespace {

namespace mp = boost::multiprecision;
using Float = mp::cpp_dec_float_50;
// Wide enough to reduce the largest Decimal (about 10^165) modulo 2π and keep 50 digits after the point.
using WideFloat = mp::number<mp::cpp_dec_float<250>>;

using detail::kPow10;

Float toFloat(const Decimal &x)
{
    char text[64];
    char *p = text;
    if (x.isNegative()) {
        *p++ = '-';
    }
    const UInt128 m = x.mantissa();
    constexpr std::uint64_t chunk = 10'000'000'000'000'000'000ULL;
    const std::uint64_t high = static_cast<std::uint64_t>(m / chunk);
    const std::uint64_t low = static_cast<std::uint64_t>(m % chunk);
    if (high != 0) {
        p = std::to_chars(p, text + sizeof text, high).ptr;
        char lowDigits[20];
        const char *end = std::to_chars(lowDigits, lowDigits + sizeof lowDigits, low).ptr;
        const auto written = end - lowDigits;
        for (auto i = written; i < 19; ++i) {
            *p++ = '0';
        }
        for (const char *c = lowDigits; c != end; ++c) {
            *p++ = *c;
        }
    } else {
        p = std::to_chars(p, text + sizeof text, low).ptr;
    }
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, x.exponent()).ptr;
    return Float(std::string(text, p));
}

// The 50-digit value rounded to 38 significant digits (plainly); NaN when it is not finite or out
// of range. Rounding in decimal before converting keeps exact results exact (sqrt(16) is 4).
Decimal fromFloat(const Float &f)
{
    if (!boost::math::isfinite(f)) {
        return Decimal::notANumber();
    }
    if (f.is_zero()) {
        return Decimal();
    }
    const std::string text = f.str(Decimal::kMaxDigits - 1, std::ios_base::scientific);
    return Decimal::fromString(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

Decimal fromDoubleResult(double value)
{
    return std::isfinite(value) ? Decimal::fromDouble(value) : Decimal::notANumber();
}

// Runs a computation on the 50-digit value of x; NaN in gives NaN out and a throw becomes NaN.
template <typename Fn> Decimal compute(const Decimal &x, Fn fn)
{
    if (x.isNaN()) {
        return Decimal::notANumber();
    }
    try {
        return fromFloat(fn(toFloat(x)));
    } catch (const std::exception &) {
        return Decimal::notANumber();
    }
}

const Float &halfPi()
{
    static const Float value = boost::math::constants::half_pi<Float>();
    return value;
}

// A large x reduced into -π..π in a wider type: the 50-digit functions reduce with a 50-digit π
// and lose a digit of the result for every digit of x before the point (sin(1e40) would keep 34).
// Below 1000 their own reduction keeps the 38 digits we need.
Float reduceAngle(const Float &x)
{
    if (abs(x) < 1000) {
        return x;
    }
    // Boost's own two_pi<WideFloat>() to its last digit, read when first needed: asking Boost
    // computed it in every process as the library loaded.
    static const WideFloat twoPi(
        "6.2831853071795864769252867665590057683943387987502116419498891846156328125724179972560696"
        "506842341359642961730265646132941876892191011644634507188162569622349005682054038770422111"
        "192892458979098607639288576219513318668922569512964675735663305424038182912971338469206972"
        "20880e+00");
    const WideFloat wide(x);
    const WideFloat reduced = wide - twoPi * WideFloat(round(wide / twoPi));
    return Float(reduced);
}

bool isWhole(const Decimal &x)
{
    return x.rounded(0, RoundingMode::Down) == x;
}

// |x| mod |y| exactly, as r × 10^exponent; both non-zero.
UInt128 exactRemainder(const Decimal &x, const Decimal &y, int &exponent)
{
    const UInt128 mx = x.mantissa(), my = y.mantissa();
    const int ex = x.exponent(), ey = y.exponent();
    if (ex >= ey) {
        // |x| = mx × 10^(ex-ey) in units of 10^ey: reduce step by step, each step fitting 256 bits.
        exponent = ey;
        UInt128 r = mx % my;
        int k = ex - ey;
        while (k > 0 && r != 0) {
            const int step = k < Decimal::kMaxDigits ? k : Decimal::kMaxDigits;
            UInt128 next;
            detail::divide(detail::multiply(r, kPow10[step]), my, next);
            r = next;
            k -= step;
        }
        return r;
    }
    // |y| = my × 10^(ey-ex) in units of 10^ex; when it has more than 38 digits it exceeds |x|.
    exponent = ex;
    const int k = ey - ex;
    if (detail::digitCount(my) + k > Decimal::kMaxDigits) {
        return mx;
    }
    return mx % (my * kPow10[k]);
}

} // namespace

Decimal power(const Decimal &x, const Decimal &y)
{
    if (x.isNaN() || y.isNaN()) {
        return Decimal::notANumber();
    }
    if (y.isZero()) {
        return Decimal::one();
    }
    if (!y.isNegative() && isWhole(y)) {
        const auto n = y.toInt64();
        if (n && *n <= std::numeric_limits<unsigned>::max()) {
            return Decimal::power(x, static_cast<unsigned>(*n), RoundingBehavior::engine());
        }
    }
    const double result = std::pow(x.toDouble(), y.toDouble());
    // A power of a non-zero number is never zero: a zero double is one below its range.
    if (result == 0.0 && !x.isZero()) {
        return Decimal::notANumber();
    }
    // Known to no more digits than its base and exponent.
    return fromDoubleResult(result).heldTo(std::min(x.heldDigits(), y.heldDigits()));
}

Decimal modulo(const Decimal &x, const Decimal &y)
{
    if (x.isNaN() || y.isNaN() || y.isZero()) {
        return Decimal::notANumber();
    }
    if (x.isZero()) {
        return Decimal();
    }
    // x - y × floor(x / y), computed exactly rather than through a rounded quotient, so that
    // 1e50 mod 7 is 2 and not the error of a 38-digit quotient.
    int exponent = 0;
    const UInt128 r = exactRemainder(x, y, exponent);
    if (r == 0) {
        return Decimal();
    }
    const bool negative = y.isNegative();
    const Decimal remainder = Decimal::fromParts(negative, r, exponent);
    if (x.isNegative() == y.isNegative()) {
        return remainder;
    }
    // Opposite signs: the remainder is y minus the remainder of the magnitudes, signed like y.
    return Decimal::subtract(y, remainder);
}

Decimal factorial(const Decimal &x)
{
    if (x.isNaN()) {
        return Decimal::notANumber();
    }
    if (isWhole(x)) {
        const auto n = x.toInt64();
        // 104! is beyond the largest Decimal (about 10^165).
        if (!n || *n > 103 || *n < -103) {
            return Decimal::notANumber();
        }
        const std::int64_t magnitude = *n < 0 ? -*n : *n;
        // The exact product, rounded once; stepwise products would round at each step past 38 digits.
        mp::cpp_int product = 1;
        for (std::int64_t i = 2; i <= magnitude; ++i) {
            product *= i;
        }
        const std::string digits = product.str();
        return Decimal::fromString(QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size())));
    }
    return fromDoubleResult(std::tgamma(x.toDouble() + 1.0));
}

Decimal sqrt(const Decimal &x)
{
    if (x.isNegative()) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::sqrt(v)); });
}

Decimal exp(const Decimal &x)
{
    if (x.isNaN()) {
        return Decimal::notANumber();
    }
    // e^400 is far beyond the largest Decimal, e^-400 far below the smallest.
    if (x > Decimal(400)) {
        return Decimal::notANumber();
    }
    if (x < Decimal(-400)) {
        return Decimal();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::exp(v)); });
}

Decimal ln(const Decimal &x)
{
    if (x.isNegative() || x.isZero()) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::log(v)); });
}

Decimal log10(const Decimal &x)
{
    if (x.isNegative() || x.isZero()) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::log10(v)); });
}

Decimal sin(const Decimal &radians)
{
    return compute(radians, [](const Float &v) { return Float(boost::multiprecision::sin(reduceAngle(v))); });
}

Decimal cos(const Decimal &radians)
{
    return compute(radians, [](const Float &v) { return Float(boost::multiprecision::cos(reduceAngle(v))); });
}

Decimal tan(const Decimal &radians)
{
    return compute(radians, [](const Float &v) { return Float(boost::multiprecision::tan(reduceAngle(v))); });
}

Decimal arcsin(const Decimal &x)
{
    if (x.isNaN() || x > Decimal(1) || x < Decimal(-1)) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::asin(v)); });
}

Decimal arccos(const Decimal &x)
{
    if (x.isNaN() || x > Decimal(1) || x < Decimal(-1)) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(halfPi() - boost::multiprecision::asin(v)); });
}

Decimal arctan(const Decimal &x)
{
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::atan(v)); });
}

Decimal sinh(const Decimal &x)
{
    if (x.isNaN() || x > Decimal(400) || x < Decimal(-400)) {
        return Decimal::notANumber(); // beyond the largest Decimal
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::sinh(v)); });
}

Decimal cosh(const Decimal &x)
{
    if (x.isNaN() || x > Decimal(400) || x < Decimal(-400)) {
        return Decimal::notANumber();
    }
    return compute(x, [](const Float &v) { return Float(boost::multiprecision::cosh(v)); });
}

Decimal tanh(const Decimal &x)
{
    if (x.isNaN()) {
        return Decimal::notANumber();
    }
    // Beyond 100, 1 - |tanh| is below 10^-86: the 38-digit result is ±1, while sinh and cosh
    // on their own would leave the range.
    if (x > Decimal(100)) {
        return Decimal::one();
    }
    if (x < Decimal(-100)) {
        return Decimal(-1);
    }
    return compute(x, [](const Float &v) {
        return Float(boost::multiprecision::sinh(v) / boost::multiprecision::cosh(v));
    });
}

Decimal pi()
{
    static const Decimal value = fromFloat(boost::math::constants::pi<Float>());
    return value;
}

} // namespace platform::decimalmath
