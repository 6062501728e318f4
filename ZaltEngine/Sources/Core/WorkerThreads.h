#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace zalt {

// Threads that stay: each keeps its compiled patterns and text iterators from one run (and one
// calculator) to the next, as the process does with the patterns. A task runs on an idle thread,
// or on a new one while there are fewer than kMaxThreads. Shared by the calculators of the
// process and never taken down: an idle thread holds nothing of any calculator.
class WorkerThreads {
public:
    // More threads than this gain nothing on a document: the run's own part (taking up the
    // results in order, storing them) stays.
    static constexpr int kMaxThreads = 7;

    static WorkerThreads &shared();

    // `task` on `count` threads. The threads are woken once the tasks are all in, so that the
    // caller goes on at once.
    void start(const std::function<void()> &task, int count);
    // At least `count` threads, those still to be made made by the first of them while the
    // caller goes on: they wait for tasks once they have started.
    void reserve(int count);
    // `task` on at most `most` threads that wait for work now, none made for it; how many.
    int lend(const std::function<void()> &task, int most);

private:
    WorkerThreads() = default;
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    int m_threads = 0;
    int m_idle = 0;
};

} // namespace zalt
