// The whole program, started as a user starts it, on a home folder of its own: the first launch
// writes the welcome document, a second launch hands over to the running one, termination saves,
// and the next launch finds the same document instead of writing another. On a private X server,
// whatever ends the program saves what was typed.
#include "support/PrivateXServer.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/XKeyboard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using zalttest::waitUntil;

class ProgramLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("config/Velmor"))));
        ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("run"))));
        QFile::setPermissions(temp.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No feed is read: nothing here reaches the network.
        ASSERT_TRUE(temp.write(QStringLiteral("config/Velmor/Zalt.conf"),
                               "[General]\nupdateFeedUrl=none\ndevUpdateFeedUrl=none\nnoticeFeedUrl=none\n"));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), temp.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void start(QProcess &program, const QStringList &arguments = {})
    {
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ZALT_PROGRAM_PATH), arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    QByteArray document(const QString &name) const
    {
        QFile file(storeFolder() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QString storeFolder() const { return temp.filePath(QStringLiteral("data/Velmor/Zalt")); }

    QStringList documents() const
    {
        return QDir(storeFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }

    // The launch has run once the program has listed its documents.
    static bool launched(QProcess &program, QByteArray &output)
    {
        output += program.readAll();
        return output.contains("Documents folder:");
    }

    void terminate(QProcess &program)
    {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000)) << program.readAll().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAll().toStdString();
        EXPECT_EQ(program.exitCode(), 0);
    }

    zalttest::TempFolder temp;
    QProcessEnvironment environment;
};

TEST_F(ProgramLaunchTest, StartsHandsOverSavesOnTerminationAndReopensTheSameDocument)
{
    QProcess first;
    start(first);
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] { return launched(first, output); }, 20000)) << output.toStdString();

    // Started again while running: it hands its arguments over and leaves at once.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    terminate(first);
    QStringList saved = documents();
    ASSERT_EQ(saved.size(), 1);
    QFile welcome(storeFolder() + u'/' + saved.first());
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    const QByteArray text = welcome.readAll();
    EXPECT_TRUE(text.startsWith("# Welcome to Zalt")) << text.left(80).toStdString();
    welcome.close();

    QProcess again;
    start(again);
    QByteArray againOutput;
    ASSERT_TRUE(waitUntil([&] { return launched(again, againOutput); }, 20000)) << againOutput.toStdString();
    terminate(again);
    EXPECT_EQ(documents(), saved);
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    EXPECT_EQ(welcome.readAll(), text);
}

// With the notice feed off nothing about notices is logged: not even the notice a start shows (the
// launch word "whats_new" announces the version at every start) on a desktop without a notification
// service.
TEST_F(ProgramLaunchTest, WithTheNoticeFeedOffNothingAboutNoticesIsLogged)
{
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess program;
    start(program, {QStringLiteral("whats_new")});
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] { return launched(program, output); }, 20000)) << output.toStdString();
    // Time for a notice that is on its way; none comes.
    waitUntil([&] { return (output += program.readAll()).toLower().contains("notice"); }, 1000);
    terminate(program);
    output += program.readAll();
    EXPECT_FALSE(output.toLower().contains("notice")) << output.toStdString();
}

// The start-up trace bench/startup-figures.sh times: silent unless asked for; asked for, it marks the
// stages in the order they come, the window's first frame and then its first frame with the
// document and its results.
TEST_F(ProgramLaunchTest, TheStartupTraceMarksTheFirstFramesOnlyWhenAskedFor)
{
    QProcess quiet;
    start(quiet);
    QByteArray quietOutput;
    ASSERT_TRUE(waitUntil([&] { return launched(quiet, quietOutput); }, 20000)) << quietOutput.toStdString();
    terminate(quiet);
    quietOutput += quiet.readAll();
    EXPECT_FALSE(quietOutput.contains("Start-up:")) << quietOutput.toStdString();

    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zalt.app.startup.debug=true"));
    QProcess traced;
    start(traced);
    QByteArray output;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (output += traced.readAll()).contains("Start-up: first frame with the document painted");
        },
        20000))
        << output.toStdString();
    terminate(traced);
    const auto at = [&](const char *stage) {
        return output.indexOf(QByteArray("Start-up: ") + stage + " at ");
    };
    EXPECT_LT(at("application made"), at("start sequence run"));
    EXPECT_LT(at("start sequence run"), at("first frame painted"));
    EXPECT_LT(at("documents folder read"), at("first frame with the document painted"));
    EXPECT_LT(at("first frame painted"), at("first frame with the document painted"));
    EXPECT_GE(at("application made"), 0) << output.toStdString();
}

