// The widget program itself, started as a desktop starts it: its text is saved a moment after it
// changes, and a logout, `kill` or Ctrl+C saves it before the program ends.
#include "WidgetTestSupport.h"

#include "support/TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(WidgetProgramTest, TerminationSignalsSaveTheText)
{
    zalttest::application();
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        zalttest::TempFolder home;
        const QString settingsPath = home.filePath(QStringLiteral("config/Zalt/zalt-widget.conf"));
        const auto storedText = [&] { return QSettings(settingsPath, QSettings::IniFormat).value("text"); };
        {
            // Line ends the editor turns into its own: the saved form differs from the stored one.
            QSettings stored(settingsPath, QSettings::IniFormat);
            stored.setValue(QStringLiteral("text"), QStringLiteral("2 + 2\r\n3 * 3"));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess widget;
        widget.setProcessEnvironment(environment);
        widget.setProcessChannelMode(QProcess::MergedChannels);
        widget.start(QStringLiteral(ZALT_WIDGET_PATH), {});
        ASSERT_TRUE(widget.waitForStarted(10000));
        // Restored when shown, and saved a moment later without anything else happening.
        ASSERT_TRUE(zalttest::waitUntil([&] { return storedText() == QStringLiteral("2 + 2\n3 * 3"); }))
            << widget.readAll().toStdString();

        // Something else writes the key meanwhile; the widget's save at the signal puts its text back.
        {
            QSettings other(settingsPath, QSettings::IniFormat);
            other.setValue(QStringLiteral("text"), QStringLiteral("overwritten"));
        }
        ::kill(static_cast<pid_t>(widget.processId()), signalNumber);
        ASSERT_TRUE(widget.waitForFinished(10000)) << widget.readAll().toStdString();
        EXPECT_EQ(widget.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(widget.exitCode(), 0);
        EXPECT_EQ(storedText(), QStringLiteral("2 + 2\n3 * 3")) << widget.readAll().toStdString();
    }
}

} // namespace
