// The engine's worker: its calculator and the serial queue that calculates its requests.
#pragma once

#include "Calculator/Calculator.h"
#include "Interface/LineRanges.h"
#include "Interface/OperationQueue.h"
#include "Interface/RequestedText.h"
#include "Interface/SentAnswers.h"
#include "Interface/SharedReference.h"
#include "Interface/ShownLines.h"
#include "Interface/ZaltWorkerOperation.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zalt {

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
