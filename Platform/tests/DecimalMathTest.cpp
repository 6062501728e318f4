/*
 * Checks the decimal math functions against reference results printed to 38 significant digits:
 * elementary, trigonometric and hyperbolic functions, power, modulo and factorial. Each table row
 * is read from text with `dec`, passed to one function and compared by its printed form through
 * `str`, so a row fails on any wrong digit or on a NaN where a number is expected. A seeded random
 * test compares modulo with an exact big-integer reference from Boost.Multiprecision, and one test
 * checks that NaN passes through every function.
 */
#include "Platform/DecimalMath.h"

#include <QString>

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

using platform::Decimal;
namespace dm = platform::decimalmath;

// Reads a number from its text. Text the parser rejects gives not-a-number, so a mistyped row
// shows up as "NaN" in the comparison.
Decimal dec(const std::string &text)
{
    return Decimal::fromString(QString::fromStdString(text));
}

// The printed form that every row is compared against; not-a-number prints as "NaN".
std::string str(const Decimal &d)
{
    return d.toString().toStdString();
}

// Builds runs of zeros for expectations too long to write out, as "0." + zeros(49) + "1" for
// 10^-50.
std::string zeros(int n)
{
    return std::string(static_cast<std::size_t>(n), '0');
}

using Unary = std::function<Decimal(const Decimal &)>;

// One table row: a display name for the trace, the function under test and its argument as text.
struct UnaryRow {
    const char *name;
    Unary fn;
    std::string argument;
    std::string expected; // printed form, 38 significant digits at most; "NaN" for not-a-number
};

// Runs every row. EXPECT_EQ does not stop the test, so a failing row is reported with its trace
// and the loop goes on to the next row.
void checkRows(const std::vector<UnaryRow> &rows)
{
    for (const UnaryRow &row : rows) {
        // Names the call, as "sqrt(2)", in the failure message of this row.
        SCOPED_TRACE(std::string(row.name) + "(" + row.argument + ")");
        EXPECT_EQ(str(row.fn(dec(row.argument))), row.expected);
    }
}

// Reference values: the true results rounded to 38 significant digits.
TEST(DecimalMath, ElementaryFunctionsGive38CorrectDigitsAndKeepExactResultsExact)
{
    // Whole results such as sqrt(16) and log10(1000) come out without trailing digits. Arguments
    // outside a function's domain, such as a negative root or ln of zero, give NaN. exp(1000) lies
    // above the range and gives NaN, while exp(-1000) gives zero.
    checkRows({
        {"sqrt", dm::sqrt, "16", "4"},
        {"sqrt", dm::sqrt, "2.25", "1.5"},
        {"sqrt", dm::sqrt, "0", "0"},
        {"sqrt", dm::sqrt, "1e-100", "0." + zeros(49) + "1"},
        {"sqrt", dm::sqrt, "2", "1.4142135623730950488016887242096980786"},
        {"sqrt", dm::sqrt, "-4", "NaN"},
        {"exp", dm::exp, "0", "1"},
        {"exp", dm::exp, "1", "2.7182818284590452353602874713526624978"},
        {"exp", dm::exp, "-1", "0.36787944117144232159552377016146086745"},
        {"exp", dm::exp, "1000", "NaN"},
        {"exp", dm::exp, "-1000", "0"},
        {"ln", dm::ln, "1", "0"},
        {"ln", dm::ln, "2", "0.69314718055994530941723212145817656808"},
        {"ln", dm::ln, "0", "NaN"},
        {"ln", dm::ln, "-1", "NaN"},
        {"log10", dm::log10, "1000", "3"},
        {"log10", dm::log10, "0.01", "-2"},
        {"log10", dm::log10, "2", "0.30102999566398119521373889472449302677"},
        {"log10", dm::log10, "0", "NaN"},
    });
}

