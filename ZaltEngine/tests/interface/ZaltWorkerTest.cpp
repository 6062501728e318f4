// The worker: its serial queue, latest-request-wins cancellation, results on the main thread,
// and the synchronous path under the engine-wide lock.
#include "Interface/ZaltWorker.h"

#include "EngineTestSupport.h"

#include "Interface/OperationQueue.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "../TestPrinters.h"

using namespace zalt;
using namespace enginetest;

namespace {

// A calculator whose runs pass a gate evaluator.
std::shared_ptr<Calculator> gatedCalculator(const std::shared_ptr<GateEvaluator> &gate)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    calculator->evaluators().add(forwardingTo(gate), 100, QStringLiteral("gate"));
    return calculator;
}

std::shared_ptr<Context> taggedContext(int tag)
{
    auto context = std::make_shared<Context>();
    context->setValue(QStringLiteral("tag"), tag);
    return context;
}

int tagOf(const ZaltEngine::Answer &result)
{
    const IsEquatable tag = result.context->value(QStringLiteral("tag"));
    return tag.integer() ? static_cast<int>(*tag.integer()) : -1;
}

class ZaltWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coreApplication();
        gate = std::make_shared<GateEvaluator>();
        calculator = gatedCalculator(gate);
    }

    // Asks `worker` for `text` as the next request, with a callback that records the answer and
    // wakes the loop.
    void ask(ZaltWorker &worker, const QString &text, const Context &context = Context())
    {
        texts->record(++lastRequest, text);
        worker.calculate(lastRequest, texts, context, std::nullopt,
                         [this](const ZaltWorker::Delivery &delivery) {
                             delivered.append(delivery.answer);
                             deliveredOnMainThread &= onMainThread();
                             loop.notify();
                         });
    }

    MainLoop loop;
    std::shared_ptr<GateEvaluator> gate;
    std::shared_ptr<Calculator> calculator;
    quint64 lastRequest = 0;
    std::shared_ptr<RequestedText> texts = std::make_shared<RequestedText>();
    QList<ZaltEngine::Answer> delivered;
    bool deliveredOnMainThread = true;
};

