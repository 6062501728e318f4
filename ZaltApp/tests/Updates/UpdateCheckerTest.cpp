// The update component against a local feed: verified packages are readied and installed, anything
// else is only announced; the application's update controller chooses the feed.
#include "UpdateChecker.h"

#include "TestSigner.h"
#include "UpdateController.h"
#include "UserNotificationCenter.h"

#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace zaltapp;

namespace {

class RecordingNotifications final : public UserNotificationCenter {
public:
    void deliver(UserNotification notification) override { delivered.append(std::move(notification)); }
    QList<UserNotification> delivered;
};

class RecordingDelegate final : public UpdateCheckerDelegate {
public:
    // Returns the feed address the test set, read again on each check.
    QString feedUrlString(UpdateChecker &) override { return feed; }
    void updateWillInstallOnQuit(UpdateChecker &, const AppcastItem &item, std::function<void()> now) override
    {
        events.append("ready " + item.version);
        // Kept so that a test can install the readied update at once.
        installNow = std::move(now);
    }
    bool mayCheckForUpdates(UpdateChecker &) override { return mayCheck; }
    void didFindValidUpdate(UpdateChecker &, const AppcastItem &item) override
    {
        events.append("found " + item.version);
    }
    void willDownloadUpdate(UpdateChecker &, const AppcastItem &item) override
    {
        events.append("download " + item.version);
    }
    void didFinishLoadingAppcast(UpdateChecker &, const QList<AppcastItem> &items) override
    {
        events.append("feed " + QString::number(items.size()));
    }

    QString feed;
    bool mayCheck = true;
    QStringList events;
    std::function<void()> installNow;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file is missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        store = std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        server = std::make_unique<zalttest::LocalHttpServer>(served.path());
        ASSERT_TRUE(server->isListening());
        // An old program file at the install target; tests check whether it was replaced.
        ASSERT_TRUE(folder.write("Applications/Zalt.AppImage", oldProgram));
        QDir().mkpath(folder.filePath("cache"));
        delegate.feed = server->url("/res/updates.xml").toString();
    }

    QString target() const { return folder.filePath("Applications/Zalt.AppImage"); }

    // Publishes release 120 ("3.2") with `package`, signed as given (the maker's key by default).
    void publish(const QByteArray &package, std::optional<QString> signature = std::nullopt,
                 std::optional<qint64> length = std::nullopt)
    {
        // With no signature given, the maker signs the package. An empty QString instead gives an
        // empty signature attribute.
        const QString sig = signature.value_or(maker.sign(package));
        // Release 120 against the checkers' 110, so this release is newer; the length defaults to
        // the package's real size.
        const QByteArray feed = "<rss version=\"2.0\" xmlns:zalt=\"https://zalt.app/xml-namespaces/update\">"
                                "<channel><item><title>Zalt 3.2</title>"
                                "<link>https://zalt.app/update-3.2</link>"
                                "<zalt:version>120</zalt:version>"
                                "<zalt:shortVersionString>3.2</zalt:shortVersionString>"
                                "<enclosure url=\"" +
                                server->url("/files/Zalt-3.2.AppImage").toEncoded() + "\" length=\"" +
                                QByteArray::number(length.value_or(package.size())) +
                                "\" zalt:edSignature=\"" + sig.toLatin1() + "\"/></item></channel></rss>";
        ASSERT_TRUE(served.write("res/updates.xml", feed));
        ASSERT_TRUE(served.write("files/Zalt-3.2.AppImage", package));
    }

