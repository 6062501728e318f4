// Finding the calculator program by its fixed name: the installed one first, else the one beside the widget.
#include "ApplicationLauncher.h"

#include "WidgetTestSupport.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using zaltextension::ApplicationLauncher;

namespace {

QString makeProgram(const zalttest::TempFolder &folder, const QString &name, bool executable,
                    const QByteArray &script = "#!/bin/sh\n")
{
    EXPECT_TRUE(folder.write(name, script));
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
    zalttest::application();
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

TEST(ApplicationLauncherTest, AProgramQuitBeforeTheWidgetLeavesNoZombie)
{
    zalttest::application();
    zalttest::TempFolder own;
    zalttest::TempFolder home;
    // It runs in the folder given, in a session of its own, and quits at once.
    const QString program = makeProgram(own, QStringLiteral("Zalt"), true,
                                        "#!/bin/sh\nps -o sid= -p $$ > ran.txt\npwd >> ran.txt\n");
    const std::optional<qint64> pid = ApplicationLauncher::start(program, home.path());
    ASSERT_TRUE(pid.has_value());
    // Collected: nothing of it is left in /proc (a zombie keeps its entry until its parent reaps it).
    EXPECT_TRUE(
        zalttest::waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(*pid)); }));
    QFile ran(home.filePath(QStringLiteral("ran.txt")));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(ran.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QString::number(*pid));
    EXPECT_EQ(QFileInfo(lines[1]).canonicalFilePath(), QFileInfo(home.path()).canonicalFilePath());

    EXPECT_FALSE(
        ApplicationLauncher::start(own.filePath(QStringLiteral("missing")), home.path()).has_value());
}
