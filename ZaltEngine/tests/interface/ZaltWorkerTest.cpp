// The worker: its serial queue, latest-request-wins cancellation, results on the main thread,
// and the synchronous path under the engine-wide lock.
#include "Interface/ZaltWorker.h"

#include "EngineTestSupport.h"

#include "Calculator/CancelableOperation.h"
#include "Interface/OperationQueue.h"
#include "support/TextPrinters.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <random>
#include <thread>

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
        worker.calculate(lastRequest, texts, context, 0, nullptr,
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
    const auto textOf = [&](quint64 request) -> std::optional<QString> {
        const std::optional<RequestedText::Taken> taken = texts.take(request);
        return taken ? std::optional(taken->text) : std::nullopt;
    };
    EXPECT_FALSE(texts.record(1, ZaltEngine::TextEdit{0, 0, QStringLiteral("a"), {}}));
    texts.record(1, QStringLiteral("1\n2"));
    EXPECT_TRUE(texts.record(2, ZaltEngine::TextEdit{1, 0, QStringLiteral("0"), {}}));
    EXPECT_TRUE(texts.record(3, ZaltEngine::TextEdit{3, 1, QStringLiteral("3\n4"), {}}));
    EXPECT_FALSE(texts.record(4, ZaltEngine::TextEdit{5, 2, QString(), {}}));
    EXPECT_EQ(textOf(2), QStringLiteral("10\n2"));
    EXPECT_EQ(textOf(1), std::nullopt);
    EXPECT_EQ(texts.latest(), QStringLiteral("10\n3\n4"));
    EXPECT_EQ(textOf(3), QStringLiteral("10\n3\n4"));
    EXPECT_EQ(textOf(9), std::nullopt);

    // A whole text replaces whatever came before it.
    EXPECT_TRUE(texts.record(5, ZaltEngine::TextEdit{0, 0, QStringLiteral("x"), {}}));
    texts.record(6, QStringLiteral("new"));
    EXPECT_EQ(textOf(5), std::nullopt);
    EXPECT_TRUE(texts.record(7, ZaltEngine::TextEdit{3, 0, QStringLiteral("!"), {}}));
    EXPECT_EQ(texts.latest(), QStringLiteral("new!"));
    EXPECT_EQ(textOf(7), QStringLiteral("new!"));
}

// The lines the edits taken together left waiting where the text is shown: each edit's, followed
// through the edits after it to their places in the text taken.
TEST(RequestedTextTest, GathersTheLinesTheEditsLeftWaiting)
{
    using Edit = ZaltEngine::TextEdit;
    const auto lines = [](qsizetype first, qsizetype removed, qsizetype inserted) {
        return std::optional<LineChange>(LineChange{first, removed, inserted});
    };
    const struct {
        const char *name;
        std::vector<Edit> edits;
        std::vector<LineRanges::Range> waiting;
    } rows[] = {
        {"a digit, then Return, at the start of a line",
         {{2, 0, QStringLiteral("3"), lines(1, 1, 1)}, {3, 0, QStringLiteral("\n"), lines(1, 1, 2)}},
         {{1, 3}}},
        {"a line put in above the first edit's line",
         {{4, 0, QStringLiteral("5"), lines(2, 1, 1)}, {0, 0, QStringLiteral("0\n"), lines(0, 0, 1)}},
         {{0, 1}, {3, 4}}},
        {"the second edit reaches the first one's line",
         {{4, 0, QStringLiteral("5"), lines(2, 1, 1)}, {1, 4, QString(), lines(0, 3, 1)}},
         {{0, 1}}},
        {"an edit not shown line by line moves nothing",
         {{4, 0, QStringLiteral("5"), lines(2, 1, 1)}, {0, 0, QStringLiteral("0"), std::nullopt}},
         {{2, 3}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RequestedText texts;
        texts.record(1, QStringLiteral("1\n7\n9\n"));
        ASSERT_TRUE(texts.take(1));
        quint64 request = 1;
        for (const Edit &edit : row.edits)
            ASSERT_TRUE(texts.record(++request, edit));
        const std::optional<RequestedText::Taken> taken = texts.take(request);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->waiting.ranges(), row.waiting);
    }
    // A new text among them leaves nothing waiting but what the edits after it emptied.
    RequestedText texts;
    texts.record(1, QStringLiteral("1\n7"));
    ASSERT_TRUE(texts.record(2, Edit{0, 0, QStringLiteral("5"), lines(0, 1, 1)}));
    texts.record(3, QStringLiteral("1\n7\n9"));
    ASSERT_TRUE(texts.record(4, Edit{4, 0, QStringLiteral("5"), lines(2, 1, 1)}));
    const std::optional<RequestedText::Taken> taken = texts.take(4);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->waiting.ranges(), (std::vector<LineRanges::Range>{{2, 3}}));
}