TEST(DecimalMath, TrigonometricFunctions)
{
    checkRows({
        {"sin", dm::sin, "0", "0"},
        {"sin", dm::sin, "1", "0.84147098480789650665250232163029899962"},
        {"cos", dm::cos, "0", "1"},
        {"cos", dm::cos, "1", "0.54030230586813971740093660744297660373"},
        {"tan", dm::tan, "0", "0"},
        {"tan", dm::tan, "1", "1.5574077246549022305069748074583601731"},
        // A large argument is reduced with enough digits of pi: 1e150 needs 190 of them.
        {"sin", dm::sin, "1e40", "-0.56963340095363632730803418157356872313"},
        {"sin", dm::sin, "1e150", "-0.95074387683304597687192720045733030752"},
        {"cos", dm::cos, "-1e150", "-0.30997754864581709158837181382661096095"},
        {"arctan", dm::arctan, "1", "0.78539816339744830961566084581987572105"},
        {"arctan", dm::arctan, "1e30", "1.5707963267948966192313216916387514421"},
        {"arcsin", dm::arcsin, "1", "1.5707963267948966192313216916397514421"},
        {"arcsin", dm::arcsin, "-1", "-1.5707963267948966192313216916397514421"},
        {"arcsin", dm::arcsin, "0.5", "0.52359877559829887307710723054658381403"},
        {"arcsin", dm::arcsin, "0", "0"},
        {"arcsin", dm::arcsin, "2", "NaN"},
        {"arcsin", dm::arcsin, "-1.0000000000000000000000000000000000001", "NaN"},
        {"arccos", dm::arccos, "1", "0"},
        {"arccos", dm::arccos, "0", "1.5707963267948966192313216916397514421"},
        {"arccos", dm::arccos, "-1", "3.1415926535897932384626433832795028842"},
        {"arccos", dm::arccos, "0.5", "1.0471975511965977461542144610931676281"},
        {"arccos", dm::arccos, "1.5", "NaN"},
    });
    // pi() itself is held to the same 38 digits that arccos(-1) gives above.
    EXPECT_EQ(str(dm::pi()), "3.1415926535897932384626433832795028842");
}

TEST(DecimalMath, HyperbolicFunctions)
{
    checkRows({
        {"sinh", dm::sinh, "0", "0"},
        {"sinh", dm::sinh, "1", "1.1752011936438014568823818505956008152"},
        {"sinh", dm::sinh, "1000", "NaN"},
        {"cosh", dm::cosh, "0", "1"},
        {"cosh", dm::cosh, "1", "1.5430806348152437784779056207570616826"},
        {"cosh", dm::cosh, "-1000", "NaN"},
        {"tanh", dm::tanh, "0", "0"},
        {"tanh", dm::tanh, "1", "0.76159415595576488811945828260479359041"},
        {"tanh", dm::tanh, "-1", "-0.76159415595576488811945828260479359041"},
        {"tanh", dm::tanh, "1000", "1"},
        {"tanh", dm::tanh, "-1e100", "-1"},
    });
}

TEST(DecimalMath, NotANumberInGivesNotANumberOut)
{
    const Decimal nan = Decimal::notANumber();
    // All fourteen one-argument functions, each given NaN.
    const Unary functions[] = {dm::sqrt, dm::exp,  dm::ln,     dm::log10,    dm::sin,
                               dm::cos,  dm::tan,  dm::arcsin, dm::arccos,   dm::arctan,
                               dm::sinh, dm::cosh, dm::tanh,   dm::factorial};
    for (const Unary &fn : functions) {
        EXPECT_TRUE(fn(nan).isNaN());
    }
    EXPECT_TRUE(dm::power(nan, Decimal::one()).isNaN());
    EXPECT_TRUE(dm::power(Decimal::one(), nan).isNaN());
    // power(NaN, 0) is NaN too, although any number to the zeroth power is 1.
    EXPECT_TRUE(dm::power(nan, Decimal()).isNaN());
    EXPECT_TRUE(dm::modulo(nan, Decimal::one()).isNaN());
    EXPECT_TRUE(dm::modulo(Decimal::one(), nan).isNaN());
}

