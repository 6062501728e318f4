// The application's update duties: the silent-install rule, the after-update notice, the updater's
// set-up and reset.
#include "UpdateManager.h"

#include "Settings.h"
#include "UpdateChecker.h"
#include "UpdateController.h"
#include "UserNotificationCenter.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace zaltapp;
using zalttest::LogCapture;

namespace {

// Records each notice instead of showing it, so tests can read its title, text and click handler.
class RecordingNotifications final : public UserNotificationCenter {
public:
    void deliver(UserNotification notification) override { delivered.append(std::move(notification)); }
    QList<UserNotification> delivered;
};

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        // The store lives in the temporary folder, so each test starts empty, and Settings,
        // checker and controller below all read and write this one QSettings.
        store = std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        settings = std::make_unique<Settings>(*store, QSize(1920, 1080));
        checker = std::make_unique<UpdateChecker>(*store, &notices,
                                                  UpdateChecker::Options{"110", folder.path(), QString()});
        controller = std::make_unique<UpdateController>(*store);
        // Each call of the controller's invocation counts as one install; the table test sets it
        // to null to stand for no update being ready.
        controller->invocation = [this] { ++installs; };
        // Build "120" matches the manager's default build and the skipped version used later, and
        // shows up as newBuildVersion:120 in the log.
        controller->updateVersionString = "120";
    }

    // Builds a new manager on each call; the defaults put the program inside an Applications
    // folder with version 3.2, build 120.
    std::unique_ptr<UpdateManager>
    manager(const QString &programPath = "/home/me/Applications/Zalt.AppImage",
            const AppVersion &version = {"3.2", "120"}, const QStringList &arguments = {"Zalt"},
            const QString &updateFeed = "http://127.0.0.1:9/res/updates.xml",
            const QString &devUpdateFeed = "http://127.0.0.1:9/res/dev-updates.xml")
    {
        // Feeds on this machine where nothing listens: no test reaches the internet.
        WebAddresses addresses;
        addresses.updateFeed = updateFeed;
        addresses.devUpdateFeed = devUpdateFeed;
        auto made = std::make_unique<UpdateManager>(
            UpdateManager::Services{settings.get(), checker.get(), controller.get(), &notices, nullptr},
            addresses, version, programPath, arguments);
        // Opened addresses are collected in `opened` rather than launched.
        made->openUrl = [this](const QUrl &url) { opened.append(url); };
        return made;
    }

    // An environment where everything allows an install, changed by the test.
    UpdateManager::Environment environment()
    {
        // Each query reads the fixture's fields when called, so a test sets onScreen, active, dock
        // or windowVisible before the attempt.
        UpdateManager::Environment env;
        env.mainWindowOnScreen = [this] { return onScreen; };
        env.mainWindowVisible = [this] { return windowVisible; };
        env.applicationActive = [this] { return active; };
        env.dockMode = [this] { return dock; };
        // Stopping autosave and saving append to `events`, so a test can check both happen and in
        // which order.
        env.stopAutosave = [this] { events.append("stop autosave"); };
        env.saveCurrentText = [this] { events.append("save"); };
        return env;
    }

    zalttest::TempFolder folder;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<Settings> settings;
    RecordingNotifications notices;
    std::unique_ptr<UpdateChecker> checker;
    std::unique_ptr<UpdateController> controller;
    int installs = 0;
    QList<QUrl> opened;
    QStringList events;
    bool onScreen = false;
    bool windowVisible = false;
    bool active = false;
    bool dock = false;
    // A fixed UTC instant, so a last-activity time such as now.addSecs(-60) is exactly 60 seconds
    // earlier.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
};

