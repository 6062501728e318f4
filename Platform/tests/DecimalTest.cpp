/*
 * Tests the Decimal type, which is a sign, a mantissa of at most 38 digits and a power-of-ten
 * exponent. Values run from 10^-128 up to (10^38 - 1) × 10^127. Table tests read operands from
 * text with `dec` and compare printed results for parsing, printing, conversion to doubles and
 * 64-bit integers, comparison, rounding to a scale, integer powers and the four operations under a
 * RoundingBehavior (a RoundingMode and an optional scale). The last part draws seeded random
 * operands and checks add, subtract, multiply, divide, power and compare against exact cpp_int
 * fractions, which `reference` rounds as the type promises.
 */
#include "Platform/Decimal.h"

#include <QString>

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using platform::Decimal;
using platform::RoundingBehavior;
using platform::RoundingMode;
using platform::UInt128;

// Reads a number from its text; any text the parser rejects gives not-a-number.
Decimal dec(const std::string &text)
{
    return Decimal::fromString(QString::fromStdString(text));
}

// The printed form that the tables compare; not-a-number prints as "NaN".
std::string str(const Decimal &d)
{
    return d.toString().toStdString();
}

std::string zeros(int n)
{
    return std::string(static_cast<std::size_t>(n), '0');
}

// Runs of nines for long expectations, as nines(38) for the largest mantissa.
std::string nines(int n)
{
    return std::string(static_cast<std::size_t>(n), '9');
}

// Names a mode in trace messages; "?" covers a value outside the four enumerators.
const char *modeName(RoundingMode mode)
{
    switch (mode) {
    case RoundingMode::Plain:
        return "plain";
    case RoundingMode::Down:
        return "down";
    case RoundingMode::Up:
        return "up";
    case RoundingMode::Bankers:
        return "bankers";
    }
    return "?";
}

// All four modes, for the loops that try each one.
constexpr RoundingMode kModes[] = {RoundingMode::Plain, RoundingMode::Down, RoundingMode::Up,
                                   RoundingMode::Bankers};

// Builds a behavior from a mode. Without a scale, only the rounding to 38 significant digits
// applies.
RoundingBehavior mode(RoundingMode m, int scale = RoundingBehavior::kNoScale)
{
    return RoundingBehavior{m, scale};
}

// ---------------------------------------------------------------------------------------------
// Text in and out

TEST(DecimalText, ReadsAndWritesPlainAndExponentNotation)
{
    struct Row {
        std::string text;
        std::string printed;
    };
    // Exponent notation, a missing digit before or after the point, and leading or trailing zeros
    // all read. Printing never uses an exponent and drops trailing zeros, so 1.5e3 prints as 1500
    // and 1.50 as 1.5. A zero with any sign or exponent prints as "0".
    const Row rows[] = {
        {"1.5", "1.5"},
        {"-0.001", "-0.001"},
        {"1.5e3", "1500"},
        {"1.5E3", "1500"},
        {"1e+2", "100"},
        {"2.5e-3", "0.0025"},
        {"+2", "2"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-.5", "-0.5"},
        {"0", "0"},
        {"-0", "0"},
        {"0.000", "0"},
        {"0e999999999", "0"},
        {"000123.4500", "123.45"},
        {"12.345", "12.345"},
        {"12", "12"},
        {"1.50", "1.5"},
        {"100", "100"},
        {"1e-20", "0.00000000000000000001"},
        {"1e30", "1" + zeros(30)},
        {"-1e-128", "-0." + zeros(127) + "1"},
        {nines(38) + "e127", nines(38) + zeros(127)},
        // Over-long texts keep 38 leading digits, rounded plainly.
        {"1234567890123456789012345678901234567890", "12345678901234567890123456789012345679" + zeros(2)},
        {"0.123456789012345678901234567890123456785", "0.12345678901234567890123456789012345679"},
        {"0.1234567890123456789012345678901234567849999", "0.12345678901234567890123456789012345678"},
        {"0.12345678901234567890123456789012345678500001", "0.12345678901234567890123456789012345679"},
        {"-" + nines(38) + ".5", "-1" + zeros(38)},
        {"1." + zeros(10000), "1"},
        {"0." + zeros(10000), "0"},
    };
    // Each row must parse, print as given and read back as an equal value.
    for (const Row &row : rows) {
        // Trims the trace, since some texts run to 10000 characters.
        SCOPED_TRACE(row.text.substr(0, 60));
        const Decimal d = dec(row.text);
        ASSERT_FALSE(d.isNaN());
        EXPECT_EQ(str(d), row.printed);
        // What is printed reads back as the same number.
        EXPECT_EQ(dec(str(d)), d);
    }
}

TEST(DecimalText, BadInputGivesNotANumber)
{
    // These all fail: texts with a space, a comma, a second sign, point or exponent, an empty
    // part, a word, or a digit outside ASCII. Numbers whose value lies outside the range fail too,
    // even when written out in full (10000 ones, or 1 followed by 200 zeros).
    const std::string rows[] = {
        // Beyond the range, below as above: no zero stands in for a tiny number.
        "0." + zeros(10000) + "1",
        "1e-999999999999999999999999",
        "1e-129",
        "-4e-129",
        "1e165",
        "",
        "+",
        "-",
        ".",
        "-.",
        "e5",
        "1e",
        "1e+",
        "1e-",
        "--1",
        "+-1",
        "1.2.3",
        "1..2",
        "1e5.5",
        "1e2e3",
        "abc",
        "1,5",
        " 1",
        "1 ",
        "0x10",
        "NaN",
        "inf",
        "1e999999",
        "1e99999999999999999999999999999",
        std::string(10000, '1'),
        "1" + zeros(200),
        "\xd9\xa1", // an Arabic-Indic digit one
        "1\xc2\xa0"
        "000", // a no-break space
    };
    for (const std::string &text : rows) {
        SCOPED_TRACE(text.size() > 40 ? text.substr(0, 40) + "..." : text);
        EXPECT_TRUE(dec(text).isNaN());
    }
    // A null string view gives NaN, as the empty string does.
    EXPECT_TRUE(Decimal::fromString(QStringView()).isNaN());
}

TEST(DecimalText, PrintsNotANumberAndLargeAndSmallNumbers)
{
    EXPECT_EQ(str(Decimal::notANumber()), "NaN");
    EXPECT_EQ(str(Decimal()), "0");
    // fromParts(negative, mantissa, exponent) builds mantissa × 10^exponent. So 150 with exponent
    // -2 is 1.5, and 1000 with exponent -3 prints as 1 without trailing zeros.
    EXPECT_EQ(str(Decimal::fromParts(false, 150, -2)), "1.5");
    EXPECT_EQ(str(Decimal::fromParts(true, 150, 0)), "-150");
    EXPECT_EQ(str(Decimal::fromParts(false, 1000, -3)), "1");
    EXPECT_EQ(str(Decimal::fromParts(false, 12300, -7)), "0.00123");
    // The largest and the smallest magnitude.
    const UInt128 max38 = Decimal::fromString(u"99999999999999999999999999999999999999").mantissa();
    EXPECT_EQ(str(Decimal::fromParts(true, max38, 127)), "-" + nines(38) + zeros(127));
    // The smallest magnitude puts the last of 38 nines at 10^-128: 90 zeros after the point, then
    // the nines.
    EXPECT_EQ(str(Decimal::fromParts(false, max38, -128)), "0." + zeros(90) + nines(38));
}

TEST(DecimalText, FromDoubleTakesTheShortestText)
{
    struct Row {
        double value;
        const char *printed;
    };
    // fromDouble takes the shortest text that reads back as the same double. So 0.1 becomes 0.1
    // rather than its exact binary value, and 0.1 + 0.2 keeps its 17 digits.
    const Row rows[] = {
        {0.1, "0.1"},
        {M_PI, "3.141592653589793"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {1e-7, "0.0000001"},
        {123456789012345680000.0, "123456789012345680000"},
        {0.0, "0"},
        {-0.0, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.printed);
        EXPECT_EQ(str(Decimal::fromDouble(row.value)), row.printed);
    }
    EXPECT_EQ(str(Decimal::fromDouble(1e100)), "1" + zeros(100));
    // Negative zero becomes a zero without a sign.
    EXPECT_FALSE(Decimal::fromDouble(-0.0).isNegative());
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isNaN());
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).isNaN());
    EXPECT_TRUE(Decimal::fromDouble(-std::numeric_limits<double>::infinity()).isNaN());
    // Infinities, NaN and doubles outside the decimal range give NaN: 1e300 above it, the smallest
    // subnormal below it, and DBL_MAX.
    EXPECT_TRUE(Decimal::fromDouble(1e300).isNaN());  // above the range
    EXPECT_TRUE(Decimal::fromDouble(5e-324).isNaN()); // below it
    EXPECT_TRUE(Decimal::fromDouble(DBL_MAX).isNaN());
}

