// Value and number formatting: the default formatter's rules, and whole conversions shown at
// the default precision and at precision 6.
#include "UnitsFixture.h"

#include "Formatting/DecimalUnitValueFormatter.h"
#include "Formatting/ZaltEngineNumberFormatter.h"
#include "Operations/OperationCalculator.h"
#include "Units/Unit.h"

using namespace zalt;
using zalttest::dec;
using zalttest::operation;
using zalttest::quantity;
using NumeralSystem = ZaltEngineNumberFormatter::NumeralSystem;

namespace {

// A formatter over hand-made registries in en_US: "dollar" shows "$%@" and "USD" its bare code
// (both currencies: base "USD"); "m" shows "%@ m", "longunit" the bare text "units", "ruler"
// an emoji after the number; "ghost" has no format.
class DecimalFormattingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the id, the format and the base are filled in; every other constructor argument is
        // nullopt, false or nullptr.
        const auto unit = [](const char *id, std::optional<QString> format, const char *base) {
            return Unit(QString::fromLatin1(id), std::nullopt, std::nullopt, QString::fromLatin1(base),
                        std::move(format), false, std::nullopt, std::nullopt, nullptr, nullptr);
        };
        // "USD" and "dollar" share the base "USD". "ghost" has no format, so a quantity in it
        // shows as the bare number.
        for (const Unit &u :
             {unit("USD", QStringLiteral("USD"), "USD"), unit("dollar", QStringLiteral("$%@"), "USD"),
              unit("m", QStringLiteral("%@ m"), "m"), unit("ghost", std::nullopt, "m"),
              unit("longunit", QStringLiteral("units"), "m"),
              unit("ruler", QStringLiteral("%@ \U0001F4CF"), "m")}) {
            units.add(u, true);
            converter.add(u);
        }
    }

    // Each call uses a fresh Context. Precision is set only when one is given, so nullopt tests
    // the default of two fraction digits. When nothing is formatted, the call records a failure
    // and returns an empty FormattedValue, so the caller's comparison fails too instead of
    // crashing.
    FormattedValue format(const Value &value, std::optional<qint64> precision = std::nullopt)
    {
        Context context;
        if (precision)
            context.setPrecision(precision);
        const std::optional<FormattedValue> formatted = formatter.format(value, context);
        EXPECT_TRUE(formatted.has_value());
        return formatted.value_or(FormattedValue());
    }

    // Members are built in the order they are declared. units needs words, and formatter needs
    // numbers, units and converter, so all of these must stay declared above formatter.
    ZaltEngineNumberFormatter numbers{QLocale(QLocale::English, QLocale::UnitedStates)};
    StringRangeDetector words;
    UnitManager units{words};
    UnitConverter converter;
    DecimalUnitValueFormatter formatter{numbers, units, converter};
};

Value number(const char *text)
{
    return Value::fromDecimal(dec(text));
}

// Tags the number under keys::nsystem with a numeral system id, which the formatter then renders
// in that system.
Value inSystem(const char *text, const char *system)
{
    return number(text).with(IsEquatable(QString::fromLatin1(system)), keys::nsystem);
}

TEST_F(DecimalFormattingTest, PrecisionGroupingAndHalfUp)
{
    // At the default precision, the en_US locale groups thousands with commas, and the regular and
    // short texts come out equal.
    EXPECT_EQ(format(number("1234.5678")),
              FormattedValue(QStringLiteral("1,234.57"), QStringLiteral("1,234.57")));
    EXPECT_EQ(format(number("1234.5678"), 4).regular(), "1,234.5678");
    // Rounding is half-up in magnitude: 0.125 becomes 0.13, 2.5 at precision 0 becomes 3, and
    // -1.005 becomes -1.01. A whole number such as 12 shows no fraction digits.
    EXPECT_EQ(format(number("0.125")).regular(), "0.13");
    EXPECT_EQ(format(number("2.5"), 0).regular(), "3");
    EXPECT_EQ(format(number("-1.005")).regular(), "-1.01");
    EXPECT_EQ(format(number("12")).regular(), "12");

    // A precision that is not an integer counts as absent.
    Context context;
    // This writes a double straight under precisionKey, bypassing setPrecision. The formatter
    // falls back to two digits, so 1.23456 shows as 1.23.
    context.setValue(Context::precisionKey, IsEquatable(3.5));
    EXPECT_EQ(formatter.format(number("1.23456"), context)->regular(), "1.23");
}

