#include "Dates/DateCalendar.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace zalt {

namespace {

constexpr double kDay = 86400;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The wall-clock reading (as seconds since the reference date) of a UTC date and time.
double readingOf(const QDate &date, const QTime &time)
{
    const QDateTime utc(date, time, Qt::UTC);
    return static_cast<double>(utc.toMSecsSinceEpoch()) / 1000.0 - Date::kUnixToReference;
}

QDateTime utcDateTime(double wall)
{
    return Date::fromSecondsSinceReferenceDate(wall).toDateTime();
}

} // namespace

int DateCalendar::offsetAt(const QTimeZone &zone, Date instant)
{
    if (!zone.isValid() || !instant.isValid())
        return 0;
    const QDateTime at = instant.toDateTime();
    return at.isValid() ? zone.offsetFromUtc(at) : 0;
}

double DateCalendar::wallSeconds(Date instant, const QTimeZone &zone)
{
    if (!instant.isValid())
        return kNaN;
    return instant.secondsSinceReferenceDate() + offsetAt(zone, instant);
}

Date DateCalendar::fromWallSeconds(double wall, const QTimeZone &zone)
{
    if (!std::isfinite(wall))
        return Date::fromSecondsSinceReferenceDate(kNaN);
    // Real zones change their offset at most once within a day, so the offsets a day before, at
    // and a day after the reading cover every instant that can show it.
    const int before = offsetAt(zone, Date::fromSecondsSinceReferenceDate(wall - kDay));
    const int offsets[] = {before, offsetAt(zone, Date::fromSecondsSinceReferenceDate(wall)),
                           offsetAt(zone, Date::fromSecondsSinceReferenceDate(wall + kDay))};
    bool found = false;
    double best = 0;
    for (const int offset : offsets) {
        const double candidate = wall - offset;
        if (wallSeconds(Date::fromSecondsSinceReferenceDate(candidate), zone) != wall)
            continue;
        if (!found || candidate < best)
            best = candidate;
        found = true;
    }
    return Date::fromSecondsSinceReferenceDate(found ? best : wall - before);
}

Date DateCalendar::fromWallClock(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid())
        return Date::fromSecondsSinceReferenceDate(kNaN);
    return fromWallSeconds(readingOf(date, time), zone);
}

QDate DateCalendar::wallDate(Date instant, const QTimeZone &zone)
{
    return utcDateTime(wallSeconds(instant, zone)).date();
}

QTime DateCalendar::wallTime(Date instant, const QTimeZone &zone)
{
    return utcDateTime(wallSeconds(instant, zone)).time();
}

Date DateCalendar::atNoon(Date date, const QTimeZone &zone)
{
    const double wall = wallSeconds(date, zone);
    return fromWallSeconds(std::floor(wall / kDay) * kDay + kDay / 2, zone);
}

bool DateCalendar::isSameDay(Date a, Date b, const QTimeZone &zone)
{
    const double wallA = wallSeconds(a, zone);
    const double wallB = wallSeconds(b, zone);
    if (!std::isfinite(wallA) || !std::isfinite(wallB))
        return false;
    return std::floor(wallA / kDay) == std::floor(wallB / kDay);
}

Date DateCalendar::addingWallSeconds(Date date, double seconds, const QTimeZone &zone)
{
    return fromWallSeconds(wallSeconds(date, zone) + seconds, zone);
}

Date DateCalendar::convert(Date date, const QTimeZone &from, const QTimeZone &to, const QTimeZone &local)
{
    // The reading in `local` is a reading of `from`: find the moment it stands for, read that
    // moment in `to`, and give the instant that shows this reading in `local`.
    const Date moment = fromWallSeconds(wallSeconds(date, local), from);
    return fromWallSeconds(wallSeconds(moment, to), local);
}

} // namespace zalt
