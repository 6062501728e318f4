// The engine facade: newest request wins (by identity), synchronous calls, builds in both
// modes, events forwarded to the main thread, extra functionality, the welcome sample.
#include "ZaltEngine/ZaltEngine.h"

#include "EngineTestSupport.h"

#include "Calculator/Calculator.h"
#include "Core/Localizer.h"
#include "Interface/ZaltEngineAccess.h"
#include "Interface/ZaltWorker.h"
#include "Scripts/JSRunner.h"
#include "support/TempFolder.h"
#include "support/TextPrinters.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace zalt;
using namespace enginetest;

namespace {

int tagOf(const ZaltEngine::Result &result)
{
    const IsEquatable tag = result.context->value(QStringLiteral("tag"));
    return tag.integer() ? static_cast<int>(*tag.integer()) : -1;
}

int tagOf(const ZaltEngine::Answer &result)
{
    const IsEquatable tag = result.context->value(QStringLiteral("tag"));
    return tag.integer() ? static_cast<int>(*tag.integer()) : -1;
}

Context &tagged(Context &context, int tag)
{
    context.setValue(QStringLiteral("tag"), tag);
    return context;
}

// Occupies the global thread pool, where builds run, until released: a build started meanwhile
// waits in the pool's queue, so a test can act while a background build is surely unfinished.
class PoolBlocker {
public:
    PoolBlocker() : m_previousMax(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
    }
    ~PoolBlocker()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previousMax);
    }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
    }

private:
    const int m_previousMax;
    QSemaphore m_started;
    QSemaphore m_release;
    bool m_released = false;
};

// Stands in for a script that logs: a line containing "say" writes to the script log.
class ScriptLogEvaluator final : public Evaluator {
public:
    explicit ScriptLogEvaluator(std::weak_ptr<Calculator> calculator) : m_calculator(std::move(calculator)) {}
    std::optional<ElementList> evaluate(const ElementList &elements, Context &, EvaluationContext &) override
    {
        const QString line = elements.attributedText().compoundString().trimmed();
        if (const auto calculator = m_calculator.lock(); calculator && line.contains(QStringLiteral("say")))
            calculator->jsRunner().appendLog(line + u'\n');
        return std::nullopt;
    }

private:
    std::weak_ptr<Calculator> m_calculator;
};

class ZaltEngineTest : public EngineFixture {
protected:
    // Builds in the background and waits for the report; the calculator then passes `gate`.
    void buildWithGate()
    {
        engine->buildZaltWorker(false, std::nullopt);
        ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("completed")) == 1; }));
        ZaltEngineAccess::calculator(*engine)->evaluators().add(forwardingTo(gate), 100,
                                                                QStringLiteral("gate"));
        delegate->events.clear();
    }

    ZaltEngine::Callback recorder(const QString &name)
    {
        return [this, name](const ZaltEngine::Answer &result) {
            delivered.append({name, result});
            delegate->events.append(QStringLiteral("result ") + name);
            loop.notify();
        };
    }

    std::shared_ptr<GateEvaluator> gate = std::make_shared<GateEvaluator>();
    QList<std::pair<QString, ZaltEngine::Answer>> delivered;
};

} // namespace

TEST_F(ZaltEngineTest, ThreeQuickRequestsDeliverOnlyTheThird)
{
    buildWithGate();
    engine->calculate(QStringLiteral("wait\nmore"), Context(), recorder(QStringLiteral("first")));
    ASSERT_TRUE(gate->waitUntilHeld());
    engine->calculate(QStringLiteral("second"), Context(), recorder(QStringLiteral("second")));
    engine->calculate(QStringLiteral("third"), Context(), recorder(QStringLiteral("third")));
    gate->open();

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    ZaltEngineAccess::worker(*engine)->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().first, QStringLiteral("third"));
    EXPECT_EQ(textOf(delivered.first().second), QStringLiteral("third"));
    EXPECT_EQ(gate->linesSeen(), (QStringList{"wait\n", "third"}));
}

