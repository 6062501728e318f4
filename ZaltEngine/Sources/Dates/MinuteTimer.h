#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace zalt {

// The repeating 60-second timer behind the calculator's minute clock. The timer lives on the
// main thread (the one that owns the QCoreApplication): start() queues its creation there, and
// every tick runs there. The tick must not wait for anything (the calculator hands its work to
// the thread pool).
//
// stop() is for good, also for a start still queued: once it has returned, no tick runs. Start
// and stop are ordered by the timer's own lock. Without an application nothing ever ticks.
//
// Threads: start(), stop() and isActive() from any thread. Always owned by a shared_ptr (the
// queued start and the ticks hold it weakly).
class MinuteTimer final : public std::enable_shared_from_this<MinuteTimer> {
public:
    static constexpr int kIntervalMs = 60000;

    explicit MinuteTimer(std::function<void()> tick);
    ~MinuteTimer();
    MinuteTimer(const MinuteTimer &) = delete;
    MinuteTimer &operator=(const MinuteTimer &) = delete;

    // Queues the creation of the timer on the main thread; its first tick comes one interval
    // after that. Nothing when started already or stopped.
    void start();
    void stop();
    // Whether the timer exists and runs: false until the main thread has made it, and after
    // stop().
    bool isActive() const;

private:
    void startOnMainThread();
    void fire();

    const std::function<void()> m_tick;
    mutable std::mutex m_mutex;
    // Made, running and deleted on the main thread; the pointer is guarded by m_mutex.
    QTimer *m_timer = nullptr;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace zalt
