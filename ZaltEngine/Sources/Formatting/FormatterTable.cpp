#include "FormatterTable.h"

#include "DecimalUnitValueFormatter.h"
#include "TimeFormatter.h"
#include "ZaltDateFormatter.h"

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