TEST_F(UpdateManagerTest, OutsideAnApplicationsFolderNothingIsInstalled)
{
    LogCapture log("zalt.app");
    // The program lies in Downloads, so the attempt stops after its second log line although the
    // person has been away 600 s.
    EXPECT_FALSE(manager("/home/me/Downloads/Zalt.AppImage")
                     ->installUpdateIfIdle(now.addSecs(-600), environment(), now));
    EXPECT_EQ(log.lines(), QStringList({"Install update...", "App not in application folder, abort update"}));
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateManagerTest, AnUpdateInstallsOnlyWhenThePersonHasLeftTheProgramAlone)
{
    struct Row {
        const char *why;
        bool hasUpdate;
        bool onScreen;
        bool active;
        qint64 inactiveSeconds;
        bool devMode;
        bool installs;
    };
    // Outside developer mode 60 s away installs and 59 s does not; in developer mode 5 s is enough
    // and 4 s is not; a window on screen or an active program blocks the install even after 600 s.
    const Row rows[] = {
        {"hidden, in the background, away 60 s", true, false, false, 60, false, true},
        {"away 59 s", true, false, false, 59, false, false},
        {"the window is on screen behind another program", true, true, false, 600, false, false},
        {"the program is active", true, false, true, 600, false, false},
        {"no update ready", false, false, false, 600, false, false},
        {"developer mode: away 5 s", true, false, false, 5, true, true},
        {"developer mode: away 4 s", true, false, false, 4, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        installs = 0;
        // Developer mode is read from the store, so each row sets it before the manager is made.
        store->setValue(Settings::devModeKey, row.devMode);
        if (!row.hasUpdate)
            controller->invocation = nullptr;
        else
            controller->invocation = [this] { ++installs; };
        onScreen = row.onScreen;
        active = row.active;
        // Last activity is now minus the row's seconds: for 60 that is 11:59:00 UTC.
        const bool installed =
            manager()->installUpdateIfIdle(now.addSecs(-row.inactiveSeconds), environment(), now);
        EXPECT_EQ(installed, row.installs);
        // Exactly one invocation per successful attempt and none for a refused one.
        EXPECT_EQ(installs, row.installs ? 1 : 0);
    }
}

TEST_F(UpdateManagerTest, TheAttemptWhenTheProgramTurnsInactiveNeverInstalls)
{
    LogCapture log("zalt.app");
    // Zero seconds away, and no recorded last activity at all, both refuse.
    EXPECT_FALSE(manager()->installUpdateIfIdle(now, environment(), now));
    EXPECT_FALSE(manager()->installUpdateIfIdle(std::nullopt, environment(), now));
    // Only the first attempt's three lines are compared: no skipped version, then the four
    // conditions with only inactiveEnough failing.
    EXPECT_EQ(log.lines().mid(0, 3),
              QStringList({"Install update...",
                           "Ignore update check: shouldSkip:0 newBuildVersion:120 skippedVersion:",
                           "Install update: hasUpdate:1 isVisible:0 isActive:0 inactiveEnough:0"}));
}

TEST_F(UpdateManagerTest, InstallingSavesFirstAndRemembersToStayInTheBackground)
{
    struct Row {
        const char *why;
        bool dock;
        bool windowVisible;
        bool activationOnUpdate;
    };
    // Activation on update is remembered in dock mode and when the tray-mode window is shown; with
    // the window hidden it stays false.
    const Row rows[] = {
        {"dock mode", true, false, true},
        {"tray mode, window shown but covered", false, true, true},
        {"tray mode, window hidden", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Reset each row, so a true value can only come from this attempt.
        settings->setActivationOnUpdate(false);
        events.clear();
        dock = row.dock;
        windowVisible = row.windowVisible;
        // A new capture per row, so its lines belong to this row's attempt only.
        LogCapture log("zalt.app");
        ASSERT_TRUE(manager()->installUpdateIfIdle(now.addSecs(-60), environment(), now));
        EXPECT_EQ(settings->activationOnUpdate(), row.activationOnUpdate);
        // Autosave is stopped before the current text is saved, and both happen before the final
        // "Installing update" line.
        EXPECT_EQ(events, QStringList({"stop autosave", "save"}));
        EXPECT_EQ(log.lines().contains("Set up activation on update field"), row.activationOnUpdate);
        EXPECT_EQ(log.lines().last(), "Installing update");
    }
}

TEST_F(UpdateManagerTest, TheSkippedVersionIsNotInstalled)
{
    // The skipped version equals the controller's update version, so the check logs shouldSkip:1
    // and nothing installs.
    store->setValue(UpdateChecker::skippedVersionKey, "120");
    LogCapture log("zalt.app");
    EXPECT_FALSE(manager()->installUpdateIfIdle(now.addSecs(-600), environment(), now));
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(log.lines().last(), "Ignore update check: shouldSkip:1 newBuildVersion:120 skippedVersion:120");
}

TEST_F(UpdateManagerTest, TheAfterUpdateNoticeIsShownOncePerTwoPartVersion)
{
    struct Row {
        const char *why;
        bool launchedBefore;
        std::optional<QString> stored;
        QString shortVersion;
        QStringList arguments;
        bool devMode;
        QString title; // empty: no notice
        QString remembered;
    };
    // In these rows a notice appears when the first two parts change, when the plain whats_new
    // argument is given, or in developer mode, whose title and remembered value add the build in
    // parentheses; a first launch only remembers the version.
    const Row rows[] = {
        {"first launch", false, std::nullopt, "3.2", {"Zalt"}, false, "", "3.2"},
        {"3.1 to 3.2", true, "3.1", "3.2", {"Zalt"}, false, "Zalt 3.2", "3.2"},
        {"3.2 again", true, "3.2", "3.2", {"Zalt"}, false, "", "3.2"},
        {"3.2 to 3.2.1", true, "3.2", "3.2.1", {"Zalt"}, false, "", "3.2.1"},
        {"whats_new", true, "3.2", "3.2", {"Zalt", "whats_new"}, false, "Zalt 3.2", "3.2"},
        {"whats_new on a first launch",
         false,
         std::nullopt,
         "3.2.1",
         {"Zalt", "whats_new"},
         false,
         "Zalt 3.2.1",
         "3.2.1"},
        {"--whats_new does not count", true, "3.2", "3.2", {"Zalt", "--whats_new"}, false, "", "3.2"},
        {"developer mode", true, "3.2", "3.2", {"Zalt"}, true, "Zalt 3.2 (120)", "3.2 (120)"},
        {"developer mode, three parts",
         true,
         "3.2",
         "3.2.1",
         {"Zalt"},
         true,
         "Zalt 3.2.1 (120)",
         "3.2.1 (120)"},
        {"spaces around the stored version", true, " 3.2\n", "3.2", {"Zalt"}, false, "", "3.2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        notices.delivered.clear();
        settings->setHasLaunchedBefore(row.launchedBefore);
        // Nullopt leaves no version stored, as on a first launch.
        settings->setWhatsNewVersion(row.stored);
        store->setValue(Settings::devModeKey, row.devMode);
        // Path and build stay fixed; only the short version and arguments vary per row.
        manager("/Applications/Zalt", {row.shortVersion, "120"}, row.arguments)->handleAppUpdated();
        if (row.title.isEmpty()) {
            EXPECT_TRUE(notices.delivered.isEmpty());
        } else {
            ASSERT_EQ(notices.delivered.size(), 1);
            EXPECT_EQ(notices.delivered[0].title, row.title);
            EXPECT_EQ(notices.delivered[0].informativeText, "Zalt has been successfully updated.");
        }
        // The version is remembered even without a notice: going from 3.2 to 3.2.1 stores "3.2.1".
        EXPECT_EQ(settings->whatsNewVersion(), row.remembered);
    }
}

TEST_F(UpdateManagerTest, ClickingTheNoticeOpensThePageOfTheShortVersion)
{
    settings->setHasLaunchedBefore(true);
    settings->setWhatsNewVersion(QString("3.1"));
    store->setValue(Settings::devModeKey, true);
    // The short version has spaces around it; the page uses the trimmed "3.2" and, though
    // developer mode is on, no build number.
    auto made = manager("/Applications/Zalt", {" 3.2 ", "120"});
    made->handleAppUpdated();
    ASSERT_EQ(notices.delivered.size(), 1);
    ASSERT_TRUE(notices.delivered[0].onActivated);
    notices.delivered[0].onActivated();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://zalt.app/update-3.2")});

    // A short version with a space inside, "3 2", yields an invalid page address.
    EXPECT_FALSE(manager("/Applications/Zalt", {"3 2", "1"})->versionPage().isValid());
}

TEST_F(UpdateManagerTest, WithTheFeedTurnedOffNothingIsTriedOrLoggedAndACheckSaysSo)
{
    struct Row {
        const char *feeds;
        QString updateFeed;
        QString devUpdateFeed;
        bool devMode;
        bool on;
    };
    const QString feed = "http://127.0.0.1:9/res/updates.xml";
    // "none", an empty address or a file address turns checks off; the developer feed's "none"
    // counts only in developer mode.
    const Row rows[] = {
        {"both feeds on", feed, feed, false, true},
        {"the update feed none", "none", feed, false, false},
        {"no address", "", "", false, false},
        {"not a web address", "file:///etc/passwd", feed, false, false},
        {"the developer feed none in developer mode", feed, "none", true, false},
        {"the developer feed none outside it", feed, "none", false, true},
    };
    // A delegate that ignores ready updates, only so setupUpdater has one to take.
    struct Quiet final : UpdateControllerDelegate {
        void newUpdateReadyToBeInstalled() override {}
    } quiet;
    QList<UpdateChecker::Prompt> prompts;
    // Every prompt is recorded and answered "later", so no dialog waits on a person.
    checker->prompt = [&prompts](const UpdateChecker::Prompt &prompt) {
        prompts.append(prompt);
        return UpdateChecker::Choice::later;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.feeds);
        store->setValue(Settings::devModeKey, row.devMode);
        auto made = manager("/home/me/Applications/Zalt.AppImage", {"3.2", "120"}, {"Zalt"}, row.updateFeed,
                            row.devUpdateFeed);
        EXPECT_EQ(made->updateChecksOn(), row.on);
        // Rows with checks on only test updateChecksOn here; the set-up test covers starting the
        // updater.
        if (row.on)
            continue;
        LogCapture log("zalt.app");
        // The start's background check and the install attempts.
        made->setupUpdater(&quiet);
        EXPECT_FALSE(checker->isChecking());
        EXPECT_FALSE(made->installUpdateIfIdle(now.addSecs(-600), environment(), now));
        // With checks off neither the set-up nor the install attempt logs anything, unlike a
        // skipped version or a program outside an Applications folder.
        EXPECT_EQ(log.lines(), QStringList());
        // The check the person asks for says that checks are off.
        prompts.clear();
        // A check the person asks for still prompts once, saying checks are off, and still logs
        // nothing.
        made->checkForUpdates();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].kind, UpdateChecker::Prompt::Kind::turnedOff);
        EXPECT_EQ(log.lines(), QStringList());
        EXPECT_EQ(installs, 0);
        // Detaches the checker from the controller that setupUpdater hooked it to, before the next
        // row's manager sets up again.
        checker->setDelegate(nullptr);
    }
}

