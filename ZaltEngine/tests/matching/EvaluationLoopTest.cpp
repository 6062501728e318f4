/*
 * Checks the calculator's evaluation loop, which runs the registered evaluators in sorted order
 * from a given start index, with each evaluator seeing the list the earlier ones produced. A
 * sub-line evaluation that one evaluator asks for restarts at that same evaluator. `Recording`
 * evaluators append each call to a log shared by the whole calculator and mark the line context,
 * so the tests can compare the exact sequence of calls. Further tests pin the default table's
 * seventeen evaluators, their order and the components they share with the calculator. The last
 * two check the `leavesAlone` and `joined` shortcuts against what the full pipeline gives from the
 * operator step on.
 */
#include "ElementBuilders.h"

#include "Calculator/Calculator.h"
#include "Evaluation/AssignmentEvaluator.h"
#include "Evaluation/EmptyDependenciesEvaluator.h"
#include "Evaluation/EmptyValueSanitizer.h"
#include "Evaluation/Evaluator.h"
#include "Evaluation/FunctionExpressionEvaluator.h"
#include "Evaluation/GeoNamesParser.h"
#include "Evaluation/LabelWordsEvaluator.h"
#include "Evaluation/LeadingScaleEvaluator.h"
#include "Evaluation/OperationEvaluator.h"
#include "Evaluation/ParenthesesEvaluator.h"
#include "Evaluation/ParenthesesSequenceMultiplicator.h"
#include "Evaluation/PostfixFunctionEvaluator.h"
#include "Evaluation/RelativeDateEvaluator.h"
#include "Evaluation/ScaleEvaluator.h"
#include "Evaluation/TimePrefixedByTimeZoneEvaluator.h"
#include "Evaluation/UnitEvaluators.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zalt;
using namespace zalt::testing;

namespace {

// One logged call: the evaluator's position, the number of elements it received, and the start
// index of the evaluation context it ran in.
struct Call {
    int position;
    qsizetype elements;
    int contextIndex;
    bool operator==(const Call &) const = default;
};

// Lets gtest print a `Call` readably in failure messages.
void PrintTo(const Call &call, std::ostream *os)
{
    *os << "{" << call.position << ", " << call.elements << ", " << call.contextIndex << "}";
}

// Records each call; the one at `nestAt` has the first element of a longer list evaluated as a
// sub-line; every evaluator appends a marker element so that its effect shows.
class Recording final : public Evaluator {
public:
    // All `Recording` evaluators of one calculator share `log`, so a single list holds their calls
    // in the order they happened. A `nestAt` of -1 matches no position, so that calculator never
    // nests.
    Recording(int position, std::shared_ptr<QList<Call>> log, int nestAt, bool rewrites)
        : m_position(position), m_log(std::move(log)), m_nestAt(nestAt), m_rewrites(rewrites)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override
    {
        // A reference `dynamic_cast` throws `std::bad_cast` if the loop passes any other context
        // type. The cast is needed to read the start index.
        const auto &defaultContext = dynamic_cast<const DefaultEvaluationContext &>(evaluationContext);
        m_log->append({m_position, elements.count(), defaultContext.startEvaluatorIndex()});
        // One key per position, so a test can tell that every position ran against this line
        // context, including the runs inside a sub-line.
        context.addDependencyOn(QStringLiteral("seen_%1").arg(m_position), IsEquatable(true));
        // Only a list with more than one element nests. The one-element sub-line therefore does
        // not nest again when it reaches this same position, which ends the recursion.
        if (m_position == m_nestAt && elements.count() > 1)
            evaluationContext.evaluate(elements.sublist(ElementRange{0, 1}));
        // Returning no list means no change, so the loop passes the same list to the next
        // evaluator.
        if (!m_rewrites)
            return std::nullopt;
        MutableElementList result(elements);
        // The appended position number shows, in the final list, which evaluators rewrote it and
        // in what order.
        result.append(plain(QString::number(m_position)));
        return ElementList(result);
    }

private:
    int m_position;
    std::shared_ptr<QList<Call>> m_log;
    int m_nestAt;
    bool m_rewrites;
};

// Every evaluator is added with the same order, 100. The tests below expect the sort to keep the
// order in which they were added.
std::shared_ptr<Calculator> calculatorWith(int count, const std::shared_ptr<QList<Call>> &log, int nestAt,
                                           bool rewrites)
{
    auto calculator = std::make_shared<Calculator>();
    for (int i = 0; i < count; ++i)
        calculator->evaluators().add(std::make_unique<Recording>(i, log, nestAt, rewrites), 100);
    return calculator;
}

} // namespace

