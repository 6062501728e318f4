// The calculator's result formatters.
#include "Calculator.h"
#include "DecimalUnitValueFormatter.h"
#include "ZaltEngineNumberFormatter.h"

namespace zalt {

std::shared_ptr<ZaltEngineNumberFormatter> Calculator::numberFormatter()
{
    if (!m_numberFormatter)
        m_numberFormatter = std::make_shared<ZaltEngineNumberFormatter>(locale());
    return m_numberFormatter;
}

std::shared_ptr<DecimalUnitValueFormatter> Calculator::decimalUnitValueFormatter()
{
    if (!m_decimalUnitValueFormatter)
        m_decimalUnitValueFormatter =
            std::make_shared<DecimalUnitValueFormatter>(numberFormatter(), unitManager(), unitConverter());
    return m_decimalUnitValueFormatter;
}

// Asked in this order: amounts of time, numbers with units, dates.
void Calculator::initializeFormatters()
{
    // "timeFormatter" (the calculator's TimeFormatter over decimalUnitValueFormatter()) goes
    // here, first, once amounts of time are formatted as parts.
    m_formatters.add(decimalUnitValueFormatter(), 100, QStringLiteral("defaultFormatter"));
    // "dateFormatter" (a ZaltDateFormatter for locale()) goes here, last, once dates exist.
}

} // namespace zalt
