/*
 * Runs tasks on a process-wide pool: tasks wait in m_tasks under m_mutex, and each thread runs
 * serve() for ever, counting itself in m_idle while it waits on m_wake. start queues tasks and
 * makes threads while idle ones are fewer than the queue; reserve makes threads ahead of need;
 * lend queues only for threads already idle. m_threads counts threads made or being made and is
 * held to kMaxThreads.
 */
#include "WorkerThreads.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace zalt {

WorkerThreads &WorkerThreads::shared()
{
    // Made with new and never deleted, so the detached threads never outlive the object they use.
    static WorkerThreads *const threads = new WorkerThreads;
    return *threads;
}

void WorkerThreads::start(const std::function<void()> &task, int count)
{
    {
        const std::lock_guard lock(m_mutex);
        for (int i = 0; i < count; ++i) {
            m_tasks.push_back(task);
            // With 1 idle thread and 2 tasks now queued, a thread is made.
            if (m_idle < static_cast<int>(m_tasks.size()) && m_threads < kMaxThreads) {
                ++m_threads;
                std::thread([this] { serve(); }).detach();
            }
        }
    }
    m_wake.notify_all();
}

void WorkerThreads::reserve(int count)
{
    int added = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Counted before the threads exist, so concurrent calls cannot pass the cap: count 5 with
        // 2 threads adds 3.
        added = std::max(0, std::min(count, kMaxThreads) - m_threads);
        m_threads += added;
    }
    if (added == 0)
        return;
    const auto unmade = [this](int count) {
        const std::lock_guard lock(m_mutex);
        m_threads -= count;
    };
    try {
        // The first new thread makes the rest and then serves; a creation that fails takes the
        // threads still unmade back off m_threads.
        std::thread([this, added, unmade] {
            for (int made = 1; made < added; ++made) {
                try {
                    std::thread([this] { serve(); }).detach();
                } catch (const std::system_error &) {
                    unmade(added - made);
                    break;
                }
            }
            serve();
        }).detach();
    } catch (const std::system_error &) {
        unmade(added);
    }
}

int WorkerThreads::lend(const std::function<void()> &task, int most)
{
    int lent = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Only idle threads not already claimed by queued tasks: 3 idle and 1 queued with most 5
        // lends 2.
        lent = std::clamp(m_idle - static_cast<int>(m_tasks.size()), 0, most);
        for (int i = 0; i < lent; ++i)
            m_tasks.push_back(task);
    }
    if (lent > 0)
        m_wake.notify_all();
    return lent;
}

void WorkerThreads::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_tasks.empty(); });
        --m_idle;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        // Drops the task's captures before the lock is retaken, so a waiting thread holds nothing
        // of them.
        task = nullptr;
        lock.lock();
    }
}

} // namespace zalt