// The context of the answer shown holds its run's results: replaced by an answer of many lines,
// it is let go on the pool rather than on the main thread, where freeing a long text's results
// would hold up the keys; after an answer of a few lines, at once.
TEST_F(ZaltEngineTest, TheContextOfTheAnswerReplacedByManyLinesIsLetGoOffTheMainThread)
{
    buildWithGate();
    // Held as a window holds the context of the answer it shows.
    ContextPtr shown;
    int answers = 0;
    const auto answered = [&](const QString &text) {
        const int asked = answers + 1;
        engine->calculate(text, Context(), [&](const ZaltEngine::Answer &answer) {
            shown = answer.context;
            ++answers;
            loop.notify();
        });
        const bool done = loop.runUntil([&] { return answers == asked; });
        MainLoop::drain();
        return done;
    };
    ASSERT_TRUE(answered(QStringLiteral("1\n2")));
    std::weak_ptr<Context> replaced = shown;
    PoolBlocker pool;
    ASSERT_TRUE(answered(QStringLiteral("4")));
    EXPECT_TRUE(replaced.expired()) << "replaced by an answer of one line";
    replaced = shown;
    ASSERT_TRUE(answered(QStringLiteral("3\n").repeated(2000)));
    EXPECT_FALSE(replaced.expired()) << "replaced by an answer of many lines";
    pool.release();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(replaced.expired());
}

// The same text asked again (new rates, a new precision): the result computed for the older
// request must not be delivered in place of the newer one, and exactly one callback runs.
TEST_F(ZaltEngineTest, SameTextAgainDeliversTheNewerRequestsOwnResult)
{
    buildWithGate();
    Context older;
    Context newer;
    engine->calculate(QStringLiteral("same"), tagged(older, 1), recorder(QStringLiteral("older")));
    ZaltEngineAccess::worker(*engine)->operationQueue().waitUntilAllOperationsAreFinished();
    engine->calculate(QStringLiteral("same"), tagged(newer, 2), recorder(QStringLiteral("newer")));

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    ZaltEngineAccess::worker(*engine)->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().first, QStringLiteral("newer"));
    EXPECT_EQ(tagOf(delivered.first().second), 2);
}

// The answer to an edit holds the lines that differ from the answer the window shows, and carries
// the id calculate() gave its request.
TEST_F(ZaltEngineTest, AnAnswerToAnEditHoldsOnlyTheLinesThatChanged)
{
    engine->buildZaltWorker(true, std::nullopt);
    const quint64 fresh =
        engine->calculate(QStringLiteral("1\n2\n3"), Context(), recorder(QStringLiteral("fresh")));
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 1; }));
    const ZaltEngine::Answer &whole = delivered.at(0).second;
    EXPECT_EQ(whole.requestId, fresh);
    EXPECT_TRUE(whole.whole);
    EXPECT_EQ(whole.lines.size(), 3);

    const quint64 edit = engine->calculateEdit({3, 0, QStringLiteral("5"), {}}, Context(),
                                               recorder(QStringLiteral("edit")), fresh);
    EXPECT_GT(edit, fresh);
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 2; }));
    const ZaltEngine::Answer &changed = delivered.at(1).second;
    EXPECT_EQ(changed.requestId, edit);
    EXPECT_FALSE(changed.whole);
    EXPECT_EQ(changed.lineCount, 3);
    ASSERT_EQ(changed.lines.size(), 1);
    EXPECT_EQ(changed.lines.at(0).index, 1);
    EXPECT_EQ(changed.lines.at(0).formattedResult.regular(), QStringLiteral("25"));
    EXPECT_EQ(changed.context->grandTotalFormatted()->regular(), QStringLiteral("29"));
}

