// The calculator's result formatters.
#include "Calculator.h"
#include "CalculatorParts.h"

namespace zalt {

// Asked in this order: amounts of time, numbers with units, dates.
void Calculator::initializeFormatters()
{
    CalculatorParts &parts = *m_parts;
    parts.formatters.add(&parts.timeFormatter, 100, QStringLiteral("timeFormatter"));
    parts.formatters.add(&parts.decimalUnitValueFormatter, 100, QStringLiteral("defaultFormatter"));
    parts.formatters.add(&parts.dateFormatter, 100, QStringLiteral("dateFormatter"));
}

} // namespace zalt
