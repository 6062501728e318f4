// The calculator's clock: "current_time" and "current_time_zone" in the global context and the
// minute clock that keeps "current_time" fresh.
#include "Calculator.h"
#include "MinuteTimer.h"

#include "Platform/Clock.h"
#include "ZaltEngine/EngineLog.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zalt {

void Calculator::initializeDates()
{
    Context &global = context();
    {
        // A currency-rate installation started by the step before may write the same context.
        std::lock_guard lock(m_engineLock);
        global.setValue(Context::currentTimeKey, m_clock->now());
        global.setValue(Context::currentTimeZoneKey, m_clock->timeZone());
    }
    // The clock ticks on the main thread; the set-up may run elsewhere, and in main-thread mode
    // the start waits until the whole build has returned.
    if (!QCoreApplication::instance()) {
        qCDebug(lcZaltEngine, "No application event loop: the minute clock does not run");
        return;
    }
    m_minuteTimer->start();
}

bool Calculator::minuteTimerActive() const
{
    return m_minuteTimer->isActive();
}

void Calculator::minuteTimerDing()
{
    // The main thread never waits for a calculation: the update takes the engine-wide lock on a
    // thread of the pool. The pool holds the calculator only weakly.
    QThreadPool::globalInstance()->start([weak = weak_from_this()] {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->updateCurrentTime();
    });
}

void Calculator::updateCurrentTime()
{
    if (m_stopped.load())
        return;
    Context &global = context();
    std::lock_guard lock(m_engineLock);
    // Read under the lock: of two updates, the later one writes the later time.
    const platform::Date now = m_clock->now();
    const QTimeZone zone = m_clock->timeZone();
    global.syncUpdate([&] {
        global.setValue(Context::currentTimeKey, now);
        // The local zone follows the system setting: a change shows at the next tick.
        if (global.currentTimeZone() != zone)
            global.setValue(Context::currentTimeZoneKey, zone);
    });
}

} // namespace zalt