// A run that goes on past the lines on screen hands them over as soon as it has passed them, each
// time they are other lines (a scroll while it runs), with only what differs from the answer the
// window shows and no total; the whole answer follows. A newer request stops the run.
TEST_F(ZaltEngineTest, ALongRunHandsOverTheLinesOnScreenOnceItHasPassedThem)
{
    buildWithGate();
    // Line 4 waits at the gate; every line but 1 reads x.
    const QString text = QStringLiteral("x = 5\n7\nx * 3 + 2\nx * 4\nwait x\nx * 6 + 5\nx * 7");
    const auto linesOf = [](const ZaltEngine::Answer &answer) {
        QStringList lines;
        for (const ZaltEngine::Answer::Line &line : answer.lines)
            lines.append(QStringLiteral("%1:%2")
                             .arg(line.index)
                             .arg(line.formattedResult.regular().value_or(QStringLiteral("-"))));
        return lines.join(u' ');
    };
    const auto arrived = [&](qsizetype count) {
        return loop.runUntil([&] { return delivered.size() >= count; });
    };

    engine->setShownLines({0, 3});
    const quint64 first = engine->calculate(text, Context(), recorder(QStringLiteral("first")));
    ASSERT_TRUE(gate->waitUntilHeld());
    ASSERT_TRUE(arrived(1));
    const ZaltEngine::Answer &early = delivered.at(0).second;
    EXPECT_EQ(early.requestId, first);
    EXPECT_EQ(early.early, (LineSpan{0, 3}));
    EXPECT_FALSE(early.whole);
    EXPECT_EQ(early.context, nullptr);
    EXPECT_EQ(linesOf(early), QStringLiteral("0:5 1:7 2:17"));

    // Scrolled down while the run waits: those lines come once it has passed them, then the whole.
    engine->setShownLines({5, 6});
    gate->open();
    ASSERT_TRUE(arrived(3));
    EXPECT_EQ(delivered.at(1).second.early, (LineSpan{5, 6}));
    EXPECT_EQ(linesOf(delivered.at(1).second), QStringLiteral("5:35"));
    const ZaltEngine::Answer whole = delivered.at(2).second;
    EXPECT_EQ(whole.requestId, first);
    EXPECT_FALSE(whole.early);
    EXPECT_TRUE(whole.whole);
    EXPECT_EQ(whole.context->grandTotalFormatted()->regular(), QStringLiteral("124"));

    // An edit of x: the early answer holds the lines on screen that show otherwise, not line 1.
    delivered.clear();
    engine->setShownLines({0, 3});
    const quint64 edit = engine->calculateEdit({4, 1, QStringLiteral("6"), {}}, Context(),
                                               recorder(QStringLiteral("edit")), first);
    ASSERT_TRUE(gate->waitUntilHeld());
    ASSERT_TRUE(arrived(1));
    EXPECT_EQ(delivered.at(0).second.requestId, edit);
    EXPECT_EQ(linesOf(delivered.at(0).second), QStringLiteral("0:6 2:20"));

    // A newer request stops the run: nothing more of the edit comes.
    const quint64 newer =
        engine->calculate(QStringLiteral("1"), Context(), recorder(QStringLiteral("newer")));
    gate->open();
    ASSERT_TRUE(loop.runUntil([&] { return delivered.last().second.requestId == newer; }));
    ZaltEngineAccess::worker(*engine)->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_TRUE(delivered.at(1).second.whole);
}

// Lines scrolled to near the end of a run, which it has no line after to pass, are handed over as soon
// as the run ends, before the whole answer (whose making takes a while in a long text); lines that
// were on screen as the run began come with the whole answer alone.
TEST_F(ZaltEngineTest, LinesScrolledToAtTheEndOfARunComeBeforeTheWholeAnswer)
{
    buildWithGate();
    const auto text = [](int x) {
        return QStringLiteral("x = %1\n7\nx * 3 + 2\nx * 4\nwait x\nx * 6 + 5\nx * 7").arg(x);
    };
    engine->setShownLines({5, 7});
    engine->calculate(text(5), Context(), recorder(QStringLiteral("first")));
    ASSERT_TRUE(gate->waitUntilHeld());
    gate->open();
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    ZaltEngineAccess::worker(*engine)->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(delivered.at(0).second.whole);

    // Held at line 4, the window goes from the top to the last two lines.
    delivered.clear();
    engine->setShownLines({0, 3});
    engine->calculate(text(6), Context(), recorder(QStringLiteral("second")));
    ASSERT_TRUE(gate->waitUntilHeld());
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 1; }));
    engine->setShownLines({5, 7});
    gate->open();
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 3; }));
    const ZaltEngine::Answer &scrolledTo = delivered.at(1).second;
    EXPECT_EQ(scrolledTo.early, (LineSpan{5, 7}));
    ASSERT_EQ(scrolledTo.lines.size(), 2);
    EXPECT_EQ(scrolledTo.lines.at(0).formattedResult.regular(), QStringLiteral("41"));
    EXPECT_EQ(scrolledTo.lines.at(1).formattedResult.regular(), QStringLiteral("42"));
    EXPECT_TRUE(delivered.at(2).second.whole);
}

