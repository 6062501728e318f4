#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace zaltapp {

// Words on the command line that switch developer behaviour. Only a whole, case-sensitive
// argument counts: "--fresh" is not "fresh".
namespace launch {
// Deletes every local document, the extensions folder and all settings early in the start.
inline const QString fresh = QStringLiteral("fresh");
// Shows the Demo menu.
inline const QString demo = QStringLiteral("demo");
// Shows the main window without its drop shadow.
inline const QString noShadow = QStringLiteral("noshadow");
// Dock mode (a taskbar entry), whatever the menu-bar setting says.
inline const QString dock = QStringLiteral("dock");
// The engine builds and runs its calculator on the main thread.
inline const QString mainThread = QStringLiteral("main_thread");
// Shows the after-update notice even when the version did not change.
inline const QString whatsNew = QStringLiteral("whats_new");

// All of the above.
QStringList words();
} // namespace launch

// True when an element of `arguments` (the program path included) equals `word` exactly. Without
// `arguments` the process's own list is read, afresh at every call.
bool hasLaunchArgument(const QString &word, const QStringList &arguments = QCoreApplication::arguments());

// The arguments that name document files to open: every argument after the program path that is
// not a launch word, in order.
QStringList documentArguments(const QStringList &arguments);

} // namespace zaltapp
