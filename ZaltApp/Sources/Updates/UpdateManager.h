#pragma once

#include "AppVersion.h"
#include "WebAddresses.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace zaltapp {

class NoticeTracker;
class Settings;
class UpdateChecker;
class UpdateController;
class UpdateControllerDelegate;
class UserNotificationCenter;

// The application controller's duties for updates and notices: setting up the update checker at
// start, installing a ready update silently once the person has left the program alone long
// enough, announcing a new version once after it was installed, and following the maker's notice
// feed. The application controller owns one and forwards its start-up steps, its timer and its
// activity reports here.
//
// Main thread only. Everything handed in is not owned and must outlive the manager.
class UpdateManager final {
public:
    // Inactivity needed before a silent install, and the period of the install checks, in seconds;
    // the developer mode (the setting `Settings::devModeKey`) uses the short ones.
    static constexpr double inactivityForUpdateInterval = 60;
    static constexpr double devInactivityForUpdateInterval = 5;
    static constexpr double updateInstallCheckInterval = 1800;
    static constexpr double devUpdateInstallCheckInterval = 30;
    // How often the notice feed is read, in seconds.
    static constexpr double noticeUpdateInterval = 43200;

    // What the silent install needs to know of the application, asked at each attempt.
    struct Environment {
        // The main window is on screen (visible and not fully covered).
        std::function<bool()> mainWindowOnScreen;
        // The main window is shown (it may be covered).
        std::function<bool()> mainWindowVisible;
        // The program is the active application.
        std::function<bool()> applicationActive;
        // The program runs in dock mode (a taskbar entry) rather than from its tray icon.
        std::function<bool()> dockMode;
        // Stops the autosave timer.
        std::function<void()> stopAutosave;
        // Saves the calculator's text into its document, written even when unchanged.
        std::function<void()> saveCurrentText;
    };

    struct Services {
        Settings *settings = nullptr;
        UpdateChecker *checker = nullptr;
        UpdateController *controller = nullptr;
        UserNotificationCenter *notifications = nullptr;
        NoticeTracker *noticeTracker = nullptr;
    };

    // `programPath` is the program file (the path a silent install requires to lie in an
    // "Applications" folder); `launchArguments` the process's arguments.
    UpdateManager(Services services, WebAddresses addresses, AppVersion version, QString programPath,
                  QStringList launchArguments);

    // Removes the update checker's stored state: its skipped version, the time of its last check
    // and its switch for automatic downloads. The switch for automatic checks is the person's
    // choice (the General pane) and stays.
    void resetUpdaterDefaults();
    // Automatic downloads on, automatic checks as the person chose (on unless turned off); the
    // update controller reports to `delegate` and chooses between the regular and the developer
    // feed; then, while update checks are on, it logs "UpdateController init" and, with automatic
    // checks on, a background check starts.
    void setupUpdater(UpdateControllerDelegate *delegate);
    // Whether the update feed is read at start and daily: the setting behind "Check for updates
    // automatically", on unless the person turned it off.
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    // Whether update checks are on: the update feed (the developer feed in developer mode) has a
    // web address. Set to anything else (such as "none"), no feed is read and nothing about
    // updates is logged; a check the person asks for says that checks are turned off.
    bool updateChecksOn() const;
    // Installs a ready update when the program is in the background, its window is not on screen
    // and the person has been away for the inactivity interval since `activeTime` (now when
    // empty). Before installing, in dock mode or with the window shown, it stores
    // "activationOnUpdate" so that the relaunched program does not push itself to the front; the
    // text is saved. Logs each attempt while update checks are on. True when it installed.
    bool installUpdateIfIdle(std::optional<QDateTime> activeTime, const Environment &environment,
                             const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Shows the after-update notice once for a new two-part version ("3.2", not "3.2.1") when the
    // program ran before, or at every start with the launch argument "whats_new"; then remembers
    // the version. A click on the notice opens the version's page.
    void handleAppUpdated();
    // Follows the notice feed.
    void setupBetaNotifications();
    // A check for updates the person asked for.
    void checkForUpdates();

    // The seconds between two install checks.
    double installCheckInterval() const;
    // The version page of the running short version; invalid when it makes no address.
    QUrl versionPage() const;
    // The version text the after-update notice names: the short version, with the build in
    // brackets in developer mode.
    QString versionText() const;

    // Opens a web address; the desktop's browser unless replaced.
    std::function<void(const QUrl &url)> openUrl;

private:
    bool devMode() const;

    Services m_services;
    WebAddresses m_addresses;
    AppVersion m_version;
    QString m_programPath;
    QStringList m_launchArguments;
};

} // namespace zaltapp
