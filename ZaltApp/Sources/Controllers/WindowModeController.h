#pragma once

#include "MenuBarController.h"

#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QStringList>

#include <functional>
#include <memory>

namespace zaltview {
class ZaltListWindowController;
}

namespace zaltbridge {
class ZaltViewController;
} // namespace zaltbridge

namespace zaltapp {

class HotKeyRegistry;
class MainWindow;
class MainWindowController;
class PreferencesWindowController;
class Settings;

// The application's two window modes and what goes with them. In dock mode the program is an
// ordinary application with a taskbar entry; in tray mode (the setting "menuBarMode") it has no
// taskbar entry, lives in the system tray, and its window is brought up over whatever the person
// was doing and hidden again by the tray icon or the global hot key. It also applies the window
// level ("alwaysOnTop"), the colour theme ("nightTheme") and the global hot key ("shortcutObject").
//
// A desktop without a system tray cannot show the tray icon: the program then stays in dock mode so
// that its window remains reachable. A desktop without global hot keys gets the combination as a
// shortcut of the program's own windows instead.
//
// Main thread only. The services are not owned (the composition root owns them and outlives this
// controller); an operation whose services are missing does nothing.
class WindowModeController final : public QObject, public MenuBarControllerDelegate {
    Q_OBJECT

public:
    enum class Mode { dock = 0, menubar = 1 };

    // The identifier of the one global hot key.
    static inline const QString hotKeyIdentifier = QStringLiteral("globalkey");

    struct Services {
        Settings *settings = nullptr;
        MainWindow *mainWindow = nullptr;
        MainWindowController *mainWindowController = nullptr;
        zaltbridge::ZaltViewController *calculatorViewController = nullptr;
        PreferencesWindowController *preferencesController = nullptr;
        zaltview::ZaltListWindowController *popupListController = nullptr;
        MenuBarController *menubarController = nullptr;
        HotKeyRegistry *hotKeyRegistry = nullptr;
    };

    explicit WindowModeController(QObject *parent = nullptr);
    ~WindowModeController() override;

    const Services &services() const { return m_services; }
    void setServices(const Services &services);
    // The launch arguments, program path first ("dock" forces dock mode).
    void setLaunchArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    // The current mode; tray mode until the first applyMode().
    Mode mode() const { return m_mode; }

    // Tray mode when "menuBarMode" is on, the launch word "dock" is absent and the desktop has a
    // system tray; dock mode otherwise. On a change the window moves to the new mode (brought up
    // unless "activationOnUpdate" is on). The tray icon is shown exactly in tray mode.
    void applyMode();
    // Gives the window the taskbar entry of the current mode; with `activate` it is brought up
    // (0.2 s later in dock mode, once the desktop has taken the new entry, and not at all when the
    // window had it already, as at a launch, which brings the window up itself; at the next turn of
    // the event loop in tray mode, together with the preferences window, since only the General pane
    // switches into tray mode).
    void switchActivationPolicy(bool activate);
    // Keeps the main and the preferences window above other windows while "alwaysOnTop" is on.
    void applyAlwaysOnTop();
    // The night or the light look for the window, the calculator (recoloured at once) and the
    // document list, from "nightTheme".
    void applyTheme();
    // Replaces the global hot key by the combination stored in "shortcutObject" (none: no hot key).
    void registerHotKey();
    // The hot key: in tray mode it toggles the window; in dock mode it brings it up.
    void handleHotKey();
    // Hides the window when it is shown and active; brings it up otherwise. The preferences window
    // closes either way.
    void toggleMainWindow();
    // Places the window on screen, shows it in front and activates it.
    void bringMainWindowUp();
    // The quit command: dock mode quits; tray mode hides the window when it is shown and active.
    void closeOrQuit();
    // The main window was closed: in dock mode nothing would bring it back, so the program quits
    // (which saves); in tray mode the tray icon brings it back.
    void windowClosed();

    // The in-program shortcut that stands in for the hot key where the desktop gives none; null
    // while none is needed.
    QShortcut *inAppShortcut() const { return m_inAppShortcut.get(); }

    // MenuBarControllerDelegate: a click on the tray icon toggles the window.
    void menuBarControllerStatusChanged(bool clicked) override;

    // Ends the program; QCoreApplication::quit unless replaced (tests).
    std::function<void()> quit;
    // Whether the desktop has a system tray; MenuBarController::isAvailable unless replaced.
    std::function<bool()> trayAvailable;

private:
    bool hasArgument(const QString &word) const;
    // Sets or clears a window flag; a shown window is shown again (changing flags hides it). Returns
    // whether the flag changed.
    static bool setWindowFlag(QWidget *window, Qt::WindowType flag, bool on);

    Services m_services;
    QStringList m_arguments;
    Mode m_mode = Mode::menubar;
    std::unique_ptr<QShortcut> m_inAppShortcut;
    bool m_loggedNoTray = false;
};

} // namespace zaltapp
