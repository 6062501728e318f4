/*
 * Tests that ExtensionsFolderMonitor emits changed whenever files are written, added, renamed or
 * removed anywhere below its folder, including in sub-folders made after it starts. It also fires
 * when the folder itself is removed, made again, or created later. Writing files into the folder's
 * parent must not fire it. Each test builds a fresh temporary tree, starts a monitor on
 * store/extensions, and counts emissions with a QSignalSpy. reported() waits up to five seconds
 * and then delivers pending events. quiet() only delivers pending events.
 */
#include "ExtensionsFolderMonitor.h"

#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using zaltapp::ExtensionsFolderMonitor;

namespace {

class ExtensionsFolderMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { zalttest::application(); }

    // Only the path; the tests decide whether the folder exists.
    QString folder() const { return temp.filePath(QStringLiteral("store/extensions")); }

    // The kernel queues a change's file-system events before the call that made the change
    // returns, so delivering what is pending delivers every event of the changes made so far.
    //
    // Waits for a report, then delivers the trailing events of the same change, so that they are
    // not taken for the next change's.
    static bool reported(QSignalSpy &spy)
    {
        // An emission that has already arrived counts at once. Otherwise wait returns true only if
        // a new one comes within 5000 ms.
        const bool any = spy.count() > 0 || spy.wait(5000);
        zalttest::processEvents();
        return any;
    }
    // True when the changes made so far brought no report.
    static bool quiet(QSignalSpy &spy)
    {
        zalttest::processEvents();
        return spy.isEmpty();
    }

    zalttest::TempFolder temp;
};

TEST_F(ExtensionsFolderMonitorTest, ReportsFilesWrittenAddedAndRemovedBelowTheFolder)
{
    // Both files exist before the monitor starts, so the existing sub-folder is watched from the
    // start.
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "// one"));
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/more/units.js"), "// two"));
    ExtensionsFolderMonitor monitor(folder());
    QSignalSpy spy(&monitor, &ExtensionsFolderMonitor::changed);

    // The rows run in order and build on each other. The rename needs new.js from an earlier row,
    // and the write into deep/er needs the sub-folder made the row before.
    const struct {
        const char *name;
        std::function<bool()> change;
    } rows[] = {
        {"a file written in place",
         [&] { return temp.write(QStringLiteral("store/extensions/Default.js"), "// edited"); }},
        {"a file in a sub-folder written",
         [&] { return temp.write(QStringLiteral("store/extensions/more/units.js"), "// edited"); }},
        {"a file added", [&] { return temp.write(QStringLiteral("store/extensions/new.js"), "//"); }},
        {"a file added to a new sub-folder",
         [&] { return temp.write(QStringLiteral("store/extensions/deep/er/x.js"), "//"); }},
        {"a file written in that new sub-folder",
         [&] { return temp.write(QStringLiteral("store/extensions/deep/er/x.js"), "// edited"); }},
        {"a file renamed", [&] { return QFile::rename(folder() + "/new.js", folder() + "/renamed.js"); }},
        {"a file removed", [&] { return QFile::remove(folder() + "/Default.js"); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing before each change ties a report to that change alone.
        spy.clear();
        ASSERT_TRUE(row.change());
        EXPECT_TRUE(reported(spy));
    }
}

TEST_F(ExtensionsFolderMonitorTest, SavingDocumentsNextToTheFolderIsNotReported)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ExtensionsFolderMonitor monitor(folder());
    QSignalSpy spy(&monitor, &ExtensionsFolderMonitor::changed);

    // Documents sit in store, the parent of the watched folder. Both the new file and its
    // overwrite must go unreported.
    ASSERT_TRUE(temp.write(QStringLiteral("store/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.txt"), "2+2"));
    ASSERT_TRUE(temp.write(QStringLiteral("store/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.txt"), "3+3"));
    EXPECT_TRUE(quiet(spy));
}

TEST_F(ExtensionsFolderMonitorTest, ReportsTheFolderGoingAndComingBack)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "//"));
    ExtensionsFolderMonitor monitor(folder());
    QSignalSpy spy(&monitor, &ExtensionsFolderMonitor::changed);

    // Removing the watched folder itself is a change.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_TRUE(reported(spy));

    spy.clear();
    // So is making it again.
    ASSERT_TRUE(QDir().mkpath(folder()));
    EXPECT_TRUE(reported(spy));

    // Watched again: a script written into the new folder is seen.
    spy.clear();
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "//"));
    EXPECT_TRUE(reported(spy));
}

TEST_F(ExtensionsFolderMonitorTest, AFolderThatDoesNotExistYetIsPickedUpWhenItAppears)
{
    // Only the parent exists when the monitor starts.
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("store"))));
    ExtensionsFolderMonitor monitor(folder());
    QSignalSpy spy(&monitor, &ExtensionsFolderMonitor::changed);

    ASSERT_TRUE(QDir().mkpath(folder()));
    EXPECT_TRUE(reported(spy));
    spy.clear();
    // The folder created after start is now watched, so a file written into it is reported.
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "//"));
    EXPECT_TRUE(reported(spy));
}

} // namespace