TEST_F(ProgramLaunchTest, AFileOpenedWhileADocumentIsCurrentBecomesADocumentOfItsOwn)
{
    const QString current = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.txt");
    ASSERT_TRUE(temp.write(QStringLiteral("data/Velmor/Zalt/") + current, "price = 20\nprice * 3"));
    ASSERT_TRUE(temp.write(QStringLiteral("sums.zalt"), "2 + 2\xc2\xa0=\xc2\xa0"
                                                        "4\n3 * 3"));
    QProcess running;
    start(running);
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] { return launched(running, output); }, 20000)) << output.toStdString();

    // Opened from a file manager: handed to the running program, which shows it.
    QProcess opener;
    start(opener, {temp.filePath(QStringLiteral("sums.zalt"))});
    ASSERT_TRUE(opener.waitForFinished(20000));
    // The autosave stores it beside the current document.
    ASSERT_TRUE(waitUntil([&] { return documents().size() == 2; }, 20000)) << running.readAll().toStdString();
    terminate(running);

    QStringList saved = documents();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(document(current), QByteArray("price = 20\nprice * 3"));
    saved.removeOne(current);
    EXPECT_EQ(document(saved.constFirst()), QByteArray("2 + 2\n3 * 3"));
}

// Whatever ends the program short of SIGKILL saves what was typed a moment before and ends it in
// order, with status 0: a logout, `kill` or Ctrl+C (the termination signals), Ctrl+Q, and the X
// server going away (a logout that does not ask its programs first, a remote display that drops),
// which used to end the program at once from the middle of its work, losing the typing, and crashing
// when the engine was calculating (static objects went while its thread read them). Each also while
// a long document is being calculated after an edit of its first line.
TEST_F(ProgramLaunchTest, WhateverEndsTheProgramSavesWhatWasTypedAndEndsInOrder)
{
    enum class Ending { displayGone, signal, controlQ };
    const struct {
        const char *name;
        Ending ending;
        int signalNumber;
    } endings[] = {
        {"the X server ends", Ending::displayGone, 0},
        {"SIGTERM", Ending::signal, SIGTERM},
        {"SIGINT", Ending::signal, SIGINT},
        {"SIGHUP", Ending::signal, SIGHUP},
        {"Ctrl+Q", Ending::controlQ, 0},
    };
    const struct {
        const char *name;
        int lines;
    } texts[] = {
        {"a short document", 2},
        {"a 100,000-line document, calculating after an edit of its first line", 100000},
    };
    const QString name = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.txt");
    for (const auto &ending : endings) {
        for (const auto &text : texts) {
            SCOPED_TRACE(std::string(ending.name) + ", " + text.name);
            QByteArrayList lines{"x = 1"};
            for (int i = 1; i < text.lines; ++i)
                lines.append("x + " + QByteArray::number(i));
            ASSERT_TRUE(temp.write(QStringLiteral("data/Velmor/Zalt/") + name, lines.join('\n')));
            zalttest::PrivateXServer server(QStringLiteral("800x600x24"));
            if (server.display().isEmpty())
                GTEST_SKIP() << "Xvfb is not installed or did not start";
            zalttest::XKeyboard keyboard(server.display());
            ASSERT_TRUE(keyboard.isConnected());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));

            QProcess program;
            start(program);
            QByteArray output;
            uint32_t window = 0;
            ASSERT_TRUE(waitUntil(
                [&] {
                    return launched(program, output) &&
                           (window = keyboard.shownWindow(QStringLiteral("Zalt")));
                },
                20000))
                << output.toStdString();
            keyboard.focus(window);
            // The first line becomes "x = 10", which every other line reads; then a line at the end.
            keyboard.press(zalttest::XKeyboard::home, true);
            keyboard.press(zalttest::XKeyboard::end);
            keyboard.type(QStringLiteral("0"));
            keyboard.press(zalttest::XKeyboard::end, true);
            keyboard.type(QStringLiteral("\nmarker = 42"));
            // Shift+Home selects the line typed and so puts it in the primary selection, which the
            // program then owns: it has handled the keys before it, in order.
            keyboard.press(zalttest::XKeyboard::home, false, true);
            ASSERT_TRUE(waitUntil([&] { return keyboard.selectionOwner("PRIMARY") != 0; }, 20000))
                << (output += program.readAll()).toStdString();
            switch (ending.ending) {
            case Ending::displayGone:
                server.end();
                break;
            case Ending::signal:
                ::kill(static_cast<pid_t>(program.processId()), ending.signalNumber);
                break;
            case Ending::controlQ:
                keyboard.press('q', true);
                break;
            }

            ASSERT_TRUE(program.waitForFinished(20000)) << (output += program.readAll()).toStdString();
            output += program.readAll();
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
            lines.first() = "x = 10";
            lines.append("marker = 42");
            EXPECT_EQ(documents(), QStringList{name});
            EXPECT_TRUE(document(name) == lines.join('\n')) << document(name).right(80).toStdString();
            EXPECT_EQ(QDir(temp.filePath(QStringLiteral(".local/state/Velmor/Zalt"))).entryList(QDir::Files),
                      QStringList())
                << "saved: no copy kept";
        }
    }
}

} // namespace
