#include "ApplicationActions.h"

#include "AppLog.h"

#include <QFileDialog>
#include <QSaveFile>

namespace zaltapp {

namespace {

QString filter()
{
    return ApplicationActions::tr("Zalt documents (*.zalt)");
}
} // namespace

QString ApplicationActions::chooseExportPath(QWidget *parent)
{
    QFileDialog dialog(parent, tr("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter());
    dialog.setDefaultSuffix(fileExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().first();
    if (!path.endsWith(u'.' + fileExtension))
        path += u'.' + fileExtension;
    return path;
}

QString ApplicationActions::chooseImportPath(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, tr("Import"), QString(), filter());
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
