// The Zalt widget: a small calculator window with a text of its own, beside the Zalt program.
//   zalt-widget [main_thread]
// "main_thread" builds the calculator at once on the main thread instead of in the background.
#include "ProgramTheme.h"
#include "TodayViewController.h"
#include "WidgetWindow.h"

#include "Platform/ProgramSettings.h"
#include "Platform/TerminationSignals.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/DisplayConnectionWatch.h"

#include <QApplication>
#include <QSettings>
#include <QThreadPool>

#include <chrono>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Its own settings file and caches, apart from the program's.
    QCoreApplication::setOrganizationName(QStringLiteral("Zalt"));
    QCoreApplication::setApplicationName(QStringLiteral("zalt-widget"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zalt"));

    // A logout, `kill` or Ctrl+C quits through the event loop, which saves the text; a calculation
    // still running does not keep the widget from ending. Made first, so that it outlives the rest.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app,
                     &QCoreApplication::quit);
    // The display going away (the X server ending) leaves no event loop to quit through: the watch
    // runs the same save at once, where it is noticed, and ends the widget itself.
    zaltview::DisplayConnectionWatch displayWatch;

    // Light or dark as the program's window is.
    zaltextension::ProgramTheme theme(platform::programsettings::settingsFile());
    theme.apply();

    QSettings settings;
    zaltextension::WidgetWindow window(&settings, QCoreApplication::arguments());
    // After the window's own save on quitting.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &termination,
                     &platform::TerminationSignals::markSaved);
    // A session manager that ends the session asks the widget to save first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.requestUpdate(); });
    const std::shared_ptr<zalt::ZaltEngine> engine =
        window.todayViewController()->zaltViewController().zaltEngine();
    displayWatch.setLost([&] {
        // As a quit saves, bounded as a signal's end is; then the engine's work stops, and the watch
        // ends the process.
        termination.exitWithin(platform::TerminationSignals::defaultSignalDeadline);
        window.requestUpdate();
        termination.markSaved();
        engine->shutDown();
    });
    window.show();
    const int status = QApplication::exec();
    displayWatch.setLost(nullptr);
    termination.exitWithin(std::chrono::milliseconds(1500));
    // The engine's threads stop before static objects, which they read, are destroyed.
    engine->shutDown();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
