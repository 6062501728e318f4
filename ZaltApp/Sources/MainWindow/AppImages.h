#pragma once

#include <QIcon>
#include <QString>

// The application's images, drawn as SVG files and compiled into the program under
// ":/images/<name>.svg": "Close", "Hide", "Expand" (the main window's own window buttons), "Add",
// "List", "Export", "Settings" (its bar buttons, drawn as black silhouettes for tinting), "Puzzle"
// (the extensions preferences) and "Menubar" (the tray icon, a black silhouette too). Main thread
// only (icons are GUI objects).
namespace zaltapp {

// The image `name` as an icon that draws the SVG sharply at whatever size and pixel ratio it is asked
// for. An image that is not among the resources is logged and gives a null icon, which draws nothing.
QIcon appImage(const QString &name);

} // namespace zaltapp
