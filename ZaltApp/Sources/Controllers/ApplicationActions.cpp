#include "ApplicationActions.h"

#include "AppLog.h"
// MainWindowController.h needs the whole MainWindow.
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltViewController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QSaveFile>

namespace zaltapp {

ApplicationActions::ApplicationActions(WebAddresses addresses, AppVersion version)
    : m_addresses(std::move(addresses)), m_version(std::move(version))
{
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void ApplicationActions::setServices(const Services &services)
{
    m_services = services;
}

void ApplicationActions::printContents()
{
    if (m_services.calculatorViewController)
        m_services.calculatorViewController->print();
}

void ApplicationActions::exportToFile()
{
    QFileDialog *panel = m_services.savePanel;
    // A panel already asking keeps its question.
    if (!panel || panel->isVisible())
        return;
    QObject::connect(
        panel, &QDialog::finished, panel,
        [this, panel](int result) {
            if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
                return;
            exportTo(panel->selectedFiles().constFirst());
        },
        Qt::SingleShotConnection);
    panel->open();
}

bool ApplicationActions::exportTo(QString path) const
{
    if (!path.endsWith(u'.' + fileExtension))
        path += u'.' + fileExtension;
    const ZaltViewController *controller = m_services.calculatorViewController;
    const zaltview::CalculatorView *view = controller ? controller->calculatorView() : nullptr;
    return writeExport(view ? view->textWithResults() : QString(), path);
}

void ApplicationActions::importFile()
{
    QFileDialog *panel = m_services.openPanel;
    if (!panel || panel->isVisible())
        return;
    QObject::connect(
        panel, &QDialog::finished, panel,
        [this, panel](int result) {
            if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
                return;
            if (m_services.mainWindowController)
                m_services.mainWindowController->openFile(panel->selectedFiles().constFirst());
        },
        Qt::SingleShotConnection);
    panel->open();
}

void ApplicationActions::copyToClipboard()
{
    const ZaltViewController *controller = m_services.calculatorViewController;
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
    if (openUrl)
        openUrl(feedbackMail(m_addresses.feedbackMailbox, m_version));
}

void ApplicationActions::docs()
{
    if (openUrl)
        openUrl(QUrl(m_addresses.documentation));
}

void ApplicationActions::launcherDocumentation()
{
    if (openUrl)
        openUrl(m_addresses.launcherDocumentation());
}

void ApplicationActions::closeWindow()
{
    if (QWidget *window = QApplication::activeWindow())
        window->close();
}

bool ApplicationActions::writeExport(const QString &text, const QString &path)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcApp).noquote() << "Error writing to file " + QUrl::fromLocalFile(path).toString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QUrl ApplicationActions::feedbackMail(const QString &mailbox, const AppVersion &version)
{
    const QString encodedVersion = QString::fromLatin1(QUrl::toPercentEncoding(version.shortVersion));
    const QString encodedBuild = QString::fromLatin1(QUrl::toPercentEncoding(version.build));
    return QUrl(QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=Zalt%20feedback%20(") +
                    encodedVersion + QStringLiteral("%20build%20") + encodedBuild + u')',
                QUrl::TolerantMode);
}

} // namespace zaltapp
