/*
 * Defines each time unit's length in seconds as a function-local static, built on its first call
 * and returned by reference after that.
 */
#include "Units/TimeCounts.h"

namespace zalt {

const Decimal &TimeCounts::minute()
{
    static const Decimal value(std::int64_t{60});
    return value;
}

const Decimal &TimeCounts::hour()
{
    static const Decimal value(std::int64_t{3600});
    return value;
}

const Decimal &TimeCounts::day()
{
    static const Decimal value(std::int64_t{86400});
    return value;
}

const Decimal &TimeCounts::week()
{
    static const Decimal value(std::int64_t{604800});
    return value;
}

const Decimal &TimeCounts::month()
{
    // A month is a fixed 30 days (30 × 86400) and a year a fixed 365 days, so neither follows the
    // calendar.
    static const Decimal value(std::int64_t{2592000});
    return value;
}

const Decimal &TimeCounts::year()
{
    static const Decimal value(std::int64_t{31536000});
    return value;
}

} // namespace zalt