    std::unique_ptr<UpdateChecker> makeChecker(const QString &installTarget, bool withKey = true)
    {
        // Without this setting the checker has no key to verify packages against.
        if (withKey)
            store->setValue(UpdateChecker::publicKeyKey, maker.publicKeyBase64());
        auto checker = std::make_unique<UpdateChecker>(
            *store, &notices, UpdateChecker::Options{"110", folder.filePath("cache"), installTarget});
        checker->setDelegate(&delegate);
        checker->openUrl = [this](const QUrl &url) { opened.append(url); };
        // The hooks only record, so no page is opened, no program is started and no dialog is
        // shown; prompt answers with choice.
        checker->relaunch = [this](const QString &program) { relaunched.append(program); };
        checker->prompt = [this](const UpdateChecker::Prompt &prompt) {
            prompts.append(prompt);
            return choice;
        };
        return checker;
    }

    static void runCheck(UpdateChecker &checker, bool userInitiated)
    {
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        if (userInitiated)
            checker.checkForUpdates();
        else
            checker.checkForUpdatesInBackground();
        // The check can end before the call returns, and waiting for a second emission would then
        // time out.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(20000));
        }
    }

    int packageRequests() const { return server->requestCount("/files/Zalt-3.2.AppImage"); }
    bool cacheHoldsPackages() const
    {
        // Leftover downloads show up as files named Zalt-update-* in the cache.
        return !QDir(folder.filePath("cache")).entryList({"Zalt-update-*"}, QDir::Files).isEmpty();
    }

    const QByteArray oldProgram = "old program";
    const QByteArray newProgram = "#!/bin/sh\necho Zalt 3.2\n";
    zalttest::TempFolder folder;
    zalttest::TempFolder served;
    apptest::TestSigner maker;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<zalttest::LocalHttpServer> server;
    RecordingNotifications notices;
    RecordingDelegate delegate;
    QList<QUrl> opened;
    QStringList relaunched;
    QList<UpdateChecker::Prompt> prompts;
    UpdateChecker::Choice choice = UpdateChecker::Choice::later;
};

