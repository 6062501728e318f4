// The calculator's clock: "current_time" and "current_time_zone" in the global context and the
// minute clock that keeps "current_time" fresh.
#include "Calculator.h"
#include "MinuteTimer.h"
#include "Platform/Clock.h"
#include "ZaltEngine/EngineLog.h"

#include <QCoreApplication>

namespace zalt {

std::shared_ptr<platform::Clock> Calculator::clock()
{
    if (!m_clock)
        m_clock = platform::defaultClock();
    return m_clock;
}

void Calculator::setClock(std::shared_ptr<platform::Clock> clock)
{
    m_clock = std::move(clock);
}

void Calculator::initializeDates()
{
    const std::shared_ptr<platform::Clock> source = clock();
    Context &global = context();
    {
        // A currency-rate installation started by the step before may write the same context.
        std::lock_guard lock(global.monitor());
        global.setValue(Context::currentTimeKey, source->now());
        global.setValue(Context::currentTimeZoneKey, source->timeZone());
    }
    // The clock ticks on the main thread; the set-up may run elsewhere, and in main-thread mode
    // the start waits until the whole build has returned.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        qCDebug(lcZaltEngine, "No application event loop: the minute clock does not run");
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [weak = weak_from_this()] {
            if (const std::shared_ptr<Calculator> calculator = weak.lock())
                calculator->startMinuteTimer();
        },
        Qt::QueuedConnection);
}

void Calculator::startMinuteTimer()
{
    std::lock_guard lock(m_minuteTimerMutex);
    if (m_stopped.load() || m_minuteTimer)
        return;
    // The timer holds the calculator weakly: a dropped calculator stops ticking.
    auto *timer = new MinuteTimer([weak = weak_from_this()] {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->minuteTimerDing();
    });
    m_minuteTimer = std::shared_ptr<MinuteTimer>(timer, [](MinuteTimer *t) {
        t->stop();
        t->deleteLater();
    });
}

void Calculator::stopMinuteTimer()
{
    std::shared_ptr<MinuteTimer> timer;
    {
        std::lock_guard lock(m_minuteTimerMutex);
        timer = m_minuteTimer;
    }
    if (timer)
        timer->stop();
}

bool Calculator::minuteTimerActive() const
{
    std::lock_guard lock(m_minuteTimerMutex);
    return m_minuteTimer && m_minuteTimer->isActive();
}

void Calculator::minuteTimerDing()
{
    if (m_stopped.load())
        return;
    Context &global = context();
    const std::shared_ptr<platform::Clock> source = clock();
    const platform::Date now = source->now();
    const QTimeZone zone = source->timeZone();
    std::lock_guard lock(global.monitor());
    global.syncUpdate([&] {
        global.setValue(Context::currentTimeKey, now);
        // The local zone follows the system setting: a change shows at the next tick.
        if (global.currentTimeZone() != zone)
            global.setValue(Context::currentTimeZoneKey, zone);
    });
}

} // namespace zalt