// After an edit, the window (the lines it showed, moved with the edit, and the answer's lines in
// their places) shows what a fresh calculation of the edited text gives, and every line the edit
// reached is in the answer.
TEST_F(ZaltEngineTest, AnEditAnsweredShowsWhatAFreshRunOfTheEditedTextShows)
{
    const QString base = QStringLiteral("# Costs\nrent = 800\nfood = 300\nrent + food\n\n10 USD\n5\nsum\n"
                                        "x = 4\nx * 2\nprev + 1\ntotal");
    QString paste;
    for (int i = 0; i < 60; ++i)
        paste += QStringLiteral("y%1 = %1\ny%1 * 2\n").arg(i);
    const struct {
        const char *name;
        qsizetype location;
        qsizetype removed;
        QString inserted;
    } rows[] = {
        {"insert at the start", 0, 0, QStringLiteral("2 + ")},
        {"delete at the start", 0, 2, QString()},
        {"insert in the middle", base.indexOf(u'3'), 0, QStringLiteral("1")},
        {"delete in the middle", base.indexOf(u'3'), 1, QString()},
        {"insert at the end", base.size(), 0, QStringLiteral(" + 1")},
        {"delete at the end", base.size() - 2, 2, QString()},
        {"a line break added", base.indexOf(QStringLiteral("rent +")), 0, QStringLiteral("\n")},
        {"a line break removed", base.indexOf(QStringLiteral("\nfood")), 1, QString()},
        {"a paste of many lines", base.indexOf(QStringLiteral("x = 4")), 0, paste},
        {"an edit spanning the whole text", 0, base.size(), QStringLiteral("rent = 5\nrent * 2")},
    };
    engine->buildZaltWorker(true, std::nullopt);
    ZaltEngine freshEngine;
    freshEngine.buildZaltWorker(true, std::nullopt);
    const auto wait = [&](quint64 request) {
        EXPECT_NE(request, 0u);
        EXPECT_TRUE(loop.runUntil(
            [&] { return !delivered.isEmpty() && delivered.last().second.requestId == request; }));
        return delivered.last().second;
    };
    using Shown = QList<std::pair<AttributedText, QString>>;
    const auto shownOf = [](const ZaltEngine::Answer &answer, Shown shown) {
        shown.resize(answer.lineCount);
        for (const ZaltEngine::Answer::Line &line : answer.lines)
            shown[line.index] = {line.attributedText, line.formattedResult.regular().value_or(QString())};
        return shown;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        delivered.clear();
        const ZaltEngine::Answer first =
            wait(engine->calculate(base, Context(), recorder(QStringLiteral("base"))));
        ASSERT_TRUE(first.whole);
        const Shown before = shownOf(first, {});
        const QString text = QString(base).replace(row.location, row.removed, row.inserted);
        const ZaltEngine::Answer answer =
            wait(engine->calculateEdit({row.location, row.removed, row.inserted, {}}, Context(),
                                       recorder(QStringLiteral("edit")), first.requestId));
        ASSERT_FALSE(answer.whole);
        const ZaltEngine::Answer fresh =
            wait(freshEngine.calculate(text, Context(), recorder(QStringLiteral("fresh"))));
        ASSERT_EQ(answer.lineCount, fresh.lineCount);

        // The lines before the edit stay where they were; those after it move with it, also the
        // line just after whole lines put in or taken out at a line's start.
        const auto startsLine = [](const QString &in, qsizetype at) {
            return at == 0 || in.at(at - 1) == u'\n';
        };
        const qsizetype end = row.location + row.removed;
        const qsizetype firstLine = base.left(row.location).count(u'\n');
        qsizetype lastLine = base.left(end).count(u'\n');
        if (end < base.size() && startsLine(base, end) &&
            (row.inserted.isEmpty() ? startsLine(base, row.location) : row.inserted.endsWith(u'\n')))
            --lastLine;
        const qsizetype shift = row.inserted.count(u'\n') - base.mid(row.location, row.removed).count(u'\n');
        Shown moved(answer.lineCount);
        for (qsizetype k = 0; k < before.size(); ++k) {
            const qsizetype at = k < firstLine ? k : k > lastLine ? k + shift : -1;
            if (at >= 0 && at < moved.size())
                moved[at] = before.at(k);
        }
        QList<qsizetype> sent;
        for (const ZaltEngine::Answer::Line &line : answer.lines)
            sent.append(line.index);
        for (qsizetype i = firstLine; i <= lastLine + shift && i < answer.lineCount; ++i)
            EXPECT_TRUE(sent.contains(i)) << "line " << i << " reached by the edit";
        EXPECT_EQ(shownOf(answer, moved), shownOf(fresh, {}));
        EXPECT_EQ(answer.context->grandTotalFormatted(), fresh.context->grandTotalFormatted());
    }
}

