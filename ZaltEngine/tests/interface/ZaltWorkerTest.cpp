// The worker: its serial queue, latest-request-wins cancellation, results on the main thread,
// and the synchronous path under the engine-wide lock.
#include "ZaltWorker.h"

#include "EngineTestSupport.h"
#include "OperationQueue.h"

#include <QSemaphore>

#include <gtest/gtest.h>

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

int tagOf(const Calculator::MultilineResult &result)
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

    // A callback that records the result and wakes the loop.
    ZaltWorker::Callback recorder()
    {
        return [this](const Calculator::MultilineResult &result) {
            delivered.append(result);
            deliveredOnMainThread &= onMainThread();
            loop.notify();
        };
    }

    MainLoop loop;
    std::shared_ptr<GateEvaluator> gate;
    std::shared_ptr<Calculator> calculator;
    QList<Calculator::MultilineResult> delivered;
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

TEST(OperationQueue, RunsInOrderAndFinishesCancelledOperationsWithoutRunningThem)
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

TEST_F(ZaltWorkerTest, ThreeQuickRequestsDeliverOnlyTheThird)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);

    worker->calculate(QStringLiteral("wait\nmore"), Context(), recorder());
    ASSERT_TRUE(gate.get()->waitUntilHeld()); // the first run is inside its first line
    worker->calculate(QStringLiteral("second"), Context(), recorder());
    worker->calculate(QStringLiteral("third"), Context(), recorder());
    gate->open();

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    worker->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(textOf(delivered.first()), QStringLiteral("third"));
    EXPECT_TRUE(deliveredOnMainThread);
    // The running first request stopped at its next line; the second never started.
    EXPECT_EQ(gate->linesSeen(), (QStringList{"wait\n", "third"}));
}

// Matching by text alone would hand out the older result, computed with older data, and then
// drop the newer one.
TEST_F(ZaltWorkerTest, AnOlderResultWithTheSameTextIsNotDeliveredForTheNewerRequest)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);

    worker->calculate(QStringLiteral("same"), *taggedContext(1), recorder());
    worker->operationQueue().waitUntilAllOperationsAreFinished(); // its result is on its way
    worker->calculate(QStringLiteral("same"), *taggedContext(2), recorder());

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    worker->operationQueue().waitUntilAllOperationsAreFinished();
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(tagOf(delivered.first()), 2);
}

TEST_F(ZaltWorkerTest, WorksOnACopyOfTheCallersData)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);
    const auto context = taggedContext(1);

    worker->calculate(QStringLiteral("a"), *context, recorder());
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
    worker->calculate(QStringLiteral("a"), Context(), recorder());
    EXPECT_EQ(worker->operationQueue().operationCount(), 0);
    EXPECT_FALSE(worker->text().has_value());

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
    EXPECT_FALSE(worker->text().has_value()); // the asynchronous side is untouched
}

TEST_F(ZaltWorkerTest, MainThreadModeEvaluatesInALaterTurnOfTheLoop)
{
    auto worker = ZaltWorker::create(true);
    worker->setCalculator(calculator);

    worker->calculate(QStringLiteral("later"), Context(), recorder());
    EXPECT_TRUE(gate->linesSeen().isEmpty()); // nothing evaluated before the call returns
    EXPECT_EQ(worker->text(), QStringLiteral("later"));

    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(gate->linesSeen(), (QStringList{"later"}));
    EXPECT_TRUE(deliveredOnMainThread);
}

TEST_F(ZaltWorkerTest, MainThreadModeStillDeliversOnlyTheNewestRequest)
{
    auto worker = ZaltWorker::create(true);
    worker->setCalculator(calculator);

    worker->calculate(QStringLiteral("one"), Context(), recorder());
    worker->calculate(QStringLiteral("two"), Context(), recorder());
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.isEmpty(); }));
    MainLoop::drain();

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(textOf(delivered.first()), QStringLiteral("two"));
    EXPECT_EQ(gate->linesSeen(), (QStringList{"two"}));
}

TEST_F(ZaltWorkerTest, ADroppedWorkerDeliversNothing)
{
    auto worker = ZaltWorker::create(false);
    worker->setCalculator(calculator);
    worker->calculate(QStringLiteral("wait"), Context(), recorder());
    ASSERT_TRUE(gate->waitUntilHeld());

    // Destroying the worker cancels its queue and waits for the held line on another thread.
    std::thread opener([this] { gate->open(); });
    worker.reset();
    opener.join();
    MainLoop::drain();
    EXPECT_TRUE(delivered.isEmpty());
}