TEST_F(UpdateManagerTest, SetUpAndResetOfTheUpdater)
{
    store->setValue(UpdateChecker::skippedVersionKey, "120");
    store->setValue(UpdateChecker::lastCheckTimeKey, "2026-01-01T00:00:00Z");
    store->setValue(UpdateChecker::automaticChecksKey, false);
    store->setValue(UpdateChecker::automaticallyUpdateKey, false);
    store->setValue("precision", 4);
    auto made = manager();
    // Reset removes the skipped version, last check time and automatic-update keys, but keeps
    // unrelated settings such as precision and the automatic-checks choice.
    made->resetUpdaterDefaults();
    for (const QString &key : {UpdateChecker::skippedVersionKey, UpdateChecker::lastCheckTimeKey,
                               UpdateChecker::automaticallyUpdateKey})
        EXPECT_FALSE(store->contains(key)) << key.toStdString();
    EXPECT_EQ(settings->precision(), 4);
    // Automatic checks are the person's choice: turned off, they stay off and nothing is read.
    EXPECT_FALSE(made->automaticChecks());
    struct Quiet final : UpdateControllerDelegate {
        void newUpdateReadyToBeInstalled() override {}
    } quiet;
    // Set up with automatic checks off, the checker does not check automatically and no check
    // starts.
    made->setupUpdater(&quiet);
    EXPECT_FALSE(checker->automaticallyChecksForUpdates());
    EXPECT_FALSE(checker->isChecking());
    // Without the key, automatic checks count as on.
    store->remove(UpdateChecker::automaticChecksKey);
    EXPECT_TRUE(made->automaticChecks()); // on unless turned off

    struct Ready final : UpdateControllerDelegate {
        void newUpdateReadyToBeInstalled() override {}
    } delegate;
    // The checker reports to the controller, which reports to the given delegate; both feed
    // addresses pass to the controller and a first check starts.
    made->setupUpdater(&delegate);
    EXPECT_TRUE(checker->automaticallyChecksForUpdates());
    EXPECT_TRUE(checker->automaticallyDownloadsUpdates());
    EXPECT_EQ(checker->delegate(), controller.get());
    EXPECT_EQ(controller->delegate(), &delegate);
    EXPECT_EQ(controller->mainAppcastUrlString, "http://127.0.0.1:9/res/updates.xml");
    EXPECT_EQ(controller->devAppcastUrlString, "http://127.0.0.1:9/res/dev-updates.xml");
    EXPECT_TRUE(checker->isChecking()); // the first background check has started
    // The controller is given the developer-mode key's name, not its current value.
    EXPECT_EQ(controller->devAppcastSettingsKey, Settings::devModeKey);
    checker->setDelegate(nullptr);

    // The interval is read on each call: 1800 s normally, 30 s once developer mode is set.
    EXPECT_EQ(made->installCheckInterval(), 1800);
    store->setValue(Settings::devModeKey, true);
    EXPECT_EQ(made->installCheckInterval(), 30);
}

} // namespace
