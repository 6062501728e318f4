#include "Formatting/ZaltDateFormatter.h"

#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <mutex>

namespace zalt {

namespace {

// Formats wall-clock readings: the reading is given as a UTC instant, so the formatter itself
// works in UTC and every zone rule comes from DateCalendar.
std::unique_ptr<icu::DateFormat> utcFormatter(icu::DateFormat *format)
{
    std::unique_ptr<icu::DateFormat> owned(format);
    if (owned)
        owned->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    return owned;
}

std::optional<QString> formatted(const std::unique_ptr<icu::DateFormat> &formatter, double wall)
{
    if (!formatter)
        return std::nullopt;
    icu::UnicodeString text;
    formatter->format((wall + Date::kUnixToReference) * 1000.0, text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU's calendars span about ±2.9 × 10^5 years; far beyond them a date is not shown.
constexpr double kLargestWall = 8.64e15;

} // namespace

struct ZaltDateFormatter::Formatters {
    std::unique_ptr<icu::DateFormat> dateAndTime;
    std::unique_ptr<icu::DateFormat> time;
    std::unique_ptr<icu::DateFormat> date;
};

ZaltDateFormatter::ZaltDateFormatter(const QLocale &locale, std::shared_ptr<const platform::Clock> clock)
    : m_localeName(locale.name().toLatin1()), m_clock(std::move(clock))
{
}

ZaltDateFormatter::~ZaltDateFormatter() = default;

const ZaltDateFormatter::Formatters &ZaltDateFormatter::formatters()
{
    // Made for the first date: ICU's calendar and date pattern data are loaded only by documents
    // that show one.
    if (!m_formatters) {
        const icu::Locale icuLocale(m_localeName.constData());
        auto made = std::make_unique<Formatters>();
        made->dateAndTime = utcFormatter(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kShort, icu::DateFormat::kShort, icuLocale));
        made->time = utcFormatter(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
        made->date = utcFormatter(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icuLocale));
        m_formatters = std::move(made);
    }
    return *m_formatters;
}

std::optional<FormattedValue> ZaltDateFormatter::format(const Value &value, Context &)
{
    const std::optional<Date> date = value.date(keys::date);
    if (!date || !date->isValid())
        return std::nullopt;
    const QTimeZone zone = m_clock->timeZone();
    const double wall = DateCalendar::wallSeconds(*date, zone);
    if (!std::isfinite(wall) || std::fabs(wall) > kLargestWall)
        return std::nullopt;
    // A day alone shows as a date; a moment shows its time, at noon too.
    const bool hasTime = !value.hasAttribute(keys::dayOnly);
    const bool today = hasTime && DateCalendar::isSameDay(*date, m_clock->now(), zone);
    // An ICU date format keeps a calendar it works in: one call at a time.
    const std::lock_guard lock(m_mutex);
    const Formatters &formatters = this->formatters();
    if (!hasTime)
        return FormattedValue(formatted(formatters.date, wall));
    if (today)
        return FormattedValue(formatted(formatters.time, wall));
    return FormattedValue(formatted(formatters.dateAndTime, wall), formatted(formatters.date, wall));
}

} // namespace zalt