// An edit goes over as the edit alone and is calculated on the text of the request before it,
// also when that request was superseded or cancelled; without such a text the edit is refused.
TEST_F(ZaltEngineTest, AnEditIsCalculatedOnTheTextOfTheRequestBefore)
{
    engine->buildZaltWorker(true, std::nullopt);
    EXPECT_EQ(
        engine->calculateEdit({0, 0, QStringLiteral("1"), {}}, Context(), recorder(QStringLiteral("none"))),
        0u);
    EXPECT_EQ(engine->latestText(), QString());

    engine->calculate(QStringLiteral("1\n2\n3"), Context(), recorder(QStringLiteral("fresh")));
    // Beyond the text (5 units): refused, and the text stays as it was.
    EXPECT_EQ(engine->calculateEdit({4, 2, QString(), {}}, Context(), recorder(QStringLiteral("beyond"))),
              0u);
    const quint64 first =
        engine->calculateEdit({3, 0, QStringLiteral("5"), {}}, Context(), recorder(QStringLiteral("first")));
    EXPECT_NE(first, 0u);
    engine->cancel(first);
    const quint64 second = engine->calculateEdit({0, 1, QStringLiteral("10"), {}}, Context(),
                                                 recorder(QStringLiteral("second")));
    EXPECT_GT(second, first);
    EXPECT_EQ(engine->latestText(), QStringLiteral("10\n25\n3"));
    ASSERT_TRUE(loop.runUntil(
        [&] { return !delivered.isEmpty() && delivered.last().first == QStringLiteral("second"); }));
    const ZaltEngine::Answer &answer = delivered.last().second;
    EXPECT_EQ(answer.requestId, second);
    ASSERT_EQ(answer.lines.size(), 3);
    EXPECT_EQ(answer.lines.at(0).formattedResult.regular(), QStringLiteral("10"));
    EXPECT_EQ(answer.lines.at(1).formattedResult.regular(), QStringLiteral("25"));
    EXPECT_EQ(answer.context->grandTotalFormatted()->regular(), QStringLiteral("38"));
    for (const auto &[name, delivery] : delivered)
        EXPECT_TRUE(name == QStringLiteral("second")) << name.toStdString();
}

TEST_F(ZaltEngineTest, ACanceledRequestCallsNothingBackAndALaterOneStillDoes)
{
    engine->buildZaltWorker(true, std::nullopt);
    const quint64 first =
        engine->calculate(QStringLiteral("1"), Context(), recorder(QStringLiteral("first")));
    engine->cancel(first - 1); // not the pending one: nothing happens
    engine->cancel(first);
    MainLoop::drain();
    EXPECT_TRUE(delivered.isEmpty());

    engine->calculate(QStringLiteral("2"), Context(), recorder(QStringLiteral("second")));
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered.first().first, QStringLiteral("second"));
}

