#pragma once

#include "AppVersion.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

class QWidget;

namespace zaltapp {

// The parts of the application's commands that stand on their own: choosing, writing and reading
// the files of export and import, and the addresses of the feedback mail and the documentation.
// The application controller's actions put them together with the calculator. Main thread.
class ApplicationActions final {
    Q_DECLARE_TR_FUNCTIONS(ApplicationActions)

public:
    // The extension of exported and imported files.
    static inline const QString fileExtension = QStringLiteral("zalt");

    // Asks where to export; the path ends in ".zalt". Empty when the person cancels.
    static QString chooseExportPath(QWidget *parent);
    // Asks which ".zalt" file to import. Empty when the person cancels.
    static QString chooseImportPath(QWidget *parent);

    // Writes `text` as UTF-8 to `path`, replacing any file there all at once. A failure logs
    // "Error writing to file " and the file's address, leaves any earlier file as it was and gives
    // false.
    static bool writeExport(const QString &text, const QString &path);

    // "mailto:<mailbox>?subject=Zalt%20feedback%20(<version>%20build%20<build>)".
    static QUrl feedbackMail(const QString &mailbox, const AppVersion &version);
};

} // namespace zaltapp
