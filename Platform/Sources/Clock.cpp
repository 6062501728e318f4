#include "Platform/Clock.h"

#include <QDateTime>

#include <mutex>

namespace platform {

Date SystemClock::now() const
{
    return Date::fromUnixTime(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QTimeZone SystemClock::timeZone() const
{
    return QTimeZone::systemTimeZone();
}

FixedClock::FixedClock(Date now, QTimeZone zone)
    : m_seconds(now.secondsSinceReferenceDate()), m_zone(std::move(zone))
{
}

Date FixedClock::now() const
{
    return Date::fromSecondsSinceReferenceDate(m_seconds.load());
}

QTimeZone FixedClock::timeZone() const
{
    return m_zone;
}

void FixedClock::setNow(Date now)
{
    m_seconds.store(now.secondsSinceReferenceDate());
}

void FixedClock::advance(double seconds)
{
    double current = m_seconds.load();
    while (!m_seconds.compare_exchange_weak(current, current + seconds)) {
    }
}

namespace {
std::mutex &clockMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<Clock> &clockSlot()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

std::shared_ptr<Clock> defaultClock()
{
    std::lock_guard lock(clockMutex());
    return clockSlot();
}

void setDefaultClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(clockMutex());
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

} // namespace platform
