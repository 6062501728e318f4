// The seven date functions of the function table, called as the function-expression evaluator
// calls them, with "current_time" and "current_time_zone" in the line's context.
#include "DatesFixture.h"

#include "Functions/FunctionManager.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

// Fixture for the date functions: each test builds a line context with `lineAt`, calls a function
// by its id through the calculator's function manager with `call`, and reads the result back as
// Berlin wall-clock text with `shownDate`.
class DateFunctions : public DatesTest {
protected:
    // A line context holding the global context's data, "current_time" set to `now`.
    std::shared_ptr<Context> lineAt(Date now)
    {
        // The context starts from the global context's data, and `current_time` is set after
        // construction, so `now` replaces any current time that data already held.
        auto context = std::make_shared<Context>(calculator().context().data());
        context->setValue(Context::currentTimeKey, now);
        return context;
    }

    // The arguments are empty unless given. An empty optional means the function gave no result,
    // which is distinct from a present but empty value.
    std::optional<Value> call(const char *id, Context &context, const QList<Value> &arguments = {})
    {
        return calculator().functionManager().evaluate(QString::fromLatin1(id), arguments, context);
    }

    std::string shownDate(const std::optional<Value> &value)
    {
        // Three outcomes stay distinguishable in a failure message: "none" for no result, "no
        // date" for a result without a date attribute, and otherwise the Berlin wall clock.
        if (!value)
            return "none";
        const std::optional<Date> date = value->date(keys::date);
        return date ? shownInBerlin(*date) : "no date";
    }
};

