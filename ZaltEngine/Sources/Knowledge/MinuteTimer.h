#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

namespace zalt {

// The repeating 60-second timer behind the calculator's minute clock. Made on, ticking on and
// to be deleted on the thread whose event loop runs it (the main thread); the calculator holds it
// and hands it to deleteLater() when it goes.
class MinuteTimer final : public QObject {
public:
    static constexpr int kIntervalMs = 60000;

    // Starts at once; the first tick comes one interval later.
    explicit MinuteTimer(std::function<void()> tick, QObject *parent = nullptr);

    // Any thread: no tick runs after this returns, and the timer stops on its own thread.
    void stop();
    bool isActive() const { return m_active.load(); }

private:
    std::function<void()> m_tick;
    QTimer m_timer;
    std::atomic<bool> m_active{true};
};

} // namespace zalt
