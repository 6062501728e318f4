#pragma once

#include "ZaltEngine/Value.h"

namespace zalt {

// The lengths of the calendar-free time units in seconds: the ratios of the catalogue's time
// units, and what the date functions and the time decomposition count in. Made once per
// process, on first use (thread-safe).
struct TimeCounts {
    static const Decimal &minute(); // 60
    static const Decimal &hour();   // 3600
    static const Decimal &day();    // 86400
    static const Decimal &week();   // 604800
    static const Decimal &month();  // 2592000: 30 days
    static const Decimal &year();   // 31536000: 365 days
};

} // namespace zalt