// Builds a bare decimal with no unit from its text, so each row writes numbers such as "-5.5" just
// as they are meant.
Value number(const char *text)
{
    return Value::fromDecimal(Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

TEST_F(DateFunctions, DaysAreNoonsOfTheCurrentTime)
{
    const struct {
        Date now;
        const char *today;
        const char *yesterday;
        const char *tomorrow;
    } rows[] = {
        {berlinTime(2026, 3, 28, 23, 59, 30), "2026-03-28 12:00:00", "2026-03-27 12:00:00",
         "2026-03-29 12:00:00"},
        {berlinTime(2026, 3, 28, 0, 0), "2026-03-28 12:00:00", "2026-03-27 12:00:00", "2026-03-29 12:00:00"},
        // Around the night the clocks go forward (29 March) and back (25 October) the neighbouring
        // days are still at noon, so they show without a time.
        {berlinTime(2026, 3, 29, 9, 0), "2026-03-29 12:00:00", "2026-03-28 12:00:00", "2026-03-30 12:00:00"},
        {berlinTime(2026, 10, 25, 9, 0), "2026-10-25 12:00:00", "2026-10-24 12:00:00", "2026-10-26 12:00:00"},
    };
    for (const auto &row : rows) {
        // Labels any failure inside this iteration with the row's current time.
        SCOPED_TRACE(shownInBerlin(row.now));
        const std::shared_ptr<Context> context = lineAt(row.now);
        EXPECT_EQ(shownDate(call("today", *context)), row.today);
        EXPECT_EQ(shownDate(call("yesterday", *context)), row.yesterday);
        EXPECT_EQ(shownDate(call("tomorrow", *context)), row.tomorrow);
        // Calling the day functions records on the line's context that its result depends on
        // `current_time`.
        EXPECT_TRUE(context->hasDependencyOn(Context::currentTimeKey));
        EXPECT_EQ(*call("today", *context)->unit(), QStringLiteral("date"));
    }
    // A context without `current_time` gives no result at all for each of the three day functions.
    Context empty;
    EXPECT_FALSE(call("today", empty));
    EXPECT_FALSE(call("yesterday", empty));
    EXPECT_FALSE(call("tomorrow", empty));
}

TEST_F(DateFunctions, TimeIsTheInstantInTheLocalZone)
{
    const std::shared_ptr<Context> context = lineAt(berlinTime(2026, 3, 28, 9, 41, 17));
    const std::optional<Value> time = call("time", *context);
    ASSERT_TRUE(time);
    EXPECT_EQ(shownDate(time), "2026-03-28 09:41:17");
    EXPECT_EQ(time->timeZone(keys::timeZone), berlin());
    EXPECT_TRUE(context->hasDependencyOn(Context::currentTimeKey));
    EXPECT_FALSE(context->hasDependencyOn(Context::currentTimeZoneKey));

    Context empty;
    // Unlike `today`, `time` on a context without `current_time` still returns a value, but an
    // empty one.
    const std::optional<Value> bare = call("time", empty);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->isEmpty());
}

TEST_F(DateFunctions, LocalZoneAndGmt)
{
    const std::shared_ptr<Context> context = lineAt(berlinTime(2026, 3, 28, 9, 0));
    // The result carries exactly one attribute, the zone, and reading it records a dependency on
    // `current_time_zone`.
    const std::optional<Value> local = call("local_tz", *context);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->attributeCount(), 1);
    EXPECT_EQ(local->timeZone(keys::timeZone), berlin());
    EXPECT_TRUE(context->hasDependencyOn(Context::currentTimeZoneKey));
    Context empty;
    EXPECT_FALSE(call("local_tz", empty));

    // The first argument is hours east of GMT: 3 gives 3 × 3600 = 10800 seconds, and -5.5 gives
    // -19800. 14 is still accepted but 15 is not. A first argument that is not a number gives GMT,
    // and a second argument does not change the result (2 and 7 give 7200).
    const struct {
        QList<Value> arguments;
        std::optional<int> offset; // seconds east of GMT; none: no result
    } rows[] = {
        {{}, 0},
        {{number("3")}, 10800},
        {{number("-5.5")}, -19800},
        {{number("5.75")}, 20700},
        {{number("14")}, 50400},
        {{number("15")}, std::nullopt},
        {{Value::fromDate(berlinTime(2026, 3, 28))}, 0}, // no number: GMT
        {{number("2"), number("7")}, 7200},
    };
    for (const auto &row : rows) {
        Context line;
        // A fresh context per row shows that `gmt` records no dependencies of its own.
        const std::optional<Value> zone = call("gmt", line, row.arguments);
        ASSERT_EQ(zone.has_value(), row.offset.has_value());
        if (zone) {
            // The offset is measured at the real current moment, not at the fixture's clock.
            EXPECT_EQ(zone->timeZone(keys::timeZone)->offsetFromUtc(QDateTime::currentDateTimeUtc()),
                      *row.offset);
            EXPECT_TRUE(line.dependencies().isEmpty());
        }
    }
}

// The timestamp is shown as its UTC wall clock, with the local offset of its own moment: a
// summer timestamp read in winter is not an hour off.
TEST_F(DateFunctions, FromUnixTimeShowsTheUtcWallClock)
{
    const struct {
        const char *timestamp;
        const char *shows;
    } rows[] = {
        {"0", "1970-01-01 00:00:00"},
        {"1.9", "1970-01-01 00:00:01"},
        {"1782900000", "2026-07-01 10:00:00"},
        {"1774648800", "2026-03-27 22:00:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.timestamp);
        Context line;
        // A fraction of a second is dropped: "1.9" shows 00:00:01, not 00:00:02.
        EXPECT_EQ(shownDate(call("fromunixtime", line, {number(row.timestamp)})), row.shows);
        EXPECT_TRUE(line.dependencies().isEmpty());
    }
    Context line;
    // `fromunixtime` takes exactly one number. No argument, two arguments, or a unit value in its
    // place each give no result.
    EXPECT_FALSE(call("fromunixtime", line));
    EXPECT_FALSE(call("fromunixtime", line, {number("1"), number("2")}));
    EXPECT_FALSE(call("fromunixtime", line, {Value::fromUnit(QStringLiteral("metre"))}));
}
