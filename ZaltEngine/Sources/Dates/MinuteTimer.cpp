#include "Dates/MinuteTimer.h"

#include "Core/MainThread.h"

#include <QTimer>

namespace zalt {

MinuteTimer::MinuteTimer(std::function<void()> tick) : m_tick(std::move(tick))
{
}

MinuteTimer::~MinuteTimer()
{
    // Deleting stops it; deleteLater() may be called from any thread.
    if (m_timer)
        m_timer->deleteLater();
}

void MinuteTimer::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started || m_stopped)
            return;
        m_started = true;
    }
    postToMainThread([weak = weak_from_this()] {
        if (const std::shared_ptr<MinuteTimer> timer = weak.lock())
            timer->startOnMainThread();
    });
}

void MinuteTimer::startOnMainThread()
{
    std::lock_guard lock(m_mutex);
    if (m_stopped || m_timer)
        return;
    m_timer = new QTimer();
    m_timer->setInterval(kIntervalMs);
    m_timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [weak = weak_from_this()] {
        if (const std::shared_ptr<MinuteTimer> timer = weak.lock())
            timer->fire();
    });
    m_timer->start();
}

void MinuteTimer::fire()
{
    // Under the lock, so that no tick runs once stop() has returned; the tick only hands work on.
    std::lock_guard lock(m_mutex);
    if (!m_stopped && m_tick)
        m_tick();
}

void MinuteTimer::stop()
{
    QTimer *timer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        timer = std::exchange(m_timer, nullptr);
    }
    if (timer)
        timer->deleteLater();
}

bool MinuteTimer::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_timer && !m_stopped;
}

} // namespace zalt