TEST(DecimalText, ToDoubleIsCorrectlyRounded)
{
    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("3.1415926535897932384626433832795028842").toDouble(), M_PI);
    // 9007199254740993 is 2^53 + 1, halfway between the doubles 2^53 and 2^53 + 2. The tie goes to
    // 2^53, whose last mantissa bit is 0; 9007199254740995 likewise goes up to ...996.
    EXPECT_EQ(dec("9007199254740993").toDouble(), 9007199254740992.0); // a tie goes to even
    EXPECT_EQ(dec("9007199254740995").toDouble(), 9007199254740996.0);
    // A 38-digit value that differs from 0.3 only in its last place still rounds to the double
    // nearest 0.3.
    EXPECT_EQ(dec("0.30000000000000000000000000000000000001").toDouble(), 0.3);
    EXPECT_EQ(dec("-2.5").toDouble(), -2.5);
    EXPECT_EQ(dec("1e-128").toDouble(), 1e-128);
    EXPECT_EQ(dec("1e164").toDouble(), 1e164);
    EXPECT_EQ(Decimal().toDouble(), 0.0);
    EXPECT_TRUE(std::isnan(Decimal::notANumber().toDouble()));

    // Every double comes back unchanged through its shortest text, where the exponent range leaves
    // room for its 17 digits (from 10^-111 up).
    std::mt19937_64 random(20240531);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Mantissas from 1 to 10 and exponents from -110 to 150 keep every value's 17 digits above
    // 10^-128 and below the top of the range.
    std::uniform_int_distribution<int> exponent(-110, 150);
    for (int i = 0; i < 5000; ++i) {
        // Odd iterations draw negative values.
        const double value = mantissa(random) * std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        SCOPED_TRACE(value);
        // ASSERT_EQ stops at the first double that does not come back, with that value in the
        // trace.
        ASSERT_EQ(Decimal::fromDouble(value).toDouble(), value);
    }
}

// ---------------------------------------------------------------------------------------------
// Integers

