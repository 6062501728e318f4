#include "MinuteTimer.h"

namespace zalt {

MinuteTimer::MinuteTimer(std::function<void()> tick, QObject *parent)
    : QObject(parent), m_tick(std::move(tick))
{
    m_timer.setInterval(kIntervalMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_active.load())
            m_tick();
    });
    m_timer.start();
}

void MinuteTimer::stop()
{
    m_active = false;
    QMetaObject::invokeMethod(
        this, [this] { m_timer.stop(); }, Qt::AutoConnection);
}

} // namespace zalt
