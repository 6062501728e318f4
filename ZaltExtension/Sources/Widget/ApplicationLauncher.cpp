/*
 * Finds and starts the calculator program. findProgram() prefers an executable found on the search
 * paths over one beside the widget. launch() searches from this process's own folder and PATH and
 * starts the program in the home folder. start() spawns it with posix_spawn in a session of its
 * own with reset signal handling, then reaps it on a detached thread.
 */
#include "ApplicationLauncher.h"

#include "WidgetLog.h"

#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zaltextension {

std::optional<QString> ApplicationLauncher::findProgram(const QString &ownFolder,
                                                        const QStringList &searchPaths)
{
    const QString installed = platform::paths::installedProgram(programName, searchPaths);
    // An empty result means no executable was found on the search paths.
    if (!installed.isEmpty())
        return installed;
    if (!ownFolder.isEmpty()) {
        // Only an executable regular file counts: a folder or plain file with that name is passed
        // over.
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
    // Only success matters here; the process id is dropped.
    return start(*program, QDir::homePath()).has_value();
}

std::optional<qint64> ApplicationLauncher::start(const QString &program, const QString &workingFolder)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The change of folder happens in the child only, so the widget's working folder stays as it
    // is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // A session of its own, and the signal mask and dispositions of a fresh process.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The empty mask unblocks every signal, and the full set resets every disposition; the flags
    // below make both take effect.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so that number goes to
    // strerror.
    const int error = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        qCWarning(lcZaltWidget, "The program %s could not be started: %s", qUtf8Printable(program),
                  std::strerror(error));
        return std::nullopt;
    }
    // A child that has exited stays a zombie until its parent collects it, and the program may
    // well be quit long before the widget.
    std::thread([pid] {
        // Retries only when a signal interrupts the wait; it ends when the child is collected or
        // on any other error.
        while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

} // namespace zaltextension
