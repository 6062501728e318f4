#pragma once

#include "Platform/Decimal.h"

// Mathematical functions over Decimal. Each computes with 50-digit decimal floats
// (Boost.Multiprecision cpp_dec_float) and rounds back to 38 digits, so results that
// are exact in decimal stay exact. NaN in gives NaN out; a result outside the Decimal
// range, or outside the function's domain, gives NaN. Nothing throws.
namespace platform::decimalmath {

// x^y: 1 for y = 0; exact for a whole positive y; otherwise computed in double
// precision (2^-1 is 0.5, 2^0.5 about 1.41421356).
Decimal power(const Decimal &x, const Decimal &y);
// x - y × floor(x / y): the remainder has the sign of y; y = 0 gives NaN.
Decimal modulo(const Decimal &x, const Decimal &y);
// Whole x: the product 2..|x| exactly (0 and 1 give 1, -3 gives 6), NaN on overflow.
// Other x: gamma(x + 1) in double precision.
Decimal factorial(const Decimal &x);
Decimal sqrt(const Decimal &x);
Decimal exp(const Decimal &x);
Decimal ln(const Decimal &x);
Decimal log10(const Decimal &x);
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
// sinh(x) / cosh(x).
Decimal tanh(const Decimal &x);
Decimal pi();

} // namespace platform::decimalmath
