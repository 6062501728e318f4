#pragma once

#include "Platform/DelegatePointer.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace zaltapp {

// Told when the person clicks the tray icon. Main thread.
class MenuBarControllerDelegate {
public:
    virtual ~MenuBarControllerDelegate() = default;
    // `clicked` is true for a click on the icon (which toggles the main window); false reports a
    // state change that asks for nothing.
    virtual void menuBarControllerStatusChanged(bool clicked) = 0;
};

// The status item of tray mode: an icon in the desktop's system tray whose click toggles the main
// window and whose context menu holds the tray menu. On a desktop without a system tray the icon
// cannot be shown (`isAvailable` false); the application then keeps its window reachable through
// its taskbar entry.
//
// Main thread only. The menu is not owned; it must outlive the controller. The delegate is held
// weakly: a QObject delegate is forgotten when it is destroyed.
class MenuBarController final : public QObject {
    Q_OBJECT

public:
    MenuBarController(const QIcon &image, QMenu *menu, QObject *parent = nullptr);
    ~MenuBarController() override;

    MenuBarControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MenuBarControllerDelegate *delegate);

    void showStatusItem();
    void hideStatusItem();
    bool isStatusItemShown() const;
    // Whether the desktop has a system tray to show the icon in.
    static bool isAvailable();

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

private:
    QSystemTrayIcon *m_trayIcon = nullptr;
    platform::DelegatePointer<MenuBarControllerDelegate> m_delegate;
};

} // namespace zaltapp