// A small operation that records whether its work ran.
class RecordingOperation final : public ConcurrentOperation {
public:
    explicit RecordingOperation(std::function<void()> work = {}) : m_work(std::move(work)) {}
    std::atomic<bool> ran{false};

protected:
    void main() override
    {
        ran = true;
        if (m_work)
            m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

TEST(OperationQueue, RunsInOrderAndFinishesCanceledOperationsWithoutRunningThem)
{
    OperationQueue queue(QStringLiteral("ZaltWorkerQueue"), OperationQueue::Mode::workerThread);
    QSemaphore held;
    QStringList order;
    std::mutex orderMutex;
    auto record = [&](const QString &name) {
        std::lock_guard lock(orderMutex);
        order.append(name);
    };
    auto first = std::make_shared<RecordingOperation>([&] {
        record(QStringLiteral("first"));
        held.acquire();
    });
    auto second = std::make_shared<RecordingOperation>([&] { record(QStringLiteral("second")); });
    auto third = std::make_shared<RecordingOperation>([&] { record(QStringLiteral("third")); });
    queue.addOperation(first);
    queue.addOperation(second);
    second->cancel();
    queue.addOperation(third);
    EXPECT_EQ(queue.operationCount(), 3);

    held.release();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (QStringList{"first", "third"}));
    EXPECT_FALSE(second->ran);
    for (const auto &operation : {first, second, third})
        EXPECT_EQ(operation->state(), ConcurrentOperation::State::finished);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, RunsOnAThreadNamedAfterTheQueue)
{
    OperationQueue queue(QStringLiteral("ZaltWorkerQueue"), OperationQueue::Mode::workerThread);
    char name[16] = {};
    std::thread::id runner;
    queue.addOperation(std::make_shared<RecordingOperation>([&] {
        pthread_getname_np(pthread_self(), name, sizeof name);
        runner = std::this_thread::get_id();
    }));
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_STREQ(name, "ZaltWorkerQueue");
    EXPECT_NE(runner, std::this_thread::get_id());
}

// The last owner of a queue may let go of it inside one of its own operations; the queue must
// neither deadlock on its own thread nor leave the operation unfinished.
TEST(OperationQueue, MayBeDestroyedByItsOwnOperation)
{
    auto queue = std::make_shared<OperationQueue>(QStringLiteral("ZaltWorkerQueue"),
                                                  OperationQueue::Mode::workerThread);
    QSemaphore done;
    auto keeper = std::make_shared<std::shared_ptr<OperationQueue>>(queue);
    auto operation = std::make_shared<RecordingOperation>([keeper, &done] {
        keeper->reset(); // the last reference: the queue is destroyed on its own thread
        done.release();
    });
    queue->addOperation(operation);
    queue.reset();
    ASSERT_TRUE(done.tryAcquire(1, 5000));
}

// The texts of the requests: each request gets the text as of its own edits, a request overtaken by
// a later one gets none, and an edit needs a text within whose bounds it lies.
TEST(RequestedTextTest, EachRequestGetsTheTextAsOfItsOwnEdits)
{
    RequestedText texts;
    EXPECT_FALSE(texts.record(1, ZaltEngine::TextEdit{0, 0, QStringLiteral("a")}));
    texts.record(1, QStringLiteral("1\n2"));
    EXPECT_TRUE(texts.record(2, ZaltEngine::TextEdit{1, 0, QStringLiteral("0")}));
    EXPECT_TRUE(texts.record(3, ZaltEngine::TextEdit{3, 1, QStringLiteral("3\n4")}));
    EXPECT_FALSE(texts.record(4, ZaltEngine::TextEdit{5, 2, QString()}));
    EXPECT_EQ(texts.textOf(2), QStringLiteral("10\n2"));
    EXPECT_EQ(texts.textOf(1), std::nullopt);
    EXPECT_EQ(texts.latest(), QStringLiteral("10\n3\n4"));
    EXPECT_EQ(texts.textOf(3), QStringLiteral("10\n3\n4"));
    EXPECT_EQ(texts.textOf(9), std::nullopt);

    // A whole text replaces whatever came before it.
    EXPECT_TRUE(texts.record(5, ZaltEngine::TextEdit{0, 0, QStringLiteral("x")}));
    texts.record(6, QStringLiteral("new"));
    EXPECT_EQ(texts.textOf(5), std::nullopt);
    EXPECT_TRUE(texts.record(7, ZaltEngine::TextEdit{3, 0, QStringLiteral("!")}));
    EXPECT_EQ(texts.textOf(7), QStringLiteral("new!"));
}

TEST_F(ZaltWorkerTest, ThreeQuickRequestsDeliverOnlyTheThird)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);

    ask(*worker, QStringLiteral("wait\nmore"));
    ASSERT_TRUE(gate.get()->waitUntilHeld()); // the first run is inside its first line
    ask(*worker, QStringLiteral("second"));
    ask(*worker, QStringLiteral("third"));
    gate->open();

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    worker->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(textOf(delivered.first()), QStringLiteral("third"));
    EXPECT_EQ(delivered.first().requestId, 3u);
    EXPECT_TRUE(deliveredOnMainThread);
    // The running first request stopped at its next line; the second never started.
    EXPECT_EQ(gate->linesSeen(), (QStringList{"wait\n", "third"}));
}

// A run that finished before the next request came is answered too, with its own id and data:
// which answer is shown is decided where it is applied, by the id alone.
TEST_F(ZaltWorkerTest, EveryFinishedRunIsAnsweredWithItsOwnRequestId)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);

    ask(*worker, QStringLiteral("same"), *taggedContext(1));
    worker->operationQueue().waitUntilAllOperationsAreFinished(); // its answer is on its way
    ask(*worker, QStringLiteral("same"), *taggedContext(2));

    ASSERT_TRUE(loop.runUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.at(0).requestId, 1u);
    EXPECT_EQ(tagOf(delivered.at(0)), 1);
    EXPECT_EQ(delivered.at(1).requestId, 2u);
    EXPECT_EQ(tagOf(delivered.at(1)), 2);
}

TEST_F(ZaltWorkerTest, WorksOnACopyOfTheCallersData)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);
    const auto context = taggedContext(1);

    ask(*worker, QStringLiteral("a"), *context);
    context->setValue(QStringLiteral("tag"), 2);

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(tagOf(delivered.first()), 1);
    EXPECT_NE(delivered.first().context, context);
    EXPECT_TRUE(context->dependencies().isEmpty());
    EXPECT_FALSE(context->value(Context::prevResultsKey)); // nothing written into the caller's context
}

