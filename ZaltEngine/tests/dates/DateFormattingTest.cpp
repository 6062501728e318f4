// Amounts of time shown as their parts, and dates shown as date, time or both, in the United
// States English short styles, with the clock in Berlin on Saturday 28 March 2026, 09:00.
#include "DatesFixture.h"

#include "Dates/TimeDecomposer.h"
#include "Formatting/TimeFormatter.h"
#include "Formatting/ZaltDateFormatter.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

// Builds a decimal value carrying a unit name under keys::unit.
Value amount(const char *number, const char *unit)
{
    return Value::fromDecimal(Decimal::fromString(QString::fromLatin1(number)))
        .with(IsEquatable(QString::fromLatin1(unit)), keys::unit);
}

// ICU writes a narrow no-break space before "AM" and "PM".
std::string plain(const std::optional<QString> &text)
{
    // A missing text prints as "none", so rows can expect an absent short form.
    if (!text)
        return "none";
    QString out = *text;
    // Replacing U+202F lets the expected strings use ordinary spaces.
    out.replace(QChar(0x202F), u' ');
    return out.toStdString();
}

} // namespace

TEST(TimeDecomposer, CountsFromTheAmountsUnitDown)
{
    using U = TimeDecomposerUnit;
    // Fractions pass down unit by unit: 1.5 weeks gives 1 week and 3.5 days, which is 3 days 12
    // hours. 3.7 days leaves 16.8 hours, which is 16 h 48 min. Seconds keep their fraction (1.25),
    // the 0.00036 s left by 2.0000001 hours is dropped, and a negative amount gives every part its
    // sign.
    const struct {
        const char *amount;
        U unit;
        std::vector<std::pair<U, const char *>> counts; // every non-zero count
    } rows[] = {
        {"1.5", U::Hour, {{U::Hour, "1"}, {U::Minute, "30"}}},
        {"90", U::Minute, {{U::Minute, "90"}}},
        {"0.5", U::Day, {{U::Hour, "12"}}},
        {"1.5", U::Week, {{U::Week, "1"}, {U::Day, "3"}, {U::Hour, "12"}}},
        {"1.5", U::Year, {{U::Year, "1"}, {U::Month, "6"}, {U::Day, "2"}, {U::Hour, "12"}}},
        {"3.7", U::Day, {{U::Day, "3"}, {U::Hour, "16"}, {U::Minute, "48"}}},
        {"0.3", U::Minute, {{U::Second, "18"}}},
        {"1.25", U::Second, {{U::Second, "1.25"}}},
        {"2.0000001", U::Hour, {{U::Hour, "2"}}},
        {"-1.5", U::Hour, {{U::Hour, "-1"}, {U::Minute, "-30"}}},
        {"-0.5", U::Day, {{U::Hour, "-12"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.amount) + " " + unitId(row.unit).toStdString());
        const DecomposedTime parts =
            TimeDecomposer::decompose(Decimal::fromString(QString::fromLatin1(row.amount)), row.unit);
        // Walks the enum values 0 through Year, so each unit the row does not list must read 0.
        for (int u = 0; u <= static_cast<int>(U::Year); ++u) {
            const U unit = static_cast<U>(u);
            const char *expected = "0";
            for (const auto &[countUnit, count] : row.counts) {
                if (countUnit == unit)
                    expected = count;
            }
            EXPECT_EQ(parts[unit].toString().toStdString(), expected) << unitId(unit).toStdString();
            // A part that is zero must not carry the negative flag.
            EXPECT_FALSE(parts[unit].negativeFlag() && parts[unit].isZero());
        }
    }
}

class TimeFormatting : public DatesTest {
protected:
    // Uses the time formatter alone, so values it declines come back as an empty optional instead
    // of falling through to another formatter.
    std::optional<FormattedValue> format(const Value &value, Context &context)
    {
        return calculator().timeFormatter().format(value, context);
    }
};

TEST_F(TimeFormatting, ShowsTheParts)
{
    // The regular form splits the amount into parts, while the short form keeps the amount with
    // its unit. 1.333 s shows two fraction digits under the default context.
    const struct {
        const char *amount;
        const char *unit;
        const char *regular;
        const char *shortText;
    } rows[] = {
        {"1.5", "hour", "1 h 30 min", "1.5 h"},
        {"90", "minute", "90 min", "90 min"},
        {"0.5", "day", "0 d 12 h", "0.5 d"},
        {"1.5", "year", "1 yr 6 mo 2 d 12 h", "1.5 yr"},
        {"-1.5", "hour", "-1 h -30 min", "-1.5 h"},
        {"1.333", "second", "1.33 s", "1.33 s"},
        {"0", "second", "0 s", "0 s"},
        // Not zero, but no whole second: the amount shows whole, never "0 min".
        {"0.0000166667", "minute", "1.667E-5 min", "1.667E-5 min"},
        {"-0.0000002", "hour", "-2E-7 h", "-2E-7 h"},
        {"0.001", "second", "1E-3 s", "1E-3 s"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.amount) + " " + row.unit);
        Context context;
        const std::optional<FormattedValue> shown = format(amount(row.amount, row.unit), context);
        ASSERT_TRUE(shown);
        EXPECT_EQ(plain(shown->regular()), row.regular);
        EXPECT_EQ(plain(shown->shortForm()), row.shortText);
    }
    Context precise;
    // With precision 4 the seconds show four fraction digits, and the context records that the
    // result depended on precision.
    precise.setPrecision(4);
    EXPECT_EQ(plain(format(amount("1.33333", "second"), precise)->regular()), "1.3333 s");
    EXPECT_TRUE(precise.hasDependencyOn(Context::precisionKey));
}

