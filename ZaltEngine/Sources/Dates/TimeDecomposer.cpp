/*
 * Maps time-unit ids to TimeDecomposerUnit and back, gives each unit's length in seconds, and
 * splits a signed amount into whole years down to seconds. decompose() turns the amount into
 * seconds and divides them greedily from the given unit downward, stepping through smaller(),
 * which moves to the previous enum value. Both smaller() and unitId() therefore rely on kUnits
 * listing the units in enum order, starting at Second.
 */
#include "Dates/TimeDecomposer.h"

#include "Units/TimeCounts.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

struct UnitRow {
    TimeDecomposerUnit unit;
    const char *id;
};

// Order must match the enum's values: unitId() indexes this table by the enum value.
constexpr UnitRow kUnits[] = {
    {TimeDecomposerUnit::Second, "second"}, {TimeDecomposerUnit::Minute, "minute"},
    {TimeDecomposerUnit::Hour, "hour"},     {TimeDecomposerUnit::Day, "day"},
    {TimeDecomposerUnit::Week, "week"},     {TimeDecomposerUnit::Month, "month"},
    {TimeDecomposerUnit::Year, "year"},
};

} // namespace

std::optional<TimeDecomposerUnit> timeDecomposerUnit(const QString &unitId)
{
    for (const UnitRow &row : kUnits) {
        if (unitId == QLatin1String(row.id))
            return row.unit;
    }
    return std::nullopt;
}

QString unitId(TimeDecomposerUnit unit)
{
    return QString::fromLatin1(kUnits[static_cast<int>(unit)].id);
}

const Decimal &seconds(TimeDecomposerUnit unit)
{
    static const Decimal one = Decimal::one();
    switch (unit) {
    case TimeDecomposerUnit::Second:
        return one;
    case TimeDecomposerUnit::Minute:
        return TimeCounts::minute();
    case TimeDecomposerUnit::Hour:
        return TimeCounts::hour();
    case TimeDecomposerUnit::Day:
        return TimeCounts::day();
    case TimeDecomposerUnit::Week:
        return TimeCounts::week();
    case TimeDecomposerUnit::Month:
        return TimeCounts::month();
    case TimeDecomposerUnit::Year:
        return TimeCounts::year();
    }
    return one;
}

std::optional<TimeDecomposerUnit> smaller(TimeDecomposerUnit unit)
{
    if (unit == TimeDecomposerUnit::Second)
        return std::nullopt;
    return static_cast<TimeDecomposerUnit>(static_cast<int>(unit) - 1);
}

Decimal &DecomposedTime::operator[](TimeDecomposerUnit unit)
{
    return const_cast<Decimal &>(std::as_const(*this)[unit]);
}

const Decimal &DecomposedTime::operator[](TimeDecomposerUnit unit) const
{
    switch (unit) {
    case TimeDecomposerUnit::Second:
        return seconds;
    case TimeDecomposerUnit::Minute:
        return minutes;
    case TimeDecomposerUnit::Hour:
        return hours;
    case TimeDecomposerUnit::Day:
        return days;
    case TimeDecomposerUnit::Week:
        return weeks;
    case TimeDecomposerUnit::Month:
        return months;
    case TimeDecomposerUnit::Year:
        return years;
    }
    return seconds;
}

DecomposedTime TimeDecomposer::decompose(const Decimal &amount, TimeDecomposerUnit unit)
{
    DecomposedTime parts;
    // Works on the magnitude and restores the sign at the end. Any unit but the second is rounded
    // to whole seconds, so only an amount given in seconds keeps a fraction.
    Decimal total = Decimal::multiply(decimals::abs(amount), zalt::seconds(unit), kEngine);
    if (unit != TimeDecomposerUnit::Second)
        total = total.rounded(0, platform::RoundingMode::Plain);
    std::optional<TimeDecomposerUnit> current = unit;
    // For 1.5 hours (5400 seconds), this gives 1 hour with 1800 seconds left, then 30 minutes with
    // 0 left, and the loop stops before seconds. Parts above the starting unit are not assigned.
    while (current) {
        const Decimal &length = zalt::seconds(*current);
        const Decimal count = Decimal::divide(total, length, {platform::RoundingMode::Down, 0});
        parts[*current] = count;
        total = Decimal::subtract(total, Decimal::multiply(count, length, kEngine), kEngine);
        current = smaller(*current);
        if (!current || total.isZero())
            break;
    }
    // Only a fraction of a second can remain here, and only from an amount in seconds: 2.5 seconds
    // gives 2 and then adds 0.5.
    if (!total.isZero())
        parts.seconds = Decimal::add(parts.seconds, total, kEngine);
    // Every part is negated, so -90 minutes gives -1 hour and -30 minutes.
    if (amount.isNegative()) {
        for (const UnitRow &row : kUnits)
            parts[row.unit] = Decimal::multiply(parts[row.unit], Decimal(std::int64_t{-1}), kEngine);
    }
    return parts;
}

} // namespace zalt
