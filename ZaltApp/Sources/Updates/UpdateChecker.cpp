/*
 * Runs the update check: check downloads the feed, feedDownloaded picks the newest newer item,
 * offer either downloads its package or announces it, and packageDownloaded verifies the package
 * and keeps it in m_ready. m_checking blocks overlapping checks, and every branch after it is set
 * ends in finish, which clears it and emits checkFinished. m_ready and m_installed are shared by
 * the readying step and both install paths, installReadyUpdate and installOnQuit, so one package
 * is installed at most once. userInitiated decides whether an outcome goes to the prompt through
 * ask or becomes a desktop notice.
 */
#include "UpdateChecker.h"

#include "AppLog.h"
#include "UpdateSignature.h"
#include "UserNotificationCenter.h"
#include "WebAddresses.h"

#include "Platform/HttpClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace zaltapp {

namespace {

// A version as part of a file name: nothing but letters, digits, dots, hyphens and underscores.
QString fileNamePart(const QString &version)
{
    // Only ASCII letters and digits, dots and hyphens survive; anything else, slashes included,
    // becomes an underscore, so "3.2 beta/1" gives "3.2_beta_1" and the name stays inside the
    // download folder.
    QString part;
    for (const QChar c : version)
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : u'_';
    return part;
}
} // namespace

// m_installer is built from m_options.installTarget, which works only because m_options is
// declared before m_installer.
UpdateChecker::UpdateChecker(QSettings &store, UserNotificationCenter *notifications, Options options,
                             QObject *parent)
    : QObject(parent), m_store(store), m_notifications(notifications), m_options(std::move(options)),
      m_installer(m_options.installTarget), m_http(std::make_unique<platform::HttpClient>())
{
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    relaunch = [](const QString &program) {
        UpdateInstaller::relaunchAtExit(program);
        QCoreApplication::quit();
    };
    prompt = [this](const Prompt &shown) { return defaultPrompt(shown); };
    // A day's interval; there is no check at construction, so the first timed check comes a day
    // after the timer starts.
    m_dailyTimer.setInterval(checkIntervalMs);
    connect(&m_dailyTimer, &QTimer::timeout, this, &UpdateChecker::checkForUpdatesInBackground);
    // The stored setting defaults to false, so the daily timer stays off until turned on.
    if (automaticallyChecksForUpdates())
        m_dailyTimer.start();
    // A ready update is installed as the application quits; without an application instance this
    // hook is not connected.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UpdateChecker::installOnQuit);
}

UpdateChecker::~UpdateChecker() = default;

bool UpdateChecker::automaticallyChecksForUpdates() const
{
    return m_store.value(automaticChecksKey, false).toBool();
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool on)
{
    m_store.setValue(automaticChecksKey, on);
    // An already running timer is left alone, so switching on twice does not restart the
    // countdown.
    if (on && !m_dailyTimer.isActive())
        m_dailyTimer.start();
    else if (!on)
        m_dailyTimer.stop();
}

bool UpdateChecker::automaticallyDownloadsUpdates() const
{
    return m_store.value(automaticallyUpdateKey, false).toBool();
}

void UpdateChecker::setAutomaticallyDownloadsUpdates(bool on)
{
    m_store.setValue(automaticallyUpdateKey, on);
}

void UpdateChecker::checkForUpdatesInBackground()
{
    check(false);
}

void UpdateChecker::checkForUpdates()
{
    check(true);
}

bool UpdateChecker::isFeedAddress(const QString &address)
{
    return WebAddresses::isWebAddress(QUrl(address, QUrl::StrictMode));
}

std::optional<AppcastItem> UpdateChecker::readyUpdate() const
{
    // Once installed the update is no longer reported, although m_ready still holds it.
    if (!m_ready || m_installed)
        return std::nullopt;
    return m_ready->item;
}

bool UpdateChecker::canInstallUpdates() const
{
    return m_installer.canInstall() && UpdateSignature::isUsablePublicKey(publicKey());
}

QString UpdateChecker::publicKey() const
{
    return m_store.value(publicKeyKey).toString();
}

void UpdateChecker::check(bool userInitiated)
{
    // A check asked for while one runs is dropped, not queued, and emits no checkFinished.
    if (m_checking)
        return;
    // A refusal returns before m_checking is set, so it emits no checkFinished either.
    if (m_delegate && !m_delegate->mayCheckForUpdates(*this))
        return;
    // With no delegate the address is empty, which is not a web address, so the check ends as
    // turned off.
    const QUrl feed(m_delegate ? m_delegate->feedUrlString(*this) : QString(), QUrl::StrictMode);
    // Set before the turned-off branch so that branch also ends through finish and emits
    // checkFinished.
    m_checking = true;
    if (!WebAddresses::isWebAddress(feed)) {
        // Turned off on purpose: not a failure, and nothing to log.
        if (userInitiated)
            ask({Prompt::Kind::turnedOff, {}});
        finish();
        return;
    }
    // The cap is set for every feed download because the same client is given the package cap
    // later in offer.
    m_http->setMaxBytes(maximumFeedBytes);
    const QString file = QDir(m_options.downloadFolder).filePath(QStringLiteral("appcast.xml"));
    m_http->download(feed, file, [this, userInitiated](const platform::HttpClient::Download &download) {
        if (!download.file)
            qCWarning(lcApp) << "Update feed not read:" << download.error;
        feedDownloaded(userInitiated, download.file);
    });
}

