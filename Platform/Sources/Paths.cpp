#include "Platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::paths {

namespace {
QString ensured(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}
} // namespace

QString appDataLocation()
{
    return ensured(QStandardPaths::AppDataLocation);
}

QString cacheLocation()
{
    return ensured(QStandardPaths::CacheLocation);
}

void setTestMode(bool enabled)
{
    QStandardPaths::setTestModeEnabled(enabled);
}

} // namespace platform::paths