// The worker learns how the text it takes came from the one it took before: the edits since as
// one replaced stretch, exactly what differs, or the text before whole when a new text came
// between. Checked over random edits, some taken one by one, some several at once.
TEST(RequestedTextTest, TellsWhichCharactersChangedSinceTheTextTakenBefore)
{
    RequestedText texts;
    QString text = QStringLiteral("a = 1\nb = 2\nc = a + b\n");
    quint64 request = 1;
    texts.record(request, text);
    ASSERT_TRUE(texts.take(request));
    quint64 taken = request;
    std::mt19937 random(51);
    const auto below = [&](qsizetype bound) { return qsizetype(random() % quint64(bound + 1)); };
    const QString pieces[] = {QStringLiteral("7"), QStringLiteral("\n"), QStringLiteral("x = 9\ny\n"),
                              QString(), QStringLiteral("ab")};
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const QString before = text;
        const int edits = 1 + int(random() % 4);
        bool whole = false;
        for (int i = 0; i < edits; ++i) {
            if (random() % 23 == 0) {
                text = QStringLiteral("fresh %1\n").arg(step) + text.left(below(text.size()));
                texts.record(++request, text);
                whole = true;
                continue;
            }
            const qsizetype location = below(text.size());
            const qsizetype removed = below(std::min<qsizetype>(text.size() - location, 6));
            const QString &inserted = pieces[random() % std::size(pieces)];
            ASSERT_TRUE(texts.record(++request, ZaltEngine::TextEdit{location, removed, inserted, {}}));
            text.replace(location, removed, inserted);
        }
        ASSERT_EQ(texts.latest(), text);
        const std::optional<RequestedText::Taken> got = texts.take(request);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->text, text);
        const TextChange &change = got->change;
        EXPECT_EQ(change.before, taken);
        EXPECT_EQ(change.after, request);
        taken = request;
        if (whole) {
            EXPECT_FALSE(change.edited);
            EXPECT_EQ(change.textBefore, before);
            continue;
        }
        ASSERT_TRUE(change.edited);
        EXPECT_EQ(before.size() - change.removed + change.inserted, text.size());
        EXPECT_EQ(before.left(change.start), text.left(change.start));
        EXPECT_EQ(before.mid(change.start + change.removed), text.mid(change.start + change.inserted));
    }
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
        // A calculator of its own: the first row's run may finish its line or be stopped, and a
        // calculator that kept the line finished would answer the same text without the gate.
        gate = std::make_shared<GateEvaluator>();
        calculator = gatedCalculator(gate);
        auto worker = ZaltWorker::create(false);
        worker->setCalculator(calculator);
        // A line of its own in each row: a held line that ended before its run was dropped is in the
        // per-line cache, which would answer it without the gate.
        ask(*worker, QStringLiteral("wait ") + QString::fromLatin1(row.name));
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

struct NeverCanceled final : CancelableOperation {
    bool isCanceled() const override { return false; }
};

// A run of the text of request `after`, which `change` tells how it came from the one before.
Calculator::MultilineResult run(Calculator &calculator, const QString &text, const TextChange &change)
{
    std::lock_guard lock(calculator.engineLock());
    return calculator.calculate(text, change, std::make_shared<Context>(), NeverCanceled());
}

// The text of request `after` as a new text.
TextChange newText(quint64 after)
{
    TextChange change;
    change.after = after;
    return change;
}

