// The maker's notice feed: each notice shown once per user, only web addresses opened.
#include "NoticeTracker.h"

#include "UserNotificationCenter.h"

#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

// Keeps every notification handed to it, so tests can read titles, texts and activation callbacks.
class RecordingNotifications final : public UserNotificationCenter {
public:
    void deliver(UserNotification notification) override { delivered.append(std::move(notification)); }
    QList<UserNotification> delivered;
};

class NoticeTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        // The settings live in a file in the test's folder, so a second tracker on the same
        // QSettings sees what the first one remembered.
        store = std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        server = std::make_unique<zalttest::LocalHttpServer>(served.path());
        tracker = std::make_unique<NoticeTracker>(*store, &notices, folder.path());
        // Records addresses instead of opening them.
        tracker->openUrl = [this](const QUrl &url) { opened.append(url); };
    }

    // Publishes `feed` and has the tracker read it.
    void read(const QByteArray &feed)
    {
        ASSERT_TRUE(served.write("static/app/beta-notification.json", feed));
        // The spy is made before the request is started, so a feedProcessed emission cannot be
        // missed.
        QSignalSpy processed(tracker.get(), &NoticeTracker::feedProcessed);
        // The first read starts tracking the address; later reads ask for the same address to be
        // read again.
        if (!tracked) {
            tracker->trackUrl(server->url("/static/app/beta-notification.json"), 43200.0);
            tracked = true;
        } else {
            tracker->refresh();
        }
        // Every read, even of an unusable feed or after a failed request, must end with
        // feedProcessed.
        ASSERT_TRUE(processed.wait(20000));
    }

    zalttest::TempFolder folder;
    zalttest::TempFolder served;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<zalttest::LocalHttpServer> server;
    RecordingNotifications notices;
    std::unique_ptr<NoticeTracker> tracker;
    QList<QUrl> opened;
    bool tracked = false;
};

TEST_F(NoticeTrackerTest, ANoticeIsShownOnceAndOpensItsPage)
{
    read(
        R"({"id": "beta-3", "title": "Zalt 4 beta", "message": "Try <b>it</b>", "url": "https://zalt.app/beta"})");
    ASSERT_EQ(notices.delivered.size(), 1);
    EXPECT_EQ(notices.delivered[0].title, "Zalt 4 beta");
    // The message text is passed on as given, tags included.
    EXPECT_EQ(notices.delivered[0].informativeText, "Try <b>it</b>");
    ASSERT_TRUE(notices.delivered[0].onActivated);
    notices.delivered[0].onActivated();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://zalt.app/beta")});

    read(R"({"id": "beta-3", "title": "Zalt 4 beta"})");
    // The same id a second time delivers nothing.
    EXPECT_EQ(notices.delivered.size(), 1);

    // Remembered in the settings: a new tracker (the next run) does not show it again.
    tracker = std::make_unique<NoticeTracker>(*store, &notices, folder.path());
    // The new tracker has not been given the address yet, so the next read must call trackUrl
    // again.
    tracked = false;
    // A feed may also be a list, and only the notice not yet seen is delivered.
    read(R"([{"id": "beta-3", "title": "Zalt 4 beta"}, {"id": "beta-4", "title": "Zalt 4 beta 2"}])");
    ASSERT_EQ(notices.delivered.size(), 2);
    EXPECT_EQ(notices.delivered[1].title, "Zalt 4 beta 2");
    EXPECT_FALSE(notices.delivered[1].onActivated); // no address, nothing to open
}

TEST_F(NoticeTrackerTest, UnusableFeedsAndNoticesShowNothing)
{
    struct Row {
        const char *why;
        QByteArray feed;
    };
    const Row rows[] = {
        {"not JSON", "<html>"},
        {"no id", R"({"title": "t"})"},
        {"no title", R"({"id": "x"})"},
        {"a text", R"("hello")"},
        {"empty", "{}"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        read(row.feed);
        // No row shows anything, and none leaves a delivered notice behind for the next row.
        EXPECT_TRUE(notices.delivered.isEmpty());
    }
    // A failed request also shows nothing.
    server->setFailure("/static/app/beta-notification.json", 404);
    read("{}");
    EXPECT_TRUE(notices.delivered.isEmpty());
}

TEST_F(NoticeTrackerTest, OnlyWebAddressesAreOpenedAndLongTextsAreCut)
{
    read(R"({"id": "a", "title": ")" + QByteArray(300, 't') + R"(", "message": ")" + QByteArray(900, 'm') +
         R"(", "url": "file:///home/user/.ssh/id_rsa"})");
    ASSERT_EQ(notices.delivered.size(), 1);
    // A 300-character title is cut to 120 characters and a 900-character message to 600.
    EXPECT_EQ(notices.delivered[0].title.size(), 120);
    EXPECT_EQ(notices.delivered[0].informativeText.size(), 600);
    // A file address gets no activation callback at all.
    EXPECT_FALSE(notices.delivered[0].onActivated);
}

// An address that is no web address ("none") turns the notices off on purpose: nothing is read, and
// nothing about it is logged.
TEST_F(NoticeTrackerTest, ANonWebFeedAddressIsNotReadNorLogged)
{
    for (const char *address : {"none", "", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        zalttest::LogCapture log("zalt.app");
        tracker->trackUrl(QUrl(QString::fromLatin1(address)), 43200.0);
        tracker->refresh();
        // Lets any request the tracker might have started get under way before the server's count
        // is read.
        zalttest::processEvents();
        EXPECT_EQ(server->totalRequests(), 0);
        EXPECT_TRUE(notices.delivered.isEmpty());
        EXPECT_EQ(log.lines(), QStringList());
    }
}

} // namespace