TEST_F(UpdateCheckerTest, AVerifiedUpdateIsReadiedAndInstallsOnRequest)
{
    publish(newProgram);
    auto checker = makeChecker(target());
    checker->setAutomaticallyDownloadsUpdates(true);
    runCheck(*checker, false);

    // A background check with downloads on reads the feed, finds the update, fetches the package
    // and then readies it, with no notification or prompt.
    EXPECT_EQ(delegate.events, QStringList({"feed 1", "found 120", "download 120", "ready 120"}));
    ASSERT_TRUE(checker->readyUpdate().has_value());
    EXPECT_EQ(checker->readyUpdate()->shortVersionString, "3.2");
    EXPECT_TRUE(notices.delivered.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(contents(target()), oldProgram); // nothing installed before it is asked for

    ASSERT_TRUE(delegate.installNow);
    // Installing replaces the program file, makes it executable and relaunches it from the target,
    // then clears the ready update and the cache.
    delegate.installNow();
    EXPECT_EQ(contents(target()), newProgram);
    EXPECT_TRUE(QFileInfo(target()).isExecutable());
    EXPECT_EQ(relaunched, QStringList{target()});
    EXPECT_FALSE(checker->readyUpdate().has_value());
    EXPECT_FALSE(cacheHoldsPackages());
    // A second install has nothing left to install.
    EXPECT_FALSE(checker->installReadyUpdate()); // once only
}

TEST_F(UpdateCheckerTest, AReadyUpdateIsInstalledWhenTheProgramQuits)
{
    publish(newProgram);
    auto checker = makeChecker(target());
    checker->setAutomaticallyDownloadsUpdates(true);
    runCheck(*checker, false);
    ASSERT_TRUE(checker->readyUpdate().has_value());

    // Emits the application's aboutToQuit signal directly, as quitting would.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(contents(target()), newProgram);
    EXPECT_TRUE(relaunched.isEmpty()); // quitting is not relaunching
}

TEST_F(UpdateCheckerTest, UpdatesThatCannotBeVerifiedOrInstalledAreOnlyAnnounced)
{
    const apptest::TestSigner stranger;
    struct Row {
        const char *why;
        std::optional<QString> signature;
        std::optional<qint64> length;
        bool withKey;
        bool fromProgramFile;
        bool downloads; // whether the package is fetched before it is turned down
    };
    // No key, no install target and an empty signature are turned down before the package is
    // fetched; a stranger's signature and a wrong length are caught only after.
    const Row rows[] = {
        {"no public key set", std::nullopt, std::nullopt, false, true, false},
        {"not run from a program file", std::nullopt, std::nullopt, true, false, false},
        {"signed by someone else", stranger.sign(newProgram), std::nullopt, true, true, true},
        {"no signature", QString(), std::nullopt, true, true, false},
        {"a package of another size", std::nullopt, newProgram.size() + 1, true, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Clearing the settings removes the key and any announcement remembered from the row
        // before.
        store->clear();
        notices.delivered.clear();
        opened.clear();
        const int requestsBefore = packageRequests();
        publish(newProgram, row.signature, row.length);
        auto checker = makeChecker(row.fromProgramFile ? target() : QString(), row.withKey);
        checker->setAutomaticallyDownloadsUpdates(true);
        runCheck(*checker, false);

        EXPECT_FALSE(checker->readyUpdate().has_value());
        EXPECT_EQ(packageRequests() - requestsBefore, row.downloads ? 1 : 0);
        // A package turned down after fetching is not kept in the cache.
        EXPECT_FALSE(cacheHoldsPackages());
        EXPECT_EQ(contents(target()), oldProgram);
        ASSERT_EQ(notices.delivered.size(), 1);
        EXPECT_EQ(notices.delivered[0].title, "Zalt 3.2 is available");
        ASSERT_TRUE(notices.delivered[0].onActivated);
        notices.delivered[0].onActivated();
        // The announcement opens the release page from the feed's link.
        EXPECT_EQ(opened, QList<QUrl>{QUrl("https://zalt.app/update-3.2")});
    }
}

TEST_F(UpdateCheckerTest, AnAnnouncementIsMadeOncePerRunAndNotForTheSkippedVersion)
{
    publish(newProgram);
    // No key, so the update can only be announced.
    auto checker = makeChecker(target(), false);
    runCheck(*checker, false);
    runCheck(*checker, false);
    // A second background check in the same run announces nothing new.
    EXPECT_EQ(notices.delivered.size(), 1);

    auto skipping = makeChecker(target(), false);
    store->setValue(UpdateChecker::skippedVersionKey, "120");
    delegate.events.clear();
    runCheck(*skipping, false);
    // The skipped version is read from the feed but is neither reported as found nor announced.
    EXPECT_EQ(delegate.events, QStringList{"feed 1"});
    EXPECT_EQ(notices.delivered.size(), 1);

    // Asking in person shows the skipped version all the same.
    runCheck(*skipping, true);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, UpdateChecker::Prompt::Kind::available);
    EXPECT_EQ(prompts[0].item.version, "120");
}

TEST_F(UpdateCheckerTest, BackgroundChecksDownloadOnlyWhenAutomaticDownloadsAreOn)
{
    publish(newProgram);
    auto checker = makeChecker(target());
    EXPECT_FALSE(checker->automaticallyDownloadsUpdates());
    runCheck(*checker, false);
    // With automatic downloads off the package is never requested, and the update is only
    // announced.
    EXPECT_EQ(packageRequests(), 0);
    EXPECT_FALSE(checker->readyUpdate().has_value());
    EXPECT_EQ(notices.delivered.size(), 1);
}

TEST_F(UpdateCheckerTest, ChecksAskedForInPersonShowTheirOutcome)
{
    using Kind = UpdateChecker::Prompt::Kind;
    publish(newProgram);
    auto checker = makeChecker(target());

    // Ready: the person installs it now.
    choice = UpdateChecker::Choice::install;
    runCheck(*checker, true);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, Kind::readyToInstall);
    // A check asked for in person downloads even with automatic downloads off. Answering install
    // replaces the program and relaunches it.
    EXPECT_EQ(contents(target()), newProgram);
    EXPECT_EQ(relaunched, QStringList{target()});

    // Nothing newer.
    auto current = std::make_unique<UpdateChecker>(
        *store, &notices, UpdateChecker::Options{"120", folder.filePath("cache"), target()});
    current->setDelegate(&delegate);
    current->prompt = checker->prompt;
    runCheck(*current, true);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1].kind, Kind::upToDate);

    // The feed cannot be read.
    server->setFailure("/res/updates.xml", 500);
    runCheck(*current, true);
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[2].kind, Kind::failed);
    // In-person checks report through prompts, so none of the three delivered a notification.
    EXPECT_TRUE(notices.delivered.isEmpty());
}