TEST_F(ZaltEngineTest, SynchronousCallFromAnotherThreadWaitsForTheRunningJobAndGetsItsOwnResult)
{
    buildWithGate();
    engine->calculate(QStringLiteral("wait\nasync"), Context(), recorder(QStringLiteral("async")));
    ASSERT_TRUE(gate->waitUntilHeld());

    const auto syncContext = std::make_shared<Context>();
    tagged(*syncContext, 5);
    std::promise<std::optional<ZaltEngine::Result>> promise;
    std::future<std::optional<ZaltEngine::Result>> syncResult = promise.get_future();
    std::thread caller(
        [&] { promise.set_value(engine->calculateSync(QStringLiteral("sync"), syncContext)); });

    // The running job holds the engine-wide lock; the synchronous call cannot get ahead of it.
    EXPECT_EQ(syncResult.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    gate->open();
    caller.join();

    const std::optional<ZaltEngine::Result> result = syncResult.get();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(textOf(*result), QStringLiteral("sync"));
    EXPECT_EQ(result->context, syncContext);
    EXPECT_EQ(tagOf(*result), 5);
    EXPECT_EQ(gate->linesSeen(), (QStringList{"wait\n", "async", "sync"}));

    // The asynchronous request was not cancelled by it.
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(textOf(delivered.first().second), QStringLiteral("wait\nasync"));
}

// The script log is emptied once per run, so each line carries what the run logged so far.
TEST_F(ZaltEngineTest, LineLogsReachTheDelegateInLineOrderBeforeTheCallback)
{
    buildWithGate();
    const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(*engine);
    calculator->evaluators().add(std::make_unique<ScriptLogEvaluator>(calculator), 100,
                                 QStringLiteral("say"));

    engine->calculate(QStringLiteral("quiet"), Context(), recorder(QStringLiteral("quiet")));
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delegate->events, (QStringList{"result quiet"}));

    delegate->events.clear();
    engine->calculate(QStringLiteral("say 1\nsay 2\nsay 3"), Context(), recorder(QStringLiteral("loud")));
    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delegate->events,
              (QStringList{"log say 1\n", "log say 1\nsay 2\n", "log say 1\nsay 2\nsay 3\n", "result loud"}));
}

TEST_F(ZaltEngineTest, SynchronousLineLogsArriveOnTheCallingThread)
{
    buildWithGate();
    const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(*engine);
    calculator->evaluators().add(std::make_unique<ScriptLogEvaluator>(calculator), 100,
                                 QStringLiteral("say"));

    std::thread caller(
        [&] { engine->calculateSync(QStringLiteral("say hello"), std::make_shared<Context>()); });
    caller.join();
    EXPECT_EQ(delegate->events, (QStringList{"log say hello\n"}));
    EXPECT_TRUE(delegate->calledOffMainThread);
}

TEST_F(ZaltEngineTest, BackgroundContextChangeReachesTheDelegateOnTheMainThreadInOrder)
{
    buildWithGate();
    const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(*engine);
    // Work already scheduled on the main thread runs before the report.
    QMetaObject::invokeMethod(
        coreApplication(), [this] { delegate->events.append(QStringLiteral("earlier")); },
        Qt::QueuedConnection);

    std::thread writer([calculator] {
        std::lock_guard lock(calculator->engineLock());
        calculator->context().setValue(QStringLiteral("current_time"), 42);
    });
    writer.join();
    EXPECT_TRUE(delegate->events.isEmpty()); // nothing reaches the delegate on the writer's thread

    ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("context")) == 1; }));
    EXPECT_EQ(delegate->events, (QStringList{"earlier", "context"}));
    EXPECT_FALSE(delegate->calledOffMainThread);
    ASSERT_EQ(delegate->contexts.size(), 1);
    EXPECT_TRUE(delegate->contexts.first()->value(QStringLiteral("current_time")).isEqual(42));
    EXPECT_NE(delegate->contexts.first().get(), &calculator->context()); // a snapshot, safe without the lock
}

TEST_F(ZaltEngineTest, CalculatorUpdatedReachesTheDelegateOnTheMainThread)
{
    buildWithGate();
    const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(*engine);
    std::thread installer([calculator] { calculator->delegate().lock()->calculatorUpdated(); });
    installer.join();
    ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("updated")) == 1; }));
    EXPECT_FALSE(delegate->calledOffMainThread);
}

