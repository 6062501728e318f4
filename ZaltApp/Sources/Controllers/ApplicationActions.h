#pragma once

#include "AppVersion.h"
#include "WebAddresses.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <functional>

class QFileDialog;

namespace zaltbridge {
class ZaltViewController;
} // namespace zaltbridge

namespace zaltapp {

class MainWindowController;
class PreferencesWindowController;

// The commands that act on the calculator as a whole or open outside things: print, export and
// import a ".zalt" file, copy everything, the preferences, the feedback mail, the documentation and
// closing the active window. The menus (the main menu, the export menu, the tray menu) and the
// General pane send them.
//
// Main thread only. The services are not owned (the composition root owns them); a command whose
// service is missing does nothing.
class ApplicationActions final {
    Q_DECLARE_TR_FUNCTIONS(ApplicationActions)

public:
    // The extension of exported and imported files.
    static inline const QString fileExtension = QStringLiteral("zalt");

    struct Services {
        zaltbridge::ZaltViewController *calculatorViewController = nullptr;
        MainWindowController *mainWindowController = nullptr;
        // The export and import panels, asked for when a command first needs them: a file panel
        // takes long to build, so the root builds each on first use, never at the start.
        std::function<QFileDialog *()> savePanel;
        std::function<QFileDialog *()> openPanel;
        PreferencesWindowController *preferencesController = nullptr;
    };

    ApplicationActions(WebAddresses addresses, AppVersion version);

    const Services &services() const { return m_services; }
    void setServices(const Services &services);

    // Prints the text with its results in the print theme, and the window's total line under
    // them; a print to a file proposes proposedFile() with ".pdf". Printing and exporting wait for
    // the results of the text as it is when they are asked for; when those do not come in time,
    // nothing is printed or written and the person is told.
    void printContents();
    // Opens the save panel with the document's name proposed (`exportFileName`) in the folder it
    // shows (where the last export went, at first the one it was made with); once the person chose a
    // file, writes the text with its results there.
    void exportToFile();
    // Opens the open panel; once the person chose a file, its text (results cut off) replaces the
    // calculator's. The autosave then stores it like typed text.
    void importFile();
    // Puts the text with its results on the clipboard.
    void copyToClipboard();
    void preferences();
    // The feedback mail and the documentation; with the address turned off (see WebAddresses) the
    // person is told so instead.
    void sendFeedback();
    void docs();
    // The documentation's section on the launcher integration; nothing with the documentation
    // turned off.
    void launcherDocumentation();
    // Closes the application's active window, when there is one.
    void closeWindow();

    // Exports to `path` at once: the calculator's text with the results it shows (the empty text without a
    // calculator), ".zalt" added when the path lacks it. When writing fails the person is told which
    // file and why (`showError`), and the result is false.
    bool exportTo(QString path) const;

    // The file name Export proposes for a document of `text`: its title as the document list shows
    // it, fit for a file name (no "/" or control characters, no leading ".", at most
    // kExportNameLength characters), with "." and `extension`; "Calculation.zalt" for a text without
    // a title.
    static QString exportFileName(const QString &text, const QString &extension = fileExtension);
    // The file Export and Print propose for the document shown: exportFileName() of its text with
    // `extension`, in the folder the save panel shows (where the last export went, at first the one
    // it was made with; defaultFileFolder() without a panel).
    QString proposedFile(const QString &extension) const;
    static constexpr qsizetype kExportNameLength = 80;
    // Where the export and import panels open first: the user's documents folder, or the home
    // folder where there is none.
    static QString defaultFileFolder();

    // Writes `text` as UTF-8 to `path`, replacing any file there all at once. A failure logs
    // "Error writing to file " and the file's address, leaves any earlier file as it was, puts the
    // system's reason into `error` (when given) and gives false.
    static bool writeExport(const QString &text, const QString &path, QString *error = nullptr);
    // "mailto:<mailbox>?subject=Zalt%20feedback%20(<version>%20build%20<build>)".
    static QUrl feedbackMail(const QString &mailbox, const AppVersion &version);

    // Opens an address in the desktop's browser or mail program unless replaced (tests).
    std::function<void(const QUrl &url)> openUrl;
    // Tells the person that something failed: a warning over the main window unless replaced (tests).
    std::function<void(const QString &title, const QString &message)> showError;

private:
    static QString resultsLateMessage();

    Services m_services;
    WebAddresses m_addresses;
    AppVersion m_version;
};

} // namespace zaltapp
