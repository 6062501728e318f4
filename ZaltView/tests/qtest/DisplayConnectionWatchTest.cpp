// The watch of the connection to the X server, in a program of its own (this one, started again
// with --child) on a private X server whose end breaks the connection. Whichever road meets the
// broken connection first (Qt's platform in the event loop, an Xlib call on the main thread, an
// Xlib call on another thread and then the event loop), the program's end runs once, on the main
// thread, and the process ends with status 0. Unwatched, Qt ends it with status 1 and nothing runs.
#include "ZaltView/DisplayConnectionWatch.h"

#include "support/PrivateXServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

// Last: Xlib's macros would rewrite names in the headers above.
#include <X11/Xlib.h>

namespace {

// The child: shows a window, says "ready", waits on standard input for the word that the server is
// gone (without running the event loop meanwhile), then meets the broken connection the way `road`
// says. What it prints tells the test what ran.
int runChild(int argc, char **argv, const std::string &road)
{
    QGuiApplication app(argc, argv);
    std::optional<zaltview::DisplayConnectionWatch> watch;
    if (road != "unwatched") {
        watch.emplace();
        if (!watch->isWatching()) {
            std::puts("not watching");
            return 3;
        }
    }
    auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
    if (watch) {
        watch->setLost([&] {
            std::printf("lost on the %s thread\n",
                        std::this_thread::get_id() == mainThread ? "main" : "other");
            // The end itself meets the broken connection: the call fails, and the end goes on.
            if (road == "xlib inside the end")
                XSync(display, False);
            std::puts("end done");
        });
    }
    QWindow window;
    window.show();
    QCoreApplication::processEvents();
    std::puts("ready");
    std::fflush(stdout);

    std::string word;
    std::getline(std::cin, word);
    if (road == "xlib" || road == "xlib inside the end") {
        XSync(display, False);
        std::puts("the Xlib call returned");
        return 4;
    }
    if (road == "xlib on another thread") {
        std::thread([&] {
            XSync(display, False);
            std::puts("the Xlib call on another thread returned");
            std::fflush(stdout);
        }).join();
    }
    QGuiApplication::exec();
    std::puts("the event loop returned");
    return 5;
}

class DisplayConnectionWatchTest : public QObject {
    Q_OBJECT
private slots:
    void theEndRunsOnceOnTheMainThreadAndTheProcessEndsWithStatusZero_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("loggingRules");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("printed");
        const QStringList ready{QStringLiteral("ready")};
        const QStringList ended{QStringLiteral("lost on the main thread"), QStringLiteral("end done")};
        QTest::newRow("the event loop") << QStringLiteral("event loop") << QString() << 0 << ready + ended;
        // Qt's platform warns in its default category before it ends the process.
        QTest::newRow("the event loop, with Qt's warnings silenced")
            << QStringLiteral("event loop") << QStringLiteral("*.warning=false") << 0 << ready + ended;
        QTest::newRow("an Xlib call") << QStringLiteral("xlib") << QString() << 0 << ready + ended;
        QTest::newRow("an Xlib call on another thread, then the event loop")
            << QStringLiteral("xlib on another thread") << QString() << 0
            << ready + QStringList{QStringLiteral("the Xlib call on another thread returned")} + ended;
        QTest::newRow("an Xlib call that the end itself makes")
            << QStringLiteral("xlib inside the end") << QString() << 0 << ready + ended;
        QTest::newRow("unwatched: Qt ends the process")
            << QStringLiteral("unwatched") << QString() << 1 << ready;
    }

    void theEndRunsOnceOnTheMainThreadAndTheProcessEndsWithStatusZero()
    {
        QFETCH(QString, road);
        QFETCH(QString, loggingRules);
        QFETCH(int, status);
        QFETCH(QStringList, printed);
        zalttest::PrivateXServer server;
        if (server.display().isEmpty())
            QSKIP("Xvfb is not installed or did not start");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!loggingRules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), road});
        QVERIFY(child.waitForStarted(10000));
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
                return output.contains("ready\n") || child.state() == QProcess::NotRunning;
            },
            20000));

        server.end();
        child.write("gone\n");
        QVERIFY(child.waitForFinished(20000));
        output += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        QCOMPARE(QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts), printed);
        // Qt's warning is heard, and shown as the rules say.
        if (road == QStringLiteral("event loop"))
            QCOMPARE(child.readAllStandardError().contains("The X11 connection broke"),
                     loggingRules.isEmpty());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    DisplayConnectionWatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DisplayConnectionWatchTest.moc"
