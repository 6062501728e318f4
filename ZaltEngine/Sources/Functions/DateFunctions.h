#pragma once

#include "Functions/Function.h"

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

// The functions of dates and time zones. None asks the system for the present moment: "today",
// "yesterday", "tomorrow" and "time" read "current_time" from the line's context and record a
// dependency on it, so the minute clock refreshes their lines; "local_tz" reads (and depends on)
// "current_time_zone". The clock given to some of them only supplies the zone dates are shown in
// (days begin at its midnight). Their arguments are ignored unless said otherwise. Run on the
// calculating thread.

// 12:00 of the current day; empty without a date under "current_time".
class TodayFunction final : public Function {
public:
    TodayFunction(std::shared_ptr<const platform::Clock> clock, QString id, QStringList phrases);
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool givesMoment() const override { return true; }

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

// 12:00 of the day before: today's noon one wall-clock day earlier, so that a daylight-saving
// change in between leaves it at noon. Empty as for "today".
class YesterdayFunction final : public Function {
public:
    YesterdayFunction(std::shared_ptr<const platform::Clock> clock, QString id, QStringList phrases);
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool givesMoment() const override { return true; }

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

// 12:00 of the day after, as "yesterday" counts.
class TomorrowFunction final : public Function {
public:
    TomorrowFunction(std::shared_ptr<const platform::Clock> clock, QString id, QStringList phrases);
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool givesMoment() const override { return true; }

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

// The current instant itself, seconds included, with "time_zone" = the context's current zone
// (so "in" and a zone before it know where it is read); always a value (the empty value, with at
// most the zone, when "current_time" is missing). Records no dependency on the zone.
class TimeFunction final : public Function {
public:
    using Function::Function;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool givesMoment() const override { return true; }
};

// The context's current time zone, as a value holding only "time_zone"; empty without one.
class LocalTimeZoneFunction final : public Function {
public:
    using Function::Function;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
};

// The GMT zone; with a first argument holding a number of hours, the fixed zone that many hours
// east of GMT (the seconds' fraction dropped: 5.75 is 20700 s). Empty when the offset is beyond
// what a zone can have (more than 14 hours either way). Records no dependency.
class GmtFunction final : public Function {
public:
    using Function::Function;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
};

// A Unix timestamp (its whole seconds) as the date that shows its UTC wall-clock time in the
// clock's zone, with the zone's offset at the timestamp's own moment. Empty unless exactly one
// argument with a number is given. Records no dependency.
class FromUnixTimeFunction final : public Function {
public:
    FromUnixTimeFunction(std::shared_ptr<const platform::Clock> clock, QString id, QStringList phrases);
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 1; }

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

} // namespace zalt
