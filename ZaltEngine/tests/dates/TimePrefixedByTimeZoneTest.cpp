// A time zone followed by a date: "PST time" moves the present moment to the named zone's wall
// clock; "PST 10:30" reads the written time in the named zone.
#include "DatesFixture.h"

#include "Evaluation/Evaluator.h"
#include "Evaluation/TimePrefixedByTimeZoneEvaluator.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

// Nested evaluation that hands the elements back unchanged, so a test sees only what this one
// evaluator does to the pieces it is given.
class NoEvaluation final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override { return elements; }
};

// A zone word in the form these tests build: a time-zone value under text typed "unit".
Element zoneWord(const char *text, const char *zone)
{
    return Element(Value::fromTimeZone(QTimeZone(zone)),
                   AttributedText(QString::fromLatin1(text), QStringLiteral("unit")));
}

// A date under text typed "num"; the tests give a zone only to the "time" words (the present
// moment) and none to written times such as "10:30".
Element dateWord(const char *text, Date date, std::optional<QTimeZone> zone = std::nullopt)
{
    Value value = Value::fromDate(date);
    if (zone)
        value = value.with(*zone, keys::timeZone);
    return Element(value, AttributedText(QString::fromLatin1(text), QStringLiteral("num")));
}

// Text with neither value nor type, for the spacing and punctuation between pairs.
Element plainText(const char *text)
{
    return Element(Value(), AttributedText(QString::fromLatin1(text), std::nullopt));
}

class TimePrefixedByTimeZone : public DatesTest {
protected:
    ElementList evaluate(const QList<Element> &elements)
    {
        // The evaluator shares the fixture's fixed clock, whose present moment is Saturday 09:00
        // in Berlin.
        TimePrefixedByTimeZoneEvaluator evaluator(m_clock);
        Context context;
        NoEvaluation nested;
        // A nullopt result fails the test and yields an empty list, so the count checks that
        // follow stop the test before any element is read.
        const std::optional<ElementList> result = evaluator.evaluate(ElementList(elements), context, nested);
        EXPECT_TRUE(result);
        return result.value_or(ElementList());
    }
};

} // namespace

TEST_F(TimePrefixedByTimeZone, MovesThePresentMomentIntoTheNamedZone)
{
    // 09:00 in Berlin (GMT+1) is 01:00 in Los Angeles (daylight time since 8 March, GMT-7).
    const ElementList result = evaluate({zoneWord("PST", "America/Los_Angeles"), plainText("   "),
                                         dateWord("time", berlinTime(2026, 3, 28, 9, 0), berlin())});
    // Zone word, spacing and date merge into one element whose text keeps all three pieces.
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result[0].attributedText().compoundString(), QStringLiteral("PST   time"));
    EXPECT_EQ(result[0].attributedText().elementsCount(), 3);
    const Value &value = result[0].value();
    // Read on a Berlin clock the date shows 01:00, the hour the comment above gives for Los
    // Angeles.
    EXPECT_EQ(shownInBerlin(*value.date(keys::date)), "2026-03-28 01:00:00");
    EXPECT_EQ(value.timeZone(keys::timeZone), QTimeZone("America/Los_Angeles"));
    EXPECT_EQ(*value.unit(), QStringLiteral("date"));

    // The named zone is the local one: nothing moves.
    const ElementList local = evaluate({zoneWord("CET", "Europe/Berlin"), plainText(" "),
                                        dateWord("time", berlinTime(2026, 3, 28, 9, 0), berlin())});
    // With the local zone named, the Berlin reading stays at 09:00.
    EXPECT_EQ(shownInBerlin(*local[0].value().date(keys::date)), "2026-03-28 09:00:00");
}

TEST_F(TimePrefixedByTimeZone, ReadsAWrittenTimeInTheNamedZone)
{
    const ElementList result = evaluate({zoneWord("PST", "America/Los_Angeles"), plainText(" "),
                                         dateWord("10:30", berlinTime(2026, 3, 28, 10, 30))});
    ASSERT_EQ(result.count(), 1);
    // A written time keeps its reading of 10:30 and gains only the named zone.
    EXPECT_EQ(shownInBerlin(*result[0].value().date(keys::date)), "2026-03-28 10:30:00");
    EXPECT_EQ(result[0].value().timeZone(keys::timeZone), QTimeZone("America/Los_Angeles"));
}

TEST_F(TimePrefixedByTimeZone, ReplacesEveryPairAndLeavesTheRest)
{
    const ElementList result =
        evaluate({zoneWord("JST", "Asia/Tokyo"), plainText(" "),
                  dateWord("time", berlinTime(2026, 3, 28, 9, 0), berlin()), plainText(", "),
                  zoneWord("EST", "America/New_York"), dateWord("9:00", berlinTime(2026, 3, 28, 9, 0))});
    // The JST pair, the ", " text left as it was, and the EST pair, which merges although no
    // spacing separates the zone word from "9:00".
    ASSERT_EQ(result.count(), 3);
    // Eight hours forward, from Berlin's GMT+1 to Tokyo's GMT+9: 09:00 becomes 17:00.
    EXPECT_EQ(shownInBerlin(*result[0].value().date(keys::date)), "2026-03-28 17:00:00");
    EXPECT_EQ(result[1].attributedText().compoundString(), QStringLiteral(", "));
    EXPECT_EQ(result[2].value().timeZone(keys::timeZone), QTimeZone("America/New_York"));

    const QList<Element> unmatched{zoneWord("PST", "America/Los_Angeles"), plainText(" alone")};
    // A zone word with no date after it leaves the list equal to the input.
    EXPECT_EQ(evaluate(unmatched), ElementList(unmatched));
}

// Through the calculator: the zone-prefixed time is one operand of "in".
TEST_F(TimePrefixedByTimeZone, ConvertsWithIn)
{
    // The lower-case "cet" row checks that zone words are matched regardless of case and that
    // converting into the same zone changes nothing.
    const struct {
        const char *line;
        const char *shows;
    } rows[] = {
        // 10:30 in Los Angeles (GMT-7 since 8 March) is 18:30 in Paris (GMT+1 until 29 March).
        {"PST 10:30 in CET", "2026-03-28 18:30:00"},
        {"JST 9:00 in PST", "2026-03-27 17:00:00"},
        {"cet 10:30 in cet", "2026-03-28 10:30:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        // The fixture's calculate() runs the line under the engine-wide lock in a fresh context
        // and returns its first line, or an empty result.
        const Calculator::Result result = calculate(QString::fromLatin1(row.line));
        const std::optional<Date> date = result.value.date(keys::date);
        ASSERT_TRUE(date);
        EXPECT_EQ(shownInBerlin(*date), row.shows);
        // The formatted text must rebuild the whole line, so the merge drops no piece of it.
        EXPECT_EQ(result.formattedString.compoundString(), QString::fromLatin1(row.line));
    }
}
