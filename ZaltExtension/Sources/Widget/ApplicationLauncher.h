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

    // The program's executable: the file named programName in `ownFolder` (the folder of the
    // widget's own executable) when it is an executable file, else the first one found in
    // `searchPaths` (the folders of the PATH environment variable when empty). Empty when there
    // is none.
    static std::optional<QString> findProgram(const QString &ownFolder, const QStringList &searchPaths = {});

    // Starts the program found next to this process's executable or in PATH as a process of its
    // own, without arguments, and returns at once. False (and a log line) when it is not found or
    // could not be started. Main thread.
    static bool launch();
};

} // namespace zaltextension
