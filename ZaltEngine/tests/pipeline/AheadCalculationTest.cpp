// Lines calculated ahead of a document run on other threads: the run must show exactly what it
// shows when it calculates every line itself, in order.
#include "AheadCalculator.h"
#include "CacheManager.h"
#include "Calculator.h"
#include "JSRunner.h"

#include "Platform/Clock.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace zalt;

namespace {

std::shared_ptr<Calculator> makeCalculator(int aheadThreads)
{
    ZaltEngineOptions options;
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Calculators made one after the other agree on "now".
    options.clock =
        platform::makeFixedClock(QStringLiteral("2026-03-28T09:00:00"), QStringLiteral("Europe/Berlin"));
    options.aheadThreads = aheadThreads;
    options.aheadMinimumLines = 1;
    auto calculator = std::make_shared<Calculator>(options);
    calculator->initialize();
    return calculator;
}

Calculator::MultilineResult calculate(Calculator &calculator, const QString &text,
                                      const CancellableOperation *operation = nullptr)
{
    std::lock_guard lock(calculator.engineLock());
    auto context = std::make_shared<Context>();
    return operation ? calculator.calculate(text, context, *operation) : calculator.calculate(text, context);
}

void expectSameLines(const Calculator::MultilineResult &ahead, const Calculator::MultilineResult &inOrder)
{
    ASSERT_EQ(ahead.lines.size(), inOrder.lines.size());
    for (qsizetype i = 0; i < ahead.lines.size(); ++i) {
        const CalculatorResult &a = ahead.lines.at(i);
        const CalculatorResult &b = inOrder.lines.at(i);
        SCOPED_TRACE("line " + std::to_string(i) + ": " + b.formattedString.compoundString().toStdString());
        EXPECT_EQ(a.formattedValue.regular(), b.formattedValue.regular());
        EXPECT_EQ(a.formattedValue.shortForm(), b.formattedValue.shortForm());
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.extensionsLog, b.extensionsLog);
        EXPECT_EQ(a.restatesLinesAbove, b.restatesLinesAbove);
    }
    EXPECT_EQ(ahead.context->grandTotalFormatted(), inOrder.context->grandTotalFormatted());
    // What the run leaves in its context: the names written, the last value, the values of the
    // lines and the grand total, whichever lines were made ahead.
    const Dictionary &left = ahead.context->data();
    const Dictionary &expected = inOrder.context->data();
    EXPECT_EQ(left.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const IsEquatable *found = left.find(it.key());
        EXPECT_TRUE(found && found->isEqual(it.value())) << it.key().toStdString();
    }
}

// Cancels once it has been asked `allowed` times, from whichever thread asks.
struct CancelAfter final : CancellableOperation {
    mutable std::atomic<int> checks{0};
    const int allowed;
    explicit CancelAfter(int allowedChecks) : allowed(allowedChecks) {}
    bool isCancelled() const override { return checks.fetch_add(1) >= allowed; }
};

} // namespace

// Documents whose lines read what lines above them made: each result made ahead (on the data
// before the first line) must be thrown away where it does not hold, and the line calculated in
// its turn.
TEST(AheadCalculationTest, LinesThatReadTheLinesAboveShowWhatTheRunInOrderShows)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Row {
        const char *name;
        QStringView text;
    };
    // Long enough that the run reaches lines still free, under way and made: lines that read
    // names written well above them, and a chain of variables (the threads stop taking lines).
    QString farAbove;
    QString rewritten;
    QString chain = QStringLiteral("c0 = 1\n");
    for (int i = 0; i < 150; ++i) {
        farAbove += i % 10 == 0   ? QStringLiteral("v%1 = %1.5\n").arg(i / 10)
                    : i % 10 == 7 ? QStringLiteral("v%1 * 2 + %2\n").arg(i / 20).arg(i)
                                  : QStringLiteral("%1 kg in lb\n").arg(i);
        // One name written again every few lines, and read between the writes: the lines that
        // read it hold only with the latest write above them, whatever order the writes are made in.
        rewritten += i % 6 == 0   ? QStringLiteral("w = %1\n").arg(i)
                     : i % 6 == 3 ? QStringLiteral("w * 2 + %1\n").arg(i)
                     : i % 6 == 4 ? QStringLiteral("u%1 = w + 1\n").arg(i % 4)
                                  : QStringLiteral("%1 cm in inch\n").arg(i);
        chain += QStringLiteral("c%1 = c%2 + 1\n").arg(i + 1).arg(i);
    }
    const Row rows[] = {
        {"words that become variables further down",
         u"apples + 2\napples = 3\napples + 2\nred apples * 2\nred apples = 4\nred apples * 2\n"
         u"5 m^2\nm = 7\n5 m^2\nfruit = apples + red apples\nfruit"},
        {"assignments that read and replace a variable",
         u"total = 10\ntotal += 5\ntotal -= 1\ntotal * 2\ntotal = total + 1\ntotal\nx = 2 km\nx in m"},
        {"the lines above: prev, sum, avg and the grand total",
         u"10\n20\nsum\nprev + 1\navg\n\n3 EUR\n4 EUR\nsum in USD\nprev\n\n$5\n15%\n2 + 2\nsum"},
        {"names set to nothing, which are still names",
         u"Hotel =\nHotel = \nHotel = $\nfood = \nfood + 2\nHotel = 5\nHotel + food"},
        {"repeated lines in changing contexts",
         u"a + 1\na = 1\na + 1\na = 2\na + 1\na + 1\n\n1 + 1\n1 + 1\nprev\nprev"},
        {"dates, units, percentages and errors",
         u"today + 3 days\n5 kg in lb\n20% of 300\n1 / 0\n12:30 + 2 hours\n3 inches in cm\nfoo bar\n"
         u"# header\nlabel: 4 * 4\n0x1F + 1\nsqrt 16\n2^10"},
        {"names written well above, many lines", farAbove},
        {"a name written again and again, many lines", rewritten},
        {"a chain of variables", chain},
    };
    const auto inOrder = makeCalculator(0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = row.text.toString();
        const auto ahead = makeCalculator(3);
        const Calculator::MultilineResult expected = calculate(*inOrder, text);
        expectSameLines(calculate(*ahead, text), expected);
        // Again with everything cached, and with an edit above the lines that read it.
        expectSameLines(calculate(*ahead, text), expected);
        const QString edited = QStringLiteral("apples = 9\ntotal = 1\na = 5\n") + text;
        expectSameLines(calculate(*ahead, edited), calculate(*inOrder, edited));
        ahead->stop();
    }
    // Calculated ahead, found not to hold at its line and calculated again: only what the run
    // showed stays in the cache, as after a run in order.
    const auto ahead = makeCalculator(2);
    const Calculator::MultilineResult shown = calculate(*ahead, QStringLiteral("apples = 3\napples + 2"));
    const std::optional<CacheManager::StoredResults> stored =
        ahead->cacheManager().cache().get(QStringLiteral("apples + 2"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1);
    EXPECT_TRUE(*stored->at(0) == shown.lines.at(1));
    ahead->stop();
    inOrder->stop();
    QLocale::setDefault(QLocale::c());
}