TEST_F(TimeFormatting, LeavesOtherValuesToTheNextFormatter)
{
    Context context;
    // Milliseconds, other units, bare decimals and dates are all declined.
    EXPECT_FALSE(format(amount("500", "msecond"), context));
    EXPECT_FALSE(format(amount("5", "metre"), context));
    EXPECT_FALSE(format(Value::fromDecimal(Decimal(std::int64_t{5})), context));
    EXPECT_FALSE(format(Value::fromDate(berlinTime(2026, 3, 28)), context));
    // The whole calculator: a millisecond is shown by the decimal formatter.
    EXPECT_EQ(plain(calculator().format(amount("500", "msecond"), context).regular()), "500 ms");
}

class DateFormatting : public DatesTest {
protected:
    // Formats through the whole calculator with a fresh context each time.
    FormattedValue format(const Value &value)
    {
        Context context;
        return calculator().format(value, context);
    }
    FormattedValue format(Date date) { return format(Value::fromDate(date)); }
};

TEST_F(DateFormatting, DateTimeOrBoth)
{
    // The fixture's clock reads 28 March 2026, 09:00 in Berlin. A moment on that day shows only
    // the time and has no short form, while any other day shows date and time with the date alone
    // as the short form. Seconds are not shown, so 12:00:45 reads 12:00 PM.
    const struct {
        Date date;
        const char *regular;
        const char *shortText;
    } rows[] = {
        // A moment at noon is a time like any other.
        {berlinTime(2026, 3, 28), "12:00 PM", "none"},
        {berlinTime(2026, 3, 28, 12, 0, 45), "12:00 PM", "none"},
        {berlinTime(2026, 4, 3), "4/3/26, 12:00 PM", "4/3/26"},
        // Today: the time only.
        {berlinTime(2026, 3, 28, 9, 30), "9:30 AM", "none"},
        {berlinTime(2026, 3, 28, 12, 1), "12:01 PM", "none"},
        {berlinTime(2026, 3, 28, 0, 0), "12:00 AM", "none"},
        // Another day: both, with the date as short text.
        {berlinTime(2026, 3, 27, 9, 30), "3/27/26, 9:30 AM", "3/27/26"},
        {berlinTime(2026, 3, 29, 3, 30), "3/29/26, 3:30 AM", "3/29/26"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(shownInBerlin(row.date));
        const FormattedValue shown = format(row.date);
        EXPECT_EQ(plain(shown.regular()), row.regular);
        EXPECT_EQ(plain(shown.shortForm()), row.shortText);
    }
    // A day alone is the date only, whatever the day: today too.
    const struct {
        Date noon;
        const char *regular;
    } days[] = {{berlinTime(2026, 3, 28), "3/28/26"}, {berlinTime(2026, 4, 3), "4/3/26"}};
    for (const auto &day : days) {
        SCOPED_TRACE(shownInBerlin(day.noon));
        const FormattedValue shown = format(Value::fromDay(day.noon));
        EXPECT_EQ(plain(shown.regular()), day.regular);
        EXPECT_EQ(plain(shown.shortForm()), "none");
    }
}

TEST_F(DateFormatting, ZoneOfTheValuePlaysNoPart)
{
    const Date date = berlinTime(2026, 3, 28, 9, 30);
    // Compares whole formatted results, regular and short forms together.
    EXPECT_EQ(format(Value::fromDate(date).with(QTimeZone("Asia/Tokyo"), keys::timeZone)), format(date));
}

// A date that is not a number (a failed computation) and a time zone alone are shown by no
// formatter; nothing crashes.
TEST_F(DateFormatting, NothingToShow)
{
    // A NaN moment, a moment 1e300 seconds out and a value holding only a time zone each give an
    // empty FormattedValue.
    EXPECT_EQ(format(Date::fromSecondsSinceReferenceDate(std::numeric_limits<double>::quiet_NaN())),
              FormattedValue());
    EXPECT_EQ(format(Date::fromSecondsSinceReferenceDate(1e300)), FormattedValue());
    EXPECT_EQ(format(Value::fromTimeZone(berlin())), FormattedValue());
}

TEST_F(DateFormatting, FollowsTheLocale)
{
    // German short styles write day.month.year with a 24-hour clock. The 27th is not the fixture's
    // today, so a dated moment shows both date and time, noon as 12:00.
    ZaltDateFormatter german(QLocale(QStringLiteral("de_DE")), m_clock);
    Context context;
    EXPECT_EQ(plain(german.format(Value::fromDate(berlinTime(2026, 3, 27, 9, 30)), context)->regular()),
              "27.03.26, 09:30");
    EXPECT_EQ(plain(german.format(Value::fromDay(berlinTime(2026, 3, 27)), context)->regular()), "27.03.26");
    EXPECT_EQ(plain(german.format(Value::fromDate(berlinTime(2026, 3, 27)), context)->regular()),
              "27.03.26, 12:00");
}
