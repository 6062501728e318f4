/*
 * Carries the application's update duties over the services it is handed: it configures the
 * checker and the controller at start, decides at each timer tick whether a ready update may be
 * installed silently, and announces a new version once after it was installed. Any service may be
 * null; most methods then do nothing. Developer mode, read from the settings, switches the feed,
 * the inactivity threshold and the check interval. The controller's updateVersionString and
 * hasUpdate, filled by the checker's callbacks, are what installUpdateIfIdle reads.
 */
#include "UpdateManager.h"

#include "AppLog.h"
#include "LaunchArguments.h"
#include "NoticeTracker.h"
#include "Settings.h"
#include "UpdateChecker.h"
#include "UpdateController.h"
#include "UserNotificationCenter.h"

#include <QDesktopServices>
#include <QSettings>

namespace zaltapp {

UpdateManager::UpdateManager(Services services, WebAddresses addresses, AppVersion version,
                             QString programPath, QStringList launchArguments)
    : m_services(services), m_addresses(std::move(addresses)), m_version(std::move(version)),
      m_programPath(std::move(programPath)), m_launchArguments(std::move(launchArguments))
{
    // This is the default opener; handleAppUpdated's notice calls whatever openUrl holds when it
    // is clicked.
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

bool UpdateManager::devMode() const
{
    // Without settings, developer mode is always off.
    return m_services.settings && m_services.settings->devMode();
}

double UpdateManager::installCheckInterval() const
{
    // 1800 seconds normally, 30 in developer mode.
    return devMode() ? devUpdateInstallCheckInterval : updateInstallCheckInterval;
}

void UpdateManager::resetUpdaterDefaults()
{
    if (!m_services.settings)
        return;
    QSettings &store = m_services.settings->store();
    store.remove(UpdateChecker::skippedVersionKey);
    store.remove(UpdateChecker::lastCheckTimeKey);
    store.remove(UpdateChecker::automaticallyUpdateKey);
    m_services.settings->synchronize();
}

void UpdateManager::setupUpdater(UpdateControllerDelegate *delegate)
{
    UpdateChecker *checker = m_services.checker;
    UpdateController *controller = m_services.controller;
    // Without either object nothing is configured, and no delegate is set either.
    if (!checker || !controller)
        return;
    checker->setAutomaticallyChecksForUpdates(automaticChecks());
    checker->setAutomaticallyDownloadsUpdates(true);
    controller->setDelegate(delegate);
    controller->mainAppcastUrlString = m_addresses.updateFeed;
    controller->devAppcastUrlString = m_addresses.devUpdateFeed;
    controller->devAppcastSettingsKey = Settings::devModeKey;
    // The addresses and the settings key are filled in before the controller becomes the checker's
    // delegate, so anything the checker asks it already finds them set.
    checker->setDelegate(controller);
    // With the feed turned off there is nothing to report, at this start or later.
    if (!updateChecksOn())
        return;
    qCInfo(lcApp).noquote() << "UpdateController init";
    if (checker->automaticallyChecksForUpdates())
        checker->checkForUpdatesInBackground();
}

bool UpdateManager::automaticChecks() const
{
    // Defaults to true when the key was never written.
    return m_services.settings->store().value(UpdateChecker::automaticChecksKey, true).toBool();
}

void UpdateManager::setAutomaticChecks(bool on)
{
    m_services.checker->setAutomaticallyChecksForUpdates(on);
    m_services.settings->synchronize();
}

bool UpdateManager::updateChecksOn() const
{
    // Only the feed of the current mode counts: in developer mode a regular feed set to "none"
    // does not turn checks off.
    return UpdateChecker::isFeedAddress(devMode() ? m_addresses.devUpdateFeed : m_addresses.updateFeed);
}

bool UpdateManager::installUpdateIfIdle(std::optional<QDateTime> activeTime, const Environment &environment,
                                        const QDateTime &now)
{
    // No feed is read, so no update can be ready: nothing to try and nothing to log.
    if (!updateChecksOn())
        return false;
    qCInfo(lcApp).noquote() << "Install update...";
    // This is a substring test on the whole path: "/home/a/Applications/Zalt.AppImage" passes, and
    // "/home/a/bin/Zalt" is refused before anything else is asked.
    if (!m_programPath.contains(QStringLiteral("Applications"))) {
        qCInfo(lcApp).noquote() << "App not in application folder, abort update";
        return false;
    }
    // A callback left unset counts as false, so a missing mainWindowOnScreen or applicationActive
    // never blocks the install.
    auto ask = [](const std::function<bool()> &question) { return question ? question() : false; };
    const bool onScreen = ask(environment.mainWindowOnScreen);
    const QDateTime last = activeTime.value_or(now);
    // For example, active at 10:00:00 and now 10:01:30 gives 90 s, which meets the 60 s threshold.
    // With no activeTime the result is 0, which never meets 60 or 5.
    const double inactive = last.msecsTo(now) / 1000.0;
    const double threshold = devMode() ? devInactivityForUpdateInterval : inactivityForUpdateInterval;

    const QString skipped =
        m_services.settings ? m_services.settings->store().value(UpdateChecker::skippedVersionKey).toString()
                            : QString();
    const QString newVersion = m_services.controller ? m_services.controller->updateVersionString : QString();
    // An empty new version never counts as skipped, even when no version was skipped either.
    const bool shouldSkip = !newVersion.isEmpty() && newVersion == skipped;
    qCInfo(lcApp).noquote() << QStringLiteral(
                                   "Ignore update check: shouldSkip:%1 newBuildVersion:%2 skippedVersion:%3")
                                   .arg(int(shouldSkip))
                                   .arg(newVersion, skipped);
    if (shouldSkip)
        return false;

    const bool hasUpdate = m_services.controller && m_services.controller->hasUpdate();
    const bool active = ask(environment.applicationActive);
    const bool inactiveEnough = inactive >= threshold;
    qCInfo(lcApp).noquote() << QStringLiteral(
                                   "Install update: hasUpdate:%1 isVisible:%2 isActive:%3 inactiveEnough:%4")
                                   .arg(int(hasUpdate))
                                   .arg(int(onScreen))
                                   .arg(int(active))
                                   .arg(int(inactiveEnough));
    // All four must hold: an update is ready, the window is off screen, the program is in the
    // background and the inactivity threshold is met.
    if (!hasUpdate || onScreen || active || !inactiveEnough)
        return false;

    if (ask(environment.dockMode) || ask(environment.mainWindowVisible)) {
        qCInfo(lcApp).noquote() << "Set up activation on update field";
        if (m_services.settings) {
            m_services.settings->setActivationOnUpdate(true);
            m_services.settings->synchronize();
        }
    }
    // The autosave is stopped before the last save, and both happen before the install is started.
    if (environment.stopAutosave)
        environment.stopAutosave();
    if (environment.saveCurrentText)
        environment.saveCurrentText();
    qCInfo(lcApp).noquote() << "Installing update";
    // The controller cannot be null here, because hasUpdate above required it.
    m_services.controller->installUpdate();
    return true;
}

QString UpdateManager::versionText() const
{
    // For example "3.2", or "3.2 (415)" in developer mode.
    QString current = m_version.shortVersion.trimmed();
    if (devMode())
        current += QStringLiteral(" (") + m_version.build.trimmed() + u')';
    return current;
}

QUrl UpdateManager::versionPage() const
{
    return m_addresses.versionPage(m_version.shortVersion);
}

void UpdateManager::handleAppUpdated()
{
    if (!m_services.settings)
        return;
    Settings &settings = *m_services.settings;
    const QString stored = settings.whatsNewVersion().value_or(QString()).trimmed();
    const QString current = versionText();
    // "3.2.1" splits into three parts and is not announced without the launch argument. In
    // developer mode the text always counts as two-part.
    const bool threeParts = current.split(u'.').size() >= 3 && !devMode();
    const bool announce = hasLaunchArgument(launch::whatsNew, m_launchArguments) ||
                          (settings.hasLaunchedBefore() && stored != current && !threeParts);
    if (announce && m_services.notifications) {
        UserNotification notice;
        notice.title = QStringLiteral("Zalt %1").arg(current);
        notice.informativeText =
            QCoreApplication::translate("UpdateManager", "Zalt has been successfully updated.");
        notice.onActivated = [this] {
            const QUrl page = versionPage();
            if (page.isValid() && openUrl)
                openUrl(page);
        };
        m_services.notifications->deliver(std::move(notice));
    }
    // The version is stored whether or not a notice was shown, so a first launch records it
    // silently and the same version is never announced twice.
    settings.setWhatsNewVersion(current);
}

void UpdateManager::checkForUpdates()
{
    if (m_services.checker)
        m_services.checker->checkForUpdates();
}

void UpdateManager::setupBetaNotifications()
{
    if (m_services.noticeTracker)
        m_services.noticeTracker->trackUrl(QUrl(m_addresses.noticeFeed), noticeUpdateInterval);
}

} // namespace zaltapp
