// The phrasings the date recogniser accepts, as a table: each row a line, the stretch it
// reads as a date and the wall-clock time that date shows in the clock's zone. The clock stands
// at Saturday 28 March 2026, 09:00 in Berlin, the weekend the clocks go forward.
#include "Dates/DateRecognizer.h"

#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

using namespace zalt;

namespace {

// Both the clock and `shown` use this zone, so every expected string is a Berlin wall-clock time.
const QTimeZone kBerlin("Europe/Berlin");

// The fixed clock is given both the instant and the zone. Relative phrasings such as a weekday, a
// day without a year or a bare time of day are resolved against this instant and fall in Berlin.
std::shared_ptr<platform::FixedClock> saturdayMorning()
{
    const QDateTime now(QDate(2026, 3, 28), QTime(9, 0), kBerlin);
    return std::make_shared<platform::FixedClock>(platform::Date::fromDateTime(now), kBerlin);
}

// Formats a date as Berlin wall date and 24-hour time, "yyyy-MM-dd HH:mm:ss", to match the rows'
// shows column. For example, noon on 5 March 2026 gives "2026-03-05 12:00:00". A skipped local
// hour therefore shows as the hour after it.
QString shown(Date date)
{
    const QDate day = DateCalendar::wallDate(date, kBerlin);
    const QTime time = DateCalendar::wallTime(date, kBerlin);
    return day.toString(Qt::ISODate) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// One table entry: the line given to `detect`, the exact text the recognised range must cover, and
// the expected Berlin wall clock of the date found.
struct Row {
    const char *line;
    const char *stretch; // nullptr: no date in the line
    const char *shows;
};

// Runs `detect` on each row's line. A row without a stretch must find nothing. Any other row must
// find exactly one date, whose range covers exactly the stretch, so neighbouring words, zones and
// punctuation that are not part of it must fall outside, and whose date shows as expected.
void checkRows(const DateRecognizer &recognizer, const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        const QString line = QString::fromUtf8(row.line);
        SCOPED_TRACE(row.line);
        const QList<RecognizedDate> dates = recognizer.detect(line);
        if (!row.stretch) {
            // The streamed message is built only on failure. `value(0)` yields a
            // default-constructed entry instead of indexing past the end of the list.
            EXPECT_TRUE(dates.isEmpty())
                << dates.size() << " found, first "
                << line.mid(dates.value(0).range.location, dates.value(0).range.length).toStdString();
            continue;
        }
        // An ASSERT inside this helper returns from `checkRows`, so the rows after a row that
        // found the wrong number of dates are not checked.
        ASSERT_EQ(dates.size(), 1);
        // The range's location and length index the line's UTF-16 code units, as `QString::mid`
        // expects, so lines with non-ASCII letters such as "März" slice correctly.
        EXPECT_EQ(line.mid(dates[0].range.location, dates[0].range.length).toStdString(), row.stretch);
        EXPECT_EQ(shown(dates[0].date).toStdString(), row.shows);
    }
}

} // namespace