TEST(DecimalInteger, ConvertsFromAndTo64BitIntegers)
{
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(str(Decimal(min)), "-9223372036854775808");
    EXPECT_EQ(str(Decimal(max)), "9223372036854775807");
    EXPECT_EQ(str(Decimal::fromUInt64(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(str(Decimal(std::int64_t{-42})), "-42");
    EXPECT_TRUE(Decimal(std::int64_t{0}).isZero());

    struct Row {
        const char *text;
        std::optional<std::int64_t> value;
    };
    // toInt64 drops the fraction toward zero before the range check, so 9223372036854775807.9
    // still gives the maximum. Values past the int64 range give no value, and so does NaN.
    const Row rows[] = {
        {"-9223372036854775808", min},
        {"9223372036854775807", max},
        {"9223372036854775807.9", max},
        {"-9223372036854775808.9", min},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1e19", std::nullopt},
        {"1e40", std::nullopt},
        {"-1e127", std::nullopt},
        {"1e18", 1'000'000'000'000'000'000},
        {"2.7", 2},
        {"-2.7", -2}, // toward zero
        {"0.5", 0},
        {"-0.5", 0},
        {"1e-100", 0},
        {"12300e-2", 123},
        {"NaN", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(dec(row.text).toInt64(), row.value);
    }
}

// ---------------------------------------------------------------------------------------------
// Equality and order

TEST(DecimalCompare, EqualityIsNumericAndNotANumberEqualsItself)
{
    // Equality compares values, not representations. Trailing zeros, exponent notation and the
    // sign of zero do not count, but a difference in the 38th digit does.
    EXPECT_EQ(dec("1"), dec("1.0"));
    EXPECT_EQ(dec("1"), dec("1.000000000000000000000000000000000000"));
    EXPECT_EQ(dec("1e2"), dec("100"));
    EXPECT_EQ(dec("0"), dec("-0.000"));
    EXPECT_NE(dec("1"), dec("-1"));
    EXPECT_NE(dec("1"), dec("1.0000000000000000000000000000000000001"));
    // Two NaNs are equal under == and compare() gives 0 for them. compare() between NaN and a
    // number gives no result, and every ordering operator with a NaN operand is false.
    EXPECT_EQ(Decimal::notANumber(), Decimal::notANumber());
    EXPECT_NE(Decimal::notANumber(), Decimal());
    EXPECT_NE(Decimal(), Decimal::notANumber());

    EXPECT_EQ(Decimal::notANumber().compare(Decimal::notANumber()), 0);
    EXPECT_EQ(Decimal::notANumber().compare(Decimal::one()), std::nullopt);
    EXPECT_EQ(Decimal::one().compare(Decimal::notANumber()), std::nullopt);
    const Decimal nan = Decimal::notANumber();
    EXPECT_FALSE(nan < Decimal::one());
    EXPECT_FALSE(Decimal::one() < nan);
    EXPECT_FALSE(nan > nan);
    EXPECT_FALSE(nan <= nan);
    EXPECT_FALSE(nan >= Decimal::one());
}

TEST(DecimalCompare, OrdersNumbersAcrossSignsAndExponents)
{
    // Ascending.
    const char *ordered[] = {"-1e164",
                             "-1e127",
                             "-100",
                             "-99.5",
                             "-2",
                             "-1",
                             "-1e-128",
                             "0",
                             "1e-128",
                             "1e-38",
                             "0.5",
                             "0.50000000000000000000000000000000000001",
                             "1",
                             "9.9",
                             "10",
                             "1e127",
                             "99999999999999999999999999999999999999e127"};
    // Every ordered pair, including each number with itself, is checked with compare() and the
    // four ordering operators; the index order decides the expected result.
    const int n = static_cast<int>(std::size(ordered));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(std::string(ordered[i]) + " vs " + ordered[j]);
            const Decimal a = dec(ordered[i]), b = dec(ordered[j]);
            EXPECT_EQ(a.compare(b), i < j ? -1 : (i == j ? 0 : 1));
            EXPECT_EQ(a < b, i < j);
            EXPECT_EQ(a > b, i > j);
            EXPECT_EQ(a <= b, i <= j);
            EXPECT_EQ(a >= b, i >= j);
        }
    }
}

TEST(DecimalCompare, SignQueries)
{
    EXPECT_TRUE(dec("-0.1").isNegative());
    EXPECT_FALSE(dec("0.1").isNegative());
    // A zero read with a minus sign is not negative, and negating zero keeps it unsigned. NaN is
    // neither negative nor zero.
    EXPECT_FALSE(dec("-0").isNegative());
    EXPECT_FALSE(Decimal::notANumber().isNegative());
    EXPECT_FALSE(Decimal::notANumber().isZero());
    EXPECT_TRUE(dec("0e5").isZero());
    EXPECT_EQ(str(dec("2.5").negated()), "-2.5");
    EXPECT_EQ(str(dec("-2.5").negated()), "2.5");
    EXPECT_FALSE(Decimal().negated().isNegative());
    EXPECT_TRUE(Decimal::notANumber().negated().isNaN());
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

struct ArithmeticRow {
    std::string a;
    char op;
    std::string b;
    RoundingBehavior behavior;
    std::string expected; // printed form, or "NaN"
};

// Runs one row's operation under the row's behavior; an operator character outside the four gives
// NaN.
Decimal apply(const ArithmeticRow &row)
{
    const Decimal a = dec(row.a), b = dec(row.b);
    switch (row.op) {
    case '+':
        return Decimal::add(a, b, row.behavior);
    case '-':
        return Decimal::subtract(a, b, row.behavior);
    case '*':
        return Decimal::multiply(a, b, row.behavior);
    case '/':
        return Decimal::divide(a, b, row.behavior);
    }
    return Decimal::notANumber();
}

void checkRows(const std::vector<ArithmeticRow> &rows)
{
    for (const ArithmeticRow &row : rows) {
        // The trace names the operands, the operator, the mode and the scale; a behavior without a
        // scale shows the value of kNoScale.
        SCOPED_TRACE(row.a + " " + row.op + " " + row.b + " (" + modeName(row.behavior.mode) + ", scale " +
                     std::to_string(row.behavior.scale) + ")");
        EXPECT_EQ(str(apply(row)), row.expected);
    }
}

// The two presets that most rows use. Both round to 38 significant digits, and the engine rows
// further down show the engine keeping those digits even far below 1.
const RoundingBehavior kPlain = RoundingBehavior::plain();
const RoundingBehavior kEngine = RoundingBehavior::engine();

TEST(DecimalArithmetic, DivisionRoundsEveryModeAt38Digits)
{
    // Up rounds toward plus infinity and Down toward minus infinity, so -1/3 gives -0.33…33 under
    // Up and -0.33…34 under Down. Plain takes a tie away from zero and Bankers takes it to the
    // even digit. In the tie rows, 38 nines over 2 is 4, then 37 nines, then .5, which Plain
    // carries to 5 × 10^37. Thirty-seven nines and a 7, over 2, ends in 8.5, which Bankers keeps
    // at 8. A zero divisor gives NaN, even when the dividend is zero.
    checkRows({
        {"1", '/', "3", kEngine, "0.33333333333333333333333333333333333333"},
        {"2", '/', "3", kEngine, "0.66666666666666666666666666666666666667"},
        {"10", '/', "3", kEngine, "3.3333333333333333333333333333333333333"},
        {"1", '/', "3", mode(RoundingMode::Up, 38), "0.33333333333333333333333333333333333334"},
        {"1", '/', "3", kPlain, "0.33333333333333333333333333333333333333"},
        {"2", '/', "3", kPlain, "0.66666666666666666666666666666666666667"},
        {"2", '/', "3", mode(RoundingMode::Down), "0.66666666666666666666666666666666666666"},
        {"2", '/', "3", mode(RoundingMode::Bankers), "0.66666666666666666666666666666666666667"},
        {"-1", '/', "3", mode(RoundingMode::Up), "-0.33333333333333333333333333333333333333"},
        {"-1", '/', "3", mode(RoundingMode::Down), "-0.33333333333333333333333333333333333334"},
        {"-2", '/', "3", mode(RoundingMode::Plain), "-0.66666666666666666666666666666666666667"},
        {"-2", '/', "3", mode(RoundingMode::Bankers), "-0.66666666666666666666666666666666666667"},
        {"1", '/', "-3", kEngine, "-0.33333333333333333333333333333333333333"},
        {"1", '/', "7", kPlain, "0.14285714285714285714285714285714285714"},
        {"1", '/', "7", mode(RoundingMode::Up), "0.14285714285714285714285714285714285715"},
        {"10", '/', "4", kEngine, "2.5"},
        {"1", '/', "8", kPlain, "0.125"},
        {"-7.5", '/', "-2.5", kEngine, "3"},
        {"1", '/', "1e-38", kEngine, "1" + zeros(38)},
        // Ties in the 39th digit.
        {nines(38), '/', "2", kPlain, "5" + zeros(37)},
        {nines(37) + "7", '/', "2", kPlain, "4" + nines(36) + "9"},
        {nines(37) + "7", '/', "2", mode(RoundingMode::Bankers), "4" + nines(36) + "8"},
        {nines(37) + "7", '/', "-2", mode(RoundingMode::Bankers), "-4" + nines(36) + "8"},
        {nines(37) + "7", '/', "-2", mode(RoundingMode::Up), "-4" + nines(36) + "8"},
        {nines(37) + "7", '/', "-2", mode(RoundingMode::Down), "-4" + nines(36) + "9"},
        {"1" + zeros(38), '/', "3", mode(RoundingMode::Bankers), "33333333333333333333333333333333333333"},
        {"5", '/', "0", kEngine, "NaN"},
        {"0", '/', "0", kEngine, "NaN"},
        {"0", '/', "5", kEngine, "0"},
    });
}

TEST(DecimalArithmetic, AdditionAndSubtractionAreExactBeforeRounding)
{
    // The operands are aligned exactly before the single rounding. 1 - 10^-39 is 39 nines after
    // the point, which Plain rounds to 1 and Down cuts to 38 nines. Beside 10^30 the 38 digits
    // reach down to 10^-7, so adding 10^-30 leaves Plain at 10^30 but moves Up to 10^30 + 10^-7. A
    // carry out of 38 digits, as in 9.99…9 + 1, moves the rounding place one digit to the left.
    checkRows({
        {"0.1", '+', "0.2", kPlain, "0.3"},
        {"0.1", '+', "0.2", kEngine, "0.3"},
        {"-0.1", '-', "0.2", kEngine, "-0.3"},
        {"5", '-', "5", kEngine, "0"},
        {"-5", '+', "5", kPlain, "0"},
        {"1.25", '+', "-3", kPlain, "-1.75"},
        {"0", '-', "2.5", kPlain, "-2.5"},
        {"1", '-', "1e-38", kPlain, "0." + nines(38)},
        {"1", '-', "1e-39", kPlain, "1"},
        {"1", '-', "1e-39", mode(RoundingMode::Down), "0." + nines(38)},
        {"1", '-', "1e-39", mode(RoundingMode::Up), "1"},
        // Far-apart exponents: the small side still decides directed rounding.
        {"1e30", '+', "1e-30", kPlain, "1" + zeros(30)},
        {"1e30", '+', "1e-30", mode(RoundingMode::Up), "1" + zeros(30) + ".0000001"},
        {"1e30", '+', "1e-30", mode(RoundingMode::Down), "1" + zeros(30)},
        {"1e100", '-', "1e-100", mode(RoundingMode::Down), nines(38) + zeros(62)},
        {"1e100", '-', "1e-100", mode(RoundingMode::Up), "1" + zeros(100)},
        {"1e100", '-', "1e-100", kPlain, "1" + zeros(100)},
        {"-1e100", '+', "1e-100", mode(RoundingMode::Up), "-" + nines(38) + zeros(62)},
        {"-1e100", '+', "1e-100", mode(RoundingMode::Down), "-1" + zeros(100)},
        {"1e-100", '-', "1e100", mode(RoundingMode::Bankers), "-1" + zeros(100)},
        // Carries that add a digit.
        {nines(38), '+', "1", kPlain, "1" + zeros(38)},
        {"9." + nines(37), '+', "1", kPlain, "11"},
        {"9." + nines(37), '+', "1", mode(RoundingMode::Down), "10." + nines(36)},
        {"9." + nines(37), '+', "1", kEngine, "11"},
        {"-9." + nines(37), '-', "1", kEngine, "-11"},
        {"-9." + nines(37), '-', "1", mode(RoundingMode::Up), "-10." + nines(36)},
        {"0." + nines(38), '+', "1e-38", kPlain, "1"},
        // Ties in the 39th digit.
        {"0." + nines(38), '+', "5e-39", kPlain, "1"},
        {"0." + nines(38), '+', "5e-39", mode(RoundingMode::Bankers), "1"},
        {"0." + nines(37) + "8", '+', "5e-39", mode(RoundingMode::Bankers), "0." + nines(37) + "8"},
        {"0." + nines(37) + "8", '+', "5e-39", kPlain, "0." + nines(38)},
        {"-0." + nines(37) + "8", '-', "5e-39", kPlain, "-0." + nines(38)},
    });
}

TEST(DecimalArithmetic, MultiplicationRoundsTheExactProduct)
{
    // The 76-digit square of 38 nines is 99…98, then 37 zeros and a 1. Plain and Down drop that
    // tail to give 99…98 × 10^38, while Up moves away to 99…99 × 10^38. Down does the same for the
    // negative product.
    checkRows({
        {"1.5", '*', "1.5", kPlain, "2.25"},
        {"-2", '*', "3", kEngine, "-6"},
        {"-2", '*', "-3", kEngine, "6"},
        {"0.1", '*', "0.1", kEngine, "0.01"},
        {"0", '*', "-5", kEngine, "0"},
        {"1.50", '*', "2", kPlain, "3"},
        {nines(38), '*', nines(38), kPlain, nines(37) + "8" + zeros(38)},
        {nines(38), '*', nines(38), mode(RoundingMode::Up), nines(38) + zeros(38)},
        {nines(38), '*', nines(38), mode(RoundingMode::Down), nines(37) + "8" + zeros(38)},
        {"-" + nines(38), '*', nines(38), mode(RoundingMode::Down), "-" + nines(38) + zeros(38)},
        {"12345678901234567890", '*', "98765432109876543210", kPlain,
         "1219326311370217952237463801111263526900"}, // 1219326311370217952237463801111263526900 exactly
        {"1.1", '*', "1.1", kEngine, "1.21"},
    });
}

TEST(DecimalArithmetic, EngineKeeps38SignificantDigitsAtEveryMagnitude)
{
    // The engine behavior prints 38 significant digits far below 1, as for 10^-50. With scale 38,
    // Up rounds that value to 10^-38 and its negative to zero. With scale 1, 0.25 becomes 0.3
    // under Plain and 0.2 under Bankers, and -0.25 becomes -0.2 under Up and -0.3 under Down.
    checkRows({
        {"1e-50", '*', "1", kEngine, "0." + zeros(49) + "1"},
        {"-1e-50", '*', "1", kEngine, "-0." + zeros(49) + "1"},
        {"-1e-20", '*', "1e-20", kEngine, "-0." + zeros(39) + "1"},
        {"1", '/', "3e40", kEngine, "0." + zeros(40) + "33333333333333333333333333333333333333"},
        {"6.62607015e-34", '*', "5e14", kEngine, "0." + zeros(18) + "3313035075"},
        {"1.602176634e-19", '*', "1.602176634e-19", kEngine, "0." + zeros(37) + "2566969966535569956"},
        {"1e-90", '+', "1e-90", kEngine, "0." + zeros(89) + "2"},
        // A scale still rounds where a step asks for one.
        {"1e-50", '*', "1", mode(RoundingMode::Up, 38), "0." + zeros(37) + "1"},
        {"-1e-50", '*', "1", mode(RoundingMode::Up, 38), "0"},
        {"2", '*', "0.125", mode(RoundingMode::Plain, 1), "0.3"},
        {"-2", '*', "0.125", mode(RoundingMode::Plain, 1), "-0.3"},
        {"-2", '*', "0.125", mode(RoundingMode::Down, 1), "-0.3"},
        {"-2", '*', "0.125", mode(RoundingMode::Up, 1), "-0.2"},
        {"2", '*', "0.125", mode(RoundingMode::Bankers, 1), "0.2"},
    });
}

TEST(DecimalArithmetic, OverflowAndUnderflowGiveNotANumber)
{
    // A result above (10^38 - 1) × 10^127 gives NaN, but 10^128 fits as mantissa 10 with exponent
    // 127. 10^-128 / 2 is 5 × 10^-129, which has no digit at 10^-128 or above, so it gives NaN
    // even under Up. 3 × 10^-128 / 2 is 1.5 × 10^-128, which rounds plainly to 2 × 10^-128.
    checkRows({
        {nines(38) + "e127", '*', "10", kPlain, "NaN"},
        {nines(38) + "e127", '+', nines(38) + "e127", kPlain, "NaN"},
        {"1e127", '*', "10", kPlain, "1" + zeros(128)}, // fits with the trailing zeros in the mantissa
        {"1e100", '*', "1e100", kEngine, "NaN"},
        {"1", '/', "1e-128", kPlain, "1" + zeros(128)},
        // No digit left at or above 10^-128: no result, rather than a zero.
        {"1e-100", '/', "1e100", kPlain, "NaN"},
        {"1e-100", '*', "1e-100", kPlain, "NaN"},
        {"-1e-100", '*', "1e-100", kEngine, "NaN"},
        {"1e-128", '/', "10", kPlain, "NaN"},
        {"1e-128", '/', "2", kPlain, "NaN"},
        {"1e-128", '/', "2", mode(RoundingMode::Up), "NaN"},
        // Some left: those are kept, rounded (heldDigits() says how many, below).
        {"3e-128", '/', "2", kPlain, "0." + zeros(127) + "2"},
        {"2e-125", '/', "3", kPlain, "0." + zeros(125) + "667"},
        {"1.23456789e-125", '*', "1", kPlain, "0." + zeros(124) + "1235"},
        {"1", '/', "3e91", kPlain, "0." + zeros(91) + std::string(37, '3')},
        {"9." + nines(37) + "e-91", '*', "5e-39", kPlain, "NaN"},
        // What fits there stays exact.
        {"1e-128", '-', "1e-128", kPlain, "0"},
        {"4e-128", '/', "2", kPlain, "0." + zeros(127) + "2"},
        {"-4e-128", '/', "2", kPlain, "-0." + zeros(127) + "2"},
        {"1.23456789e-120", '*', "1", kPlain, "0." + zeros(119) + "123456789"},
        {"1.5e-100", '*', "1e-27", kPlain, "0." + zeros(126) + "15"},
        {"1", '/', "3e90", kPlain, "0." + zeros(90) + "33333333333333333333333333333333333333"},
        {"1", '/', "3e90", mode(RoundingMode::Up),
         "0." + zeros(90) + "33333333333333333333333333333333333334"},
    });
    // Text below the lowest exponent still reads when its trailing zeros let the digits move up:
    // 12340e-129 is 1234e-128.
    EXPECT_EQ(str(dec("12340e-129")), "0." + zeros(124) + "1234");
    EXPECT_EQ(str(dec("1e164")), "1" + zeros(164));
    // 1e164 is the largest power of ten that reads; 1e165 lies above the range.
    EXPECT_TRUE(dec("1e165").isNaN());
}

// Below 10^-90 a result keeps the digits that lie at 10^-128 or above, and knows how many it
// holds; what is made of it holds no more: a product or quotient as many as the fewer of its
// operands, a sum those down to the lowest digit both know, a power a digit less per tenfold of
// its exponent. An exact result holds all its digits, however few.
TEST(DecimalArithmetic, BelowTheFloorAResultHoldsTheDigitsThatFit)
{
    // 2e-125 / 3 is 6.66…e-126. Only its digits at 10^-126, 10^-127 and 10^-128 fit, so it rounds
    // to 6.67e-126 and holds 3.
    const Decimal third = Decimal::divide(dec("2e-125"), dec("3")); // 6.67e-126
    // 10^-100 / 3 is 3.33…e-101, and its digits from 10^-101 down to 10^-128 number 28.
    const Decimal tiny = Decimal::divide(dec("1e-100"), dec("3"));  // 3.3…e-101, 28 digits
    const struct {
        const char *what;
        Decimal value;
        int held;
    } rows[] = {
        {"2e-125 / 3", third, 3},
        {"1e-100 / 3", tiny, 28},
        {"1 / 3e91", Decimal::divide(dec("1"), dec("3e91")), 37},
        {"1.5e-128 as text", dec("1.5e-128"), 1},
        {"1 / 3", Decimal::divide(dec("1"), dec("3")), 38},
        {"1.5e-127 exact", dec("1.5e-127"), 38},
        {"4e-128 / 2 exact", Decimal::divide(dec("4e-128"), dec("2")), 38},
        {"times 1e100", Decimal::multiply(third, dec("1e100")), 3},
        {"divided by 7", Decimal::divide(tiny, dec("7")), 27},
        {"1e-100 / 3 times 2e-125 / 3", Decimal::multiply(tiny, Decimal::multiply(third, dec("1e120"))), 3},
        {"negated", third.negated(), 3},
        {"times a power of ten", Decimal::multiplyByPowerOf10(third, 50), 3},
        {"squared", Decimal::power(Decimal::multiply(tiny, dec("1e100")), 2), 28},
        {"to the 20th", Decimal::power(Decimal::multiply(tiny, dec("1e100")), 20), 27},
        {"plus 1e-120", Decimal::add(Decimal::divide(dec("1e-120"), dec("7")), dec("1e-120")), 9},
        {"plus 1", Decimal::add(tiny, dec("1")), 38},
        {"plus itself", Decimal::add(third, third), 4},
    };
    // Every row must stay a number and report its held count. Adding third to itself gives
    // 1.334e-125, which holds the 4 digits from 10^-125 to 10^-128. 10^-120 / 7 holds 8 digits
    // from 10^-121, and adding 10^-120 to it gives 9 down to the same lowest digit. Below, third ×
    // 10^100 is 6.67e-26, known only to 10^-28, so subtracting 6.669e-26 would leave 10^-29,
    // beneath what is known.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(row.value.isNaN());
        EXPECT_EQ(row.value.heldDigits(), row.held);
    }
    // Where nothing of a difference is known, there is no difference to give.
    EXPECT_TRUE(Decimal::subtract(Decimal::multiply(third, dec("1e100")), dec("6.669e-26")).isNaN());
    // Equality and printing read the number alone.
    EXPECT_EQ(third, dec("6.67e-126"));
    EXPECT_EQ(str(third.negated()), "-0." + zeros(125) + "667");
}

TEST(DecimalArithmetic, NotANumberPropagates)
{
    const Decimal nan = Decimal::notANumber(), one = Decimal::one();
    // Both presets give NaN for every operation, for power and for scaling, whatever the other
    // operand is; power(NaN, 0) stays NaN rather than 1.
    for (RoundingBehavior behavior : {kPlain, kEngine}) {
        EXPECT_TRUE(Decimal::add(nan, one, behavior).isNaN());
        EXPECT_TRUE(Decimal::add(one, nan, behavior).isNaN());
        EXPECT_TRUE(Decimal::subtract(nan, nan, behavior).isNaN());
        EXPECT_TRUE(Decimal::multiply(nan, Decimal(), behavior).isNaN());
        EXPECT_TRUE(Decimal::multiply(Decimal(), nan, behavior).isNaN());
        EXPECT_TRUE(Decimal::divide(nan, one, behavior).isNaN());
        EXPECT_TRUE(Decimal::divide(one, nan, behavior).isNaN());
        EXPECT_TRUE(Decimal::power(nan, 0, behavior).isNaN());
        EXPECT_TRUE(Decimal::multiplyByPowerOf10(nan, 2, behavior).isNaN());
    }
    EXPECT_TRUE(nan.rounded(0, RoundingMode::Plain).isNaN());
}

// ---------------------------------------------------------------------------------------------
// Rounding to a scale

TEST(DecimalRounding, RoundsToScaleInEveryMode)
{
    struct Row {
        const char *value;
        int scale;
        RoundingMode mode;
        const char *expected;
    };
    // Down is the floor and Up the ceiling, so -2.5 goes to -3 and -2 respectively. Plain takes
    // ties away from zero and Bankers to the even neighbour, so 2.45 goes to 2.4 and 2.55 to 2.6.
    // A negative scale rounds left of the point: scale -2 takes 1250 to 1300, or to 1200 under
    // Bankers. Rounding 2.5 Up at scale -200 would need 10^200 and gives NaN, while Plain gives 0.
    const Row rows[] = {
        {"2.5", 0, RoundingMode::Plain, "3"},
        {"-2.5", 0, RoundingMode::Plain, "-3"},
        {"2.5", 0, RoundingMode::Down, "2"},
        {"-2.5", 0, RoundingMode::Down, "-3"},
        {"2.5", 0, RoundingMode::Up, "3"},
        {"-2.5", 0, RoundingMode::Up, "-2"},
        {"2.5", 0, RoundingMode::Bankers, "2"},
        {"3.5", 0, RoundingMode::Bankers, "4"},
        {"-2.5", 0, RoundingMode::Bankers, "-2"},
        {"2.51", 0, RoundingMode::Bankers, "3"},
        {"2.49", 0, RoundingMode::Plain, "2"},
        {"0.5", 0, RoundingMode::Plain, "1"},
        {"-0.5", 0, RoundingMode::Plain, "-1"},
        {"-0.4", 0, RoundingMode::Plain, "0"},
        {"999.5", 0, RoundingMode::Plain, "1000"},
        {"2.45", 1, RoundingMode::Plain, "2.5"},
        {"2.45", 1, RoundingMode::Bankers, "2.4"},
        {"2.55", 1, RoundingMode::Bankers, "2.6"},
        {"1234.5678", 2, RoundingMode::Plain, "1234.57"},
        {"1234.5678", 2, RoundingMode::Down, "1234.56"},
        {"1234.5678", -2, RoundingMode::Plain, "1200"},
        {"1250", -2, RoundingMode::Plain, "1300"},
        {"1250", -2, RoundingMode::Bankers, "1200"},
        {"1250", -2, RoundingMode::Up, "1300"},
        {"-1250", -2, RoundingMode::Up, "-1200"},
        {"0.0004", 3, RoundingMode::Up, "0.001"},
        {"-0.0004", 3, RoundingMode::Down, "-0.001"},
        {"-0.0004", 3, RoundingMode::Up, "0"},
        {"1e-50", 38, RoundingMode::Up, "0.00000000000000000000000000000000000001"},
        {"1e-50", 38, RoundingMode::Plain, "0"},
        {"123", 5, RoundingMode::Plain, "123"},
        {"2.5", -200, RoundingMode::Plain, "0"},
        {"2.5", -200, RoundingMode::Up, "NaN"}, // 10^200 is beyond the range
        {"0.123", 32767, RoundingMode::Plain, "0.123"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.value) + " scale " + std::to_string(row.scale) + " " +
                     modeName(row.mode));
        EXPECT_EQ(str(dec(row.value).rounded(row.scale, row.mode)), row.expected);
    }
}

TEST(DecimalRounding, MultipliesByPowersOfTen)
{
    const Decimal one = Decimal::one();
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(dec("1.5"), 2)), "150");
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(dec("1.5"), -3)), "0.0015");
    // The factor may take the value up to 10^164 or down to 10^-128. One step further either way
    // gives NaN, while zero stays zero for any power.
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(one, 127)), "1" + zeros(127));
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(one, 164)), "1" + zeros(164));
    EXPECT_TRUE(Decimal::multiplyByPowerOf10(one, 165).isNaN());
    EXPECT_TRUE(Decimal::multiplyByPowerOf10(one, 32767).isNaN());
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(one, -128)), "0." + zeros(127) + "1");
    EXPECT_TRUE(Decimal::multiplyByPowerOf10(one, -129).isNaN());
    EXPECT_TRUE(Decimal::multiplyByPowerOf10(one, -32768).isNaN());
    EXPECT_TRUE(Decimal::multiplyByPowerOf10(Decimal(), -32768).isZero());
    // Given a behavior, the shifted value is rounded too: 0.125 at scale 2 becomes 0.13 under
    // Plain.
    EXPECT_EQ(str(Decimal::multiplyByPowerOf10(dec("1.25"), -1, RoundingBehavior{RoundingMode::Plain, 2})),
              "0.13");
}