TEST(EvaluationLoop, StartingAtTheEndReturnsTheSameElements)
{
    auto log = std::make_shared<QList<Call>>();
    auto calculator = calculatorWith(13, log, -1, true);
    Context context;
    const ElementList input = list({number(1), plain(QStringLiteral(" a"))});
    // A start index equal to the number of evaluators runs none of them and returns the input
    // unchanged.
    EXPECT_EQ(calculator->evaluate(input, context, 13), input);
    EXPECT_TRUE(log->isEmpty());
}

TEST(EvaluationLoop, EachEvaluatorSeesWhatTheOnesBeforeItMade)
{
    auto log = std::make_shared<QList<Call>>();
    auto calculator = calculatorWith(3, log, -1, true);
    Context context;
    const ElementList input = list({number(1)});
    const MutableElementList result = calculator->evaluate(input, context, 0);
    // Evaluator 0 receives one element and appends "0". Evaluator 1 then receives two elements,
    // and evaluator 2 receives three. Each context index equals the evaluator's position.
    EXPECT_EQ(*log, (QList<Call>{{0, 1, 0}, {1, 2, 1}, {2, 3, 2}}));
    EXPECT_EQ(result, list({number(1), plain(QStringLiteral("0")), plain(QStringLiteral("1")),
                            plain(QStringLiteral("2"))}));
    EXPECT_EQ(input, list({number(1)})); // the input is never changed

    // Evaluators that return nothing leave the list as it came.
    auto quietLog = std::make_shared<QList<Call>>();
    auto quiet = calculatorWith(3, quietLog, -1, false);
    // Starting at 1 skips evaluator 0. With no rewrites, every call sees the same single element.
    EXPECT_EQ(quiet->evaluate(input, context, 1), input);
    EXPECT_EQ(*quietLog, (QList<Call>{{1, 1, 1}, {2, 1, 2}}));
}

TEST(EvaluationLoop, NestedEvaluationStartsAtTheAskingEvaluator)
{
    auto log = std::make_shared<QList<Call>>();
    auto calculator = calculatorWith(13, log, 4, false);
    Context context;
    calculator->evaluate(list({number(1), number(2), number(3)}), context, 0);

    // Trace: positions 0 to 4 see three elements. Position 4 then runs the one-element sub-line
    // through positions 4 to 12. After that the outer line continues at 5 to 12, giving 22 calls
    // in all.
    QList<Call> expected;
    for (int i = 0; i <= 4; ++i)
        expected.append({i, 3, i});
    for (int i = 4; i < 13; ++i)
        expected.append({i, 1, i}); // the sub-line: positions 4 to 12, never 0 to 3
    for (int i = 5; i < 13; ++i)
        expected.append({i, 3, i});
    EXPECT_EQ(*log, expected);
    // The sub-line's evaluators record into the same line context.
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(context.hasDependencyOn(QStringLiteral("seen_%1").arg(i)));
}

TEST(EvaluationLoop, EvaluatorTableOrder)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initializeEvaluators();
    const auto &entries = calculator->evaluators().entries();
    // The default table has seventeen entries, all with order 100 and no name, so their sorted
    // order below is the order in which they were registered.
    ASSERT_EQ(entries.size(), 17u);
    for (const auto &entry : entries) {
        EXPECT_EQ(entry.order, 100);
        EXPECT_FALSE(entry.name.has_value());
    }
    const std::vector<Evaluator *> sorted = calculator->evaluators().itemsSorted();
    EXPECT_TRUE(dynamic_cast<EmptyDependenciesEvaluator *>(sorted[0]));
    EXPECT_TRUE(dynamic_cast<ParenthesesEvaluator *>(sorted[1]));
    EXPECT_TRUE(dynamic_cast<LabelWordsEvaluator *>(sorted[2]));
    EXPECT_TRUE(dynamic_cast<GeoNamesParser *>(sorted[3]));
    EXPECT_TRUE(dynamic_cast<AssignmentEvaluator *>(sorted[4]));
    EXPECT_TRUE(dynamic_cast<PostfixFunctionEvaluator *>(sorted[5]));
    EXPECT_TRUE(dynamic_cast<OperationEvaluator *>(sorted[6]));
    EXPECT_TRUE(dynamic_cast<ScaleEvaluator *>(sorted[7]));
    EXPECT_TRUE(dynamic_cast<DecimalSurroundByCurrencyEvaluator *>(sorted[8]));
    EXPECT_TRUE(dynamic_cast<DecimalUnitEvaluator *>(sorted[9]));
    EXPECT_TRUE(dynamic_cast<ConvertableValueSequenceEvaluator *>(sorted[10]));
    EXPECT_TRUE(dynamic_cast<FunctionExpressionEvaluator *>(sorted[11]));
    EXPECT_TRUE(dynamic_cast<LeadingScaleEvaluator *>(sorted[12]));
    EXPECT_TRUE(dynamic_cast<RelativeDateEvaluator *>(sorted[13]));
    EXPECT_TRUE(dynamic_cast<ParenthesesSequenceMultiplicator *>(sorted[14]));
    EXPECT_TRUE(dynamic_cast<TimePrefixedByTimeZoneEvaluator *>(sorted[15]));
    EXPECT_TRUE(dynamic_cast<EmptyValueSanitizer *>(sorted[16]));
    // Evaluators built with the calculator's components share them.
    EXPECT_EQ(&dynamic_cast<AssignmentEvaluator *>(sorted[4])->operationCalculator(),
              &calculator->operationCalculator());
    EXPECT_EQ(&dynamic_cast<ScaleEvaluator *>(sorted[7])->scaleManager(), &calculator->scaleManager());
    EXPECT_EQ(&dynamic_cast<DecimalSurroundByCurrencyEvaluator *>(sorted[8])->unitConverter(),
              &calculator->unitConverter());
    EXPECT_EQ(&dynamic_cast<FunctionExpressionEvaluator *>(sorted[11])->functionManager(),
              &calculator->functionManager());
    // The first step shares the calculator's word detector.
    EXPECT_EQ(&dynamic_cast<EmptyDependenciesEvaluator *>(sorted[0])->stringRangeDetector(),
              &calculator->stringRangeDetector());
}

