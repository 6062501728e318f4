#pragma once

#include <QDateTime>

namespace platform {

// A point in time: seconds since the reference date, 1 January 2001 00:00:00 UTC, as a double,
// the count the engine's date values and calendar arithmetic use. It may hold NaN (a failed
// date computation); such a date equals nothing, itself included.
class Date {
public:
    // Seconds between the Unix epoch and the reference date.
    static constexpr double kUnixToReference = 978307200.0;

    constexpr Date() = default;
    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixTime(double seconds) { return Date(seconds - kUnixToReference); }
    static Date fromDateTime(const QDateTime &dateTime);

    constexpr double secondsSinceReferenceDate() const { return m_seconds; }
    constexpr double unixTime() const { return m_seconds + kUnixToReference; }
    bool isValid() const;
    // Millisecond precision; an invalid QDateTime when the date is NaN or out of range.
    QDateTime toDateTime() const;
    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }

    constexpr bool operator==(const Date &other) const { return m_seconds == other.m_seconds; }
    constexpr bool operator<(const Date &other) const { return m_seconds < other.m_seconds; }

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};

} // namespace platform