TEST_F(ZaltWorkerTest, WithoutCalculatorRequestsAreIgnoredAndSynchronousCallsGiveNoLines)
{
    auto worker = ZaltWorker::create(false);
    ask(*worker, QStringLiteral("a"));
    EXPECT_EQ(worker->operationQueue().operationCount(), 0);

    const auto context = taggedContext(1);
    const Calculator::MultilineResult result = worker->calculateSync(QStringLiteral("a\nb"), context);
    EXPECT_TRUE(result.lines.isEmpty());
    ASSERT_TRUE(result.context);
    EXPECT_NE(result.context, context);
    EXPECT_TRUE(result.context->data().isEmpty());
    EXPECT_EQ(context->data().size(), 1); // untouched
    MainLoop::drain();
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(ZaltWorkerTest, SynchronousCallRunsOnTheCallersContext)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);
    calculator->context().setValue(QStringLiteral("global_key"), 7);
    const auto context = taggedContext(1);

    const Calculator::MultilineResult result = worker->calculateSync(QStringLiteral("a\nb"), context);
    EXPECT_EQ(result.context, context);
    EXPECT_EQ(textOf(result), QStringLiteral("a\nb"));
    EXPECT_TRUE(context->value(QStringLiteral("global_key")).isEqual(7)); // the global data merged in
    const IsEquatable previous = context->value(Context::prevResultsKey);
    EXPECT_TRUE(previous.valuesList());
}

TEST_F(ZaltWorkerTest, MainThreadModeEvaluatesInALaterTurnOfTheLoop)
{
    auto worker = ZaltWorker::create(true);
    worker->setCalculator(calculator);

    ask(*worker, QStringLiteral("later"));
    EXPECT_TRUE(gate->linesSeen().isEmpty()); // nothing evaluated before the call returns

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(gate->linesSeen(), (QStringList{"later"}));
    EXPECT_TRUE(deliveredOnMainThread);
}

TEST_F(ZaltWorkerTest, MainThreadModeStillDeliversOnlyTheNewestRequest)
{
    auto worker = ZaltWorker::create(true);
    worker->setCalculator(calculator);

    ask(*worker, QStringLiteral("one"));
    ask(*worker, QStringLiteral("two"));
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(textOf(delivered.first()), QStringLiteral("two"));
    EXPECT_EQ(gate->linesSeen(), (QStringList{"two"}));
}