TEST(DecimalMath, PowerIsExactForWholeExponentsAndDoublePrecisionOtherwise)
{
    struct Row {
        const char *x;
        const char *y;
        std::string expected;
    };
    // The rows show where each path applies. 1.1^2 gives exactly 1.21 and 10^30 keeps its 31
    // digits, whereas 2^0.5 and 3^-1 stop at the double's shortest text. Roots of a negative base,
    // 0 to a negative power and results beyond the range (0.1^200, 10^200, 2^1e30) give NaN, while
    // 1^1e30 stays 1.
    const Row rows[] = {
        {"2", "10", "1024"},
        {"0", "0", "1"},
        {"2", "0", "1"},
        {"-2", "3", "-8"},
        {"1.1", "2", "1.21"},
        {"10", "30", "1" + zeros(30)},
        // The engine's rounding: 38 significant digits at every magnitude.
        {"0.1", "50", "0." + zeros(49) + "1"},
        {"0.1", "200", "NaN"},
        {"2", "-1", "0.5"},
        {"2", "0.5", "1.4142135623730951"},
        {"3", "-1", "0.3333333333333333"},
        {"10", "-2", "0.01"},
        {"4", "1.5", "8"},
        {"-8", "0.5", "NaN"},
        {"10", "200", "NaN"},
        {"1", "1e30", "1"},
        {"0.5", "1e30", "NaN"}, // far below the range, where the double is zero
        {"2", "1e30", "NaN"},
        {"0", "-1", "NaN"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.x) + " ^ " + row.y);
        EXPECT_EQ(str(dm::power(dec(row.x), dec(row.y))), row.expected);
    }
}

