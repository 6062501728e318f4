// "sum", "avg" and "prev" over the lines above, as the document run leaves them in a line's
// context.
#include "FunctionsFixture.h"

#include "Operations/OperationCalculator.h"
#include "Reading/Refusal.h"

using namespace zalt;
using namespace zalttest;

namespace {

class AggregateFunctionsTest : public FunctionsFixture {
protected:
    // The context of the line below `lines` (one value per line; an empty value for a line
    // without one), written the way the document run writes it.
    static std::unique_ptr<Context> below(const QList<Value> &lines)
    {
        auto context = std::make_unique<Context>(calc().context().data());
        ValuesList list;
        for (const Value &line : lines) {
            list = list.appending(line);
            context->setValue(Context::prevResultKey, line);
        }
        if (!lines.isEmpty())
            context->setValue(Context::prevResultsKey, list);
        return context;
    }
};

const Value blank;

TEST_F(AggregateFunctionsTest, BlockAboveEndsAtABlankLine)
{
    const struct {
        const char *document;
        QList<Value> lines;
        const char *sum;
        const char *avg;
        const char *prev;
    } rows[] = {
        {"10\n20\n30", {number("10"), number("20"), number("30")}, "60", "20", "30"},
        {"10\n\n20\n30", {number("10"), blank, number("20"), number("30")}, "50", "25", "30"},
        {"5\n5\n5", {number("5"), number("5"), number("5")}, "15", "5", "5"},
        {"1\n2", {number("1"), number("2")}, "3", "1.5", "2"},
        {"7", {number("7")}, "7", "7", "7"},
        {"1\n\n\n2", {number("1"), blank, blank, number("2")}, "2", "2", "2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.document);
        std::unique_ptr<Context> context = below(row.lines);
        EXPECT_TRUE(hasNumber(call("sum", {}, *context), dec(row.sum)));
        EXPECT_TRUE(hasNumber(call("avg", {}, *context), dec(row.avg)));
        EXPECT_TRUE(hasNumber(call("prev", {}, *context), dec(row.prev)));
    }
}

// A sum's own result belongs to the block of the next line.
TEST_F(AggregateFunctionsTest, SumBelowASum)
{
    QList<Value> lines{number("10"), number("20")};
    const std::optional<Value> first = call("sum", {}, *below(lines));
    EXPECT_TRUE(hasNumber(first, dec("30")));
    ASSERT_TRUE(first);
    lines.append(*first);
    EXPECT_TRUE(hasNumber(call("sum", {}, *below(lines)), dec("60")));
}

// Numbers after the word are consumed by the call but play no part.
TEST_F(AggregateFunctionsTest, ArgumentsAreIgnored)
{
    std::unique_ptr<Context> context = below({number("10"), number("20"), number("30")});
    EXPECT_TRUE(hasNumber(call("sum", {number("100")}, *context), dec("60")));
    EXPECT_TRUE(hasNumber(call("avg", {number("100"), number("1")}, *context), dec("20")));
    EXPECT_TRUE(hasNumber(call("prev", {number("100")}, *context), dec("30")));
}

// The first line has nothing above; right under a blank line the block is empty, and "prev"
// repeats the blank line's empty value.
TEST_F(AggregateFunctionsTest, NothingAbove)
{
    std::unique_ptr<Context> first = below({});
    for (const char *id : {"sum", "avg", "prev"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(call(id, {}, *first).has_value());
    }

    std::unique_ptr<Context> underBlank = below({number("10"), blank});
    EXPECT_FALSE(call("sum", {}, *underBlank).has_value());
    EXPECT_FALSE(call("avg", {}, *underBlank).has_value());
    const std::optional<Value> previous = call("prev", {}, *underBlank);
    ASSERT_TRUE(previous.has_value());
    EXPECT_TRUE(previous->isEmpty());
}

// Each records what it read of "prev_results" (an empty value when there was nothing), so
// that a cached result is reused only while the lines above stay the same.
TEST_F(AggregateFunctionsTest, RecordTheLinesAboveAsADependency)
{
    for (const char *id : {"sum", "avg", "prev"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<Context> first = below({});
        call(id, {}, *first);
        const IsEquatable none = first->dependencyFor(Context::prevResultsKey);
        ASSERT_TRUE(none.value());
        EXPECT_TRUE(none.value()->isEmpty());

        std::unique_ptr<Context> third = below({number("10"), number("20")});
        call(id, {}, *third);
        EXPECT_TRUE(third->dependencyFor(Context::prevResultsKey)
                        .isEqual(IsEquatable(ValuesList({number("10"), number("20")}))));
        EXPECT_FALSE(third->hasDependencyOn(Context::prevResultKey));
    }
}

// The block is added with the calculator's own addition: units convert, and a value that the
// addition refuses, or NaN, makes the sum and the average refused. A refused line in the block
// refuses them with its own reason: a line above gives nothing.
TEST_F(AggregateFunctionsTest, AddsWithTheOperationCalculator)
{
    std::unique_ptr<Context> lengths =
        below({quantity("1", QStringLiteral("m")), quantity("50", QStringLiteral("cm"))});
    const std::optional<Value> sum = call("sum", {}, *lengths);
    ASSERT_TRUE(sum && sum->decimal() && sum->unit()) << describe(sum);
    const std::optional<Value> inMeters = calc().unitConverter().convert(*sum, QStringLiteral("m"), *lengths);
    EXPECT_TRUE(hasNumber(inMeters, dec("1.5"), QStringLiteral("m")));

    const Value lineAbove = refused(Refusal::RefusedLineAbove);
    std::unique_ptr<Context> withNaN =
        below({number("1"), Value::fromDecimal(Decimal::notANumber()), number("2")});
    EXPECT_EQ(call("sum", {}, *withNaN), refused(Refusal::NoResult));
    EXPECT_EQ(call("avg", {}, *withNaN), refused(Refusal::NoResult));

    std::unique_ptr<Context> withRefusal = below({number("1"), refused(Refusal::SideBySide), number("2")});
    EXPECT_EQ(call("sum", {}, *withRefusal), lineAbove);
    EXPECT_EQ(call("avg", {}, *withRefusal), lineAbove);
    std::unique_ptr<Context> kinds =
        below({quantity("1", QStringLiteral("m")), quantity("2", QStringLiteral("kgram"))});
    EXPECT_EQ(call("sum", {}, *kinds), refused(Refusal::TotalOfTwoKinds, {u"2", u"a weight", u"a length"}));
    // Plain numbers beside a length are two kinds; beside money they are money.
    std::unique_ptr<Context> plainAndLength =
        below({number("1200"), quantity("120", QStringLiteral("mile"))});
    EXPECT_EQ(call("sum", {}, *plainAndLength),
              refused(Refusal::TotalOfTwoKinds, {u"2", u"a length", u"plain numbers"}));
    std::unique_ptr<Context> plainAndMoney = below({number("300"), quantity("1200", QStringLiteral("USD"))});
    EXPECT_TRUE(hasNumber(call("sum", {}, *plainAndMoney), dec("1500"), QStringLiteral("USD")));
    // A refused line above a blank line is outside the block.
    std::unique_ptr<Context> refusalAbove = below({refused(Refusal::SideBySide), blank, number("2")});
    EXPECT_TRUE(hasNumber(call("sum", {}, *refusalAbove), dec("2")));

    // "prev" hands back what the line above gave, but for a refusal.
    std::unique_ptr<Context> afterRefusal = below({refused(Refusal::SideBySide)});
    EXPECT_EQ(call("prev", {}, *afterRefusal), lineAbove);
    std::unique_ptr<Context> afterDate = below({Value::fromDate(Date::fromUnixTime(0))});
    EXPECT_EQ(call("prev", {}, *afterDate), Value::fromDate(Date::fromUnixTime(0)));
}

// Line after line of one document (one growing list of values), each "sum" and "avg" gives
// what the operation calculator gives for the whole run at once, whatever came before: runs
// ended by blank lines, a refused line, NaN, units, and a list that parts from the one summed
// before at an earlier line.
TEST_F(AggregateFunctionsTest, EveryLineOfARunAddsAsTheWholeRunDoes)
{
    const Value divide = Value().with(IsEquatable(QStringLiteral("/")), keys::operation);
    const auto expectSameAsWholeRun = [&](const ValuesList &list) {
        auto context = std::make_unique<Context>(calc().context().data());
        context->setValue(Context::prevResultsKey, list);
        QList<Value> run;
        for (qsizetype i = list.count() - 1; i >= 0 && !list.at(i).isEmpty(); --i)
            run.prepend(list.at(i));
        std::optional<Value> sum;
        std::optional<Value> avg;
        if (std::any_of(run.cbegin(), run.cend(), isRefusal)) {
            sum = avg = refused(Refusal::RefusedLineAbove);
        } else if (!run.isEmpty()) {
            // Line by line, as a total of lines adds them (of one kind only).
            const qsizetype first = list.count() - run.size();
            sum = run.front();
            for (qsizetype i = 1; i < run.size(); ++i)
                sum = calc().operationCalculator().addToTotal(*sum, run.at(i), first + i + 1, *context);
            if (sum && !isRefusal(*sum))
                avg = calc().operationCalculator().calculate({*sum, Value::fromInteger(run.size())}, {divide},
                                                             *context);
            else
                avg = sum;
        }
        EXPECT_EQ(describe(call("sum", {}, *context)), describe(sum));
        EXPECT_EQ(describe(call("avg", {}, *context)), describe(avg));
    };

    const QList<Value> lines{number("1"),
                             number("2"),
                             number("1e38"),
                             number("1e38"),
                             blank,
                             quantity("1", QStringLiteral("m")),
                             quantity("50", QStringLiteral("cm")),
                             number("3"),
                             refused(Refusal::SideBySide),
                             number("4"),
                             blank,
                             number("5"),
                             Value::fromDecimal(Decimal::notANumber()),
                             number("6"),
                             blank,
                             number("0.1"),
                             number("0.2")};
    ValuesList list;
    std::vector<ValuesList> prefixes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        list = list.appending(lines.at(i));
        prefixes.push_back(list);
        expectSameAsWholeRun(list);
        expectSameAsWholeRun(list); // the same line again
    }
    // Another document that shares the first lines: its own values from line 3 on.
    ValuesList other = prefixes.at(2).appending(number("7")).appending(number("8"));
    SCOPED_TRACE("a document parting at line 3");
    expectSameAsWholeRun(other);
    expectSameAsWholeRun(prefixes.at(1));
}

} // namespace
