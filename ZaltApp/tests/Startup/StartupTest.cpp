/*
 * Checks the start-up pieces one at a time. It covers how launch words and document paths are
 * picked out of the command line, and how freshStart wipes the store folder and the settings. It
 * also covers how InstanceChannel lets a later launch pass its arguments to a channel already
 * listening on the same socket name. Each fixture calls zalttest::application() before its test
 * and has its own TempFolder, so the files, settings and socket names of one test stay inside that
 * folder.
 */
#include "FreshStart.h"
#include "InstanceChannel.h"
#include "LaunchArguments.h"

#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

// A launch word counts only when an argument equals it exactly. A leading dash, other capitals or
// an extra letter each make it miss, while main_thread is expected to match launch::mainThread.
TEST(LaunchArgumentsTest, OnlyWholeCaseSensitiveWordsCount)
{
    const QStringList arguments{QStringLiteral("/usr/bin/Zalt"), QStringLiteral("--fresh"),
                                QStringLiteral("Demo"), QStringLiteral("main_thread"),
                                QStringLiteral("dockx")};
    EXPECT_FALSE(hasLaunchArgument(launch::fresh, arguments));
    EXPECT_FALSE(hasLaunchArgument(launch::demo, arguments));
    EXPECT_FALSE(hasLaunchArgument(launch::dock, arguments));
    EXPECT_TRUE(hasLaunchArgument(launch::mainThread, arguments));
}

TEST(LaunchArgumentsTest, DocumentArgumentsAreEverythingButTheProgramAndTheWords)
{
    const QStringList arguments{QStringLiteral("/usr/bin/Zalt"), QStringLiteral("demo"),
                                QStringLiteral("/home/a/My sums.zalt"), QStringLiteral("fresh"),
                                QStringLiteral("notes.txt")};
    // The program path and the launch words are dropped, and a path holding a space stays a single
    // argument.
    EXPECT_EQ(documentArguments(arguments),
              QStringList({QStringLiteral("/home/a/My sums.zalt"), QStringLiteral("notes.txt")}));
    // A command line that holds only the program yields no documents.
    EXPECT_TRUE(documentArguments({QStringLiteral("Zalt")}).isEmpty());
}

class FreshStartTest : public ::testing::Test {
protected:
    void SetUp() override { zalttest::application(); }
    zalttest::TempFolder temp;
};

TEST_F(FreshStartTest, RemovesTheStoreFolderAndEverySetting)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.txt"), "2+2"));
    // The nested extensions folder shows that the removal reaches below the top level of the store
    // folder.
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "//"));
    QSettings settings(temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("hasLaunchedBefore"), true);
    settings.setValue(QStringLiteral("precision"), 4);

    freshStart(temp.filePath(QStringLiteral("store")), settings);

    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("store"))));
    EXPECT_TRUE(settings.allKeys().isEmpty());
    // Both the QSettings object in hand and a fresh one read from the same file must be empty, so
    // the clearing has reached the file itself and not only the object.
    EXPECT_TRUE(
        QSettings(temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat).allKeys().isEmpty());
}

TEST_F(FreshStartTest, AnEmptyStorePathRemovesNoFolder)
{
    ASSERT_TRUE(temp.write(QStringLiteral("keep.txt"), "keep"));
    // The working directory is moved into the temporary folder, so an empty path taken as relative
    // would point at the folder holding keep.txt. The directory is put back before the check.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    QSettings settings(temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    freshStart(QString(), settings);
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("keep.txt"))));
}

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override { zalttest::application(); }
    // The socket name is a path inside the test's own folder, so no test meets another test's
    // listener.
    QString name() const { return temp.filePath(QStringLiteral("zalt.socket")); }
    zalttest::TempFolder temp;
};

TEST_F(InstanceChannelTest, ASecondLaunchHandsItsArgumentsToTheFirst)
{
    InstanceChannel first(name());
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &InstanceChannel::reopened);

    InstanceChannel second(name());
    // The first channel holds the name, so a second one cannot listen on it; this is how a later
    // launch learns it is not the first.
    EXPECT_FALSE(second.listen());

    const QStringList arguments{QStringLiteral("Zalt"), QStringLiteral("/tmp/a b.zalt")};
    ASSERT_TRUE(InstanceChannel::sendToRunningInstance(name(), arguments));
    // The signal may already have fired by the time the send returns, so the test waits only while
    // the spy is still empty. Waiting for an emission already recorded would time out.
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    // The whole list, including the program path and a file name with a space, reaches the
    // listener unchanged.
    EXPECT_EQ(spy.first().first().toStringList(), arguments);
}

TEST_F(InstanceChannelTest, NobodyListeningMeansNoHandOver)
{
    EXPECT_FALSE(InstanceChannel::sendToRunningInstance(name(), {QStringLiteral("Zalt")}, 200));
}

TEST_F(InstanceChannelTest, MalformedMessagesAreDropped)
{
    InstanceChannel channel(name());
    ASSERT_TRUE(channel.listen());
    QSignalSpy spy(&channel, &InstanceChannel::reopened);

    QCborArray mixed;
    mixed.append(QStringLiteral("Zalt"));
    mixed.append(42);
    // Four malformed messages: raw bytes, a lone CBOR string instead of an array, an array whose
    // second element is a number, and a message 10 bytes longer than maximumMessageSize.
    const QByteArray messages[] = {
        QByteArray("not cbor at all \xff", 16),
        QCborValue(QStringLiteral("a lone string")).toCbor(),
        QCborValue(mixed).toCbor(),
        QByteArray(InstanceChannel::maximumMessageSize + 10, 'x'),
    };
    for (const QByteArray &message : messages) {
        // Each message goes over its own raw connection, so a dropped message cannot hide the next
        // one.
        QLocalSocket socket;
        socket.connectToServer(name());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    // A well-formed message sent last: once it has arrived, the ones before it are in too.
    ASSERT_TRUE(
        InstanceChannel::sendToRunningInstance(name(), {QStringLiteral("Zalt"), QStringLiteral("last")}));
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    // Lets any emission queued behind the last message run, so a malformed message that slipped
    // through would raise the count above one.
    zalttest::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toStringList(),
              QStringList({QStringLiteral("Zalt"), QStringLiteral("last")}));
}

} // namespace