// A value that is not zero never shows as 0: where the precision would round it away, it keeps
// its digits in scientific form. What rounds to something else stays decimal.
TEST_F(DecimalFormattingTest, TooSmallForThePrecisionIsScientificNotZero)
{
    // Worked rows: at two digits 0.004 would round to 0.00, so it shows as 4E-3, while 0.005
    // rounds up to 0.01 and stays decimal. At precision 6, 0.0000123456 still shows 0.000012, but
    // 0.0000001 becomes 1E-7. The scientific form keeps at most three fraction digits, as in
    // 1.235E-5.
    const struct {
        Value value;
        std::optional<qint64> precision;
        const char *regular;
        const char *shortText;
    } rows[] = {
        {number("0.000001"), std::nullopt, "1E-6", "1E-6"},
        {number("0.004"), std::nullopt, "4E-3", "4E-3"},
        {number("0.005"), std::nullopt, "0.01", "0.01"},
        {number("0.0000123456"), std::nullopt, "1.235E-5", "1.235E-5"},
        {number("0.0000123456"), 6, "0.000012", "0.000012"},
        {number("0.0000001"), 6, "1E-7", "1E-7"},
        {number("0.4"), 0, "4E-1", "4E-1"},
        {number("0.5"), 0, "1", "1"},
        {number("0"), std::nullopt, "0", "0"},
        {number("-0.000002"), std::nullopt, "-2E-6", "-2E-6"},
        {quantity("0.00001", QStringLiteral("m")), std::nullopt, "1E-5 m", "1E-5 m"},
        {quantity("-0.001", QStringLiteral("dollar")), std::nullopt, "-$1E-3", "-$1E-3"},
        {quantity("0.0000123", QStringLiteral("longunit")), std::nullopt, "1.23E-5 units", "1.23E-5 units"},
        // A numeral system shows its own digits.
        {inSystem("0.5", "hex"), std::nullopt, "0x0", "0x0"},
    };
    // SCOPED_TRACE labels any failure with the row's value, because every row shares the same two
    // lines.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value.shortDescription().toStdString());
        EXPECT_EQ(format(row.value, row.precision),
                  FormattedValue(QString::fromUtf8(row.regular), QString::fromUtf8(row.shortText)));
    }
}

TEST_F(DecimalFormattingTest, RecordsTheDependencyOnPrecision)
{
    Context context;
    context.setPrecision(4);
    // Formatting must record the precision it read, 4, as a dependency. The size check on updates
    // shows that formatting writes nothing of its own to the context.
    formatter.format(number("1"), context);
    EXPECT_TRUE(context.dependencies().value(Context::precisionKey).isEqual(IsEquatable(qint64{4})));
    EXPECT_EQ(context.updates().size(), 1); // only the test's own write
}

TEST_F(DecimalFormattingTest, CurrencyAmountsWithOneFractionDigitShowTwo)
{
    // The "USD" format is the bare code, so the number is followed by " USD". An amount with one
    // fraction digit gets a second one, while amounts with two digits or none stay as they are.
    EXPECT_EQ(format(quantity("12.5", QStringLiteral("USD"))).regular(), "12.50 USD");
    EXPECT_EQ(format(quantity("12.25", QStringLiteral("USD"))).regular(), "12.25 USD");
    EXPECT_EQ(format(quantity("12", QStringLiteral("USD"))).regular(), "12 USD");
    // At precision 0 the amount 12.5 still shows as 12.50, while 18.399999999999 below shows as
    // 18.
    EXPECT_EQ(format(quantity("12.5", QStringLiteral("USD")), 0).regular(), "12.50 USD");
    // Only the currency units get the extra digit: the same 12.5 in "m" stays 12.5.
    EXPECT_EQ(format(quantity("12.5", QStringLiteral("m"))).regular(), "12.5 m");
    // Counted on the amount as shown: a converted 18.39999… is 18.40, not 18.4.
    EXPECT_EQ(format(quantity("18.399999999999", QStringLiteral("USD"))).regular(), "18.40 USD");
    EXPECT_EQ(format(quantity("18.399999999999", QStringLiteral("USD")), 4).regular(), "18.40 USD");
    EXPECT_EQ(format(quantity("18.399999999999", QStringLiteral("USD")), 0).regular(), "18 USD");
}

