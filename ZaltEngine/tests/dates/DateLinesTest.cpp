// Whole lines with dates through the calculator, for the cases where a part alone would not show
// the fault: what is shown, and that nothing else happens.
#include "DatesFixture.h"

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
        {"10:30 + 90 min", "3/28/26"}, // 12:00 is the form of a day without time
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::Result result = calculate(QString::fromLatin1(row.line));
        EXPECT_EQ(plain(result.formattedValue.regular()), row.shows);
        EXPECT_EQ(result.formattedString.compoundString(), QString::fromLatin1(row.line));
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
