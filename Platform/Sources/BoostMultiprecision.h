#pragma once

// The Boost.Multiprecision types of Decimal (cpp_int) and of its maths (cpp_dec_float and its
// constants), for Decimal.cpp and DecimalMath.cpp alone.
//
// Their headers include <iostream> and use none of it. With libstdc++, every file that includes
// <iostream> holds a static object, and the first of them that the program initialises builds
// the standard streams and their locale: about a fifth of a millisecond at every start, for a
// program that never writes to them. The headers are read here with <iostream> held back by
// its own guard; what they use of the streams is in <istream> and <ostream>. A file that uses
// the standard streams includes <iostream> itself, as it must.

#include <istream>
#include <ostream>

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
#define PLATFORM_IOSTREAM_HELD_BACK
#endif

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#ifdef PLATFORM_IOSTREAM_HELD_BACK
#undef _GLIBCXX_IOSTREAM
#undef PLATFORM_IOSTREAM_HELD_BACK
#endif
