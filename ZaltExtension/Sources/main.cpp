// The Zalt widget: a small calculator window with a text of its own, beside the Zalt program.
//   zalt-widget [main_thread]
// "main_thread" builds the calculator at once on the main thread instead of in the background.
#include "WidgetWindow.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Its own settings file and caches, apart from the program's.
    QCoreApplication::setOrganizationName(QStringLiteral("Zalt"));
    QCoreApplication::setApplicationName(QStringLiteral("zalt-widget"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zalt"));

    QSettings settings;
    zaltextension::WidgetWindow window(&settings, QCoreApplication::arguments());
    window.show();
    return QApplication::exec();
}
