#pragma once

#include "Calculator/Calculator.h"
#include "Interface/LineRanges.h"
#include "Interface/OperationQueue.h"
#include "Interface/RequestedText.h"
#include "Interface/SharedReference.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zalt {

// The answers a worker sent that the next answer may be built against (the one the window shows
// and the newest), each with the lines of the calculator's kept run that show otherwise than in
// it, and the version of the kept run's text these are counted against. Every run, finished or
// stopped, moves them along (noteRun()). Only the queue's thread touches them.
struct SentAnswers {
    struct Answer {
        quint64 requestId = 0;
        LineRanges changed;
    };

    // A run ended with `changes`: each answer's changed lines follow the lines to their new
    // places and take in the run's own, and the lines `waiting` where the text is shown (those the
    // run's edits emptied there, see RequestedText::Taken). A run that did not start from the kept
    // run these count against leaves none to build on.
    void noteRun(const CalculatorLineChanges &changes, const LineRanges &waiting = {});
    // The answer to request `shownRequest`; none when there is none.
    const Answer *find(quint64 shownRequest) const;
    // `changed` after a run with `changes` that did its first `done` lines, and `waiting`.
    static void follow(LineRanges &changed, const CalculatorLineChanges &changes, qsizetype done,
                       const LineRanges &waiting);

    std::vector<Answer> answers;
    quint64 version = 0;
};

// An answer and the non-empty script log of its lines, in line order.
struct AnswerDelivery {
    ZaltEngine::Answer answer;
    QStringList logs;
};

// The lines the window shows, which a run hands over as soon as it has passed them: set on the main
// thread whenever they change, read by the run between its lines.
class ShownLines {
public:
    void set(LineSpan lines)
    {
        const auto clamp = [](qsizetype line) { return quint64(std::clamp<qsizetype>(line, 0, kMax)); };
        m_lines.store(clamp(lines.first) << 32 | clamp(lines.end), std::memory_order_relaxed);
    }
    LineSpan get() const
    {
        const quint64 lines = m_lines.load(std::memory_order_relaxed);
        return {qsizetype(lines >> 32), qsizetype(lines & kMax)};
    }

private:
    static constexpr qsizetype kMax = 0xffffffff;
    std::atomic<quint64> m_lines{0};
};

// Lets go of `held`, which came with an answer of `lines` lines: at once when they are few, else on
// a thread of the pool. An answer of a long text's lines, and the context of the answer before it,
// hold a result of every line: freed on the main thread, they would hold up the keys typed
// meanwhile; a few lines are freed sooner than a thread is woken.
template <typename T> void releaseAfterAnswer(T held, qsizetype lines)
{
    constexpr qsizetype fewLines = 1000;
    if (lines < fewLines)
        return;
    QThreadPool::globalInstance()->start(
        [held = std::move(held)]() mutable { T released = std::move(held); });
}

// One queued document calculation: evaluates the text of request `requestId` (brought up to date
// in `text` when the run starts) in `context` (the worker's private copy of the caller's data)
// with `calculator`, holding the engine-wide lock for the whole run, notes the run in `sent`, and
// hands the answer to it (against `shownRequest`) to `deliver` on the queue's thread unless it was
// cancelled meanwhile. Before that, as soon as the run has passed the lines `shown` names, it hands
// over an early answer for them, and again for other lines scrolled to while it goes on, also while
// the whole answer is made once the run has ended. The run stops at the next line boundary once
// cancelled; a cancelled run, and one whose request is superseded before it starts, delivers nothing
// more.
class ZaltWorkerOperation final : public ConcurrentOperation {
public:
    using Deliver = std::function<void(AnswerDelivery delivery)>;

    std::shared_ptr<Calculator> calculator;
    quint64 requestId = 0;
    quint64 shownRequest = 0;
    std::shared_ptr<RequestedText> text;
    ContextPtr context;
    std::shared_ptr<SentAnswers> sent;
    std::shared_ptr<const ShownLines> shown;
    Deliver deliver;

    LineSpan linesWantedEarly() const override;
    void linesPassed(LineSpan wanted, qsizetype passed, const SharedResults &lines,
                     const CalculatorLineChanges &changes) const override;
    void linesForeseen(LineSpan wanted, const QList<SharedCalculatorResult> &lines,
                       qsizetype lineCount) const override;

protected:
    void main() override;

private:
    // Hands over the lines on screen from the ended run's `result` where they came on screen while
    // it ran or since, and were not handed over yet.
    void answerShownLines(const Calculator::MultilineResult &result) const;

