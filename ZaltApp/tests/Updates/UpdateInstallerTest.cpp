// Installing puts the package in place of the program file, whole and executable, or not at all.
#include "UpdateInstaller.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using zaltapp::UpdateInstaller;

namespace {

// Reads the whole file, or returns an empty array when it cannot be opened, so a missing file
// never equals expected non-empty contents.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UpdateInstallerTest, ReplacesTheProgramFileWithAnExecutableCopy)
{
    const zalttest::TempFolder folder;
    ASSERT_TRUE(folder.write("Applications/Zalt.AppImage", "old program"));
    ASSERT_TRUE(folder.write("cache/package", "new program"));
    // The installer is bound to the program file's path; the package path is given to each install
    // call instead.
    const UpdateInstaller installer(folder.filePath("Applications/Zalt.AppImage"));

    ASSERT_TRUE(installer.canInstall());
    ASSERT_TRUE(installer.install(folder.filePath("cache/package")));
    EXPECT_EQ(contents(folder.filePath("Applications/Zalt.AppImage")), "new program");
    // The installed file must carry an executable permission, not only the package's bytes.
    EXPECT_TRUE(QFileInfo(folder.filePath("Applications/Zalt.AppImage")).isExecutable());
    // The package stays where it was; the checker removes it.
    EXPECT_EQ(contents(folder.filePath("cache/package")), "new program");
}

TEST(UpdateInstallerTest, InstallsNothingWithoutAProgramFileOrPackage)
{
    const zalttest::TempFolder folder;
    ASSERT_TRUE(folder.write("package", "new program"));

    // With an empty program path both calls refuse, even though the package exists.
    EXPECT_FALSE(UpdateInstaller(QString()).canInstall());
    EXPECT_FALSE(UpdateInstaller(QString()).install(folder.filePath("package")));

    const UpdateInstaller missing(folder.filePath("Applications/Zalt.AppImage"));
    EXPECT_FALSE(missing.canInstall());
    EXPECT_FALSE(missing.install(folder.filePath("package")));
    // A refused install does not create the program file where none was before.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Applications/Zalt.AppImage")));

    ASSERT_TRUE(folder.write("Zalt.AppImage", "old program"));
    const UpdateInstaller installer(folder.filePath("Zalt.AppImage"));
    // A package path that does not exist is refused, and the existing program keeps its old
    // contents, as the next line checks.
    EXPECT_FALSE(installer.install(folder.filePath("no such package")));
    EXPECT_EQ(contents(folder.filePath("Zalt.AppImage")), "old program");
}

} // namespace