// The text of request `after`: that of request `after - 1` with `removed` units at `start` replaced
// by `inserted` ones.
TextChange edited(quint64 after, qsizetype start, qsizetype removed, qsizetype inserted)
{
    return {after - 1, after, true, start, removed, inserted, QString()};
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
        qsizetype start;
        qsizetype removed;
        const char *inserted;
        QList<qsizetype> sent;
    } rows[] = {
        {"a digit typed", "1\n2\n3", 3, 0, "5", {1}},
        {"nothing changed", "1\n2\n3", 2, 0, "", {}},
        {"a new value reaches a line no edit touched", "x = 1\nx + 1\n7", 4, 1, "2", {0, 1}},
        {"a word that became a variable is typed anew", "y\n4", 0, 0, "y = 3\n", {0, 1}},
        {"a line inserted", "1\n2\n3", 2, 0, "9\n", {1}},
        {"a line break added", "1\n23\n4", 3, 0, "\n", {1, 2}},
        {"a line break removed", "1\n2\n3\n4", 3, 1, "", {1}},
        {"a line removed", "1\n2\n3", 2, 2, "", {}},
        {"the total line follows an edit above", "1\n2\nsum", 0, 1, "5", {0, 2}},
        {"the last line typed on", "1\n2", 3, 0, "0", {1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SentAnswers sent;
        const QString shown = QString::fromUtf8(row.shown);
        const Calculator::MultilineResult before = run(*calculator, shown, newText(7));
        sent.noteRun(before.changes);
        ZaltWorker::answer(7, before, 0, sent);
        const QString inserted = QString::fromUtf8(row.inserted);
        const QString text = QString(shown).replace(row.start, row.removed, inserted);
        const Calculator::MultilineResult now =
            run(*calculator, text, edited(8, row.start, row.removed, inserted.size()));
        sent.noteRun(now.changes);
        const ZaltWorker::Delivery delivery = *ZaltWorker::answer(8, now, 7, sent);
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

// Lines a run took up from the last run, because the edits taken together left them where they
// were, still come in the answer when the edits one by one emptied them where the text is shown.
TEST(ZaltWorkerAnswer, BringsTheLinesLeftWaitingWhereTheTextIsShown)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    SentAnswers sent;
    const Calculator::MultilineResult before = run(*calculator, QStringLiteral("1\n7"), newText(7));
    sent.noteRun(before.changes);
    ZaltWorker::answer(7, before, 0, sent);
    // "3" and a line break typed at the start of "7", taken as one: "7" only moved.
    const Calculator::MultilineResult now = run(*calculator, QStringLiteral("1\n3\n7"), edited(8, 2, 0, 2));
    EXPECT_EQ(now.changes.lines, (LineChange{1, 0, 1}));
    LineRanges waiting;
    waiting.add(1, 3);
    sent.noteRun(now.changes, waiting);
    EXPECT_EQ(indexesOf(ZaltWorker::answer(8, now, 7, sent)->answer), (QList<qsizetype>{1, 2}));
}

// The worker keeps the answer the window shows and its newest; an answer named by nobody else
// is let go, and a request naming one no longer kept (or none) gets every line. What the runs in
// between changed adds up, also for runs that stopped or were never answered.
TEST(ZaltWorkerAnswer, IsWholeWhenTheShownAnswerIsNotKept)
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    SentAnswers sent;
    QString text;
    const auto answer = [&](quint64 id, const TextChange &change, const QString &now, quint64 shown) {
        text = now;
        const Calculator::MultilineResult result = run(*calculator, text, change);
        sent.noteRun(result.changes);
        return ZaltWorker::answer(id, result, shown, sent)->answer;
    };
    const auto edit = [&](quint64 id, qsizetype start, qsizetype removed, const char *inserted,
                          quint64 shown) {
        const QString chars = QString::fromUtf8(inserted);
        return answer(id, edited(id, start, removed, chars.size()),
                      QString(text).replace(start, removed, chars), shown);
    };

    const ZaltEngine::Answer first = answer(1, newText(1), QStringLiteral("1\n2"), 0);
    EXPECT_TRUE(first.whole);
    EXPECT_EQ(indexesOf(first), (QList<qsizetype>{0, 1}));
    EXPECT_EQ(indexesOf(edit(2, 3, 0, "\n3", 1)), (QList<qsizetype>{1, 2}));
    EXPECT_EQ(indexesOf(edit(3, 0, 1, "7", 1)), (QList<qsizetype>{0, 1, 2}))
        << "the shown answer stays while later ones are dropped, and what changed since adds up";
    EXPECT_EQ(indexesOf(edit(4, 4, 1, "5", 3)), (QList<qsizetype>{2}));
    EXPECT_TRUE(edit(5, 0, 1, "1", 2).whole) << "an answer neither shown nor newest is let go";
    EXPECT_TRUE(edit(6, 0, 0, "", 0).whole);
    EXPECT_TRUE(edit(7, 0, 0, "", 99).whole);
    EXPECT_TRUE(answer(8, newText(8), text, 7).whole) << "a run that did not follow the last one";

    // Stopped while made (a newer request came): no answer, and the answers kept stay as they were.
    const auto keptIds = [&] {
        QList<quint64> ids;
        for (const SentAnswers::Answer &kept : sent.answers)
            ids.append(kept.requestId);
        return ids;
    };
    const QList<quint64> kept = keptIds();
    const Calculator::MultilineResult stopped =
        run(*calculator, text + QStringLiteral("\n9"), edited(9, text.size(), 0, 2));
    sent.noteRun(stopped.changes);
    EXPECT_FALSE(ZaltWorker::answer(9, stopped, 8, sent, [] { return true; }));
    EXPECT_EQ(keptIds(), kept);
}

// The script log of every line calculated afresh goes along, in line order, whatever lines the
// answer holds.
TEST(ZaltWorkerAnswer, CarriesTheScriptLogOfEveryLineCalculated)
{
    Calculator::Result quiet;
    Calculator::Result loud;
    loud.extensionsLog = QStringLiteral("said\n");
    const QList<SharedCalculatorResult> lines{SharedCalculatorResult(loud), SharedCalculatorResult(quiet),
                                              SharedCalculatorResult(loud)};
    SentAnswers sent;
    sent.version = 1;
    sent.answers.push_back({1, {}});
    CalculatorLineChanges changes;
    changes.before = 1;
    changes.after = 2;
    changes.calculated = {0, 1, 2};
    changes.count = changes.done = 3;
    sent.noteRun(changes);
    const ZaltWorker::Delivery delivery =
        *ZaltWorker::answer(2, {CalculatorResultList(lines), std::make_shared<Context>(), changes}, 1, sent);
    EXPECT_TRUE(delivery.answer.lines.isEmpty());
    EXPECT_EQ(delivery.logs, (QStringList{QStringLiteral("said\n"), QStringLiteral("said\n")}));
}
