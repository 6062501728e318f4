// The nineteen mathematical functions, called through the calculator's function table.
#include "Functions/MathematicalFunctions.h"

#include "FunctionsFixture.h"

#include "Reading/Refusal.h"

using namespace zalt;
using namespace zalttest;

namespace {

const QString kDegree = QStringLiteral("degree");
const QString kRadian = QStringLiteral("radian");

class MathematicalFunctionsTest : public FunctionsFixture {};

// Results the double-precision and decimal paths give exactly (or, for rows with `places`,
// once rounded to that many digits after the point).
TEST_F(MathematicalFunctionsTest, Results)
{
    const struct {
        const char *id;
        QList<Value> arguments;
        const char *expected; // "NaN" for the not-a-number decimal
        int places = Decimal::kMaxDigits;
    } rows[] = {
        {"sqrt", {number("16")}, "4"},
        {"sqrt", {number("2")}, "1.4142135624", 10},
        {"sqrt", {number("-4")}, "NaN"},
        {"root", {number("3"), number("-27")}, "-3", 12},
        {"root", {number("3"), number("27")}, "3", 12},
        {"root", {number("-3"), number("-8")}, "-0.5", 12},
        {"root", {number("2"), number("-4")}, "NaN"},
        {"cbrt", {number("-8")}, "-2"},
        {"cbrt", {number("27")}, "3", 12}, // 3.0000000000000004 from the C library
        {"abs", {number("-2.5")}, "2.5"},
        {"abs", {Value::fromDecimal(Decimal::notANumber())}, "NaN"},
        {"log", {number("2"), number("8")}, "3"},
        {"log", {number("10"), number("1000")}, "3", 12},
        {"log", {number("1"), number("8")}, "NaN"},
        {"log", {number("2"), number("-8")}, "NaN"},
        {"ln", {number("1")}, "0"},
        {"ln", {number("0")}, "NaN"},
        {"ln", {number("-1")}, "NaN"},
        {"fact", {number("5")}, "120"},
        {"fact", {number("0")}, "1"},
        {"fact", {number("-3")}, "6"},
        {"fact", {number("25")}, "15511210043330985984000000"},
        {"fact", {number("3.5")}, "11.6317283966", 10},
        {"fact", {number("200")}, "NaN"},
        {"sinh", {number("0")}, "0"},
        {"sinh", {number("1")}, "1.175201193643801456882381850596", 30},
        {"cosh", {number("0")}, "1"},
        {"tanh", {number("1000")}, "1"},
        {"round", {number("2.5")}, "3"},
        {"round", {number("-2.5")}, "-3"},
        {"round", {number("2.49")}, "2"},
        {"round", {number("123456789012345678901234567890.5")}, "123456789012345678901234567891"},
        {"floor", {number("-2.5")}, "-3"},
        {"ceil", {number("-2.5")}, "-2"},
        {"floor", {number("2.5")}, "2"},
        {"ceil", {number("2.1")}, "3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + describe(row.arguments.front()));
        const std::optional<Value> result = call(row.id, row.arguments);
        EXPECT_TRUE(hasRoundedNumber(result, row.places, dec(row.expected)));
    }
}

// The ways of computing show in the digits: sqrt goes through a double, round and abs keep
// the decimal type's 38 digits.
TEST_F(MathematicalFunctionsTest, DoublePathLosesDigitsDecimalPathKeepsThem)
{
    const Decimal sqrt2 = *call("sqrt", {number("2")})->decimal();
    EXPECT_EQ(sqrt2, Decimal::fromDouble(std::sqrt(2.0)));
    EXPECT_EQ(sqrt2.toString().size(), 18); // "1.4142135623730951"

    const char *longNumber = "-1.2345678901234567890123456789012345678";
    EXPECT_TRUE(hasNumber(call("abs", {number(longNumber)}), dec(longNumber + 1)));
    EXPECT_TRUE(hasNumber(call("floor", {number("12345678901234567890.5")}), dec("12345678901234567000")));
}

// The result is the first argument with a new number: its numeral system stays, and for "root"
// and "log" that is the degree's and the base's, not the radicand's or the value's. Its unit is
// the function's own: kept by abs and the roundings, the length for a root of an area or a
// volume; any other unit refuses the call.
TEST_F(MathematicalFunctionsTest, ResultKeepsTheFirstArgumentsAttributes)
{
    const Value hexSixteen = number("16").with(IsEquatable(QStringLiteral("hex")), keys::nsystem);
    const std::optional<Value> root =
        call("sqrt", {hexSixteen.with(IsEquatable(QStringLiteral("m2")), keys::unit)});
    EXPECT_TRUE(hasNumber(root, dec("4"), QStringLiteral("m")));
    ASSERT_TRUE(root);
    EXPECT_EQ(*root->string(keys::nsystem), QStringLiteral("hex"));

    EXPECT_TRUE(
        hasNumber(call("abs", {quantity("-3", QStringLiteral("kg"))}), dec("3"), QStringLiteral("kg")));
    EXPECT_TRUE(
        hasNumber(call("cbrt", {quantity("8", QStringLiteral("foot3"))}), dec("2"), QStringLiteral("foot")));

    const std::optional<Value> cubeRoot =
        call("root", {hexSixteen.with(IsEquatable(dec("3")), keys::decimal), number("27")});
    EXPECT_TRUE(hasRoundedNumber(cubeRoot, 12, dec("3")));
    ASSERT_TRUE(cubeRoot);
    EXPECT_EQ(*cubeRoot->string(keys::nsystem), QStringLiteral("hex"));

    const struct {
        const char *id;
        QList<Value> arguments;
    } refusedRows[] = {
        {"sqrt", {quantity("16", QStringLiteral("kg"))}},
        {"sqrt", {quantity("16", QStringLiteral("m3"))}},
        {"cbrt", {quantity("8", QStringLiteral("m2"))}},
        {"root", {number("3"), quantity("27", QStringLiteral("m"))}},
        {"log", {quantity("2", QStringLiteral("s")), number("8")}},
        {"ln", {quantity("5", QStringLiteral("USD"))}},
        {"fact", {quantity("5", QStringLiteral("kg"))}},
    };
    for (const auto &row : refusedRows) {
        SCOPED_TRACE(std::string(row.id) + " " + describe(row.arguments.back()));
        const std::optional<Value> result = call(row.id, row.arguments);
        ASSERT_TRUE(result);
        EXPECT_TRUE(isRefusal(*result));
    }
}

// Too few arguments or an argument without a number: no result, so the call stays as written.
// Arguments beyond those used are ignored.
TEST_F(MathematicalFunctionsTest, ArgumentRules)
{
    const char *ids[] = {"sqrt",   "root",   "cbrt",   "abs",  "log",  "ln",   "fact",  "sin",  "cos",  "tan",
                         "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "round", "ceil", "floor"};
    const Value noNumber = Value::fromUnit(QStringLiteral("m"));
    for (const char *id : ids) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(call(id, {}).has_value());
        EXPECT_FALSE(call(id, {noNumber}).has_value());
        EXPECT_FALSE(call(id, {Value::fromError(QStringLiteral("bad"))}).has_value());
    }
    EXPECT_FALSE(call("root", {number("3")}).has_value());
    EXPECT_FALSE(call("log", {number("2")}).has_value());
    EXPECT_FALSE(call("log", {number("2"), noNumber}).has_value());
    EXPECT_FALSE(call("root", {noNumber, number("8")}).has_value());

    EXPECT_TRUE(hasNumber(call("sqrt", {number("16"), number("9")}), dec("4")));
    EXPECT_TRUE(hasNumber(call("log", {number("2"), number("8"), number("100")}), dec("3")));
}

// Direct functions take a number without unit in degrees, convert angle units to radians,
// and give a number without unit.
TEST_F(MathematicalFunctionsTest, TrigonometricAngles)
{
    const struct {
        const char *id;
        Value angle;
        double expected;
    } rows[] = {
        {"sin", number("30"), 0.5},
        {"sin", quantity("30", kDegree), 0.5},
        {"sin", quantity("1", kRadian), std::sin(1.0)},
        {"sin", quantity("-90", kDegree), -1.0},
        {"cos", number("60"), 0.5},
        {"cos", quantity("3.14159265358979", kRadian), -1.0},
        {"tan", number("45"), 1.0},
        {"tan", quantity("0.5", kRadian), std::tan(0.5)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + describe(row.angle));
        const std::optional<Value> result = call(row.id, {row.angle});
        ASSERT_TRUE(result && result->decimal()) << describe(result);
        EXPECT_NEAR(result->decimal()->toDouble(), row.expected, 1e-14);
        EXPECT_FALSE(result->hasAttribute(keys::unit));
    }
}

// At a whole number of quarter turns, in degrees or in radians as a double rounds π/2, the values
// are exact: no 6E-17 for a zero, and the tangent is undefined where the cosine is zero. Just off
// a quarter turn the functions of doubles answer.
TEST_F(MathematicalFunctionsTest, TrigonometricQuarterTurns)
{
    const Decimal undefined = Decimal::notANumber();
    const struct {
        const char *id;
        Value angle;
        Decimal expected;
    } rows[] = {
        {"cos", number("90"), dec("0")},
        {"cos", number("-270"), dec("0")},
        {"cos", number("180"), dec("-1")},
        {"sin", number("180"), dec("0")},
        {"sin", number("450"), dec("1")},
        {"sin", quantity("-90", kDegree), dec("-1")},
        {"sin", quantity("3.141592653589793", kRadian), dec("0")},
        {"tan", number("0"), dec("0")},
        {"tan", number("-180"), dec("0")},
        {"tan", number("90"), undefined},
        {"tan", number("270"), undefined},
        {"tan", number("-90"), undefined},
        {"tan", number("810"), undefined},
        {"tan", quantity("1.5707963267948966", kRadian), undefined},
        {"tan", quantity("4.71238898038469", kRadian), undefined},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + describe(row.angle));
        EXPECT_TRUE(hasNumber(call(row.id, {row.angle}), row.expected));
    }

    for (const char *angle : {"89.9", "90.0000001", "269.99"}) {
        SCOPED_TRACE(angle);
        const std::optional<Value> tangent = call("tan", {number(angle)});
        ASSERT_TRUE(tangent && tangent->decimal());
        EXPECT_FALSE(tangent->decimal()->isNaN());
        EXPECT_NEAR(tangent->decimal()->toDouble() / std::tan(std::stod(angle) * M_PI / 180), 1.0, 1e-6);
    }
}

// A unit of another category makes the result NaN (without unit); a unit that no converter
// knows gives no result.
TEST_F(MathematicalFunctionsTest, TrigonometricUnitsOfOtherCategories)
{
    for (const char *id : {"sin", "cos", "tan"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(isNotANumber(call(id, {quantity("30", QStringLiteral("m"))})));
        EXPECT_TRUE(isNotANumber(call(id, {quantity("30", QStringLiteral("percent"))})));
        EXPECT_FALSE(call(id, {quantity("30", QStringLiteral("no_such_unit"))}).has_value());
    }
    // The number keeps its other attributes.
    const std::optional<Value> hex =
        call("sin", {number("30").with(IsEquatable(QStringLiteral("hex")), keys::nsystem)});
    ASSERT_TRUE(hex);
    EXPECT_EQ(*hex->string(keys::nsystem), QStringLiteral("hex"));
}

// Inverse functions read the number whatever its unit and answer in degrees.
TEST_F(MathematicalFunctionsTest, InverseTrigonometricInDegrees)
{
    const struct {
        const char *id;
        Value argument;
        const char *degrees;
        int places;
    } rows[] = {
        {"arcsin", number("1"), "90", 12},   {"arcsin", number("0.5"), "30", 12},
        {"arcsin", number("-1"), "-90", 12}, {"arcsin", quantity("0.5", QStringLiteral("m")), "30", 12},
        {"arccos", number("0"), "90", 12},   {"arccos", number("1"), "0", 12},
        {"arccos", number("-1"), "180", 12}, {"arctan", number("1"), "45", 12},
        {"arctan", number("-1"), "-45", 12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + describe(row.argument));
        EXPECT_TRUE(hasRoundedNumber(call(row.id, {row.argument}), row.places, dec(row.degrees), kDegree));
    }
    EXPECT_TRUE(isNotANumber(call("arcsin", {number("2")}), kDegree));
    EXPECT_TRUE(isNotANumber(call("arccos", {number("-1.5")}), kDegree));
}

// Without angle units registered, an inverse function answers in radians.
TEST(TrigonometryWithoutAngleUnits, FallsBackToRadians)
{
    UnitConverter converter;
    const auto rows = mathematicalFunctions();
    const auto row = std::ranges::find_if(
        rows, [](const auto &candidate) { return qstrcmp(candidate.id, "arcsin") == 0; });
    ASSERT_NE(row, rows.end());
    MathematicalFunction arcsin(*row, {}, converter);
    Context context;
    EXPECT_TRUE(hasRoundedNumber(arcsin.evaluate({number("1")}, context), 30,
                                 dec("1.570796326794896619231321691640"), kRadian));
}

} // namespace