TEST(DecimalMath, ModuloTakesTheSignOfTheDivisorAndIsExact)
{
    struct Row {
        const char *x;
        const char *y;
        const char *expected;
    };
    // The remainder takes the sign of the divisor: -7 mod 3 is 2 and 7 mod -3 is -2. A zero
    // divisor gives NaN. 1e100 mod 0.3 is 0.1: 10^101 leaves 1 when divided by 3, so 10^100 leaves
    // one tenth when divided by 0.3.
    const Row rows[] = {
        {"7", "3", "1"},
        {"-7", "3", "2"},
        {"7", "-3", "-2"},
        {"-7", "-3", "-1"},
        {"6", "3", "0"},
        {"-6", "3", "0"},
        {"7", "0", "NaN"},
        {"0", "5", "0"},
        {"5.5", "2", "1.5"},
        {"-5.5", "2", "0.5"},
        {"0.3", "0.1", "0"},
        {"10", "2.5", "0"},
        {"1", "1e-30", "0"},
        {"2", "7", "2"},
        {"-2", "7", "5"},
        {"1e50", "7", "2"}, // exact: a rounded quotient would leave an error of 10^12
        {"123456789012345678901234567890", "97", "52"},
        {"1e100", "0.3", "0.1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.x) + " mod " + row.y);
        EXPECT_EQ(str(dm::modulo(dec(row.x), dec(row.y))), row.expected);
    }
    // A remainder far smaller than the divisor stays whole: 10^-100 mod 1 is 10^-100 itself.
    EXPECT_EQ(str(dm::modulo(dec("1e-100"), Decimal::one())), "0." + zeros(99) + "1");
}

// x - y × floor(x / y) in exact integers, against the modular reduction of the implementation.
TEST(DecimalMath, ModuloMatchesExactReference)
{
    namespace mp = boost::multiprecision;
    std::mt19937_64 random(777);
    // Each operand has 1 to 38 significant digits and an exponent from -40 to 40, so the two
    // exponents can lie 80 apart.
    std::uniform_int_distribution<int> digitCount(1, 38), digit(0, 9), exponent(-40, 40);
    auto operand = [&](std::string &digits, int &e, bool &negative) {
        // The leading digit is 1 to 9 and never 0. The digit count is therefore the one drawn, and
        // no operand is zero, so the reference never divides by zero.
        digits = std::to_string(1 + digit(random) % 9);
        for (int i = 1, n = digitCount(random); i < n; ++i) {
            digits += static_cast<char>('0' + digit(random));
        }
        e = exponent(random);
        // About half of the operands are negative.
        negative = digit(random) < 5;
        return dec((negative ? "-" : "") + digits + "e" + std::to_string(e));
    };
    for (int i = 0; i < 5000; ++i) {
        std::string dx, dy;
        int ex = 0, ey = 0;
        bool nx = false, ny = false;
        const Decimal x = operand(dx, ex, nx), y = operand(dy, ey, ny);
        // Both operands are rewritten as whole counts of 10^e, the finer of the two exponents. The
        // remainder can then be taken on exact integers and comes out in the same unit.
        const int e = std::min(ex, ey);
        const mp::cpp_int ten = 10;
        mp::cpp_int bx = mp::cpp_int(dx) * mp::pow(ten, static_cast<unsigned>(ex - e));
        mp::cpp_int by = mp::cpp_int(dy) * mp::pow(ten, static_cast<unsigned>(ey - e));
        if (nx) {
            bx = -bx;
        }
        if (ny) {
            by = -by;
        }
        // cpp_int division truncates toward zero; when the division is inexact and the signs
        // differ, one step down turns it into the floor. For -7 mod 3, q is -2 and then -3, and r
        // = -7 - 3 × (-3) = 2, which has the sign of the divisor.
        mp::cpp_int q = bx / by;
        if (bx % by != 0 && ((bx < 0) != (by < 0))) {
            --q;
        }
        const mp::cpp_int r = bx - by * q;
        // The exact remainder is read back as r × 10^e through its text.
        const Decimal expected = dec(r.str() + "e" + std::to_string(e));
        SCOPED_TRACE(str(x) + " mod " + str(y));
        // ASSERT_EQ ends the test at the first mismatch, so one fault cannot print thousands of
        // failures. The message adds both printed values.
        ASSERT_EQ(dm::modulo(x, y), expected) << str(dm::modulo(x, y)) << " want " << str(expected);
    }
}

TEST(DecimalMath, FactorialIsExactForWholeArgumentsAndGammaOtherwise)
{
    struct Row {
        const char *x;
        std::string expected;
    };
    // Whole arguments multiply exactly and round once at 38 digits, and a negative whole argument
    // gives the factorial of its magnitude, so -3 gives 6. 103! still lies below the largest
    // magnitude, about 10^165, while 104! lies above it and gives NaN. 1e30 and 200.5 give NaN as
    // well.
    const Row rows[] = {
        {"5", "120"},
        {"0", "1"},
        {"1", "1"},
        {"-3", "6"},
        {"20", "2432902008176640000"},
        {"30", "265252859812191058636308480000000"},
        // The exact product rounded once (50! = 30414093201713378043612608166064768844377641568960512 ×
        // 10^12).
        {"50", "30414093201713378043612608166064768844" + zeros(27)},
        {"103", "99029007164861804075467152545817733491" + zeros(126)},
        {"104", "NaN"},
        {"-104", "NaN"},
        {"1e30", "NaN"},
        {"200.5", "NaN"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.x) + "!");
        EXPECT_EQ(str(dm::factorial(dec(row.x))), row.expected);
    }
    // Gamma in double precision: (0.5)! = sqrt(pi) / 2, (-0.5)! = sqrt(pi).
    EXPECT_NEAR(dm::factorial(dec("0.5")).toDouble(), 0.88622692545275801, 1e-15);
    EXPECT_NEAR(dm::factorial(dec("-0.5")).toDouble(), 1.7724538509055160, 1e-15);
}

} // namespace
