#pragma once

#include "Platform/Date.h"

#include <QTimeZone>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {

// Where the engine reads the current time and the local time zone. Every reader of
// "now" goes through a Clock, so tests and tools can fix both. Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual QTimeZone timeZone() const = 0;
};

// The machine's clock and time zone. The zone follows the system setting, read again at most
// once a second (reading it touches the file system, and the engine asks for every date line).
class SystemClock final : public Clock {
public:
    Date now() const override;
    QTimeZone timeZone() const override;

private:
    mutable std::mutex m_mutex;
    mutable QTimeZone m_zone;
    mutable qint64 m_zoneReadAt = 0; // milliseconds of a steady clock; 0: never read
};

// A clock that stands still at a set instant, in a set zone, until moved.
class FixedClock final : public Clock {
public:
    FixedClock(Date now, QTimeZone zone);
    Date now() const override;
    QTimeZone timeZone() const override;
    void setNow(Date now);
    void advance(double seconds);

private:
    std::atomic<double> m_seconds;
    const QTimeZone m_zone;
};

// A standing clock for tools and tests (their --now and --tz options): `zoneId` is an IANA
// zone (empty: the system's zone); `now` is an ISO 8601 date and time ("2026-03-28T09:00:00",
// read in that zone, or with its own offset: "...Z", "...+01:00"; empty: the present moment).
// Null when either does not parse.
std::shared_ptr<FixedClock> makeFixedClock(const QString &now, const QString &zoneId);

} // namespace platform
