/*
 * Adds the three result formatters to the sorted list, each at the same priority, 100, under its
 * own name. The time formatter is added before the decimal one, which would also accept a time
 * amount because it formats any decimal value.
 */
#include "Formatting/FormatterTable.h"

#include "Formatting/DecimalUnitValueFormatter.h"
#include "Formatting/TimeFormatter.h"
#include "Formatting/ZaltDateFormatter.h"

namespace zalt {

void registerFormatters(SortedList<ValueFormatter *> &formatters, TimeFormatter &timeFormatter,
                        DecimalUnitValueFormatter &decimalUnitValueFormatter,
                        ZaltDateFormatter &dateFormatter)
{
    formatters.add(&timeFormatter, 100, QStringLiteral("timeFormatter"));
    formatters.add(&decimalUnitValueFormatter, 100, QStringLiteral("defaultFormatter"));
    formatters.add(&dateFormatter, 100, QStringLiteral("dateFormatter"));
}

} // namespace zalt
