// Finding the calculator program by its fixed name: the installed one first, else the one beside the widget.
#include "ApplicationLauncher.h"

#include "WidgetTestSupport.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using zaltextension::ApplicationLauncher;

namespace {

QString makeProgram(const zalttest::TempFolder &folder, const QString &name, bool executable)
{
    EXPECT_TRUE(folder.write(name, "#!/bin/sh\n"));
    const QString path = folder.filePath(name);
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QFile::setPermissions(path, permissions);
    return path;
}

} // namespace

TEST(ApplicationLauncherTest, OpensTheInstalledProgramWhenThereIsOneElseTheOneBesideTheWidget)
{
    widgettest::application();
    zalttest::TempFolder own;
    zalttest::TempFolder installedFolder;
    zalttest::TempFolder empty;

    // Not installed: the program of the widget's own build, beside it; a file that cannot run is
    // passed over.
    makeProgram(own, QStringLiteral("Zalt"), false);
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {empty.path()}), std::nullopt);
    const QString beside = makeProgram(own, QStringLiteral("Zalt"), true);
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {empty.path()}), beside);

    // Installed (found in the search path): that one, even with another beside the widget.
    const QString installed = makeProgram(installedFolder, QStringLiteral("Zalt"), true);
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {empty.path(), installedFolder.path()}),
              installed);
    EXPECT_EQ(ApplicationLauncher::findProgram(QString(), {installedFolder.path()}), installed);

    // Only the fixed name counts.
    makeProgram(empty, QStringLiteral("zalt"), true);
    makeProgram(empty, QStringLiteral("Zalt.sh"), true);
    EXPECT_EQ(ApplicationLauncher::findProgram(empty.path(), {empty.path()}), std::nullopt);
    EXPECT_EQ(ApplicationLauncher::findProgram(QString(), {empty.path()}), std::nullopt);
}
