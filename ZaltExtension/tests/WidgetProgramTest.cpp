// The widget program itself, started as a desktop starts it: its text is saved a moment after it
// changes, and a logout, `kill`, Ctrl+C or the X server's end saves it before the program ends.
#include "WidgetTestSupport.h"

#include "support/PrivateXServer.h"
#include "support/TempFolder.h"
#include "support/XKeyboard.h"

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

// Whatever ends the widget short of SIGKILL (the X server going away, a termination signal, Ctrl+Q)
// saves what was typed a moment before, sooner than the save a second after typing stops, also while
// a long text is being calculated after an edit of its first line; and the widget ends with status
// 0, where the X server's end used to end it at once from the middle of its work.
TEST(WidgetProgramTest, WhateverEndsTheWidgetSavesWhatWasTyped)
{
    zalttest::application();
    enum class Ending { displayGone, signal, controlQ };
    const struct {
        const char *name;
        Ending ending;
        int signalNumber;
    } endings[] = {
        {"the X server ends", Ending::displayGone, 0},
        {"SIGTERM", Ending::signal, SIGTERM},
        {"Ctrl+Q", Ending::controlQ, 0},
    };
    const struct {
        const char *name;
        int lines;
    } texts[] = {
        {"a short text", 2},
        {"a 100,000-line text, calculating after an edit of its first line", 100000},
    };
    for (const auto &ending : endings) {
        for (const auto &text : texts) {
            SCOPED_TRACE(std::string(ending.name) + ", " + text.name);
            zalttest::TempFolder home;
            const QString settingsPath = home.filePath(QStringLiteral("config/Zalt/zalt-widget.conf"));
            QStringList lines{QStringLiteral("x = 1")};
            for (int i = 1; i < text.lines; ++i)
                lines.append(QStringLiteral("x + %1").arg(i));
            QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("text"), lines.join(u'\n'));
            zalttest::PrivateXServer server(QStringLiteral("800x600x24"));
            if (server.display().isEmpty())
                GTEST_SKIP() << "Xvfb is not installed or did not start";
            zalttest::XKeyboard keyboard(server.display());
            ASSERT_TRUE(keyboard.isConnected());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), home.path());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));

            QProcess widget;
            widget.setProcessEnvironment(environment);
            widget.setProcessChannelMode(QProcess::MergedChannels);
            widget.start(QStringLiteral(ZALT_WIDGET_PATH), {});
            ASSERT_TRUE(widget.waitForStarted(10000));
            uint32_t window = 0;
            ASSERT_TRUE(zalttest::waitUntil(
                [&] { return (window = keyboard.shownWindow(QStringLiteral("Zalt"))); }, 20000))
                << widget.readAll().toStdString();
            keyboard.focus(window);
            keyboard.press(zalttest::XKeyboard::home, true);
            keyboard.press(zalttest::XKeyboard::end);
            keyboard.type(QStringLiteral("0"));
            keyboard.press(zalttest::XKeyboard::end, true);
            keyboard.type(QStringLiteral("\nmarker = 42"));
            // Shift+Home selects the line typed and so puts it in the primary selection, which the
            // widget then owns: it has handled the keys before it, in order.
            keyboard.press(zalttest::XKeyboard::home, false, true);
            ASSERT_TRUE(zalttest::waitUntil([&] { return keyboard.selectionOwner("PRIMARY") != 0; }, 20000))
                << widget.readAll().toStdString();
            switch (ending.ending) {
            case Ending::displayGone:
                server.end();
                break;
            case Ending::signal:
                ::kill(static_cast<pid_t>(widget.processId()), ending.signalNumber);
                break;
            case Ending::controlQ:
                keyboard.press('q', true);
                break;
            }

            ASSERT_TRUE(widget.waitForFinished(20000)) << widget.readAll().toStdString();
            const QByteArray output = widget.readAll();
            EXPECT_EQ(widget.exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(widget.exitCode(), 0) << output.toStdString();
            lines.first() = QStringLiteral("x = 10");
            lines.append(QStringLiteral("marker = 42"));
            const QString saved = QSettings(settingsPath, QSettings::IniFormat).value("text").toString();
            EXPECT_TRUE(saved == lines.join(u'\n')) << saved.right(80).toStdString();
        }
    }
}

} // namespace
