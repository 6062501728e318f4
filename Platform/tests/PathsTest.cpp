// Where an installed program is looked for: the search folders in order, executables only.
#include "Platform/Paths.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes a two-line shell script into the folder and sets its permissions to exactly owner read
// and write, plus owner execute when executable is true. It returns the file's full path. The
// write is only EXPECTed, so a failed write is reported and the test still goes on with the path.
QString makeFile(const zalttest::TempFolder &folder, const QString &name, bool executable)
{
    EXPECT_TRUE(folder.write(name, "#!/bin/sh\n"));
    const QString path = folder.filePath(name);
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QFile::setPermissions(path, permissions);
    return path;
}

TEST(PathsTest, TheInstalledProgramIsTheFirstExecutableOfItsNameInTheSearchFolders)
{
    const zalttest::TempFolder first;
    const zalttest::TempFolder second;
    const zalttest::TempFolder empty;
    // Three near misses come first, and each must be passed over: a directory with the right name,
    // an executable whose name differs only in case, and a Zalt that cannot be run.
    ASSERT_TRUE(QDir(first.path()).mkdir("Zalt")); // a folder of that name is no program
    makeFile(first, "zalt", true);                 // nor is another name
    const QString notRunnable = makeFile(second, "Zalt", false);
    EXPECT_EQ(platform::paths::installedProgram("Zalt", {first.path(), second.path()}), QString());

    // Granting execute makes the second folder's file the match. The empty folder listed first
    // shows that a folder without the name is simply skipped.
    QFile::setPermissions(notRunnable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(platform::paths::installedProgram("Zalt", {empty.path(), first.path(), second.path()}),
              second.filePath("Zalt"));
    // Folders are searched in order; a trailing slash or dots in a folder do not show in the path.
    const zalttest::TempFolder earlier;
    makeFile(earlier, "Zalt", true);
    // The earlier folder is listed first, so it wins over the second. Its "/./" suffix is
    // normalised away, so the result equals the plain filePath.
    EXPECT_EQ(platform::paths::installedProgram("Zalt", {earlier.path() + "/./", second.path()}),
              earlier.filePath("Zalt"));
}

TEST(PathsTest, ARelativeSearchFolderNeverCounts)
{
    const zalttest::TempFolder folder;
    makeFile(folder, "Zalt", true);
    const QString previous = QDir::currentPath();
    // With the current folder holding an executable Zalt, a relative "." would find it if it were
    // resolved. An empty result shows that relative entries are ignored rather than resolved.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    EXPECT_EQ(platform::paths::installedProgram("Zalt", {"."}), QString());
    EXPECT_EQ(platform::paths::installedProgram("Zalt", {"", "./"}), QString());
    QDir::setCurrent(previous);
}

TEST(PathsTest, WithoutSearchFoldersTheProgramIsLookedForInPath)
{
    const zalttest::TempFolder folder;
    makeFile(folder, "Zalt", true);
    const QByteArray previous = qgetenv("PATH");
    // The PATH holds a relative ".", the temporary folder, an empty entry between the two colons,
    // and a missing folder. Only the absolute, existing folder can match.
    qputenv("PATH", ".:" + QFile::encodeName(folder.path()) + "::/nonexistent");
    EXPECT_EQ(platform::paths::installedProgram("Zalt"), folder.filePath("Zalt"));
    qputenv("PATH", "/nonexistent");
    EXPECT_EQ(platform::paths::installedProgram("Zalt"), QString());
    // Restores PATH so later tests see the environment they started with.
    qputenv("PATH", previous);
}

} // namespace
