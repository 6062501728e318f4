#include "ApplicationLauncher.h"

#include "WidgetLog.h"

#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace zaltextension {

std::optional<QString> ApplicationLauncher::findProgram(const QString &ownFolder,
                                                        const QStringList &searchPaths)
{
    const QString installed = platform::paths::installedProgram(programName, searchPaths);
    if (!installed.isEmpty())
        return installed;
    if (!ownFolder.isEmpty()) {
        const QFileInfo beside(QDir(ownFolder).filePath(programName));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return std::nullopt;
}

bool ApplicationLauncher::launch()
{
    const std::optional<QString> program = findProgram(QCoreApplication::applicationDirPath());
    if (!program) {
        qCWarning(lcZaltWidget, "The program %s was found neither beside the widget nor in PATH",
                  qUtf8Printable(programName));
        return false;
    }
    if (!QProcess::startDetached(*program, {}, QDir::homePath())) {
        qCWarning(lcZaltWidget, "The program %s could not be started", qUtf8Printable(*program));
        return false;
    }
    return true;
}

} // namespace zaltextension