TEST_F(DecimalFormattingTest, SignStandsBeforeTheUnitText)
{
    // The sign goes in front of the whole formatted text, so with "$%@" the result is -$5 and not
    // $-5.
    EXPECT_EQ(format(quantity("-5", QStringLiteral("dollar"))).regular(), "-$5");
    EXPECT_EQ(format(quantity("-5", QStringLiteral("USD"))).regular(), "-5 USD");
    EXPECT_EQ(format(quantity("-5", QStringLiteral("m"))).regular(), "-5 m");
    // A unit without a format, or an id that is not registered, leaves just the number.
    EXPECT_EQ(format(quantity("5", QStringLiteral("ghost"))).regular(), "5");
    EXPECT_EQ(format(quantity("5", QStringLiteral("unregistered"))).regular(), "5");
}

TEST_F(DecimalFormattingTest, NumeralSystems)
{
    // hex, bin and oct add the prefixes 0x, 0b and 0o, with the sign before the prefix. Fractions
    // are dropped, so 10.7 shows as 0b1010, which is 10, and 0.5 shows as 0x0.
    EXPECT_EQ(format(inSystem("-255", "hex")).regular(), "-0xff");
    EXPECT_EQ(format(inSystem("255", "hex")).regular(), "0xff");
    EXPECT_EQ(format(inSystem("10.7", "bin")).regular(), "0b1010");
    EXPECT_EQ(format(inSystem("8", "oct")).regular(), "0o10");
    EXPECT_EQ(format(inSystem("0.5", "hex")).regular(), "0x0");
    EXPECT_EQ(format(inSystem("1234.5678", "dec")).regular(), "1,234.57"); // not a prefixed system
    // Beyond 64 bits the digits are exact, not wrapped.
    EXPECT_EQ(format(inSystem("18446744073709551616", "hex")).regular(), "0x10000000000000000");
    EXPECT_EQ(format(inSystem("-9223372036854775809", "hex")).regular(), "-0x8000000000000001");
    // Beyond the 38 digits a number holds, its other digits were never computed: scientific form.
    EXPECT_EQ(format(inSystem("1e40", "hex")).regular(), "1E40");
    EXPECT_EQ(format(inSystem("1.2345e38", "bin")).regular(), "1.235E38");
    EXPECT_EQ(format(inSystem("-2.5e45", "dec")).regular(), "-2.5E45");
    EXPECT_EQ(format(inSystem("99999999999999999999999999999999999999", "hex")).regular(),
              "0x4b3b4ca85a86c47a098a223fffffffff");
    EXPECT_EQ(format(inSystem("3.99e20", "oct")).regular(), "0o53204746040074467000000");
    // "sci" forces scientific form even for 1.5, which gives 1.5E0.
    EXPECT_EQ(format(inSystem("1.5", "sci")).regular(), "1.5E0");
    EXPECT_EQ(format(inSystem("123456789012", "sci")).regular(), "1.235E11");
}

// The short text keeps the unit text and the sign: the regular text when it has at most eight
// characters, else the scientific form (at most 3 fraction digits) in the unit's format when that
// has fewer characters than the regular text, else the regular text.
TEST_F(DecimalFormattingTest, ShortTextKeepsTheUnitAndTheSign)
{
    // Traced rows: "12.5 m" has 6 characters and stays as it is. "$1,234.50" has 9, and "$1.235E3"
    // has 8, so the shorter one is used. "123,456 units" and "1.235E5 units" both have 13, and
    // since the second is not shorter the regular text stays. "12,345 📏" has 8 characters and
    // stays, even though it is 9 code units long.
    const struct {
        Value value;
        const char *regular;
        const char *shortText;
    } rows[] = {
        {quantity("12.5", QStringLiteral("m")), "12.5 m", "12.5 m"},
        {number("123456789012"), "123,456,789,012", "1.235E11"},
        {quantity("1234567890123", QStringLiteral("dollar")), "$1,234,567,890,123", "$1.235E12"},
        {quantity("1234567890123", QStringLiteral("USD")), "1,234,567,890,123 USD", "1.235E12 USD"},
        {quantity("-1234567890123", QStringLiteral("dollar")), "-$1,234,567,890,123", "-$1.235E12"},
        {quantity("-120000000", QStringLiteral("m")), "-120,000,000 m", "-1.2E8 m"},
        {quantity("-123456789", QStringLiteral("m")), "-123,456,789 m", "-1.235E8 m"},
        {quantity("123456789", QStringLiteral("longunit")), "123,456,789 units", "1.235E8 units"},
        {quantity("1234.5", QStringLiteral("dollar")), "$1,234.50", "$1.235E3"},
        // No shorter number: the regular text, unit and all.
        {quantity("123456", QStringLiteral("longunit")), "123,456 units", "123,456 units"},
        {quantity("-123456", QStringLiteral("longunit")), "-123,456 units", "-123,456 units"},
        {quantity("12.35", QStringLiteral("longunit")), "12.35 units", "12.35 units"},
        // Characters, not code units: the emoji is one character of two code units.
        {quantity("12345", QStringLiteral("ruler")), "12,345 \U0001F4CF", "12,345 \U0001F4CF"},
        {quantity("123456789", QStringLiteral("ruler")), "123,456,789 \U0001F4CF", "1.235E8 \U0001F4CF"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value.shortDescription().toStdString());
        EXPECT_EQ(format(row.value),
                  FormattedValue(QString::fromUtf8(row.regular), QString::fromUtf8(row.shortText)));
    }
}

