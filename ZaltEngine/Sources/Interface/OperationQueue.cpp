#include "Interface/OperationQueue.h"

#include "Core/MainThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>

namespace zalt {

void ConcurrentOperation::start()
{
    if (isCanceled()) {
        m_state = State::finished;
        return;
    }
    m_state = State::executing;
    main();
    m_state = State::finished;
}

struct OperationQueue::State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<ConcurrentOperation>> waiting;
    std::shared_ptr<ConcurrentOperation> running;
    bool closing = false;

    // Takes the next operation and marks it running; null when none waits.
    std::shared_ptr<ConcurrentOperation> takeNext()
    {
        std::lock_guard lock(mutex);
        if (waiting.empty())
            return nullptr;
        running = std::move(waiting.front());
        waiting.pop_front();
        return running;
    }

    void runOne(const std::shared_ptr<ConcurrentOperation> &operation)
    {
        operation->start();
        {
            std::lock_guard lock(mutex);
            running.reset();
        }
        changed.notify_all();
    }
};

OperationQueue::OperationQueue(const QString &name, Mode mode)
    : m_name(name), m_mode(mode), m_state(std::make_shared<State>())
{
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closing = true;
        for (const auto &operation : m_state->waiting)
            operation->cancel();
        if (m_state->running)
            m_state->running->cancel();
    }
    m_state->changed.notify_all();

    if (m_mode == Mode::mainThread) {
        // The posted turns find the state gone; finish what still waits here.
        while (std::shared_ptr<ConcurrentOperation> operation = m_state->takeNext())
            m_state->runOne(operation);
        return;
    }
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // the thread holds the state and drains it
        else
            m_thread.join();
    }
}

void OperationQueue::addOperation(std::shared_ptr<ConcurrentOperation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->waiting.push_back(std::move(operation));
    }

    if (m_mode == Mode::mainThread) {
        postToMainThread([weakState = std::weak_ptr<State>(m_state)] {
            const std::shared_ptr<State> state = weakState.lock();
            if (!state)
                return;
            // A wait on the main thread may have run this turn's operation already.
            if (std::shared_ptr<ConcurrentOperation> next = state->takeNext())
                state->runOne(next);
        });
        return;
    }

    m_state->changed.notify_all();
    if (m_thread.joinable())
        return;
    m_thread = std::thread([state = m_state, threadName = m_name.left(15).toUtf8()] {
        pthread_setname_np(pthread_self(), threadName.constData());
        for (;;) {
            std::shared_ptr<ConcurrentOperation> operation;
            {
                std::unique_lock lock(state->mutex);
                state->changed.wait(lock, [&] { return state->closing || !state->waiting.empty(); });
                if (state->waiting.empty())
                    return; // closing, and nothing left to finish
                operation = std::move(state->waiting.front());
                state->waiting.pop_front();
                state->running = operation;
            }
            state->runOne(operation);
            // Released outside the lock: the operation may hold the last reference to a calculator.
            operation.reset();
        }
    });
}

void OperationQueue::cancelAllOperations()
{
    std::lock_guard lock(m_state->mutex);
    for (const auto &operation : m_state->waiting)
        operation->cancel();
    if (m_state->running)
        m_state->running->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (m_mode == Mode::mainThread) {
        while (std::shared_ptr<ConcurrentOperation> operation = m_state->takeNext())
            m_state->runOne(operation);
        return;
    }
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [&] { return m_state->waiting.empty() && !m_state->running; });
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->waiting.size()) + (m_state->running ? 1 : 0);
}

} // namespace zalt