// Every row uses the en_US recogniser, which reads numeric dates month first, on the same
// Saturday-morning clock.
TEST(DateRecognizer, ReadsTheAcceptedPhrasings)
{
    const DateRecognizer recognizer(QLocale(QStringLiteral("en_US")), saturdayMorning());
    checkRows(recognizer,
              {
                  // Times of today.
                  {"10:30", "10:30", "2026-03-28 10:30:00"},
                  {"10:30:15", "10:30:15", "2026-03-28 10:30:15"},
                  {"15:45", "15:45", "2026-03-28 15:45:00"},
                  {"0:05", "0:05", "2026-03-28 00:05:00"},
                  {"10:30 am", "10:30 am", "2026-03-28 10:30:00"},
                  {"10:30pm", "10:30pm", "2026-03-28 22:30:00"},
                  {"3pm", "3pm", "2026-03-28 15:00:00"},
                  {"3 PM", "3 PM", "2026-03-28 15:00:00"},
                  {"3 p.m.", "3 p.m.", "2026-03-28 15:00:00"},
                  {"12am", "12am", "2026-03-28 00:00:00"},
                  {"12 pm", "12 pm", "2026-03-28 12:00:00"},
                  {"noon", "noon", "2026-03-28 12:00:00"},
                  {"midnight", "midnight", "2026-03-29 00:00:00"},
                  {"meeting at 10:30\n", "10:30", "2026-03-28 10:30:00"},
                  // Month names, with and without year and time; a day without time is noon.
                  {"March 5", "March 5", "2026-03-05 12:00:00"},
                  {"march 5th", "march 5th", "2026-03-05 12:00:00"},
                  {"5 March 2024", "5 March 2024", "2024-03-05 12:00:00"},
                  {"Mar 5, 2024", "Mar 5, 2024", "2024-03-05 12:00:00"},
                  {"Sept. 21 2027", "Sept. 21 2027", "2027-09-21 12:00:00"},
                  {"5th of March", "5th of March", "2026-03-05 12:00:00"},
                  {"March 2024", "March 2024", "2024-03-01 12:00:00"},
                  {"March 5th at 3pm", "March 5th at 3pm", "2026-03-05 15:00:00"},
                  {"5 Mar 2024 10:30", "5 Mar 2024 10:30", "2024-03-05 10:30:00"},
                  {"March 5, 10:30", "March 5, 10:30", "2026-03-05 10:30:00"},
                  {"Oct 5", "Oct 5", "2026-10-05 12:00:00"},
                  {"12 dec", "12 dec", "2026-12-12 12:00:00"},
                  {"12 DEC", "12 DEC", "2026-12-12 12:00:00"},
                  {"MARCH 5", "MARCH 5", "2026-03-05 12:00:00"},
                  {"March 5 at noon", "March 5 at noon", "2026-03-05 12:00:00"},
                  {"March 5 at midnight", "March 5 at midnight", "2026-03-05 00:00:00"},
                  {"29 March 02:30", "29 March 02:30",
                   "2026-03-29 03:30:00"}, // the hour the clocks skip
                                           // Numeric dates in the locale's order (month first here).
                  {"3/5/2024", "3/5/2024", "2024-03-05 12:00:00"},
                  {"3/5/24", "3/5/24", "2024-03-05 12:00:00"},
                  {"3/5", "3/5", "2026-03-05 12:00:00"},
                  {"12/25 9:00", "12/25 9:00", "2026-12-25 09:00:00"},
                  // Weekdays, counted from Saturday 28 March.
                  {"Friday", "Friday", "2026-04-03 12:00:00"},
                  {"saturday", "saturday", "2026-03-28 12:00:00"},
                  {"next Saturday", "next Saturday", "2026-04-04 12:00:00"},
                  {"last Friday", "last Friday", "2026-03-27 12:00:00"},
                  {"this fri", "this fri", "2026-04-03 12:00:00"},
                  {"Friday at 10:30", "Friday at 10:30", "2026-04-03 10:30:00"},
                  {"Fri 3pm", "Fri 3pm", "2026-04-03 15:00:00"},
                  {"Thursday, March 5", "Thursday, March 5", "2026-03-05 12:00:00"},
                  // A time before its day.
                  {"3pm on Friday", "3pm on Friday", "2026-04-03 15:00:00"},
                  {"10:30 March 5", "10:30 March 5", "2026-03-05 10:30:00"},
                  // In lines: the stretch stands between other words and signs ("-" is read as "*").
                  {"March 5 * 2 weeks", "March 5", "2026-03-05 12:00:00"},
                  {"10:30 * 90 min", "10:30", "2026-03-28 10:30:00"},
                  {"PST 10:30 in CET", "10:30", "2026-03-28 10:30:00"},
                  // A zone after a time: that zone's wall clock (Berlin is UTC+1, Los Angeles UTC-7).
                  {"3pm PST in CET", "3pm PST", "2026-03-28 23:00:00"},
                  {"10:30 UTC", "10:30 UTC", "2026-03-28 11:30:00"},
                  {"March 5 3pm gmt", "March 5 3pm gmt", "2026-03-05 16:00:00"},
                  {"March 5 PST", "March 5", "2026-03-05 12:00:00"}, // a day without a time keeps noon
                  {"3pm PSTx", "3pm", "2026-03-28 15:00:00"},
                  {"(3pm)", "3pm", "2026-03-28 15:00:00"},
                  {"at 10:30.", "10:30", "2026-03-28 10:30:00"},
              });
}

