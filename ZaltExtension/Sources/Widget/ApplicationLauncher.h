#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zaltextension {

// Starting the calculator program from the widget. The program is found by its fixed name only:
// never by a path or name taken from input.
class ApplicationLauncher {
public:
    // The file name of the program's executable.
    static inline const QString programName = QStringLiteral("Zalt");

    // The program's executable: the installed one when Zalt is installed (the first executable
    // named programName in `searchPaths`, the folders of the PATH environment variable when
    // empty), else the one of the running widget's own build (the file named programName in
    // `ownFolder`, the folder of the widget's executable, when it is an executable file). Empty
    // when there is neither.
    static std::optional<QString> findProgram(const QString &ownFolder, const QStringList &searchPaths = {});

    // Starts the program found by findProgram() for this process's folder and PATH as a process
    // of its own, without arguments, and returns at once. False (and a log line) when it is not
    // found or could not be started. Main thread.
    static bool launch();

    // Starts `program` without arguments in `workingFolder`, in a session of its own (so that a
    // hang-up or Ctrl+C that ends the widget leaves it running), and returns at once. The widget
    // stays its parent and collects its exit status on a thread of its own, so a program quit
    // before the widget leaves no zombie behind. Its process id, or empty (and a log line) when it
    // could not be started.
    static std::optional<qint64> start(const QString &program, const QString &workingFolder);
};

} // namespace zaltextension