    // The rows of the run's edits that wait where the text is shown (RequestedText::Taken).
    LineRanges m_waiting;
    // The lines on screen as the run began, and those last handed over early. Only the queue's thread
    // touches them.
    LineSpan m_shownAtStart;
    mutable LineSpan m_answered;
};

// Owns the calculator of one engine build and the serial queue "ZaltWorkerQueue" that
// evaluates asynchronous requests. Each request cancels the work still queued or running, so the
// newest request is the one calculated; the worker hands back the answer to every run it
// finishes, and which answer is shown is decided where it is applied, by its request id.
//
// The answers are built on the queue's thread, each against the answer the window shows (as the
// request names it), from the lines the runs since changed, so that the main thread gets only
// those.
//
// Threads: create it, call calculate() and destroy it on the main thread; calculateSync() runs
// on any thread; the calculator reference is published atomically (the build attaches it on
// its own thread). Always owned by a shared_ptr (see create()).
class ZaltWorker final {
public:
    using Delivery = AnswerDelivery;
    using Callback = std::function<void(const Delivery &delivery)>;

    // A worker without calculator. With `mainThread` its operations run on the main thread,
    // each in a later turn of the event loop; otherwise on the queue's own thread.
    static std::shared_ptr<ZaltWorker> create(bool mainThread);

    ZaltWorker(const ZaltWorker &) = delete;
    ZaltWorker &operator=(const ZaltWorker &) = delete;

    // Null until a build attaches one, and again once the worker is torn down.
    std::shared_ptr<Calculator> calculator() const { return m_calculator.load(); }
    void setCalculator(std::shared_ptr<Calculator> calculator) { m_calculator.store(std::move(calculator)); }

    OperationQueue &operationQueue() { return m_queue; }

    // Main thread. Cancels whatever the queue holds or runs and queues the evaluation of the
    // text of request `requestId` (recorded in `text`) on a copy of `context`'s data (later changes to
    // `context` do not reach it). Unless cancelled meanwhile or the worker is dropped before the answer
    // reaches the main thread, `callback` runs later on the main thread with the answer to request
    // `requestId`: the lines that differ from the answer to request `shownRequest`, or whole when that
    // is 0 or not an answer this worker can build on. Before it, `callback` may run with early
    // answers for the lines `shown` names (see ZaltEngine::setShownLines()). Without a calculator
    // the call is ignored and `callback` never runs.
    void calculate(quint64 requestId, const std::shared_ptr<RequestedText> &text, const Context &context,
                   quint64 shownRequest, std::shared_ptr<const ShownLines> shown, Callback callback);

    // Any thread. Evaluates `text` on the caller's own `context` (which receives every write
    // of the run and is the result's context) under the engine-wide lock, so it waits for a
    // running asynchronous calculation and never overlaps a background writer. The queue is not
    // touched. Without a calculator: no lines and a new, empty context; `context` stays as it was.
    Calculator::MultilineResult calculateSync(const QString &text, const ContextPtr &context);

    // The answer to request `requestId` whose run gave `result` (noted in `sent` already), against
    // the answer to `shownRequest` where `sent` has it; `sent` then keeps that answer and this one.
    // None, and `sent` as it was, when `stopped` says so while it is made (a newer request came).
    static std::optional<Delivery> answer(quint64 requestId, const Calculator::MultilineResult &result,
                                          quint64 shownRequest, SentAnswers &sent,
                                          const std::function<bool()> &stopped = {});
    // The early answer to request `requestId` for the lines `wanted`, whose run has passed them
    // with `lines` and `changes` so far (see CancelableOperation::linesPassed()) and left `waiting`
    // the rows its edits emptied: those of the lines that differ from the answer to `shownRequest`
    // where `sent` has it (every one where not). `sent` stays as it is.
    static Delivery earlyAnswer(quint64 requestId, LineSpan wanted, qsizetype passed,
                                const SharedResults &lines, const CalculatorLineChanges &changes,
                                const LineRanges &waiting, quint64 shownRequest, const SentAnswers &sent);
    // The early answer to request `requestId` for the lines `wanted` of its `lineCount`, foreseen
    // ahead of its run as `lines` (one per line): every one of them, whatever the window shows.
    static Delivery foreseenAnswer(quint64 requestId, LineSpan wanted,
                                   const QList<SharedCalculatorResult> &lines, qsizetype lineCount);

private:
    explicit ZaltWorker(bool mainThread);

    SharedReference<Calculator> m_calculator;
    OperationQueue m_queue;
    // Shared with the queued operations, which outlive the worker when it is torn down mid-run.
    std::shared_ptr<SentAnswers> m_sent = std::make_shared<SentAnswers>();
    // Held weakly by the answers on their way to the main thread: one that arrives after the
    // worker was dropped (its run ended just before) is dropped too.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zalt
