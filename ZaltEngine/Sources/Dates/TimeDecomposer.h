#pragma once

#include "ZaltEngine/Value.h"

#include <QString>

#include <optional>

namespace zalt {

// The seven calendar-free time units, smallest first; each is the catalogue's unit of the same
// identifier.
enum class TimeDecomposerUnit { Second, Minute, Hour, Day, Week, Month, Year };

// The unit of a catalogue identifier ("second" ... "year"); empty for any other text.
std::optional<TimeDecomposerUnit> timeDecomposerUnit(const QString &unitId);
QString unitId(TimeDecomposerUnit unit);
// Seconds in one unit: 1, or the TimeCounts length of the unit.
const Decimal &seconds(TimeDecomposerUnit unit);
// year → month → week → day → hour → minute → second; empty after the second.
std::optional<TimeDecomposerUnit> smaller(TimeDecomposerUnit unit);

// An amount of time as counts of each unit.
struct DecomposedTime {
    Decimal seconds;
    Decimal minutes;
    Decimal hours;
    Decimal days;
    Decimal weeks;
    Decimal months;
    Decimal years;

    Decimal &operator[](TimeDecomposerUnit unit);
    const Decimal &operator[](TimeDecomposerUnit unit) const;
};

// Cuts an amount into whole counts from its own unit down to seconds, never carrying into a
// larger unit: 1.5 hours is 1 hour and 30 minutes, 90 minutes stays 90 minutes. An amount in a
// larger unit is first rounded to whole seconds; in seconds, the fraction stays with the
// seconds. A negative amount gives negative counts (zero counts have no sign). A NaN amount gives
// NaN counts from its unit down. Arithmetic rounds to nearest at 38 significant digits, except the two
// roundings named. Pure; any thread.
class TimeDecomposer {
public:
    static DecomposedTime decompose(const Decimal &amount, TimeDecomposerUnit unit);
};

} // namespace zalt