// The position of the operator sequences among a calculator's evaluators, or -1.
static int operatorStep(Calculator &calculator)
{
    // Index of the first `OperationEvaluator` in sorted order, the step that the shortcut tests
    // start from.
    const std::vector<Evaluator *> sorted = calculator.evaluators().itemsSorted();
    const auto found = std::find_if(sorted.begin(), sorted.end(),
                                    [](Evaluator *e) { return dynamic_cast<OperationEvaluator *>(e); });
    return found == sorted.end() ? -1 : static_cast<int>(found - sorted.begin());
}

// An operator sequence folds an operand of one value among empty pieces itself when the
// evaluators after it are known to leave that value alone: for each such value the pipeline
// must give exactly that fold, and the values it would change are never vouched for.
TEST(EvaluationLoop, LoneValuesLeftAloneComeBackFolded)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    const int operators = operatorStep(*calculator);
    ASSERT_GE(operators, 0);

    // Builds an element with a given value, text and type, for values the builder helpers do not
    // cover.
    const auto piece = [](const Value &value, const char *text, const QString &type) {
        return Element(value, AttributedText(QString::fromUtf8(text), type));
    };
    const Value berlin = Value::fromTimeZone(QTimeZone("Europe/Berlin"));
    const Value day = Value::fromDate(Date::fromUnixTime(86400));
    struct Row {
        const char *name;
        Element element;
        bool leftAlone;
    };
    // `leftAlone` says whether the evaluators after the operator step may be vouched to leave that
    // value unchanged. A date with its zone, a function and a scale word may not.
    const Row rows[] = {
        {"a number", number(12), true},
        {"a bare unit", unitWord(QStringLiteral("kg"), QStringLiteral("kg")), true},
        {"a quantity", quantity(5, QStringLiteral("percent"), QStringLiteral("5%")), true},
        {"a number in another system",
         piece(
             Value::fromDecimal(Decimal(qint64{171})).with(IsEquatable(QStringLiteral("sci")), keys::nsystem),
             "1.71e2", AttributedText::numberAttributeName),
         true},
        {"a bracket group", bracketedNumber(3), true},
        {"a date", piece(day, "today", AttributedText::variableAttributeName), true},
        {"a zone", piece(berlin, "Berlin", AttributedText::unitAttributeName), true},
        {"an error",
         piece(Value::fromError(QStringLiteral("no rate")), "x", AttributedText::variableAttributeName),
         true},
        {"a date with its zone",
         piece(day.with(IsEquatable(QTimeZone("Europe/Berlin")), keys::timeZone), "noon",
               AttributedText::variableAttributeName),
         false},
        {"a function", function(QStringLiteral("sqrt"), QStringLiteral("sqrt")), false},
        {"a scale word",
         piece(Value().with(IsEquatable(QStringLiteral("million")), keys::scale), "million",
               AttributedText::unitAttributeName),
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(calculator->leavesAlone(row.element.value(), operators), row.leftAlone);
        if (!row.leftAlone)
            continue;
        // Each value is tried both alone and between spaces with a trailing newline. In both cases
        // the result must be one element with that value over the whole line's text.
        for (const ElementList &line :
             {list({row.element}), list({plain(QStringLiteral(" ")), row.element, plain(QStringLiteral(" ")),
                                         plain(QStringLiteral("\n"))})}) {
            Context context;
            EXPECT_EQ(calculator->evaluate(line, context, operators),
                      list({Element(row.element.value(), line.attributedText())}));
        }
    }

    // Neither the evaluators before the operator sequences nor any registered after the table.
    EXPECT_FALSE(calculator->leavesAlone(Value::fromInteger(12), operators - 1));
    EXPECT_TRUE(calculator->leavesAlone(Value::fromInteger(12), operators));
    EXPECT_FALSE(calculator->leavesAlone(Value(), operators));
    // A seventeenth-plus evaluator added after initialisation is unknown to the shortcut, so the
    // shortcut must stop vouching for any value.
    calculator->evaluators().add(std::make_unique<Recording>(0, std::make_shared<QList<Call>>(), -1, false),
                                 100);
    EXPECT_FALSE(calculator->leavesAlone(Value::fromInteger(12), operators));
}

