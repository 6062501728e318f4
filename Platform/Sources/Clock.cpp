#include "Platform/Clock.h"

#include <QDateTime>

#include <chrono>
#include <mutex>

namespace platform {

Date SystemClock::now() const
{
    return Date::fromUnixTime(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QTimeZone SystemClock::timeZone() const
{
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count() +
                         1; // never 0
    std::lock_guard lock(m_mutex);
    if (m_zoneReadAt == 0 || nowMs - m_zoneReadAt >= 1000) {
        m_zone = QTimeZone::systemTimeZone();
        m_zoneReadAt = nowMs;
    }
    return m_zone;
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

std::shared_ptr<FixedClock> makeFixedClock(const QString &now, const QString &zoneId)
{
    const QTimeZone zone = zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneId.toUtf8());
    if (!zone.isValid())
        return nullptr;
    if (now.isEmpty())
        return std::make_shared<FixedClock>(SystemClock().now(), zone);
    QDateTime parsed = QDateTime::fromString(now, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return nullptr;
    // Without an offset of its own, the reading is the zone's wall clock.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), zone);
    if (!parsed.isValid())
        return nullptr;
    return std::make_shared<FixedClock>(Date::fromDateTime(parsed), zone);
}

} // namespace platform
