#pragma once

// The Boost.Multiprecision types of Decimal (cpp_int) and of its maths (cpp_dec_float and its
// constants), for Decimal.cpp and DecimalMath.cpp alone.

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
