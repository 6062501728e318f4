// Set-up steps and components whose parts are still being built. Each moves to the file of
// its own part as that part lands; this file then disappears.
#include "Calculator.h"

namespace zalt {

void Calculator::initializeEvaluators() {}
void Calculator::initializeFunctions() {}
void Calculator::initializeCurrency() {}
void Calculator::initializeScales() {}
void Calculator::initializeConstants() {}
void Calculator::initializeCss() {}
void Calculator::startGeoNameBatch() {}
void Calculator::resolveGeoNames(Context &) {}

void Calculator::stop()
{
    m_stopped = true;
    stopMinuteTimer();
}

} // namespace zalt
