#pragma once

#include <QString>

namespace zaltapp {

// Puts a verified update package in the place of the program file. The package is a single
// executable file (the program as an AppImage); installing copies it beside the program file,
// makes it executable and renames it over the program file, so the program file is always either
// the old or the new one. A running program keeps the file it was started from.
//
// Main thread (the copy is synchronous).
class UpdateInstaller final {
public:
    // `targetFile`: the program file updates replace; empty when this program cannot be updated
    // in place (it was not started from a single program file).
    explicit UpdateInstaller(QString targetFile);

    const QString &targetFile() const { return m_targetFile; }
    // A target file that exists in a folder this user may write.
    bool canInstall() const;
    // Replaces the target with `packageFile`. False, with the target unchanged, when it cannot
    // install or a step fails (logged).
    bool install(const QString &packageFile) const;

    // Starts `program` once this process has ended, so that it finds no running instance to hand
    // over to. Only the last call of a process counts.
    static void relaunchAtExit(const QString &program);

private:
    QString m_targetFile;
};

} // namespace zaltapp
