#pragma once

#include "Formatting/ValueFormatter.h"

#include <QLocale>

#include <memory>
#include <mutex>

namespace platform {
class Clock;
}

namespace zalt {

// Shows a date value in the locale's short styles, as the clock's time zone reads it (a value's
// own "time_zone" plays no part: such dates already read as their zone's wall clock there):
// - only the date when the time is 12:00 to the minute (the form of a date without time);
// - otherwise only the time when the date is today (by the clock's present moment);
// - otherwise date and time, with the date alone as the short text.
// Nothing for a value without a date, or with a date that is not a number. Records no
// dependency. The locale's formatters are made once, for the first date shown; used under the
// engine-wide lock, on one or several threads (the formatters take turns).
class ZaltDateFormatter final : public ValueFormatter {
public:
    ZaltDateFormatter(const QLocale &locale, std::shared_ptr<const platform::Clock> clock);
    ~ZaltDateFormatter() override;

    std::optional<FormattedValue> format(const Value &value, Context &context) override;

private:
    // The three ICU formatters: short date and time, short time, short date.
    struct Formatters;

    // Makes the formatters unless that is done; under m_mutex.
    const Formatters &formatters();

    const QByteArray m_localeName; // ICU's name of the locale
    std::shared_ptr<const platform::Clock> m_clock;
    std::mutex m_mutex;
    std::unique_ptr<Formatters> m_formatters; // null until the first date
};

} // namespace zalt
