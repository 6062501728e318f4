#include "Operations/DateOperations.h"

#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <cmath>

namespace zalt {

namespace {

// The units whose lengths are whole days: they move a date along the wall clock.
bool countsDays(const Value &amount)
{
    const QString *unit = amount.unit();
    return unit && (*unit == QLatin1String("day") || *unit == QLatin1String("week") ||
                    *unit == QLatin1String("month") || *unit == QLatin1String("year"));
}

// The date operand moved by the other operand, `sign` = -1 subtracting; empty when the other
// operand is no amount of time. A day alone moved by whole days, weeks, months or years is a day
// alone ("today + 3 days"); moved by anything else it is a moment ("today + 36 h").
std::optional<Value> moved(const Value &dateValue, Date date, const Value &amount, double sign,
                           const UnitConverter &converter, const platform::Clock &clock, Context &context)
{
    const std::optional<Value> seconds = converter.convert(amount, QStringLiteral("second"), context);
    if (!seconds)
        return std::nullopt;
    const Decimal *count = seconds->decimal();
    // A length or a currency converts to the not-a-number decimal: no amount of time.
    if (!count || count->isNaN())
        return std::nullopt;
    const double whole = count->rounded(0, platform::RoundingMode::Down).toDouble();
    if (!std::isfinite(whole))
        return std::nullopt;
    const double shift = sign * whole;
    const bool days = countsDays(amount);
    const Date result =
        days ? DateCalendar::addingWallSeconds(date, shift, clock.timeZone()) : date.addingSeconds(shift);
    const bool dayOnly = dateValue.hasAttribute(keys::dayOnly) && days && std::fmod(whole, 86400.0) == 0;
    return dayOnly ? Value::fromDay(result) : Value::fromDate(result);
}

} // namespace

std::optional<Value> DateAndDecimalAdditionOperation::calculate(const Value &lhs, const Value &rhs,
                                                                Context &context)
{
    const std::optional<Date> left = lhs.date(keys::date);
    const std::optional<Date> right = rhs.date(keys::date);
    if (left && right)
        return Value::fromDecimal(Decimal::notANumber());
    if (left)
        return moved(lhs, *left, rhs, 1, m_unitConverter, *m_clock, context);
    if (right)
        return moved(rhs, *right, lhs, 1, m_unitConverter, *m_clock, context);
    return std::nullopt;
}

std::optional<Value> DateAndDecimalSubtractionOperation::calculate(const Value &lhs, const Value &rhs,
                                                                   Context &context)
{
    const std::optional<Date> left = lhs.date(keys::date);
    const std::optional<Date> right = rhs.date(keys::date);
    if (left && right)
        return std::nullopt;
    if (left)
        return moved(lhs, *left, rhs, -1, m_unitConverter, *m_clock, context);
    return std::nullopt;
}

std::optional<Value> DateSubtractionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<Date> left = lhs.date(keys::date);
    const std::optional<Date> right = rhs.date(keys::date);
    if (!left || !right)
        return std::nullopt;
    const QTimeZone zone = m_clock->timeZone();
    const double interval = DateCalendar::wallSeconds(*left, zone) - DateCalendar::wallSeconds(*right, zone);
    static const struct {
        const char *unit;
        double seconds;
    } units[] = {{"year", 31536000}, {"month", 2592000}, {"week", 604800}, {"day", 86400},
                 {"hour", 3600},     {"minute", 60},     {"second", 1}};
    for (const auto &unit : units) {
        if (std::fabs(interval / unit.seconds) >= 1.0)
            return Value::fromDouble(interval / unit.seconds)
                .with(IsEquatable(QString::fromLatin1(unit.unit)), keys::unit);
    }
    return Value::fromDouble(interval).with(IsEquatable(QStringLiteral("second")), keys::unit);
}

std::optional<Value> TimeZoneConversionOperation::calculate(const Value &lhs, const Value &rhs, Context &)
{
    const std::optional<Date> date = lhs.date(keys::date);
    const std::optional<QTimeZone> to = rhs.timeZone(keys::timeZone);
    if (!date || !to)
        return std::nullopt;
    // A date written without a zone ("10:30 in PST") is a local time: converting it from the
    // local zone gives what the user asks; only tagging it with the target zone would show the
    // same wall clock as if the zones agreed.
    const QTimeZone local = m_clock->timeZone();
    const QTimeZone from = lhs.timeZone(keys::timeZone).value_or(local);
    const Date converted = DateCalendar::convert(*date, from, *to, local);
    return Value::fromDate(converted).with(*to, keys::timeZone);
}

} // namespace zalt