void UpdateChecker::feedDownloaded(bool userInitiated, const std::optional<QString> &file)
{
    if (!file) {
        if (userInitiated)
            ask({Prompt::Kind::failed, {}});
        finish();
        return;
    }
    // The check time is stored once a file arrived, even if it then cannot be opened or parsed.
    m_store.setValue(lastCheckTimeKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    QFile feed(*file);
    const QList<AppcastItem> items =
        feed.open(QIODevice::ReadOnly) ? Appcast::parse(feed.read(maximumFeedBytes)) : QList<AppcastItem>();
    if (m_delegate)
        m_delegate->didFinishLoadingAppcast(*this, items);
    const std::optional<AppcastItem> newest = Appcast::newestUpdate(items, m_options.currentVersion);
    if (!newest) {
        if (userInitiated)
            ask({Prompt::Kind::upToDate, {}});
        finish();
        return;
    }
    const QString skipped = m_store.value(skippedVersionKey).toString();
    // Skipping affects background checks only: with "120" skipped, a background check finding
    // "120" ends silently, while "121", or any check the person asked for, goes on.
    if (!userInitiated && !skipped.isEmpty() && newest->version == skipped) {
        finish();
        return;
    }
    if (m_delegate)
        m_delegate->didFindValidUpdate(*this, *newest);
    offer(userInitiated, *newest);
}

void UpdateChecker::offer(bool userInitiated, const AppcastItem &item)
{
    // The same version already readied and not installed is not downloaded again; a person who
    // asked sees it as ready.
    if (m_ready && m_ready->item.version == item.version && !m_installed) {
        if (userInitiated)
            ask({Prompt::Kind::readyToInstall, item});
        finish();
        return;
    }
    // A download needs a signature in the feed, a usable key, a replaceable program file, and
    // either a person's request or automatic downloads; otherwise the update is only announced or
    // asked about.
    const bool download = !item.edSignature.isEmpty() && canInstallUpdates() &&
                          (userInitiated || automaticallyDownloadsUpdates());
    if (!download) {
        announceOrAsk(userInitiated, item);
        return;
    }
    if (m_delegate)
        m_delegate->willDownloadUpdate(*this, item);
    m_http->setMaxBytes(maximumPackageBytes);
    // Version "120" gives the file "Zalt-update-120" in the download folder.
    const QString file =
        QDir(m_options.downloadFolder).filePath(QStringLiteral("Zalt-update-") + fileNamePart(item.version));
    m_http->download(item.downloadUrl, file,
                     [this, userInitiated, item](const platform::HttpClient::Download &downloaded) {
                         if (!downloaded.file)
                             qCWarning(lcApp) << "Update package not downloaded:" << downloaded.error;
                         packageDownloaded(userInitiated, item, downloaded.file);
                     });
}

void UpdateChecker::packageDownloaded(bool userInitiated, const AppcastItem &item,
                                      const std::optional<QString> &file)
{
    bool verified = false;
    if (file) {
        QFile package(*file);
        // When the feed gives a length the file must match it exactly; -1 skips the size test, and
        // a mismatch counts as unverified.
        if (package.open(QIODevice::ReadOnly) && (item.length < 0 || package.size() == item.length)) {
            // Mapped, not read: packages are large.
            const qint64 size = package.size();
            // An empty file cannot be mapped, so size 0, like a failed map, falls back to readAll.
            uchar *mapped = size > 0 ? package.map(0, size) : nullptr;
            // fromRawData does not copy, so bytes must not outlive the mapping; it is declared
            // inside this block and so goes before package closes.
            const QByteArray bytes =
                mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                       : package.readAll();
            verified = UpdateSignature::verify(bytes, item.edSignature, publicKey()) ==
                       UpdateSignature::Verification::verified;
        }
        if (!verified) {
            qCWarning(lcApp) << "Update" << item.displayVersionString()
                             << "does not verify against the public key; it is not installed";
            // A package that fails any test is deleted at once.
            QFile::remove(*file);
        }
    }
    // Reached both when nothing was downloaded and when verification failed; the update is then
    // offered as only available.
    if (!verified) {
        announceOrAsk(userInitiated, item);
        return;
    }
    // The previously readied file is removed unless it has the same path as the new package.
    if (m_ready && m_ready->file != *file)
        QFile::remove(m_ready->file);
    m_ready = Ready{item, *file};
    // Reset so a newly readied package can be installed even after an earlier one was.
    m_installed = false;
    if (m_delegate)
        m_delegate->updateWillInstallOnQuit(*this, item, [this] { installReadyUpdate(); });
    if (userInitiated)
        ask({Prompt::Kind::readyToInstall, item});
    finish();
}

void UpdateChecker::announceOrAsk(bool userInitiated, const AppcastItem &item)
{
    if (userInitiated)
        ask({Prompt::Kind::available, item});
    else
        announce(item);
    finish();
}

void UpdateChecker::announce(const AppcastItem &item)
{
    // Announced once per version per run: the list lives only in memory, and nothing is recorded
    // when there is no notification centre.
    if (!m_notifications || m_announcedVersions.contains(item.version))
        return;
    m_announcedVersions.append(item.version);
    UserNotification notice;
    notice.title = tr("Zalt %1 is available").arg(item.displayVersionString());
    notice.informativeText = tr("Click to open its download page.");
    const QUrl page = item.downloadPage();
    notice.onActivated = [this, page] {
        if (openUrl)
            openUrl(page);
    };
    m_notifications->deliver(std::move(notice));
}

void UpdateChecker::ask(const Prompt &shown)
{
    // With no prompt set, a check the person asked for shows nothing and none of the choices below
    // take effect.
    if (!prompt)
        return;
    switch (prompt(shown)) {
    case Choice::install:
        // Install acts only on a ready update; the same choice on any other prompt does nothing.
        if (shown.kind == Prompt::Kind::readyToInstall)
            installReadyUpdate();
        break;
    case Choice::openDownloadPage:
        // Prompts without an item have an empty download page, so nothing is opened for them.
        if (openUrl && !shown.item.downloadPage().isEmpty())
            openUrl(shown.item.downloadPage());
        break;
    case Choice::skip:
        // A skip on a prompt without an item stores nothing.
        if (!shown.item.version.isEmpty())
            m_store.setValue(skippedVersionKey, shown.item.version);
        break;
    case Choice::later:
        break;
    }
}

void UpdateChecker::finish()
{
    // Cleared before the signal so a slot connected to checkFinished can start a new check.
    m_checking = false;
    emit checkFinished();
}

bool UpdateChecker::installReadyUpdate()
{
    if (!m_ready || m_installed)
        return false;
    if (!m_installer.install(m_ready->file))
        return false;
    m_installed = true;
    // The package is deleted after installing; m_ready stays set, but m_installed keeps it from
    // being used again.
    QFile::remove(m_ready->file);
    // The new program is started from the install target, the file just replaced.
    if (relaunch)
        relaunch(m_installer.targetFile());
    return true;
}

void UpdateChecker::installOnQuit()
{
    if (!m_ready || m_installed)
        return;
    // The same install as installReadyUpdate, without relaunching; a failure leaves the update
    // ready and logs nothing.
    if (m_installer.install(m_ready->file)) {
        m_installed = true;
        QFile::remove(m_ready->file);
    }
}

UpdateChecker::Choice UpdateChecker::defaultPrompt(const Prompt &shown) const
{
    QMessageBox box;
    box.setWindowTitle(tr("Software Update"));
    const QString version = shown.item.displayVersionString();
    switch (shown.kind) {
    case Prompt::Kind::upToDate:
        box.setText(tr("You're up to date!"));
        box.setInformativeText(
            tr("Zalt %1 is the newest version available.").arg(QCoreApplication::applicationVersion()));
        box.exec();
        return Choice::later;
    case Prompt::Kind::turnedOff:
        box.setText(tr("Update checks are turned off."));
        box.setInformativeText(
            tr("Zalt reads no update feed: its address (%1 in Zalt's settings) is not a web "
               "address. Set it to the feed's address to look for new versions.")
                .arg(WebAddresses::updateFeedKey));
        box.exec();
        return Choice::later;
    case Prompt::Kind::failed:
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("Update Error!"));
        box.setInformativeText(
            tr("An error occurred in retrieving update information. Please try again later."));
        box.exec();
        return Choice::later;
    case Prompt::Kind::readyToInstall: {
        box.setText(tr("A new version of Zalt is ready to install!"));
        box.setInformativeText(
            tr("Zalt %1 has been downloaded and verified. Install it and relaunch now?").arg(version));
        QPushButton *install = box.addButton(tr("Install and Relaunch"), QMessageBox::AcceptRole);
        QPushButton *skip = box.addButton(tr("Skip This Version"), QMessageBox::DestructiveRole);
        // "Install on Quit" leads to later: the ready update stays in m_ready and installOnQuit
        // installs it at quit.
        box.addButton(tr("Install on Quit"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == install)
            return Choice::install;
        return box.clickedButton() == skip ? Choice::skip : Choice::later;
    }
    case Prompt::Kind::available: {
        box.setText(tr("A new version of Zalt is available!"));
        box.setInformativeText(
            tr("Zalt %1 is available. It cannot be installed from here; download it from its page.")
                .arg(version));
        QPushButton *open = box.addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        QPushButton *skip = box.addButton(tr("Skip This Version"), QMessageBox::DestructiveRole);
        box.addButton(tr("Remind Me Later"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == open)
            return Choice::openDownloadPage;
        return box.clickedButton() == skip ? Choice::skip : Choice::later;
    }
    }
    // Reached only for a kind the switch does not handle.
    return Choice::later;
}

void UpdateChecker::setDelegate(UpdateCheckerDelegate *delegate)
{
    // Kept through DelegatePointer, so the checker does not own the delegate.
    m_delegate = delegate;
}

} // namespace zaltapp
