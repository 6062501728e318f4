#include "Platform/ProgramSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::programsettings {

QString settingsFile()
{
    // Where QSettings keeps a program's settings in its native format on this platform.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(organizationName + u'/' + applicationName + QStringLiteral(".conf"));
}

} // namespace platform::programsettings