TEST_F(ZaltEngineTest, RequestMadeDuringABackgroundBuildIsEvaluatedWhenTheBuildCompletes)
{
    PoolBlocker pool;
    engine->buildZaltWorker(false, std::nullopt);
    engine->calculate(QStringLiteral("during"), Context(), recorder(QStringLiteral("during")));

    // Meanwhile: a worker without calculator; nothing to activate; synchronous calls get no lines.
    ASSERT_TRUE(ZaltEngineAccess::worker(*engine));
    EXPECT_FALSE(ZaltEngineAccess::calculator(*engine));
    engine->activateExtraFunctionality();
    const auto syncContext = std::make_shared<Context>();
    tagged(*syncContext, 1);
    const std::optional<ZaltEngine::Result> sync = engine->calculateSync(QStringLiteral("x"), syncContext);
    ASSERT_TRUE(sync.has_value());
    EXPECT_TRUE(sync->lines.isEmpty());
    EXPECT_NE(sync->context, syncContext);
    EXPECT_EQ(syncContext->data().size(), 1);

    pool.release();
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delegate->events, (QStringList{"log Initialization...\n", "completed", "result during"}));
    EXPECT_EQ(textOf(delivered.first().second), QStringLiteral("during"));
    EXPECT_FALSE(ZaltEngineAccess::calculator(*engine)->extraFunctionalityInitialized());
}

TEST_F(ZaltEngineTest, OnlyTheLaterOfTwoBackgroundBuildsReportsAndTheEarlierCalculatorIsRetired)
{
    std::shared_ptr<ZaltWorker> firstWorker;
    {
        PoolBlocker pool;
        engine->buildZaltWorker(false, std::nullopt);
        firstWorker = ZaltEngineAccess::worker(*engine);
        engine->buildZaltWorker(false, std::nullopt); // before the first has even started
        pool.release();
    } // both builds have run and posted their reports
    MainLoop::drain();

    EXPECT_EQ(delegate->events, (QStringList{"log Initialization...\n", "completed"}));
    const std::shared_ptr<Calculator> discarded = firstWorker->calculator();
    ASSERT_TRUE(discarded);
    EXPECT_TRUE(discarded->isStopped());
    EXPECT_TRUE(discarded->delegate().expired());

    const std::shared_ptr<Calculator> current = ZaltEngineAccess::calculator(*engine);
    ASSERT_TRUE(current);
    EXPECT_NE(current, discarded);
    EXPECT_FALSE(current->isStopped());
    EXPECT_FALSE(current->delegate().expired());

    // A change of the discarded calculator's global context reaches nobody.
    {
        std::lock_guard lock(discarded->engineLock());
        discarded->context().setValue(QStringLiteral("current_time"), 1);
    }
    MainLoop::drain();
    EXPECT_EQ(delegate->count(QStringLiteral("context")), 0);
}

TEST_F(ZaltEngineTest, RebuildRetiresTheOldCalculatorAndNeedsANewActivation)
{
    engine->activateExtraFunctionality(); // no worker yet: nothing happens
    engine->buildZaltWorker(true, std::nullopt);
    const std::shared_ptr<Calculator> old = ZaltEngineAccess::calculator(*engine);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->extraFunctionalityInitialized());
    engine->activateExtraFunctionality();
    engine->activateExtraFunctionality();
    EXPECT_TRUE(old->extraFunctionalityInitialized());

    engine->buildZaltWorker(true, std::nullopt);
    EXPECT_TRUE(old->isStopped());
    EXPECT_TRUE(old->delegate().expired());
    const std::shared_ptr<Calculator> fresh = ZaltEngineAccess::calculator(*engine);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->extraFunctionalityInitialized());
    engine->activateExtraFunctionality();
    EXPECT_TRUE(fresh->extraFunctionalityInitialized());
}

