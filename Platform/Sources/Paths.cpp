/*
 * Resolves the folders and programs the platform layer uses on disk. Standard locations go through
 * ensured(), which creates the folder and gives empty on failure. The state folder is built from
 * XDG_STATE_HOME and the application names without being created. installedProgram() searches only
 * absolute folders for an executable.
 */
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::paths {

namespace {
QString ensured(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // mkpath also succeeds when the folder already exists, so an existing folder comes back as is.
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
    // A relative XDG_STATE_HOME is ignored, so "state" falls back to ~/.local/state.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    QString folder = base;
    // Each name is appended only when set; with neither, the base folder itself is returned.
    if (!QCoreApplication::organizationName().isEmpty())
        folder += u'/' + QCoreApplication::organizationName();
    if (!QCoreApplication::applicationName().isEmpty())
        folder += u'/' + QCoreApplication::applicationName();
    return folder;
}

QString installedProgram(const QString &name, const QStringList &searchPaths)
{
    QStringList folders = searchPaths;
    // Empty PATH entries are dropped, so "/usr/bin::/bin" gives two folders.
    if (folders.isEmpty())
        folders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString &folder : std::as_const(folders)) {
        if (QDir::isRelativePath(folder))
            continue;
        const QFileInfo candidate(QDir(folder).filePath(name));
        // A folder can carry the executable bit too, hence the isFile check.
        if (candidate.isFile() && candidate.isExecutable())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return {};
}

void setTestMode(bool enabled)
{
    QStandardPaths::setTestModeEnabled(enabled);
}

} // namespace platform::paths