// Each row must yield no date. The rows cover words the recogniser does not read (today, time),
// durations, a month or weekday abbreviation standing alone, out-of-range clock values (25:00,
// 10:61, 13pm), an impossible day (February 30), digits joined to other text or longer numbers,
// and an empty line.
TEST(DateRecognizer, LeavesOtherTextAlone)
{
    const DateRecognizer recognizer(QLocale(QStringLiteral("en_US")), saturdayMorning());
    checkRows(
        recognizer,
        {
            {"today", nullptr, nullptr},      {"tomorrow + 3 days", nullptr, nullptr},
            {"time", nullptr, nullptr},       {"3 hours", nullptr, nullptr},
            {"1.5 hours", nullptr, nullptr},  {"5 cat food", nullptr, nullptr},
            {"255 in oct", nullptr, nullptr}, {"March", nullptr, nullptr}, // a month alone
            {"may I", nullptr, nullptr},      {"sun", nullptr, nullptr}, // weekday abbreviations need company
            {"2024", nullptr, nullptr},       {"16:9", nullptr, nullptr}, // minutes have two digits
            {"25:00", nullptr, nullptr},      {"10:61", nullptr, nullptr},
            {"13pm", nullptr, nullptr},       {"10:30h", nullptr, nullptr},    // glued to a word
            {"x3pm", nullptr, nullptr},       {"1:10:30:5", nullptr, nullptr}, // part of a longer number
            {"1.10:30", nullptr, nullptr},    {"February 30", nullptr, nullptr},
            {"5.3", nullptr, nullptr},        {"3/5/2024/1", nullptr, nullptr},
            {"40/50", nullptr, nullptr},      {"", nullptr, nullptr},
        });
}

// The numeric order and separator come from the locale given to the recogniser. The day-month-year
// and year-month-day orders are checked together with the lines they make readable.
TEST(DateRecognizer, FollowsTheLocale)
{
    // One clock is shared by all three recognisers, so their relative dates resolve against the
    // same moment.
    const auto clock = saturdayMorning();
    const DateRecognizer british(QLocale(QStringLiteral("en_GB")), clock);
    EXPECT_EQ(british.numericOrder(), DateRecognizer::NumericOrder::DayMonthYear);
    checkRows(british,
              {{"5/3/2024", "5/3/2024", "2024-03-05 12:00:00"}, {"25/12", "25/12", "2026-12-25 12:00:00"}});

    const DateRecognizer german(QLocale(QStringLiteral("de_DE")), clock);
    EXPECT_EQ(german.numericOrder(), DateRecognizer::NumericOrder::DayMonthYear);
    EXPECT_EQ(german.numericSeparator(), QChar(u'.'));
    // With the dot separator, a day and month without a year ("5.3") is not taken as a date, while
    // en_GB above accepts "25/12". German month and weekday names are matched regardless of case,
    // and English names are read as well.
    checkRows(german, {
                          {"5.3.2024", "5.3.2024", "2024-03-05 12:00:00"},
                          {"5.3", nullptr, nullptr},
                          {"5. März 2024", "5. März 2024", "2024-03-05 12:00:00"},
                          {"März 5", "März 5", "2026-03-05 12:00:00"},
                          {"5. MÄRZ", "5. MÄRZ", "2026-03-05 12:00:00"},
                          {"Freitag 10:30", "Freitag 10:30", "2026-04-03 10:30:00"},
                          {"March 5", "March 5", "2026-03-05 12:00:00"}, // English names are always read
                      });

    const DateRecognizer japanese(QLocale(QStringLiteral("ja_JP")), clock);
    EXPECT_EQ(japanese.numericOrder(), DateRecognizer::NumericOrder::YearMonthDay);
    checkRows(japanese, {{"2024/3/5", "2024/3/5", "2024-03-05 12:00:00"}});
}

// With two dates in one line, each is reported with its own range, in the order they appear. The
// trailing "at 10:30" joins the second date, not the first.
TEST(DateRecognizer, ReadsSeveralDatesInOneLine)
{
    const DateRecognizer recognizer(QLocale(QStringLiteral("en_US")), saturdayMorning());
    const QString line = QStringLiteral("March 30 * March 28 at 10:30");
    const QList<RecognizedDate> dates = recognizer.detect(line);
    ASSERT_EQ(dates.size(), 2);
    EXPECT_EQ(line.mid(dates[0].range.location, dates[0].range.length), QStringLiteral("March 30"));
    EXPECT_EQ(line.mid(dates[1].range.location, dates[1].range.length), QStringLiteral("March 28 at 10:30"));
}