TEST_F(DecimalFormattingTest, NothingForNonNumbers)
{
    Context context;
    // Not-a-number, a bare unit value and an empty value all give nullopt. The empty dependencies
    // show that the formatter gives up before it reads the precision.
    EXPECT_FALSE(formatter.format(Value::fromDecimal(Decimal::notANumber()), context));
    EXPECT_FALSE(formatter.format(Value::fromUnit(QStringLiteral("m")), context));
    EXPECT_FALSE(formatter.format(Value(), context));
    EXPECT_TRUE(context.dependencies().isEmpty());
}

// "%@" is the number and "%%" a percent sign; any other "%" stays as it is.
TEST(UnitFormatTest, PlaceholdersAndPercentSigns)
{
    // "%%" is read first, so in "%%@" the "@" is not a placeholder, and "%%%" becomes "%%"
    // followed by a lone "%".
    const struct {
        const char16_t *format;
        const char16_t *expected;
    } rows[] = {
        {u"%@", u"12"},     {u"%@ m", u"12 m"},
        {u"$%@", u"$12"},   {u"units", u"units"},
        {u"", u""},         {u"%@%@", u"1212"},
        {u"%%@", u"%@"},    {u"%@%%", u"12%"},
        {u"%", u"%"},       {u"a%", u"a%"},
        {u"%x%@", u"%x12"}, {u"%%%@", u"%12"},
        {u"%%%", u"%%"},    {u"%@ \U0001F4CF", u"12 \U0001F4CF"},
    };
    for (const auto &row : rows) {
        const QString format = QString::fromUtf16(row.format);
        SCOPED_TRACE(format.toStdString());
        // applyFormat is static, so it is checked here without any unit registry.
        EXPECT_EQ(DecimalUnitValueFormatter::applyFormat(format, QStringLiteral("12")),
                  QString::fromUtf16(row.expected));
    }
}

TEST(NumberFormatterTest, FractionBoundsAndLocale)
{
    ZaltEngineNumberFormatter english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The (0, 2) row shows that the third argument is the maximum and the fourth the minimum
    // number of fraction digits.
    EXPECT_EQ(english.stringFrom(dec("1.5"), NumeralSystem::decimal, 2, 2), QStringLiteral("1.50"));
    // The minimum wins over the maximum.
    EXPECT_EQ(english.stringFrom(dec("1.5"), NumeralSystem::decimal, 0, 2), QStringLiteral("1.50"));
    // Scientific form shows three fraction digits here even though the maximum is 2.
    EXPECT_EQ(english.stringFrom(dec("1234567.891"), NumeralSystem::scientific, 2, 0),
              QStringLiteral("1.235E6"));
    // Exact digits: no detour through a double.
    EXPECT_EQ(english.stringFrom(dec("12345678901234567890.123"), NumeralSystem::decimal, 3, 0),
              QStringLiteral("12,345,678,901,234,567,890.123"));
    // Not-a-number has no text in any system, so the result is nullopt.
    EXPECT_EQ(english.stringFrom(Decimal::notANumber(), NumeralSystem::hexadecimal, 2, 0), std::nullopt);

    ZaltEngineNumberFormatter german(QLocale(QLocale::German, QLocale::Germany));
    // The German locale swaps the separators: a dot groups the thousands and a comma marks the
    // fraction.
    EXPECT_EQ(german.stringFrom(dec("1234.5"), NumeralSystem::decimal, 2, 0), QStringLiteral("1.234,5"));
}

