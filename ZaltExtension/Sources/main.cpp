// The Zalt widget: a small calculator window with a text of its own, beside the Zalt program.
//   zalt-widget [main_thread]
// "main_thread" builds the calculator at once on the main thread instead of in the background.
#include "ProgramTheme.h"
#include "WidgetWindow.h"

#include "Platform/ProgramSettings.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QSettings>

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

    // Light or dark as the program's window is.
    zaltextension::ProgramTheme theme(platform::programsettings::settingsFile());
    theme.apply();

    QSettings settings;
    zaltextension::WidgetWindow window(&settings, QCoreApplication::arguments());
    // After the window's own save on quitting.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &termination,
                     &platform::TerminationSignals::markSaved);
    window.show();
    const int status = QApplication::exec();
    termination.exitWithin(std::chrono::milliseconds(1500));
    return status;
}
