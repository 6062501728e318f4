#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMenu>

#include <functional>

class QAction;
class QWidget;

namespace zaltapp {

// The main window's own menu, for every desktop (a tray icon is not always there to offer one): a
// new calculation, the list of calculations, import, export, print and copy, the documentation, the
// preferences and the update check, closing the window and quitting, with the usual shortcuts
// (Ctrl+N, Ctrl+L, Ctrl+O, Ctrl+S, Ctrl+P, F1, Ctrl+comma, Ctrl+W, Ctrl+Q), which work while the
// window is active and show beside the commands. The window shows it from its gear button, from a
// right click on its bars and from the keyboard (F10, the menu key); the calculator's context menu
// offers it as a submenu.
//
// Further commands join it a group at a time (`addGroup`), after the document commands and before
// the help commands; their shortcuts work in the window too.
//
// Main thread only. The commands run the program's own operations; `window` (not owned) must
// outlive the menu.
class WindowMenu final : public QMenu {
    Q_OBJECT

public:
    struct Commands {
        std::function<void()> newCalculation;
        std::function<void()> documentList;
        std::function<void()> importFile;
        std::function<void()> exportToFile;
        std::function<void()> printContents;
        std::function<void()> copyToClipboard;
        std::function<void()> docs;
        std::function<void()> preferences;
        std::function<void()> checkForUpdates;
        std::function<void()> closeWindow;
        std::function<void()> quit;
    };

    WindowMenu(QWidget *window, const Commands &commands);

    // Adds `actions` as one group, separated from the others, before the help commands; the window
    // takes their shortcuts. The actions are not owned.
    void addGroup(const QList<QAction *> &actions);

private:
    QAction *addCommand(const QString &title, const QKeySequence &shortcut,
                        const std::function<void()> &command);

    QWidget *m_window;
    // The separator in front of the help commands: groups go before it.
    QAction *m_helpSeparator = nullptr;
};

} // namespace zaltapp
