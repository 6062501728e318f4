/*
 * Builds the window's command menu with its shortcuts and lets further action groups be slotted in
 * before the help commands. addCommand() connects each item's trigger to its command. For items
 * with a shortcut, it also adds the action to the window, so the shortcut works while the menu is
 * closed. The separator recorded in front of the help commands is where addGroup() inserts.
 */
#include "WindowMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace zaltapp {

namespace {

QString itemTitle(const char *key, const char *comment)
{
    return QCoreApplication::translate("Zalt", key, comment);
}

} // namespace

WindowMenu::WindowMenu(QWidget *window, const Commands &commands) : QMenu(nullptr), m_window(window)
{
    setObjectName(QStringLiteral("windowMenu"));
    // The title names it where it is a submenu (the calculator's context menu).
    setTitle(QCoreApplication::translate("Zalt", "Zalt", "The window menu where it is a submenu"));
    addCommand(itemTitle("New Calculation", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+N")),
               commands.newCalculation);
    addCommand(itemTitle("All Calculations", "Window menu item: the list of documents"),
               QKeySequence(QStringLiteral("Ctrl+L")), commands.documentList);
    addCommand(itemTitle("Import…", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+O")),
               commands.importFile);
    addCommand(itemTitle("Export…", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+S")),
               commands.exportToFile);
    addCommand(itemTitle("Print…", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+P")),
               commands.printContents);
    addCommand(itemTitle("Copy to Clipboard", "Window menu item"), {}, commands.copyToClipboard);
    // Kept as the insertion point for addGroup(): everything up to Copy to Clipboard stays ahead
    // of any group, and Docs and the rest stay after.
    m_helpSeparator = addSeparator();
    addCommand(itemTitle("Docs", "Window menu item"), QKeySequence(Qt::Key_F1), commands.docs);
    addCommand(itemTitle("Preferences…", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+,")),
               commands.preferences);
    addCommand(itemTitle("Check for Updates…", "Window menu item"), {}, commands.checkForUpdates);
    addSeparator();
    addCommand(itemTitle("Close Window", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+W")),
               commands.closeWindow);
    addCommand(itemTitle("Quit", "Window menu item"), QKeySequence(QStringLiteral("Ctrl+Q")), commands.quit);
}

QAction *WindowMenu::addCommand(const QString &text, const QKeySequence &shortcut,
                                const std::function<void()> &command)
{
    QAction *action = addAction(text);
    // The lambda holds its own copy of the command, and the connection ends with the menu, which
    // is its context object.
    connect(action, &QAction::triggered, this, [command] { command(); });
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // A menu that pops up leaves keys out on some desktops; this one is where they are learnt.
        action->setShortcutVisibleInContextMenu(true);
        // The menu is shown only now and then: the window carries the shortcut.
        m_window->addAction(action);
    }
    return action;
}

void WindowMenu::addGroup(const QList<QAction *> &actions)
{
    // Each call adds its own separator just before the help separator, so groups follow in call
    // order. Two calls give Copy to Clipboard, separator, first group, separator, second group,
    // separator, Docs.
    insertSeparator(m_helpSeparator);
    for (QAction *action : actions) {
        insertAction(m_helpSeparator, action);
        // Only a shortcut the action already has at this point goes to the window; one set later
        // does not.
        if (!action->shortcut().isEmpty())
            m_window->addAction(action);
    }
}

} // namespace zaltapp
