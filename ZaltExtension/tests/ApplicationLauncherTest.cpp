// Finding the calculator program by its fixed name: beside the widget first, then in the search path.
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

TEST(ApplicationLauncherTest, FindsTheProgramBesideTheWidgetFirstThenInTheSearchPath)
{
    widgettest::application();
    zalttest::TempFolder own;
    zalttest::TempFolder searched;
    zalttest::TempFolder empty;
    const QString inPath = makeProgram(searched, QStringLiteral("Zalt"), true);

    // Nothing beside the widget: the search path.
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {searched.path()}), inPath);
    // A file that cannot run is passed over.
    makeProgram(own, QStringLiteral("Zalt"), false);
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {searched.path()}), inPath);
    // An executable beside the widget wins.
    const QString beside = makeProgram(own, QStringLiteral("Zalt"), true);
    EXPECT_EQ(ApplicationLauncher::findProgram(own.path(), {searched.path()}), beside);
    // Only the fixed name counts.
    makeProgram(empty, QStringLiteral("zalt"), true);
    makeProgram(empty, QStringLiteral("Zalt.sh"), true);
    EXPECT_EQ(ApplicationLauncher::findProgram(empty.path(), {empty.path()}), std::nullopt);
    EXPECT_EQ(ApplicationLauncher::findProgram(QString(), {empty.path()}), std::nullopt);
}