// ---------------------------------------------------------------------------------------------
// Integer power

TEST(DecimalPower, IsExactWhereTheDigitsFitAndCorrectlyRoundedOtherwise)
{
    struct Row {
        const char *base;
        unsigned n;
        RoundingBehavior behavior;
        std::string expected;
    };
    // Where the exact power has more than 38 digits, it is rounded once. 2^128 =
    // 340282366920938463463374607431768211456 has 39 digits, so Plain ends in 46 and Down in 45,
    // each followed by a zero. (-1)^4294967295 is -1 because the exponent is odd.
    // 1.0000001^4294967295 is about e^429.5, near 10^186, which is above the range; 0.1^129 lies
    // below 10^-128. Both give NaN.
    const Row rows[] = {
        {"2", 10, kEngine, "1024"},
        {"0", 0, kEngine, "1"},
        {"5", 0, kEngine, "1"},
        {"0", 5, kEngine, "0"},
        {"-2", 3, kEngine, "-8"},
        {"-2", 4, kEngine, "16"},
        {"1.1", 2, kEngine, "1.21"},
        {"0.5", 3, kEngine, "0.125"},
        {"10", 38, kEngine, "1" + zeros(38)},
        {"2", 100, kEngine, "1267650600228229401496703205376"},
        {"2", 128, kPlain, "34028236692093846346337460743176821146" + zeros(1)},
        {"2", 128, mode(RoundingMode::Down), "34028236692093846346337460743176821145" + zeros(1)},
        {"2", 200, kPlain, "16069380442589902755419620923411626025" + zeros(23)},
        {"2", 200, kEngine, "16069380442589902755419620923411626025" + zeros(23)},
        {"3", 100, kPlain, "51537752073201133103646112976562127270" + zeros(10)},
        {"1.5", 300, kPlain, "67201306530145677691227706450599008677" + zeros(15)},
        {"1.0000000001", 12345, kPlain, "1.0000012345007619337134848952657584634"},
        {"1.0000000000000000000000000000000000001", 1000000, kPlain, "1.0000000000000000000000000000001"},
        {"0.9", 1000, kPlain, "0." + zeros(45) + "17478712517226516096599746191646605705"},
        {"0.1", 50, kEngine, "0." + zeros(49) + "1"},
        {"0.1", 128, kEngine, "0." + zeros(127) + "1"},
        {"0.1", 129, kEngine, "NaN"},
        {"0.1", 200, kPlain, "NaN"},
        {"10", 200, kPlain, "NaN"},
        {"-1", 4294967295U, kPlain, "-1"},
        {"1.0000001", 4294967295U, kPlain, "NaN"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.base) + "^" + std::to_string(row.n) + " " + modeName(row.behavior.mode));
        EXPECT_EQ(str(Decimal::power(dec(row.base), row.n, row.behavior)), row.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Random operands against an exact big-integer reference.

namespace mp = boost::multiprecision;

// 10^k as a big integer; k must not be negative.
mp::cpp_int pow10(int k)
{
    return mp::pow(mp::cpp_int(10), static_cast<unsigned>(k));
}

// Joins the high and low 64-bit halves of the mantissa into one big integer.
mp::cpp_int toBig(UInt128 v)
{
    return (mp::cpp_int(static_cast<std::uint64_t>(v >> 64)) << 64) | static_cast<std::uint64_t>(v);
}

// A number as num / den with den > 0.
struct Rational {
    mp::cpp_int num;
    mp::cpp_int den;
};

// The Decimal's value as a fraction with a positive denominator. A negative exponent goes into the
// denominator, so mantissa 15 with exponent -1 becomes 15/10.
Rational toRational(const Decimal &d)
{
    mp::cpp_int m = toBig(d.mantissa());
    if (d.isNegative()) {
        m = -m;
    }
    if (d.exponent() >= 0) {
        return {m * pow10(d.exponent()), 1};
    }
    return {m, pow10(-d.exponent())};
}

// |num|/den rounded to a multiple of 10^e: the multiple's count.
mp::cpp_int roundAt(mp::cpp_int n, mp::cpp_int d, int e, bool negative, RoundingMode m)
{
    // Scaling one side by 10^e makes q the whole count of 10^e units and r what is left over. The
    // caller passes the magnitude and the sign separately, so the directed modes read the sign:
    // Down moves a negative magnitude up, and Up moves a positive one. For example, 25/1 at e = 1
    // gives q 2 and r 5, a tie, which Plain rounds to 3 and Bankers keeps at 2.
    if (e >= 0) {
        d *= pow10(e);
    } else {
        n *= pow10(-e);
    }
    mp::cpp_int q = n / d;
    const mp::cpp_int r = n % d;
    if (r != 0) {
        bool away = false;
        switch (m) {
        case RoundingMode::Plain:
            away = 2 * r >= d;
            break;
        case RoundingMode::Bankers:
            away = 2 * r > d || (2 * r == d && mp::bit_test(q, 0));
            break;
        case RoundingMode::Down:
            away = negative;
            break;
        case RoundingMode::Up:
            away = !negative;
            break;
        }
        if (away) {
            ++q;
        }
    }
    return q;
}

int digits(const mp::cpp_int &v)
{
    // Number of decimal digits of a non-negative value, 0 for zero.
    return v == 0 ? 0 : static_cast<int>(v.str().size());
}

// The exact value rounded as the type promises: 38 significant digits, then the scale.
Rational reference(const Rational &exact, RoundingBehavior behavior)
{
    if (exact.num == 0) {
        return {0, 1};
    }
    const bool negative = exact.num < 0;
    const mp::cpp_int n = negative ? mp::cpp_int(-exact.num) : exact.num;
    int lead = digits(n) - digits(exact.den); // floor(log10(n / den)) is lead or lead - 1
    // Tests n/den ≥ 10^k without fractions by putting the power of ten on whichever side keeps it
    // whole.
    auto atLeast = [&](int k) { return k >= 0 ? n >= exact.den * pow10(k) : n * pow10(-k) >= exact.den; };
    // For 1/3 the digit counts give 0, and 1 ≥ 3 × 10^0 fails. So lead becomes -1 and e becomes
    // -38, and q is 10^38 / 3 rounded: 38 threes.
    if (!atLeast(lead)) {
        --lead;
    }
    // The rounding place lies 37 digits below the leading one, which keeps 38 significant digits.
    int e = lead - 37;
    mp::cpp_int q = roundAt(n, exact.den, e, negative, behavior.mode);
    // When the 38-digit result still has digits below 10^-scale, it is rounded a second time at
    // that place. For example, 0.25 (q = 25 × 10^36, e = -38) with scale 1 becomes 3 at e = -1
    // under Plain, which is 0.3.
    if (behavior.scale != RoundingBehavior::kNoScale && e < -behavior.scale) {
        // When e is not negative, q × 10^e is already whole. Otherwise q over 10^-e is passed as a
        // fraction.
        q = e >= 0 ? roundAt(q * pow10(e), 1, -behavior.scale, negative, behavior.mode)
                   : roundAt(q, pow10(-e), -behavior.scale, negative, behavior.mode);
        e = -behavior.scale;
    }
    if (negative) {
        q = -q;
    }
    return e >= 0 ? Rational{q * pow10(e), 1} : Rational{q, pow10(-e)};
}

bool sameValue(const Rational &a, const Rational &b)
{
    // Cross-multiplication gives equal values for any nonzero denominators, whatever the
    // representation.
    return a.num * b.den == b.num * a.den;
}

class DecimalRandomTest : public ::testing::Test {
protected:
    // Mostly random digits, sometimes the shapes where carries and ties live.
    Decimal randomOperand()
    {
        // Seven in ten draws take random digits. The other three shapes give all nines, a power of
        // ten, or a five followed by zeros, where carries and ties happen. The first digit is
        // never 0, so no operand is zero and divide never meets a zero divisor.
        std::uniform_int_distribution<int> digitCount(1, 38), digit(0, 9), shape(0, 9), exponent(-30, 30);
        const int count = digitCount(random);
        std::string text;
        switch (shape(random)) {
        case 0:
            text = nines(count);
            break;
        case 1:
            text = "1" + zeros(count - 1);
            break;
        case 2:
            text = "5" + zeros(count - 1);
            break;
        default:
            text = std::to_string(1 + digit(random) % 9);
            for (int i = 1; i < count; ++i) {
                text += static_cast<char>('0' + digit(random));
            }
        }
        // About half of the operands are negative, with an exponent from -30 to 30 on the whole
        // digits.
        text = (digit(random) < 5 ? "-" : "") + text + "e" + std::to_string(exponent(random));
        return dec(text);
    }

    // Each test gets a fresh fixture and so the same seeded sequence on every run.
    std::mt19937_64 random{424242};
};

TEST_F(DecimalRandomTest, ArithmeticMatchesExactReference)
{
    // The four modes without a scale, the engine preset, and three scales: two places, whole
    // numbers, and a negative scale that rounds to thousands.
    const RoundingBehavior behaviors[] = {mode(RoundingMode::Plain),
                                          mode(RoundingMode::Down),
                                          mode(RoundingMode::Up),
                                          mode(RoundingMode::Bankers),
                                          kEngine,
                                          mode(RoundingMode::Plain, 2),
                                          mode(RoundingMode::Bankers, 0),
                                          mode(RoundingMode::Down, -3)};
    for (int i = 0; i < 10000; ++i) {
        const Decimal a = randomOperand(), b = randomOperand();
        const Rational ra = toRational(a), rb = toRational(b);
        // The exact results as fractions over the product of the denominators. The quotient's
        // denominator carries the sign of b and is turned positive just below.
        const Rational sum{ra.num * rb.den + rb.num * ra.den, ra.den * rb.den};
        const Rational difference{ra.num * rb.den - rb.num * ra.den, ra.den * rb.den};
        const Rational product{ra.num * rb.num, ra.den * rb.den};
        Rational quotient{ra.num * rb.den, ra.den * rb.num};
        if (quotient.den < 0) {
            quotient = {-quotient.num, -quotient.den};
        }
        for (RoundingBehavior behavior : behaviors) {
            SCOPED_TRACE(str(a) + " and " + str(b) + " " + modeName(behavior.mode) + " scale " +
                         std::to_string(behavior.scale));
            const Decimal results[] = {Decimal::add(a, b, behavior), Decimal::subtract(a, b, behavior),
                                       Decimal::multiply(a, b, behavior), Decimal::divide(a, b, behavior)};
            const Rational *exact[] = {&sum, &difference, &product, &quotient};
            const char *names[] = {"add", "subtract", "multiply", "divide"};
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(names[k]);
                // Every result must be a number whose mantissa stays below 10^38.
                ASSERT_FALSE(results[k].isNaN());
                ASSERT_LT(toBig(results[k].mantissa()), pow10(38));
                const Rational expected = reference(*exact[k], behavior);
                // The comparison is by value, so a result that reaches the reference's value
                // through another mantissa and exponent still passes.
                ASSERT_TRUE(sameValue(toRational(results[k]), expected))
                    << "got " << str(results[k]) << ", want " << expected.num.str() << "/"
                    << expected.den.str();
            }
        }
    }
}

TEST_F(DecimalRandomTest, PowerMatchesExactReference)
{
    std::uniform_int_distribution<unsigned> exponent(0, 40);
    for (int i = 0; i < 1500; ++i) {
        // Short bases keep the results inside the exponent range.
        std::uniform_int_distribution<int> digit(1, 9), scale(-3, 0);
        // Bases are two-digit mantissas of nonzero digits, 11 to 99, with an exponent from -3 to
        // 0; a base is negative when its sign draw is below 4, a third of the time.
        const Decimal base = Decimal::fromParts(
            digit(random) < 4, static_cast<UInt128>(digit(random) * 10 + digit(random)), scale(random));
        const unsigned n = exponent(random);
        const Rational rb = toRational(base);
        // The exact power raises the numerator and the denominator each to n, with n from 0 to 40.
        const Rational exact{mp::pow(rb.num, n), mp::pow(rb.den, n)};
        for (RoundingMode m : kModes) {
            SCOPED_TRACE(str(base) + "^" + std::to_string(n) + " " + modeName(m));
            const Decimal result = Decimal::power(base, n, mode(m));
            ASSERT_TRUE(sameValue(toRational(result), reference(exact, mode(m)))) << str(result);
        }
    }
}

TEST_F(DecimalRandomTest, CompareMatchesExactReference)
{
    for (int i = 0; i < 20000; ++i) {
        const Decimal a = randomOperand();
        // Often a near neighbour, so that equal leading digits are common.
        const bool widenable = a.mantissa() < dec("1" + zeros(37)).mantissa();
        // A third of the draws rewrite a as mantissa × 10 with the exponent one lower, the same
        // value, which must compare equal; when that does not fit they draw a fresh operand.
        // Another third add one unit of a's lowest digit place, and the rest draw a fresh operand.
        const Decimal b = i % 3 == 0 && widenable
                              ? Decimal::fromParts(a.isNegative(), a.mantissa() * 10, a.exponent() - 1)
                          : i % 3 == 1 ? Decimal::add(a, Decimal::fromParts(false, 1, a.exponent()))
                                       : randomOperand();
        const Rational ra = toRational(a), rb = toRational(b);
        const mp::cpp_int left = ra.num * rb.den, right = rb.num * ra.den;
        const int expected = left < right ? -1 : (left == right ? 0 : 1);
        ASSERT_EQ(a.compare(b), expected) << str(a) << " vs " << str(b);
    }
}

TEST_F(DecimalRandomTest, TextRoundTrips)
{
    for (int i = 0; i < 20000; ++i) {
        const Decimal a = randomOperand();
        // The printed text must read back as an equal Decimal and as the same exact fraction.
        ASSERT_EQ(dec(str(a)), a) << str(a);
        ASSERT_TRUE(sameValue(toRational(dec(str(a))), toRational(a)));
    }
}

} // namespace
