#include "Platform/Date.h"

#include <cmath>

namespace platform {

Date Date::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixTime(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

bool Date::isValid() const
{
    return std::isfinite(m_seconds);
}

QDateTime Date::toDateTime() const
{
    if (!isValid())
        return {};
    const double ms = std::floor(unixTime() * 1000.0 + 0.5);
    if (std::fabs(ms) > 8.64e18)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

} // namespace platform
