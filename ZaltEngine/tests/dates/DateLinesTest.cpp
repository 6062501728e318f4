// Whole lines with dates through the calculator, for the cases where a part alone would not show
// the fault: what is shown, and that nothing else happens.
#include "DatesFixture.h"

#include "../interface/EngineTestSupport.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

std::string plain(const std::optional<QString> &text)
{
    QString out = text.value_or(QString());
    out.replace(QChar(0x202F), u' ');
    return out.toStdString();
}

class DateLines : public DatesTest {};

} // namespace

TEST_F(DateLines, ShowWhatTheyStandFor)
{
    const struct {
        const char *line;
        const char *shows;
    } rows[] = {
        // "h" is an hour phrase: words containing the letter are still dates.
        {"Thursday", "4/2/26"},
        {"March 5", "3/5/26"},
        {"March 5 + 1 month", "4/4/26"},
        // A winter date converted with winter offsets while the clock stands in spring: New York
        // is 14 hours behind Tokyo in January (13 in March).
        {"EST January 15 9:00 in JST", "1/15/26, 11:00 PM"},
        {"EST July 1 9:00 in JST", "7/1/26, 10:00 PM"},
        // A zone after a time names the wall clock the time is read on.
        {"3pm PST in CET", "11:00 PM"},
        {"8:30am EST to local", "1:30 PM"},
        // A summer timestamp read in early spring, at its own offset.
        {"unixtime 1782900000", "7/1/26, 10:00 AM"},
        // Noon plus or minus whole days stays noon across the night the clocks go forward.
        {"tomorrow", "3/29/26"},
        {"today + 2 days", "3/30/26"},
        {"March 30 - March 28", "2 d"},
        // A time of day at noon is a time; only a day written without one is a date alone.
        {"10:30 + 90 min", "12:00 PM"},
        {"12:00", "12:00 PM"},
        {"noon", "12:00 PM"},
        {"13:00 - 1 h", "12:00 PM"},
        {"March 5 at noon", "3/5/26, 12:00 PM"},
        // Twenty-four hours from noon across the night the clocks go forward.
        {"today + 24 h", "3/29/26, 1:00 PM"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::Result result = calculate(QString::fromLatin1(row.line));
        EXPECT_EQ(plain(result.formattedValue.regular()), row.shows);
        EXPECT_EQ(result.formattedString.compoundString(), QString::fromLatin1(row.line));
    }
}

// A duration followed by "ago" is today minus it (the present moment minus it when it is not a
// whole number of days); followed by "from today" or "from now", today or the present moment plus
// it; "from" and "before" a day the function table names count from that day. The line keeps the
// clock's dependency. After anything but a duration the words give nothing.
TEST_F(DateLines, DurationsMeasuredFromThePresent)
{
    const struct {
        const char *line;
        const char *shows;
    } rows[] = {
        {"3 days ago", "3/25/26"},
        {"2 weeks from today", "4/11/26"},
        {"1 month from now", "4/27/26, 9:00 AM"},
        {"3 hours ago", "6:00 AM"},
        {"36 hours ago", "3/26/26, 9:00 PM"},
        {"a week ago", "3/21/26"},
        {"2 weeks 3 days ago", "3/11/26"},
        {"(1 + 2) days ago", "3/25/26"},
        {"3 days ago + 2 hours", "3/25/26, 2:00 PM"},
        {"1 year ago", "3/28/25"},
        {"2 weeks from tomorrow", "4/12/26"},
        {"2 days before tomorrow", "3/27/26"},
        {"1 hour before now", "8:00 AM"},
        {"10 days after today", "4/7/26"},
        {"2 weeks after tomorrow", "4/12/26"},
        {"5 ago", ""},
        {"5 kg ago", ""},
        {"$3 from now", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::Result result = calculate(QString::fromLatin1(row.line));
        EXPECT_EQ(plain(result.formattedValue.regular()), row.shows);
        EXPECT_EQ(result.formattedString.compoundString(), QString::fromLatin1(row.line));
        if (*row.shows) {
            EXPECT_TRUE(result.dependencies.contains(Context::currentTimeKey));
        }
    }
}

// A duration, "after", "from" or "before" and a date count from that date: a written date, a
// time of day, a variable holding a date. Without a date after the word the line stays as it
// is; after anything but a duration, or across other values, there is no date.
TEST_F(DateLines, DurationsCountedFromADate)
{
    const struct {
        const char *lines;
        const char *shows;
    } rows[] = {
        {"3 days after March 5", "3/8/26"},
        {"3 days from March 5", "3/8/26"},
        {"3 days before March 5", "3/2/26"},
        {"a week after March 1", "3/8/26"},
        {"90 days from Jan 15", "4/15/26"},
        {"3 days from 1/15/2027", "1/18/27"},
        {"3 hours after 10:30", "1:30 PM"},
        {"Due: 2 weeks After March 20", "4/3/26"},
        {"deadline = March 20\n2 weeks before deadline", "3/6/26"},
        {"1 week after March 20 + 1 day", "3/28/26"},
        {"3 days after the party", "3 d"},
        {"3 days after March 5 3 days", ""},
        {"5 kg after March 5", ""},
        {"3 after March 5", ""},
        {"3 days from 12/20/26", ""},
        {"3 days March 5", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.lines);
        std::lock_guard lock(m_calculator->engineLock());
        const Calculator::MultilineResult result =
            m_calculator->calculate(QString::fromLatin1(row.lines), std::make_shared<Context>());
        ASSERT_FALSE(result.lines.isEmpty());
        EXPECT_EQ(plain(result.lines.back().formattedValue.regular()), row.shows);
    }
}

// An amount of another kind than time gives no date at all: no value, nothing shown.
TEST_F(DateLines, AmountsOfAnotherKindGiveNoResult)
{
    for (const char *line : {"today + 5 m", "5 kg - today", "March 5 - 3 kg", "time + 2 km"}) {
        SCOPED_TRACE(line);
        const Calculator::Result result = calculate(QString::fromLatin1(line));
        EXPECT_FALSE(result.value.hasAttribute(keys::date));
        EXPECT_EQ(plain(result.formattedValue.regular()), "");
    }
}

// A numeric date with a four-digit year is that day, in the locale's own order or in ISO order
// everywhere; one that names no day in the locale's order is no result, never a quotient.
// Without the year it stays arithmetic.
TEST(NumericDateLines, ReadInTheLocalesOrder)
{
    const struct {
        const char *locale;
        const char *line;
        const char *shows; // the day, "number" or "nothing"
    } rows[] = {
        {"en_US", "1/15/2026", "2026-01-15"},
        {"en_US", "2026-01-15", "2026-01-15"},
        {"en_US", "1/15/2026 + 30 days", "2026-02-14"},
        {"en_US", "3/4", "number"},
        {"en_US", "10/5", "number"},
        {"en_US", "1-2", "number"},
        {"en_US", "3/5/26", "number"},
        {"en_US", "15/01/2026", "nothing"},
        {"en_US", "2/30/2026", "nothing"},
        {"en_US", "2026-02-30", "nothing"},
        // Each numeric date of a line is read or found mistyped on its own.
        {"en_US", "1/15/2026 + 2/30/2026", "nothing"},
        {"en_US", "2/30/2026 + 1/15/2026", "nothing"},
        {"en_US", "3/4 + 1/15/2026 + 1 day", "2026-01-16"},
        {"en_US", "1/15/2026 - 1/10/2026 + 1/1/2026", "2026-01-06"},
        {"en_GB", "15/01/2026", "2026-01-15"},
        {"en_GB", "2026-01-15", "2026-01-15"},
        {"en_GB", "1/15/2026", "nothing"},
        {"de_DE", "15.01.2026", "2026-01-15"},
        {"de_DE", "15.01.2026 - 14 days", "2026-01-01"},
        {"de_DE", "2026-01-15", "2026-01-15"},
        {"fr_FR", "15/01/2026", "2026-01-15"},
        {"ja_JP", "2026/01/15", "2026-01-15"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.line);
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        auto calculator =
            std::make_shared<Calculator>(enginetest::optionsWithClock(saturdayMorningInBerlin()));
        calculator->initialize();
        Calculator::MultilineResult result;
        {
            std::lock_guard lock(calculator->engineLock());
            result = calculator->calculate(QString::fromLatin1(row.line), std::make_shared<Context>());
        }
        ASSERT_EQ(result.lines.size(), 1);
        const Calculator::Result &line = result.lines.front();
        const std::optional<Date> date = line.value.date(keys::date);
        std::string shows = "nothing";
        if (date)
            shows = shownInBerlin(*date).substr(0, 10);
        else if (line.value.decimal())
            shows = "number";
        else
            EXPECT_EQ(plain(line.formattedValue.regular()), "");
        EXPECT_EQ(shows, row.shows);
        calculator->stop();
    }
    QLocale::setDefault(QLocale::c());
}