TEST_F(UpdateCheckerTest, ThePersonCanSkipAVersionOrOpenItsPage)
{
    publish(newProgram);
    // No install target, so the update can be offered but not readied.
    auto checker = makeChecker(QString()); // cannot install here

    choice = UpdateChecker::Choice::openDownloadPage;
    runCheck(*checker, true);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://zalt.app/update-3.2")});

    choice = UpdateChecker::Choice::skip;
    runCheck(*checker, true);
    // Skipping stores the release's version under skippedVersionKey.
    EXPECT_EQ(store->value(UpdateChecker::skippedVersionKey).toString(), "120");
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(UpdateCheckerTest, NoCheckWithoutPermissionOrFeedAddress)
{
    publish(newProgram);
    auto checker = makeChecker(target());
    delegate.mayCheck = false;
    checker->checkForUpdates();
    // Without permission no check starts and nothing is shown.
    EXPECT_FALSE(checker->isChecking());
    EXPECT_TRUE(prompts.isEmpty());

    // An address that is no web address turns checks off.
    delegate.mayCheck = true;
    delegate.feed = "file:///etc/passwd";
    runCheck(*checker, true);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, UpdateChecker::Prompt::Kind::turnedOff);
    // A feed address that is not a web address gives the turnedOff prompt without any request.
    EXPECT_EQ(server->totalRequests(), 0);
}

TEST_F(UpdateCheckerTest, TheControllerChoosesTheFeedAndKeepsTheInstallation)
{
    UpdateController controller(*store);
    controller.mainAppcastUrlString = "https://zalt.app/res/updates.xml";
    controller.devAppcastUrlString = "https://zalt.app/res/dev-updates.xml";
    auto checker = makeChecker(target());

    EXPECT_EQ(controller.feedUrlString(*checker), "https://zalt.app/res/updates.xml");
    controller.devAppcastSettingsKey = "updaterDevMode";
    // Naming the settings key alone changes nothing; the setting must also be true.
    EXPECT_EQ(controller.feedUrlString(*checker), "https://zalt.app/res/updates.xml");
    store->setValue("updaterDevMode", true);
    EXPECT_EQ(controller.feedUrlString(*checker), "https://zalt.app/res/dev-updates.xml");
    EXPECT_TRUE(controller.mayCheckForUpdates(*checker));

    struct Ready final : UpdateControllerDelegate {
        void newUpdateReadyToBeInstalled() override { ++count; }
        int count = 0;
    } ready;
    controller.setDelegate(&ready);
    EXPECT_FALSE(controller.hasUpdate());
    // With no update waiting, this does nothing.
    controller.installUpdate(); // nothing to install

    int installs = 0;
    AppcastItem item;
    item.version = "120";
    // Handing over an update records its version, tells the delegate once and keeps the callback
    // that installUpdate later runs.
    controller.updateWillInstallOnQuit(*checker, item, [&installs] { ++installs; });
    EXPECT_TRUE(controller.hasUpdate());
    EXPECT_EQ(controller.updateVersionString, "120");
    EXPECT_EQ(ready.count, 1);
    controller.installUpdate();
    EXPECT_EQ(installs, 1);
}

} // namespace
