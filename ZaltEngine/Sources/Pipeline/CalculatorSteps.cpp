// Set-up steps and components whose parts are still being built. Each moves to the file of
// its own part as that part lands; this file then disappears.
#include "Calculator.h"

namespace zalt {

void Calculator::initializeCurrency() {}

void Calculator::stop()
{
    // For good: a retired calculator must keep nothing running. The timers and loaders that
    // the set-up steps start (the minute clock, the currency and the crypto-currency rate
    // loaders) are stopped here as they arrive, and none of them starts again once
    // isStopped() is true.
    m_stopped = true;
    stopMinuteTimer();
    stopGeoNames();
}

} // namespace zalt