// Whether the run is stopped by the drop or ends just before it, its answer is not delivered.
TEST_F(ZaltWorkerTest, ADroppedWorkerDeliversNothing)
{
    const struct {
        const char *name;
        std::function<void(std::unique_ptr<std::thread> &opener)> beforeTheDrop;
    } rows[] = {
        {"the held line goes on while the worker is dropped",
         [this](std::unique_ptr<std::thread> &opener) {
             opener = std::make_unique<std::thread>([this] { gate->open(); });
         }},
        {"the run ends before the worker is dropped",
         [this](std::unique_ptr<std::thread> &) {
             gate->open();
             // The run holds the engine-wide lock to its last line.
             std::lock_guard lock(calculator->engineLock());
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        delivered.clear();
        auto worker = ZaltWorker::create(false);
        worker->setCalculator(calculator);
        ask(*worker, QStringLiteral("wait"));
        ASSERT_TRUE(gate->waitUntilHeld());

        // Destroying the worker cancels its queue and waits for its run to end.
        std::unique_ptr<std::thread> opener;
        row.beforeTheDrop(opener);
        worker.reset();
        if (opener)
            opener->join();
        MainLoop::drain();
        EXPECT_TRUE(delivered.isEmpty());
    }
}

namespace {

Calculator::MultilineResult run(Calculator &calculator, const QString &text)
{
    std::lock_guard lock(calculator.engineLock());
    return calculator.calculate(text, std::make_shared<Context>());
}

QList<qsizetype> indexesOf(const ZaltEngine::Answer &answer)
{
    QList<qsizetype> indexes;
    for (const ZaltEngine::Answer::Line &line : answer.lines)
        indexes.append(line.index);
    return indexes;
}

} // namespace

// An answer to an edit holds the lines that the shown answer does not: those an edit reached,
// and those elsewhere whose typed pieces or result came out otherwise.
TEST(ZaltWorkerAnswer, HoldsOnlyTheLinesThatDifferFromTheShownAnswer)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    const struct {
        const char *name;
        const char *shown;
        const char *now;
        qsizetype untouchedFirst;
        qsizetype untouchedLast;
        QList<qsizetype> sent;
    } rows[] = {
        {"a digit typed", "1\n2\n3", "1\n25\n3", 1, 1, {1}},
        {"the same text", "1\n2\n3", "1\n2\n3", 3, 3, {}},
        {"a new value reaches a line no edit touched", "x = 1\nx + 1\n7", "x = 2\nx + 1\n7", 0, 2, {0, 1}},
        {"a word that became a variable is typed anew", "y\n4", "y = 3\ny\n4", 0, 2, {0, 1}},
        {"a line inserted", "1\n2\n3", "1\n9\n2\n3", 1, 2, {1}},
        {"a line removed", "1\n2\n3", "1\n3", 1, 1, {}},
        {"nothing untouched", "1\n2", "1\n2", 0, 0, {0, 1}},
        {"more untouched than there are lines", "1\n2", "1\n3", 5, 5, {1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZaltWorker::SentAnswers sent{{7, run(*calculator, QString::fromUtf8(row.shown)).lines.shared()}};
        const Calculator::MultilineResult now = run(*calculator, QString::fromUtf8(row.now));
        const ZaltWorker::Delivery delivery = ZaltWorker::answer(
            8, now, ZaltEngine::ShownAnswer{7, row.untouchedFirst, row.untouchedLast}, sent);
        const ZaltEngine::Answer &answer = delivery.answer;
        EXPECT_EQ(answer.requestId, 8u);
        EXPECT_FALSE(answer.whole);
        EXPECT_EQ(answer.lineCount, now.lines.size());
        EXPECT_EQ(indexesOf(answer), row.sent);
        EXPECT_EQ(answer.context, now.context);
        for (const ZaltEngine::Answer::Line &line : answer.lines) {
            EXPECT_EQ(line.attributedText, now.lines.at(line.index).formattedString);
            EXPECT_EQ(line.formattedResult, now.lines.at(line.index).formattedValue);
        }
    }
}

// The worker keeps the answer the window shows and its newest; an answer named by nobody else
// is let go, and a request naming one no longer kept (or none) gets every line.
TEST(ZaltWorkerAnswer, IsWholeWhenTheShownAnswerIsNotKept)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    ZaltWorker::SentAnswers sent;
    const auto answer = [&](quint64 id, const char *text, std::optional<quint64> shown) {
        const std::optional<ZaltEngine::ShownAnswer> named =
            shown ? std::optional(ZaltEngine::ShownAnswer{*shown, 2, 0}) : std::nullopt;
        return ZaltWorker::answer(id, run(*calculator, QString::fromUtf8(text)), named, sent).answer;
    };

    const ZaltEngine::Answer first = answer(1, "1\n2", std::nullopt);
    EXPECT_TRUE(first.whole);
    EXPECT_EQ(indexesOf(first), (QList<qsizetype>{0, 1}));
    EXPECT_FALSE(answer(2, "1\n2\n3", 1).whole);
    EXPECT_FALSE(answer(3, "1\n2\n4", 1).whole) << "the shown answer stays while later ones are dropped";
    EXPECT_EQ(indexesOf(answer(4, "1\n2\n5", 3)), (QList<qsizetype>{2}));
    EXPECT_TRUE(answer(5, "1\n2", 2).whole) << "an answer neither shown nor newest is let go";
    EXPECT_TRUE(answer(6, "1\n2", std::nullopt).whole);
    EXPECT_TRUE(answer(7, "1\n2", 99).whole);
}

// Every line's script log goes along, in line order, whatever lines the answer holds.
TEST(ZaltWorkerAnswer, CarriesTheScriptLogOfEveryLine)
{
    Calculator::Result quiet;
    Calculator::Result loud;
    loud.extensionsLog = QStringLiteral("said\n");
    const QList<SharedCalculatorResult> lines{SharedCalculatorResult(loud), SharedCalculatorResult(quiet),
                                              SharedCalculatorResult(loud)};
    ZaltWorker::SentAnswers sent{{1, lines}};
    const ZaltWorker::Delivery delivery =
        ZaltWorker::answer(2, {CalculatorResultList(lines), std::make_shared<Context>()},
                           ZaltEngine::ShownAnswer{1, 3, 3}, sent);
    EXPECT_TRUE(delivery.answer.lines.isEmpty());
    EXPECT_EQ(delivery.logs, (QStringList{QStringLiteral("said\n"), QStringLiteral("said\n")}));
}
