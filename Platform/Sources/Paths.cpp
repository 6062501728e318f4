#include "Platform/Paths.h"

#include <QCoreApplication>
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

QString stateLocation()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    QString folder = base;
    if (!QCoreApplication::organizationName().isEmpty())
        folder += u'/' + QCoreApplication::organizationName();
    if (!QCoreApplication::applicationName().isEmpty())
        folder += u'/' + QCoreApplication::applicationName();
    return folder;
}

void setTestMode(bool enabled)
{
    QStandardPaths::setTestModeEnabled(enabled);
}

} // namespace platform::paths
