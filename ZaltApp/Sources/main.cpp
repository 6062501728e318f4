// The program's entry: one instance per session, the composition root and the application
// delegate, then the event loop until the program quits.
#include "AppController.h"
#include "AppDelegate.h"
#include "InstanceChannel.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "StartupTrace.h"
#include "ZaltApp.h"

#include "Platform/ProgramSettings.h"
#include "Platform/TerminationSignals.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/DisplayConnectionWatch.h"

#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <chrono>
#include <utility>

namespace {

// How long the program may take to end once it has saved.
constexpr std::chrono::milliseconds kTeardownDeadline{1500};

// The launch's arguments with document paths made absolute, so that a running instance, whose
// working folder is another, finds the files.
QStringList argumentsForHandOver(const QStringList &arguments)
{
    QStringList handed;
    const QStringList documents = zaltapp::documentArguments(arguments);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        handed << (i > 0 && documents.contains(argument) ? QFileInfo(argument).absoluteFilePath() : argument);
    }
    return handed;
}

} // namespace

int main(int argc, char *argv[])
{
    zaltapp::StartupTrace trace;
    QApplication app(argc, argv);
    trace.mark("application made");
    // These name the settings file and the document folder (~/.config/Velmor/Zalt.conf and
    // ~/.local/share/Velmor/Zalt).
    QCoreApplication::setOrganizationName(platform::programsettings::organizationName);
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmor.com"));
    QCoreApplication::setApplicationName(platform::programsettings::applicationName);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZALT_SHORT_VERSION "." ZALT_BUILD_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zalt"));
    // The application id: the launcher entry's name (which Wayland matches the window to) and the
    // icon's, installed in the desktop's icon theme (the windows get it once launch has finished).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmor.Zalt"));
    QApplication::setQuitOnLastWindowClosed(
        zaltapp::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // A logout, `kill` or Ctrl+C quits through the event loop, so termination saves; and the program
    // ends soon after whatever it is busy with. Made first, so that a signal early in the start is
    // handled too, and so that it bounds the root's teardown.
    platform::TerminationSignals termination;
    // The display going away (the X server ending) leaves no event loop to quit through: the watch
    // runs the same save at once, where it is noticed, and ends the program itself.
    zaltview::DisplayConnectionWatch displayWatch;

    const QStringList arguments = QCoreApplication::arguments();

    // Launched again while running: the running instance shows its window and opens the files.
    zaltapp::InstanceChannel channel(zaltapp::InstanceChannel::defaultServerName());
    if (!channel.listen() &&
        zaltapp::InstanceChannel::sendToRunningInstance(zaltapp::InstanceChannel::defaultServerName(),
                                                        argumentsForHandOver(arguments)))
        return 0;

    zaltapp::ZaltApp root;
    zaltapp::AppDelegate delegate(root);
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app, [] {
        // What was typed before the signal and still waits in the queue (the window was busy, with a
        // long paste for one) goes into the text before it is saved.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate, &termination] {
        delegate.applicationWillTerminate();
        termination.markSaved();
    });
    // A session manager that ends the session asks the program to save first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager &) { delegate.applicationWillTerminate(); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate, wasActive = false](Qt::ApplicationState state) mutable {
                         const bool active = state == Qt::ApplicationActive;
                         if (wasActive && !active)
                             delegate.applicationDidResignActive();
                         wasActive = active;
                     });
    QObject::connect(&channel, &zaltapp::InstanceChannel::reopened, &delegate,
                     &zaltapp::AppDelegate::handleRelaunch);

    delegate.applicationWillFinishLaunching();
    trace.mark("start sequence run");
    bool documentIn = false;
    QObject::connect(delegate.appController(), &zaltapp::AppController::storeReady, &trace,
                     [&trace, &documentIn] {
                         if (!std::exchange(documentIn, true))
                             trace.mark("documents folder read");
                     });
    trace.followFrames(&root.mainWindow(), [&root, &documentIn] {
        return documentIn && !root.zaltViewController().resultsPending();
    });
    termination.setLastResort([controller = delegate.appController()] { controller->lastResortSave(); });
    displayWatch.setLost([&] {
        // As a quit saves, bounded as a signal's end is: the last resort runs if the save does not
        // end in time. Then the engine's work stops, and the watch ends the process.
        termination.exitWithin(platform::TerminationSignals::defaultSignalDeadline);
        delegate.applicationWillTerminate(zaltapp::AppController::Leaving::withoutEventLoop);
        termination.markSaved();
        root.zaltEngine()->shutDown();
    });
    delegate.openDocuments(zaltapp::documentArguments(arguments));

    app.exec();
    // Saved already, and the objects the display watch's end and the last resort touch are about to
    // go: neither may run them now (one that runs has finished before the controller it reads goes).
    displayWatch.setLost(nullptr);
    termination.setLastResort(nullptr);
    // A calculation still running must not keep the program from ending.
    termination.exitWithin(kTeardownDeadline);
    // The engine's threads stop before static objects, which they read, are destroyed: the running
    // calculation at its next line, then the work handed to the thread pool (a calculator being
    // built, rates being read, answers being let go).
    root.zaltEngine()->shutDown();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