// Whole conversions, from the units a user types to the text shown.
class ConversionDisplayTest : public zalttest::UnitsFixture {
protected:
    // `number` in the unit named by `from`, through the operator `op` with a value in `to`.
    static Value calculate(const char *number, const char *from, const char *op, const Value &rhs)
    {
        Value lhs = Value::fromDecimal(dec(number));
        // An empty `from` leaves a bare number, as in "255 in hex". unitNamed must match the whole
        // phrase. If it does not, a failure is recorded and the empty id keeps the row buildable.
        if (*from) {
            const std::optional<QString> unit = unitNamed(QString::fromUtf8(from));
            EXPECT_TRUE(unit) << from;
            lhs = lhs.with(IsEquatable(unit.value_or(QString())), keys::unit);
        }
        Context context;
        // A failed calculation yields an empty Value, so the display checks fail instead of
        // dereferencing nothing.
        return calc().operationCalculator().calculate({lhs, rhs}, {operation(op)}, context).value_or(Value());
    }

    static Value unitValue(const char *phrase)
    {
        const std::optional<QString> unit = unitNamed(QString::fromUtf8(phrase));
        EXPECT_TRUE(unit) << phrase;
        return Value::fromUnit(unit.value_or(QString()));
    }

    static std::optional<QString> shown(const Value &value, std::optional<qint64> precision)
    {
        Context context;
        if (precision)
            context.setPrecision(precision);
        // This goes through all of the calculator's registered formatters, unlike
        // DecimalFormattingTest, which calls one formatter directly.
        return calc().format(value, context).regular();
    }
};

TEST_F(ConversionDisplayTest, TypicalLines)
{
    // Each row's value is computed once and then shown at both precisions. Example: 5 km is
    // 3.106856 mi, and adding 3 gives 6.106856, which is 6.11 at the default precision, in the
    // right operand's unit. Whole results such as 24 h show no fraction digits at either
    // precision.
    const struct {
        const char *line;
        Value value;
        const char *atDefault;
        const char *atSix;
    } rows[] = {
        {"1 inch in cm", calculate("1", "inch", "in", unitValue("cm")), "2.54 cm", "2.54 cm"},
        {"5 km + 3 miles", calculate("5", "km", "+", quantity("3", *unitNamed(QStringLiteral("miles")))),
         "6.11 mi", "6.106856 mi"},
        {"100 °F in °C", calculate("100", "°F", "in", unitValue("°C")), "37.78 °C", "37.777778 °C"},
        {"1 GiB in MB", calculate("1", "GiB", "in", unitValue("MB")), "1,073.74 MB", "1,073.741824 MB"},
        {"3 m2 in ft2", calculate("3", "m2", "in", unitValue("ft2")), "32.29 ft²", "32.291731 ft²"},
        {"2 cups in ml", calculate("2", "cups", "in", unitValue("ml")), "473.18 ml", "473.176474 ml"},
        {"90 degrees in radians", calculate("90", "degrees", "in", unitValue("radians")), "1.57 rad",
         "1.570796 rad"},
        {"1 day in hours", calculate("1", "day", "in", unitValue("hours")), "24 h", "24 h"},
        {"255 in hex",
         calculate("255", "", "in", Value().with(IsEquatable(QStringLiteral("hex")), keys::nsystem)), "0xff",
         "0xff"},
        {"10 m / 2", calculate("10", "m", "/", Value::fromDecimal(dec("2"))), "5 m", "5 m"},
        {"1 foot in inches", calculate("1", "foot", "in", unitValue("inches")), "12 in", "12 in"},
        {"20 %", calculate("20", "%", "+", Value()), "20%", "20%"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(shown(row.value, std::nullopt), QString::fromUtf8(row.atDefault));
        EXPECT_EQ(shown(row.value, 6), QString::fromUtf8(row.atSix));
    }
}

TEST_F(ConversionDisplayTest, FormattersAreRegisteredInOrder)
{
    const auto &entries = calc().formatters().entries();
    // Exactly three formatters must be registered, in this order. The error value below gets an
    // empty FormattedValue from all of them.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("timeFormatter"));
    EXPECT_EQ(entries[1].name, QStringLiteral("defaultFormatter"));
    EXPECT_EQ(entries[2].name, QStringLiteral("dateFormatter"));
    Context context;
    EXPECT_EQ(calc().format(Value::fromError(QStringLiteral("x")), context), FormattedValue());
}

} // namespace
