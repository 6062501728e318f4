/*
 * Carries out the application-wide commands. Each command reads the services passed to
 * setServices, which it does not own, and does nothing when the service it needs is null. Failures
 * go through the replaceable showError and addresses through openUrl; the constructor gives both
 * their defaults. Print and export first call the view controller's whenResultsCurrent: the action
 * runs once the results are in, and resultsLateMessage is shown if they do not come in time.
 * Export gets its path from the lazily built save panel through askForFile, then exportTo adds the
 * extension and writeExport writes the file through QSaveFile.
 */
#include "ApplicationActions.h"

#include "AppLog.h"
#include "DocumentListController.h"
// MainWindowController.h needs the whole MainWindow.
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/CalculatorView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

namespace zaltapp {

namespace {

// Opens `panel` and hands the chosen file to `chosen` once; a panel already asking keeps its
// question, and a cancelled one calls nothing.
void askForFile(QFileDialog *panel, std::function<void(const QString &)> chosen)
{
    // A visible panel already has its own single-shot handler waiting, so returning here keeps
    // that earlier callback instead of stacking a second one; a null panel asks nothing.
    if (!panel || panel->isVisible())
        return;
    // The single-shot connection disconnects after the first finished signal, so each call adds
    // exactly one handler; using the panel as context ties the lambda's lifetime to the panel.
    QObject::connect(
        panel, &QDialog::finished, panel,
        [panel, chosen = std::move(chosen)](int result) {
            // Only the first selected file is used, and an accepted dialog with no selection calls
            // nothing.
            if (result == QDialog::Accepted && !panel->selectedFiles().isEmpty())
                chosen(panel->selectedFiles().constFirst());
        },
        Qt::SingleShotConnection);
    // open() shows the panel window-modally and returns at once; the answer arrives later through
    // finished.
    panel->open();
}

} // namespace

// The default openUrl and showError installed here can be replaced afterwards, as the header notes
// for tests.
ApplicationActions::ApplicationActions(WebAddresses addresses, AppVersion version)
    : m_addresses(std::move(addresses)), m_version(std::move(version))
{
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // The main window controller is looked up when the error is shown, not when this lambda is
    // made, so a window set later still becomes the parent (none before setServices).
    showError = [this](const QString &title, const QString &message) {
        QWidget *parent =
            m_services.mainWindowController ? m_services.mainWindowController->window() : nullptr;
        // The box is heap-allocated and deletes itself on close; open() does not block the caller.
        auto *box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
}

void ApplicationActions::setServices(const Services &services)
{
    m_services = services;
}

void ApplicationActions::printContents()
{
    zaltbridge::ZaltViewController *controller = m_services.calculatorViewController;
    if (!controller)
        return;
    // The total line as the window shows it once the results are in.
    controller->whenResultsCurrent(
        [this, controller] {
            // The window and its total line are read inside the callback, so they reflect the
            // state once the results are current, not when Print was chosen.
            const MainWindow *window =
                m_services.mainWindowController ? m_services.mainWindowController->window() : nullptr;
            // A window without a total line, or no window, prints an empty total.
            controller->print(window ? window->totalText().value_or(QString()) : QString(),
                              proposedFile(QStringLiteral("pdf")));
        },
        [this] { showError(tr("Print Failed"), resultsLateMessage()); });
}

QString ApplicationActions::proposedFile(const QString &extension) const
{
    // The folder of the last export, which the export panel keeps.
    const QFileDialog *panel = m_services.savePanel ? m_services.savePanel() : nullptr;
    const zaltbridge::ZaltViewController *shown = m_services.calculatorViewController;
    const zaltview::CalculatorView *view = shown ? shown->calculatorView() : nullptr;
    // After an export the save panel's directory is the folder of that export, so the proposal
    // follows it; before the panel exists, defaultFileFolder() is used.
    const QDir folder(panel ? panel->directory() : QDir(defaultFileFolder()));
    return folder.absoluteFilePath(exportFileName(view ? view->text() : QString(), extension));
}

void ApplicationActions::exportToFile()
{
    // Calling the factory builds the panel on first use. Setting the proposed name is skipped
    // while the panel is visible, so a name the person is typing is not overwritten.
    QFileDialog *panel = m_services.savePanel ? m_services.savePanel() : nullptr;
    // The panel shows the folder; the name goes into its field.
    if (panel && !panel->isVisible())
        panel->selectFile(QFileInfo(proposedFile(fileExtension)).fileName());
    askForFile(panel, [this](const QString &path) {
        zaltbridge::ZaltViewController *controller = m_services.calculatorViewController;
        // With no view controller there are no results to wait for, and exportTo writes the empty
        // text at once.
        if (!controller) {
            exportTo(path);
            return;
        }
        // The path is captured by value because the panel may be reused before the results arrive.
        controller->whenResultsCurrent([this, path] { exportTo(path); },
                                       [this] { showError(tr("Export Failed"), resultsLateMessage()); });
    });
}

QString ApplicationActions::resultsLateMessage()
{
    return tr("The results of the text did not arrive in time. Please try again in a moment.");
}

bool ApplicationActions::exportTo(QString path) const
{
    // The match is case-sensitive: "notes" becomes "notes.zalt", "notes.zalt" stays as it is, and
    // "notes.ZALT" becomes "notes.ZALT.zalt".
    if (!path.endsWith(u'.' + fileExtension))
        path += u'.' + fileExtension;
    const zaltbridge::ZaltViewController *controller = m_services.calculatorViewController;
    const zaltview::CalculatorView *view = controller ? controller->calculatorView() : nullptr;
    QString error;
    if (writeExport(view ? view->textWithResults() : QString(), path, &error))
        return true;
    // The path is shown with the platform's separators, and the reason is the error string
    // QSaveFile reported.
    showError(tr("Export Failed"),
              tr("Zalt could not export to %1: %2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

void ApplicationActions::importFile()
{
    // The chosen path is handed to the main window controller's openFile; without that controller
    // the choice is dropped.
    askForFile(m_services.openPanel ? m_services.openPanel() : nullptr, [this](const QString &path) {
        if (m_services.mainWindowController)
            m_services.mainWindowController->openFile(path);
    });
}

void ApplicationActions::copyToClipboard()
{
    const zaltbridge::ZaltViewController *controller = m_services.calculatorViewController;
    if (zaltview::CalculatorView *view = controller ? controller->calculatorView() : nullptr)
        view->copyAll();
}

void ApplicationActions::preferences()
{
    if (m_services.preferencesController)
        m_services.preferencesController->showWindow();
}

void ApplicationActions::sendFeedback()
{
    if (!m_addresses.hasFeedbackMailbox()) {
        showError(tr("Send Feedback"), tr("The feedback mailbox is turned off in Zalt's settings (%1).")
                                           .arg(WebAddresses::feedbackMailboxKey));
        return;
    }
    // openUrl is checked because a replacement may have cleared it.
    if (openUrl)
        openUrl(feedbackMail(m_addresses.feedbackMailbox, m_version));
}

void ApplicationActions::docs()
{
    const QUrl page = m_addresses.documentationPage();
    if (page.isEmpty()) {
        showError(tr("Docs"), tr("The documentation address is turned off in Zalt's settings (%1).")
                                  .arg(WebAddresses::documentationKey));
        return;
    }
    if (openUrl)
        openUrl(page);
}

void ApplicationActions::launcherDocumentation()
{
    const QUrl page = m_addresses.launcherDocumentation();
    // Unlike docs(), a turned-off address is passed over silently here.
    if (!page.isEmpty() && openUrl)
        openUrl(page);
}

void ApplicationActions::closeWindow()
{
    // close() goes through the window's close event, so the window can still refuse to close.
    if (QWidget *window = QApplication::activeWindow())
        window->close();
}

QString ApplicationActions::exportFileName(const QString &text, const QString &extension)
{
    QString name;
    // entryTitle has already dropped the characters '#', '"' and '\'' and capped the length; this
    // loop only makes the title fit for a file name.
    for (const QChar c : DocumentListController::entryTitle(text)) {
        // A "/" would name a folder; a tab is a space, other control characters have no place in a name.
        if (c == u'/')
            name += u'-';
        else if (c.isSpace())
            name += u' ';
        else if (c.category() != QChar::Other_Control)
            name += c;
    }
    // A leading "." would hide the file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // The cut counts UTF-16 units, so it can split a surrogate pair; a lone high surrogate left at
    // the end is removed, giving 79 units.
    if (name.size() > kExportNameLength) {
        name.truncate(kExportNameLength);
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    // Trimming comes after the cut because the cut can leave a trailing space.
    name = name.trimmed();
    // For example, the text "..." gives the title "...", which loses its leading dots and becomes
    // empty, so the name is "Calculation.zalt".
    if (name.isEmpty())
        name = tr("Calculation");
    return name + u'.' + extension;
}

QString ApplicationActions::defaultFileFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location is used only when it is reported and is an existing directory.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool ApplicationActions::writeExport(const QString &text, const QString &path, QString *error)
{
    QSaveFile file(path);
    // With no fallback, a temporary file that cannot be created makes open() fail instead of
    // writing straight into the target, so an existing file is never left half-written.
    file.setDirectWriteFallback(false);
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure; commit() replaces the target with the finished temporary
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcApp).noquote() << "Error writing to file " + QUrl::fromLocalFile(path).toString() + u':'
                                   << file.errorString();
        if (error)
            *error = file.errorString();
        // Discards the temporary file so that nothing of the failed write remains.
        file.cancelWriting();
        return false;
    }
    return true;
}

QUrl ApplicationActions::feedbackMail(const QString &mailbox, const AppVersion &version)
{
    // Version and build are percent-encoded so that spaces or parentheses in them stay inside the
    // subject; the mailbox is inserted as given.
    const QString encodedVersion = QString::fromLatin1(QUrl::toPercentEncoding(version.shortVersion));
    const QString encodedBuild = QString::fromLatin1(QUrl::toPercentEncoding(version.build));
    return QUrl(QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=Zalt%20feedback%20(") +
                    encodedVersion + QStringLiteral("%20build%20") + encodedBuild + u')',
                QUrl::TolerantMode);
}

} // namespace zaltapp