// An operator sequence joins an operand of a number and a unit among empty pieces itself when the
// evaluators after it are known to give that join: for each pair vouched for, the pipeline must
// give exactly that value over all the operand's pieces; pairs any other evaluator would read are
// never vouched for.
TEST(EvaluationLoop, NumberAndUnitPairsComeBackJoined)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    const int operators = operatorStep(*calculator);
    ASSERT_GE(operators, 0);

    const Element cup = unitWord(QStringLiteral("cup"), QStringLiteral("cup"));
    const Element dollar = unitWord(QStringLiteral("USD"), QStringLiteral("$"));
    const Element scaleWord(Value().with(IsEquatable(QStringLiteral("million")), keys::scale),
                            AttributedText(QStringLiteral("million"), AttributedText::unitAttributeName));
    const Element hexNumber(
        Value::fromDecimal(Decimal(qint64{255})).with(IsEquatable(QStringLiteral("hex")), keys::nsystem),
        AttributedText(QStringLiteral("0xff"), AttributedText::numberAttributeName));
    struct Row {
        const char *name;
        Element first;
        Element second;
        bool joined;
    };
    const Row rows[] = {
        {"a number and its unit", number(450), cup, true},
        {"a unit and its number", dollar, number(5), true},
        {"a bracket group and a unit", bracketedNumber(3), cup, true},
        {"a number and a quantity", number(2), quantity(5, QStringLiteral("percent"), QStringLiteral("5%")),
         false},
        {"a number in another system", hexNumber, cup, false},
        {"a number and a scale word", number(5), scaleWord, false},
        {"two numbers", number(2), number(1), false},
        {"two units", dollar, cup, false},
        {"a function and a number", function(QStringLiteral("sqrt"), QStringLiteral("sqrt")), number(16),
         false},
    };
    // The two values' places in `line`.
    const auto joinedIn = [&](const ElementList &line, int from) {
        QList<qsizetype> at;
        for (qsizetype i = 0; i < line.count(); ++i) {
            if (!line[i].value().isEmpty())
                at.append(i);
        }
        return calculator->joined(line.elements(), at.at(0), at.at(1), from);
    };
    const Element space = plain(QStringLiteral(" "));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Three layouts: the two values side by side, spaced apart, and separated by a word with a
        // newline at the end. A pair is either joined in all three or in none of them.
        for (const ElementList &line :
             {list({row.first, row.second}), list({space, row.first, space, row.second, space}),
              list(
                  {row.first, plain(QStringLiteral(" apples ")), row.second, plain(QStringLiteral("\n"))})}) {
            const std::optional<Value> joined = joinedIn(line, operators);
            EXPECT_EQ(joined.has_value(), row.joined);
            if (!joined)
                continue;
            Context context;
            // When a pair is vouched for, the pipeline from the operator step must give exactly
            // one element with the joined value over all of the line's text.
            EXPECT_EQ(calculator->evaluate(line, context, operators),
                      list({Element(*joined, line.attributedText())}));
        }
    }

    // A unit after a rate word measures the rate, not the number: the number comes back alone,
    // the unit apart, as the unit evaluator leaves them.
    const Element month = unitWord(QStringLiteral("month"), QStringLiteral("month"));
    // "100 a month": `joined` returns the number's value alone, and the pipeline's reading of the
    // line equals that same value.
    const ElementList rate =
        list({number(100), plain(QStringLiteral(" a ")), month, plain(QStringLiteral("\n"))});
    const std::optional<Value> alone = joinedIn(rate, operators);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(*alone, number(100).value());
    Context context;
    EXPECT_EQ(reading::valueOf(calculator->evaluate(rate, context, operators)), *alone);

    // Neither the evaluators before the operator sequences nor any registered after the table.
    const ElementList pair = list({number(450), cup});
    // Starting one step earlier, or after an extra evaluator has been registered, `joined` vouches
    // for nothing, even for a pair it joins otherwise.
    EXPECT_FALSE(joinedIn(pair, operators - 1));
    calculator->evaluators().add(std::make_unique<Recording>(0, std::make_shared<QList<Call>>(), -1, false),
                                 100);
    EXPECT_FALSE(joinedIn(pair, operators));
}
