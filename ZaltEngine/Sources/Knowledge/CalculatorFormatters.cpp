// The calculator's result formatters.
#include "Calculator.h"
#include "DecimalUnitValueFormatter.h"
#include "TimeFormatter.h"
#include "ZaltDateFormatter.h"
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

std::shared_ptr<TimeFormatter> Calculator::timeFormatter()
{
    if (!m_timeFormatter)
        m_timeFormatter = std::make_shared<TimeFormatter>(decimalUnitValueFormatter());
    return m_timeFormatter;
}

// Asked in this order: amounts of time, numbers with units, dates.
void Calculator::initializeFormatters()
{
    m_formatters.add(timeFormatter(), 100, QStringLiteral("timeFormatter"));
    m_formatters.add(decimalUnitValueFormatter(), 100, QStringLiteral("defaultFormatter"));
    m_formatters.add(std::make_shared<ZaltDateFormatter>(locale(), clock()), 100, QStringLiteral("dateFormatter"));
}

} // namespace zalt
