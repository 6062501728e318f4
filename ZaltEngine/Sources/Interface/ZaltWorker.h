#pragma once

#include "Calculator.h"
#include "OperationQueue.h"
#include "SharedReference.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zalt {

// One queued document calculation: evaluates `string` in `context` (the worker's private copy
// of the caller's data) with `calculator`, holding the engine-wide lock for the whole run, and
// hands the result to `callback` on the queue's thread unless it was cancelled meanwhile. The
// run stops at the next line boundary once cancelled; a cancelled run calls nothing back.
class ZaltWorkerOperation final : public ConcurrentOperation {
public:
    using Callback = std::function<void(Calculator::MultilineResult result)>;

    std::shared_ptr<Calculator> calculator;
    QString string;
    ContextPtr context;
    Callback callback;

protected:
    void main() override;
};

// Owns the calculator of one engine build and the serial queue "ZaltWorkerQueue" that
// evaluates asynchronous requests; the newest request wins.
//
// Threads: create it, call calculate() and destroy it on the main thread; calculateSync() runs
// on any thread; the calculator reference is published atomically (the build attaches it on
// its own thread). Always owned by a shared_ptr (see create()).
class ZaltWorker final : public std::enable_shared_from_this<ZaltWorker> {
public:
    using Callback = std::function<void(const Calculator::MultilineResult &result)>;

    // A worker without calculator. With `mainThread` its operations run on the main thread,
    // each in a later turn of the event loop; otherwise on the queue's own thread.
    static std::shared_ptr<ZaltWorker> create(bool mainThread);

    ZaltWorker(const ZaltWorker &) = delete;
    ZaltWorker &operator=(const ZaltWorker &) = delete;

    // Null until a build attaches one, and again once the worker is torn down.
    std::shared_ptr<Calculator> calculator() const { return m_calculator.load(); }
    void setCalculator(std::shared_ptr<Calculator> calculator) { m_calculator.store(std::move(calculator)); }

    OperationQueue &operationQueue() { return m_queue; }
    // The text of the newest asynchronous request; empty before the first. Main thread.
    const std::optional<QString> &text() const { return m_text; }

    // Main thread. Cancels whatever the queue holds or runs and queues the evaluation of
    // `text` on a copy of `context`'s data (later changes to `context` do not reach it).
    // `callback` runs later on the main thread, at most once, and only if this is still the
    // newest request when the result arrives: a result of an older request is dropped even
    // when its text equals the newest one's. Without a calculator the call is ignored and
    // `callback` never runs.
    void calculate(const QString &text, const Context &context, Callback callback);

    // Any thread. Evaluates `text` on the caller's own `context` (which receives every write
    // of the run and is the result's context) under the engine-wide lock, so it waits for a
    // running asynchronous calculation and never overlaps a background writer. The queue is not
    // touched. Without a calculator: no lines and a new, empty context; `context` stays as it was.
    Calculator::MultilineResult calculateSync(const QString &text, const ContextPtr &context);

private:
    explicit ZaltWorker(bool mainThread);

    SharedReference<Calculator> m_calculator;
    OperationQueue m_queue;
    std::optional<QString> m_text;
    // Identity of the newest asynchronous request; results are matched by it, not by text.
    quint64 m_newestRequest = 0;
};

} // namespace zalt
