/*
 * Turns the context's "current_time" and "current_time_zone" entries, or the arguments given, into
 * day, date and time-zone values. noonToday() is the common start of "today", "yesterday" and
 * "tomorrow": it records the dependency on "current_time" before reading it, then places that
 * day's noon in the clock's zone. noonMoved() shifts that noon by whole wall-clock days. The clock
 * is asked only for its zone, and the present moment is read only from the context. GmtFunction
 * and FromUnixTimeFunction work from their arguments alone and record no dependency.
 */
#include "Functions/DateFunctions.h"

#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"
#include "Units/TimeCounts.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {

// Seconds in one day: noonMoved() multiplies the day count by it, so -1 moves noon back 86400
// wall-clock seconds.
constexpr double kDay = 86400;
// QTimeZone refuses fixed offsets beyond these.
constexpr qint64 kLargestOffset = 14 * 3600;

// Noon of the day of "current_time", recording the dependency on it first.
std::optional<Date> noonToday(Context &context, const platform::Clock &clock)
{
    // The dependency is recorded before the read and even when the date then proves missing or
    // invalid, so a line left empty is recomputed once a date arrives.
    context.addDependencyOn(Context::currentTimeKey);
    const IsEquatable now = context.value(Context::currentTimeKey);
    const Date *date = now.date();
    if (!date || !date->isValid())
        return std::nullopt;
    // The day is taken in the clock's zone, so it begins at that zone's midnight.
    return DateCalendar::atNoon(*date, clock.timeZone());
}

std::optional<Value> noonMoved(Context &context, const platform::Clock &clock, double days)
{
    const std::optional<Date> noon = noonToday(context, clock);
    if (!noon)
        return std::nullopt;
    // Wall seconds are counted on the local clock face, so one day forward across a
    // daylight-saving change still lands on 12:00 rather than 11:00 or 13:00.
    return Value::fromDay(DateCalendar::addingWallSeconds(*noon, days * kDay, clock.timeZone()));
}

} // namespace

TodayFunction::TodayFunction(std::shared_ptr<const platform::Clock> clock, QString id, QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_clock(std::move(clock))
{
}

std::optional<Value> TodayFunction::evaluate(const QList<Value> &, Context &context)
{
    const std::optional<Date> noon = noonToday(context, *m_clock);
    return noon ? std::optional<Value>(Value::fromDay(*noon)) : std::nullopt;
}

YesterdayFunction::YesterdayFunction(std::shared_ptr<const platform::Clock> clock, QString id,
                                     QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_clock(std::move(clock))
{
}

std::optional<Value> YesterdayFunction::evaluate(const QList<Value> &, Context &context)
{
    return noonMoved(context, *m_clock, -1);
}

TomorrowFunction::TomorrowFunction(std::shared_ptr<const platform::Clock> clock, QString id,
                                   QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_clock(std::move(clock))
{
}

std::optional<Value> TomorrowFunction::evaluate(const QList<Value> &, Context &context)
{
    return noonMoved(context, *m_clock, 1);
}

std::optional<Value> TimeFunction::evaluate(const QList<Value> &, Context &context)
{
    context.addDependencyOn(Context::currentTimeKey);
    const IsEquatable now = context.value(Context::currentTimeKey);
    // A missing date gives the empty value rather than nullopt, so the zone can still be attached
    // below.
    Value result = now.date() ? Value::fromDate(*now.date()) : Value();
    // The zone is read without a dependency, as the header says.
    if (const std::optional<QTimeZone> zone = context.currentTimeZone())
        result = result.with(*zone, keys::timeZone);
    return result;
}

std::optional<Value> LocalTimeZoneFunction::evaluate(const QList<Value> &, Context &context)
{
    context.addDependencyOn(Context::currentTimeZoneKey);
    const std::optional<QTimeZone> zone = context.currentTimeZone();
    if (!zone)
        return std::nullopt;
    return Value::fromTimeZone(*zone);
}

std::optional<Value> GmtFunction::evaluate(const QList<Value> &arguments, Context &)
{
    // The starting zone; an argument without a decimal leaves it unchanged.
    QTimeZone zone("GMT");
    if (!arguments.isEmpty()) {
        if (const Decimal *hours = arguments.front().decimal()) {
            // Hours become whole seconds: 5.75 gives 20700 and -14 gives -50400, both kept; 15
            // gives 54000, which is beyond the limit and makes the call empty.
            const std::optional<std::int64_t> offset =
                Decimal::multiply(*hours, TimeCounts::hour()).toInt64();
            if (!offset || *offset < -kLargestOffset || *offset > kLargestOffset)
                return std::nullopt;
            // QTimeZone's int constructor builds a fixed offset from UTC in seconds.
            zone = QTimeZone(static_cast<int>(*offset));
        }
    }
    // This checks both the named GMT zone and the fixed-offset zone.
    if (!zone.isValid())
        return std::nullopt;
    return Value::fromTimeZone(zone);
}

FromUnixTimeFunction::FromUnixTimeFunction(std::shared_ptr<const platform::Clock> clock, QString id,
                                           QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_clock(std::move(clock))
{
}

std::optional<Value> FromUnixTimeFunction::evaluate(const QList<Value> &arguments, Context &)
{
    if (arguments.size() != 1)
        return std::nullopt;
    const Decimal *timestamp = arguments.front().decimal();
    if (!timestamp)
        return std::nullopt;
    // Only the timestamp's whole-second reading is used; a number without a 64-bit integer reading
    // makes the call empty.
    const std::optional<std::int64_t> seconds = timestamp->toInt64();
    if (!seconds)
        return std::nullopt;
    // The UTC reading of the moment, shown as the local wall clock: the instant whose local
    // reading it is, with the local offset in force then.
    const Date moment = Date::fromUnixTime(static_cast<double>(*seconds));
    // The UTC seconds count is read as a wall-clock time in the clock's zone: timestamp 0,
    // midnight UTC, becomes midnight on the local clock.
    return Value::fromDate(
        DateCalendar::fromWallSeconds(moment.secondsSinceReferenceDate(), m_clock->timeZone()));
}

} // namespace zalt
