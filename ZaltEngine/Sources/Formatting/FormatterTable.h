#pragma once

#include "Core/SortedList.h"

namespace zalt {

class DecimalUnitValueFormatter;
class TimeFormatter;
class ValueFormatter;
class ZaltDateFormatter;

// The fifth set-up step: the result formatters, asked in this order: amounts of time, numbers
// with units, dates. The list refers to them; they live as long as it does.
void registerFormatters(SortedList<ValueFormatter *> &formatters, TimeFormatter &timeFormatter,
                        DecimalUnitValueFormatter &decimalUnitValueFormatter,
                        ZaltDateFormatter &dateFormatter);

} // namespace zalt
