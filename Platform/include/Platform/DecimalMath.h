#pragma once

#include "Platform/Decimal.h"

// Mathematical functions over Decimal. Each computes with 50-digit decimal floats
// (Boost.Multiprecision cpp_dec_float) and rounds back to 38 significant digits (plainly), so
// results that are exact in decimal stay exact (sqrt(16) is 4). NaN in gives NaN out; a result
// beyond the Decimal range (above it, or below 10^-128), or an argument outside the function's
// domain, gives NaN. Nothing throws. Pure functions: safe on any thread.
namespace platform::decimalmath {

// x^y: 1 for y = 0; for a whole positive y (up to 2^32 - 1) Decimal::power with the engine's
// rounding (to nearest, 38 significant digits); otherwise computed in double precision
// (2^-1 is 0.5, 2^0.5 about 1.41421356; a negative x with a fractional y gives NaN).
Decimal power(const Decimal &x, const Decimal &y);
// x - y × floor(x / y), computed exactly (1e50 mod 7 is 2): the remainder has the sign of y
// (-7 mod 3 is 2, 7 mod -3 is -2); y = 0 gives NaN.
Decimal modulo(const Decimal &x, const Decimal &y);
// Whole x: the product 2..|x|, exact and rounded once to 38 digits (0 and 1 give 1, -3 gives 6);
// NaN from 104 on, where it overflows. Other x: gamma(x + 1) in double precision.
Decimal factorial(const Decimal &x);
// NaN for a negative x.
Decimal sqrt(const Decimal &x);
Decimal exp(const Decimal &x);
// NaN for x <= 0.
Decimal ln(const Decimal &x);
Decimal log10(const Decimal &x);
// In radians. Large arguments are reduced modulo 2π with enough digits of π, so sin(1e40) keeps
// its digits.
Decimal sin(const Decimal &radians);
Decimal cos(const Decimal &radians);
Decimal tan(const Decimal &radians);
// Argument in -1..1, result in radians; NaN outside.
Decimal arcsin(const Decimal &x);
// pi/2 - arcsin(x).
Decimal arccos(const Decimal &x);
Decimal arctan(const Decimal &x);
Decimal sinh(const Decimal &x);
Decimal cosh(const Decimal &x);
// sinh(x) / cosh(x); ±1 beyond |x| = 100, where the two alone would leave the range.
Decimal tanh(const Decimal &x);
// π to 38 digits: 3.1415926535897932384626433832795028842.
Decimal pi();

} // namespace platform::decimalmath