// A line that calls a script's function is calculated in its turn, on the run's thread; the
// lines after it carry the script's log as they do when each is calculated in order.
TEST(AheadCalculationTest, ScriptFunctionsRunInTheirTurnAndTheirLogGoesOn)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString script =
        QStringLiteral("var calls = 0;\n"
                       "zalt.addFunction({ id: 'twice', phrases: 'twice' }, function (values) {\n"
                       "  calls += 1;\n"
                       "  log('call ' + calls);\n"
                       "  return values[0].double * 2 + calls / 1000;\n"
                       "});");
    const QString text = QStringLiteral("1 + 1\ntwice 4\n2 + 2\nx = twice 5\nx + 1\ntwice 4\n3 + 3");
    Calculator::MultilineResult results[2];
    for (int threads : {0, 3}) {
        const auto calculator = makeCalculator(threads);
        {
            std::lock_guard lock(calculator->engineLock());
            calculator->jsRunner().evaluateScript(script);
        }
        results[threads == 0 ? 0 : 1] = calculate(*calculator, text);
        calculator->stop();
    }
    expectSameLines(results[1], results[0]);
    EXPECT_EQ(results[1].lines.at(2).extensionsLog, QStringLiteral("call 1\n"));
    EXPECT_TRUE(results[1].lines.at(6).extensionsLog.startsWith(QStringLiteral("call 1\ncall 2\n")));
    QLocale::setDefault(QLocale::c());
}

// A run superseded while its lines are calculated ahead returns at once with the lines it had
// finished, and leaves no thread at work: the calculator may go right away, or run again and
// show what a run in order shows.
TEST(AheadCalculationTest, ASupersededRunStopsItsThreadsBeforeItReturns)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("%1 kg in lb + %2 * (3 + %1)\n").arg(i).arg(i % 7);
    const auto inOrder = makeCalculator(0);
    const Calculator::MultilineResult expected = calculate(*inOrder, text);
    for (int allowed : {0, 1, 50, 2000}) {
        SCOPED_TRACE(allowed);
        auto ahead = makeCalculator(3);
        const CancelAfter operation(allowed);
        const Calculator::MultilineResult stopped = calculate(*ahead, text, &operation);
        EXPECT_LT(stopped.lines.size(), expected.lines.size());
        for (qsizetype i = 0; i < stopped.lines.size(); ++i)
            EXPECT_TRUE(stopped.lines.at(i) == expected.lines.at(i)) << i;
        // Nothing made ahead for the lines the run did not reach stays in the cache. The line it
        // stopped at may leave its result, as a line calculated in order does when the run
        // stops right after it.
        EXPECT_LE(ahead->cacheManager().cache().count(), stopped.lines.size() + 1);
        if (allowed == 50) {
            expectSameLines(calculate(*ahead, text), expected);
        }
        ahead->stop();
        ahead.reset();
    }
    inOrder->stop();
    QLocale::setDefault(QLocale::c());
}

// Threads started before the calculator exists, and more asked for while its run goes on (past
// what the pool holds), serve the runs that follow as the threads a run makes itself do.
TEST(AheadCalculationTest, ThreadsStartedAheadOfTheRunsServeThem)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AheadCalculator::startThreads(2);
    QString text;
    for (int i = 0; i < 300; ++i)
        text += i % 10 == 0 ? QStringLiteral("v%1 = %1 kg\n").arg(i / 10)
                            : QStringLiteral("v%1 * %2 in lb + %2\n").arg(i / 10).arg(i);
    const auto inOrder = makeCalculator(0);
    const Calculator::MultilineResult expected = calculate(*inOrder, text);
    const auto ahead = makeCalculator(3);
    std::thread asking([] {
        for (int i = 0; i < 40; ++i)
            AheadCalculator::startThreads(i % 10);
    });
    expectSameLines(calculate(*ahead, text), expected);
    asking.join();
    const QString edited = QStringLiteral("v3 = 1 g\n") + text;
    expectSameLines(calculate(*ahead, edited), calculate(*inOrder, edited));
    ahead->stop();
    inOrder->stop();
    QLocale::setDefault(QLocale::c());
}
