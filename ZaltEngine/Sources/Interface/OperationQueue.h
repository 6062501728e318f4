#pragma once

#include "Calculator/CancelableOperation.h"

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace zalt {

// One unit of work of an OperationQueue: ready, then executing, then finished; or straight
// from ready to finished when it was cancelled before the queue started it. Every operation
// that a queue starts reaches finished, so the queue never stalls.
class ConcurrentOperation : public CancelableOperation {
public:
    enum class State { ready, executing, finished };

    ConcurrentOperation() = default;
    ConcurrentOperation(const ConcurrentOperation &) = delete;
    ConcurrentOperation &operator=(const ConcurrentOperation &) = delete;

    State state() const { return m_state.load(); }
    bool isCanceled() const override { return m_canceled.load(); }
    // Any thread. Work that has begun notices it at its next check of isCancelled().
    void cancel() { m_canceled = true; }

    // Called once by the queue, on the queue's thread: finishes at once when cancelled,
    // otherwise runs main() between executing and finished.
    void start();

protected:
    virtual void main() = 0;

private:
    std::atomic<State> m_state{State::ready};
    std::atomic<bool> m_canceled{false};
};

// A serial queue of operations, run one at a time in the order they were added.
//
// A worker-thread queue runs its operations on a thread of its own (named after the queue),
// started with the first operation. A main-thread queue runs each operation in a later turn of
// the main thread's event loop (see MainThread.h). Add, cancel and wait on the thread that owns
// the queue (the main thread).
//
// Destroying the queue cancels what it holds. A worker-thread queue then waits for a running
// operation to notice the cancellation, unless it is destroyed on its own thread (the last
// owner let go there), in which case the thread drains the cancelled rest and ends on its own.
class OperationQueue {
public:
    enum class Mode { workerThread, mainThread };

    OperationQueue(const QString &name, Mode mode);
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    const QString &name() const { return m_name; }
    Mode mode() const { return m_mode; }

    void addOperation(std::shared_ptr<ConcurrentOperation> operation);
    // Cancels every operation that waits or runs.
    void cancelAllOperations();
    // Returns once every operation added so far has finished. A main-thread queue runs its
    // waiting operations now, on the calling (main) thread. Never call it from an operation.
    void waitUntilAllOperationsAreFinished();
    // Operations that wait or run.
    int operationCount() const;

private:
    struct State;

    const QString m_name;
    const Mode m_mode;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace zalt
