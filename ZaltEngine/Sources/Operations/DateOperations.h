#pragma once

#include "Operations/Operation.h"

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

class UnitConverter;

// The meanings of "+", "-" and "in" on dates. Dates are shown in the clock's time zone (the
// local zone); a date carrying "time_zone" is an instant whose local reading is the wall-clock
// reading of that zone.
//
// Arithmetic counts fixed lengths (a day is 86400 s, a month 30 days, a year 365 days). An amount
// in days, weeks, months or years moves the date along the local wall clock, so that noon plus
// three days is noon again across a daylight-saving change; an amount in hours, minutes or
// seconds (or without unit: seconds) moves it along the absolute time line, so that eight hours
// later is what a clock shows eight hours later. The distance between two dates is measured on
// the wall clock too. Stateless; run on the evaluating thread.

// A date plus an amount of time, in either order: the date moved by the amount rounded down to
// whole seconds (Value::fromDate, nothing else carried over). Two dates give the not-a-number
// decimal. Nothing when no operand is a date, when the amount does not convert to seconds, or
// when it is in a unit of another kind (a length, a currency).
class DateAndDecimalAdditionOperation final : public Operation {
public:
    DateAndDecimalAdditionOperation(UnitConverter &unitConverter,
                                    std::shared_ptr<const platform::Clock> clock)
        : m_unitConverter(unitConverter), m_clock(std::move(clock))
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
    std::shared_ptr<const platform::Clock> m_clock;
};

// A date minus an amount of time: the amount is rounded down to whole seconds first, then
// subtracted. An amount minus a date is no moment ("3 days - today", "12.5 minus Friday"): nothing,
// and the line gives nothing, never the date moved back. Nothing for two dates (left to
// DateSubtractionOperation) and in the cases of the addition.
class DateAndDecimalSubtractionOperation final : public Operation {
public:
    DateAndDecimalSubtractionOperation(UnitConverter &unitConverter,
                                       std::shared_ptr<const platform::Clock> clock)
        : m_unitConverter(unitConverter), m_clock(std::move(clock))
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
    std::shared_ptr<const platform::Clock> m_clock;
};

// The distance from the right date to the left one, in the largest of year, month, week, day,
// hour, minute and second that it reaches at least once (less than a second: seconds), unrounded
// and signed: ten days apart is 10/7 weeks. Nothing unless both operands are dates.
class DateSubtractionOperation final : public Operation {
public:
    explicit DateSubtractionOperation(std::shared_ptr<const platform::Clock> clock)
        : m_clock(std::move(clock))
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

// A date read in one zone, "in" another zone: the same moment read in the other zone, with the
// offsets both zones have at that moment; the result carries the right zone. Nothing unless the
// left operand has a date and the right one a zone (the unit conversion is tried next); a date
// without a zone is a local time.
class TimeZoneConversionOperation final : public Operation {
public:
    explicit TimeZoneConversionOperation(std::shared_ptr<const platform::Clock> clock)
        : m_clock(std::move(clock))
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    std::shared_ptr<const platform::Clock> m_clock;
};

} // namespace zalt
