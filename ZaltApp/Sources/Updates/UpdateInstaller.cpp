/*
 * Replaces the program file with a downloaded package and can start a program once this process
 * exits. The install copies the package into a QSaveFile beside the target, marks it executable
 * and only then renames it over the target, so every failed step leaves the old file in place. The
 * relaunch path lives in a function-local static that relaunchAtExit overwrites on each call, and
 * an atexit handler registered once reads it and spawns that program.
 */
#include "UpdateInstaller.h"

#include "AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <string>

extern char **environ;

namespace zaltapp {

namespace {

// The program to start at exit, as a file-system path; empty for none.
std::string &programToRelaunch()
{
    // Built on its first call, which relaunchAtExit makes before registering the atexit handler,
    // so the string is destroyed only after relaunchNow has run.
    static std::string program;
    return program;
}

void relaunchNow()
{
    const std::string &program = programToRelaunch();
    if (program.empty())
        return;
    // The child gets only its own path as argv[0], and the parent's environment.
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    // The parent neither waits for the child nor checks the spawn; its exit carries on.
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
}
} // namespace

UpdateInstaller::UpdateInstaller(QString targetFile) : m_targetFile(std::move(targetFile))
{
}

bool UpdateInstaller::canInstall() const
{
    if (m_targetFile.isEmpty())
        return false;
    const QFileInfo target(m_targetFile);
    // The folder must be writable because QSaveFile creates its temporary file there and renames
    // it over the target.
    return target.isFile() && QFileInfo(target.absolutePath()).isWritable();
}

bool UpdateInstaller::install(const QString &packageFile) const
{
    if (!canInstall()) {
        qCWarning(lcApp) << "Update not installed: the program file cannot be replaced:" << m_targetFile;
        return false;
    }
    QFile package(packageFile);
    if (!package.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "Update not installed: cannot read" << packageFile << package.errorString();
        return false;
    }
    // QSaveFile writes beside the target and renames over it only once everything is written.
    QSaveFile target(QFileInfo(m_targetFile).absoluteFilePath());
    // Without this, QSaveFile could write straight into the target when it cannot create the
    // temporary file, and a failure would leave a half-written program.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly)) {
        qCWarning(lcApp) << "Update not installed:" << target.errorString();
        return false;
    }
    while (!package.atEnd()) {
        // The package is copied in chunks of 1,048,576 bytes. An empty chunk before atEnd means
        // the read failed.
        const QByteArray chunk = package.read(1 << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            qCWarning(lcApp) << "Update not installed: copying failed:" << target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    const QFileDevice::Permissions executable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The mode is 0755, set on the temporary file before commit, so the file that appears under
    // the program's name is already executable.
    if (!target.setPermissions(executable) || !target.commit()) {
        qCWarning(lcApp) << "Update not installed:" << target.errorString();
        target.cancelWriting();
        return false;
    }
    return true;
}

void UpdateInstaller::relaunchAtExit(const QString &program)
{
    static std::once_flag registered;
    programToRelaunch() = QFile::encodeName(program).toStdString();
    std::call_once(registered, [] { std::atexit(relaunchNow); });
}

} // namespace zaltapp
