// The login item as an XDG autostart entry in a folder handed in.
#include "AutostartHelper.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using zaltapp::AutostartHelper;

namespace {

// The identifier names the entry file: the first test expects it with ".desktop" appended, inside
// whatever folder the helper was given.
const QString bundleID = QStringLiteral("com.kestovan.zalt3helper");

// Reads the whole file as UTF-8; a file that cannot be opened reads as an empty string, so a
// missing entry fails the content checks instead of stopping the test.
QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entry path is the folder handed in plus the identifier and ".desktop", and the folder here
// is nested below the temporary one, so switching on must be able to create it.
TEST(AutostartHelperTest, SwitchingOnWritesAnEntryThatStartsTheProgram)
{
    const zalttest::TempFolder folder;
    AutostartHelper helper(bundleID, folder.filePath("config/autostart"), "/opt/Zalt/Zalt");
    EXPECT_EQ(helper.entryPath(), folder.filePath("config/autostart/com.kestovan.zalt3helper.desktop"));
    EXPECT_FALSE(helper.isStartedAtLogin());

    // The checks below need the group header on the very first line, a Type line, and the program
    // path in double quotes on the Exec line.
    helper.setStartAtLogin(true);
    EXPECT_TRUE(helper.isStartedAtLogin());
    const QString entry = contents(helper.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Zalt/Zalt\"\n"));

    // Switching on twice must leave the state on, with the same single entry file.
    helper.setStartAtLogin(true); // again: still one entry, still on
    EXPECT_TRUE(helper.isStartedAtLogin());

    // Switching off deletes the file itself rather than marking it off, and a second switch-off,
    // with nothing left to remove, must not turn anything back on.
    helper.setStartAtLogin(false);
    EXPECT_FALSE(helper.isStartedAtLogin());
    EXPECT_FALSE(QFile::exists(helper.entryPath()));
    helper.setStartAtLogin(false); // nothing to remove
    EXPECT_FALSE(helper.isStartedAtLogin());
}

// The state is read from the file on each call, not remembered from what was set: one helper is
// kept and only the file under it changes.
TEST(AutostartHelperTest, EntriesSwitchedOffOrForAnotherProgramDoNotCount)
{
    const zalttest::TempFolder folder;
    AutostartHelper helper(bundleID, folder.path(), "/opt/Zalt/Zalt");
    const QString name = bundleID + ".desktop";
    struct Row {
        const char *why;
        const char *entry;
        bool started;
    };
    // Only the first row reads as on: Hidden=true, X-GNOME-Autostart-enabled=false, an Exec naming
    // another path, an Exec under a group other than [Desktop Entry], or an empty file each read
    // as off.
    const Row rows[] = {
        {"ours", "[Desktop Entry]\nExec=\"/opt/Zalt/Zalt\"\n", true},
        {"hidden by the desktop", "[Desktop Entry]\nExec=\"/opt/Zalt/Zalt\"\nHidden=true\n", false},
        {"switched off", "[Desktop Entry]\nExec=\"/opt/Zalt/Zalt\"\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"the program moved", "[Desktop Entry]\nExec=\"/usr/bin/Zalt\"\n", false},
        {"another group", "[Desktop Action x]\nExec=\"/opt/Zalt/Zalt\"\n", false},
        {"empty", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Every row overwrites the same file, so each is judged alone; the ASSERT ends the loop on
        // a failed write, since a leftover file would make the next expectation meaningless.
        ASSERT_TRUE(folder.write(name, row.entry));
        EXPECT_EQ(helper.isStartedAtLogin(), row.started);
    }
}

// The desktop's own validator reads the entry as the session will.
TEST(AutostartHelperTest, TheEntryValidatesAsADesktopEntry)
{
    // The validator is looked up on PATH, and the test fails rather than skips when it is not
    // installed.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty())
        << "desktop-file-validate (package desktop-file-utils) is not installed";
    const zalttest::TempFolder folder;
    // The second path holds a space, double quotes, a dollar sign, backticks, a backslash and a
    // percent sign, each of which Exec escaping must handle; both runs share one folder and entry
    // name, so the second overwrites the first.
    for (const char *program : {"/usr/bin/Zalt", "/home/a b/\"q\" $HOME `id` back\\slash 100%/Zalt"}) {
        SCOPED_TRACE(program);
        AutostartHelper helper(bundleID, folder.path(), QString::fromUtf8(program));
        helper.setStartAtLogin(true);
        ASSERT_TRUE(helper.isStartedAtLogin());
        QProcess validate;
        // Merged channels let warnings printed on stderr reach the empty-output check below.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {helper.entryPath()});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0);
        // Not even a warning or a hint.
        EXPECT_EQ(QString::fromUtf8(validate.readAll()), QString());
    }
}

TEST(AutostartHelperTest, ExecValuesAreQuotedAndEscaped)
{
    struct Row {
        const char *program;
        const char *exec;
    };
    const Row rows[] = {
        {"/opt/Zalt/Zalt", R"("/opt/Zalt/Zalt")"},
        {"/home/a b/Zalt", R"("/home/a b/Zalt")"},
        {"/x/\"q\"/Zalt", R"("/x/\\"q\\"/Zalt")"},
        {"/x/$HOME`id`/Zalt", R"("/x/\\$HOME\\`id\\`/Zalt")"},
        {"/x/back\\slash", R"("/x/back\\\\slash")"},
        {"/x/100%/Zalt", R"("/x/100%%/Zalt")"},
        {"/x/line\nbreak", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(AutostartHelper::execValue(QString::fromUtf8(row.program)), QString::fromUtf8(row.exec));
    }
}

// A plain file stands where the folder must go, so creating the folder fails and the item stays
// off; setStartAtLogin reports nothing, so only isStartedAtLogin shows the failure.
TEST(AutostartHelperTest, AFolderThatCannotBeMadeLeavesTheLoginItemOff)
{
    const zalttest::TempFolder folder;
    ASSERT_TRUE(folder.write("autostart", "a file where the folder should be"));
    AutostartHelper helper(bundleID, folder.filePath("autostart"), "/opt/Zalt/Zalt");
    helper.setStartAtLogin(true);
    EXPECT_FALSE(helper.isStartedAtLogin());

    // A path with a line break has no Exec value, so no entry is written even though the folder
    // "ok" could be made.
    AutostartHelper unquotable(bundleID, folder.filePath("ok"), "/x/line\nbreak");
    unquotable.setStartAtLogin(true);
    EXPECT_FALSE(QFile::exists(unquotable.entryPath()));
}

} // namespace
