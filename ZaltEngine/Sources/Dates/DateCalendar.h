#pragma once

#include "ZaltEngine/Value.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace zalt {

// Calendar operations on dates, in a given time zone (the engine passes its clock's zone, the
// zone results are shown in).
//
// A "wall-clock reading" is what a clock on the wall of the zone shows at an instant, written as
// seconds since 2001-01-01 00:00 as if that reading were UTC: every day of the wall-clock time
// line has exactly 86400 seconds, whatever the zone's daylight-saving changes. Date arithmetic in
// whole days happens on this line, so that noon plus one day is noon again across a change.
//
// A NaN date gives a NaN reading and back; an invalid zone counts as UTC. Pure functions,
// callable from any thread.
class DateCalendar {
public:
    // Seconds east of UTC in force in `zone` at `instant` (0 for NaN or an invalid zone).
    static int offsetAt(const QTimeZone &zone, Date instant);

    static double wallSeconds(Date instant, const QTimeZone &zone);
    // The instant that shows `wall` in `zone`. A reading that a forward change skips is read with
    // the offset before the change (so it lands the length of the gap later); a reading that a
    // backward change repeats gives the earlier instant.
    static Date fromWallSeconds(double wall, const QTimeZone &zone);
    // The instant of `date` at `time` in `zone` (the rules of fromWallSeconds); NaN when the date
    // or the time is invalid.
    static Date fromWallClock(const QDate &date, const QTime &time, const QTimeZone &zone);
    // The calendar day and the time of day that `instant` shows in `zone`; an invalid date and
    // time for NaN.
    static QDate wallDate(Date instant, const QTimeZone &zone);
    static QTime wallTime(Date instant, const QTimeZone &zone);

    // 12:00:00 of the day `date` falls on in `zone`.
    static Date atNoon(Date date, const QTimeZone &zone);
    // Whether both instants fall on the same calendar day in `zone`; false when either is NaN.
    static bool isSameDay(Date a, Date b, const QTimeZone &zone);
    // `seconds` added on the wall-clock time line of `zone`.
    static Date addingWallSeconds(Date date, double seconds, const QTimeZone &zone);

    // Moves a date read in one zone into another, with the offsets in force at the date's own
    // instant. Dates are shown in `local`, so a date carrying the zone `from` is an instant whose
    // reading in `local` is the wall-clock reading of `from`; the result's reading in `local` is
    // the reading of `to` at the same moment.
    static Date convert(Date date, const QTimeZone &from, const QTimeZone &to, const QTimeZone &local);
};

} // namespace zalt