TEST_F(ZaltEngineTest, MainThreadBuildReportsBeforeReturningAndLeavesAPendingRequestAlone)
{
    EXPECT_FALSE(engine->calculateSync(QStringLiteral("x"), std::make_shared<Context>()).has_value());
    engine->calculate(QStringLiteral("early"), Context(), recorder(QStringLiteral("early")));

    engine->buildZaltWorker(true, std::nullopt);
    EXPECT_EQ(delegate->events, (QStringList{"log Initialization...\n", "completed"}));
    EXPECT_EQ(ZaltEngineAccess::worker(*engine)->operationQueue().mode(), OperationQueue::Mode::mainThread);
    MainLoop::drain();
    EXPECT_TRUE(delivered.isEmpty());

    // Requests made from now on run in later turns of the main loop.
    engine->calculate(QStringLiteral("a\nb"), Context(), recorder(QStringLiteral("after")));
    EXPECT_TRUE(delivered.isEmpty());
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().second.lines.size(), 2);
    EXPECT_EQ(delivered.first().second.lines.at(1).attributedText.compoundString(), QStringLiteral("b"));
}

TEST_F(ZaltEngineTest, DestroyingTheEngineDropsItsRequestAndRetiresItsCalculator)
{
    buildWithGate();
    const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(*engine);
    engine->calculate(QStringLiteral("wait\nmore"), Context(), recorder(QStringLiteral("dropped")));
    ASSERT_TRUE(gate->waitUntilHeld());

    std::thread opener([this] { gate->open(); });
    engine.reset(); // waits for the held line to end
    opener.join();
    QThreadPool::globalInstance()->waitForDone();
    MainLoop::drain();

    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(calculator->isStopped());
    EXPECT_TRUE(calculator->delegate().expired());
}

// A program that ends stops the engine before its static objects go, which a running calculation
// reads: shutting down returns once the running line has ended, also while someone else (here the
// test, as a synchronous caller would) still holds the worker, whose release alone would not wait.
TEST_F(ZaltEngineTest, ShuttingDownReturnsOnceTheRunningCalculationHasEndedAndAnswersNothingMore)
{
    buildWithGate();
    const std::shared_ptr<ZaltWorker> worker = ZaltEngineAccess::worker(*engine);
    engine->calculate(QStringLiteral("wait\nmore"), Context(), recorder(QStringLiteral("dropped")));
    ASSERT_TRUE(gate->waitUntilHeld());

    std::atomic<bool> opened{false};
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        opened = true;
        gate->open();
    });
    engine->shutDown();
    EXPECT_TRUE(opened) << "returned while the line was still held";
    EXPECT_EQ(worker->operationQueue().operationCount(), 0);
    opener.join();
    EXPECT_EQ(gate->linesSeen(), (QStringList{"wait\n"})) << "the run stopped at its next line";

    EXPECT_EQ(engine->calculate(QStringLiteral("1"), Context(), recorder(QStringLiteral("after"))), 0u);
    EXPECT_FALSE(engine->calculateSync(QStringLiteral("1"), std::make_shared<Context>()).has_value());
    engine->shutDown(); // again: nothing
    QThreadPool::globalInstance()->waitForDone();
    MainLoop::drain();
    EXPECT_TRUE(delivered.isEmpty());
}

TEST(ZaltEngineWelcomeSample, IsAShortTourWithHeadersCommentsAndLabels)
{
    const QString sample = ZaltEngine::welcomeSample();
    EXPECT_EQ(sample, ZaltEngineAccess::welcomeSample(Localizer(QStringLiteral("Base"))));
    const QStringList lines = sample.split(u'\n');
    EXPECT_GE(lines.size(), 15);
    EXPECT_LE(lines.size(), 30);
    EXPECT_TRUE(lines.first().startsWith(u'#'));
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(u"//"); }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return !l.startsWith(u'#') && l.contains(QStringLiteral(": "));
    }));
    EXPECT_FALSE(sample.contains(QStringLiteral("sample.welcome")));
}

TEST(ZaltEngineWelcomeSample, FallsBackToTheKeyWhenNoTableHasIt)
{
    zalttest::TempFolder root;
    ASSERT_TRUE(root.write(QStringLiteral("Base/Samples.strings"), "\"other\" = \"text\";\n"));
    EXPECT_EQ(ZaltEngineAccess::welcomeSample(Localizer::withRoot(root.path(), QStringLiteral("Base"))),
              QStringLiteral("sample.welcome"));
}
