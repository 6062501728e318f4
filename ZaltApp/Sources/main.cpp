// The program's entry: one instance per session, the composition root and the application
// delegate, then the event loop until the program quits.
#include "AppController.h"
#include "AppDelegate.h"
#include "InstanceChannel.h"
#include "LaunchArguments.h"
#include "ZaltApp.h"

#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <chrono>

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
    QApplication app(argc, argv);
    // These name the settings file and the document folder (~/.config/Velmor/Zalt.conf and
    // ~/.local/share/Velmor/Zalt).
    QCoreApplication::setOrganizationName(QStringLiteral("Velmor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmor.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Zalt"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZALT_SHORT_VERSION "." ZALT_BUILD_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zalt"));
    // The application id: the launcher entry's name (which Wayland matches the window to) and the
    // icon's, installed in the desktop's icon theme.
    const QString applicationId = QStringLiteral("com.velmor.Zalt");
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(applicationId));
    QApplication::setQuitOnLastWindowClosed(
        zaltapp::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // A logout, `kill` or Ctrl+C quits through the event loop, so termination saves; and the program
    // ends soon after whatever it is busy with. Made first, so that a signal early in the start is
    // handled too, and so that it bounds the root's teardown.
    platform::TerminationSignals termination;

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
    termination.setLastResort([controller = delegate.appController()] { controller->lastResortSave(); });
    delegate.openDocuments(zaltapp::documentArguments(arguments));

    app.exec();
    // Saved already: the last resort is not needed, and one that runs has finished before the
    // controller it reads goes.
    termination.setLastResort(nullptr);
    // A calculation still running must not keep the program from ending.
    termination.exitWithin(kTeardownDeadline);
    return 0;
}
