/*
 * Chooses between dock and tray mode from the settings, the launch word and whether a tray exists.
 * It turns that choice into the Tool window flag, the tray icon's visibility and activation. It
 * also pushes the always-on-top, theme and hot key settings into the main window, the calculator
 * view, the preferences window and the list window. Every collaborator comes through Services, and
 * a method whose collaborator is null returns early. m_mode starts as menubar, so a first
 * applyMode that lands in dock mode counts as a change and runs switchActivationPolicy. A first
 * applyMode in tray mode only sets the Tool flag.
 */
#include "WindowModeController.h"

#include "AppLog.h"
#include "HotKeyRegistry.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "ShortcutRecorder.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/ZaltListWindow.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QCoreApplication>
#include <QTimer>

namespace zaltapp {

WindowModeController::WindowModeController(QObject *parent) : QObject(parent)
{
    // These are defaults that can be replaced. applyMode and closeOrQuit check that they are set
    // before calling them.
    quit = [] { QCoreApplication::quit(); };
    trayAvailable = [] { return MenuBarController::isAvailable(); };
}

WindowModeController::~WindowModeController()
{
    // Only the global registration is undone here; the fallback QShortcut goes with its
    // unique_ptr.
    if (m_services.hotKeyRegistry)
        m_services.hotKeyRegistry->unregisterHotKey(hotKeyIdentifier);
}

void WindowModeController::setServices(const Services &services)
{
    m_services = services;
}

bool WindowModeController::hasArgument(const QString &word) const
{
    return hasLaunchArgument(word, m_arguments);
}

bool WindowModeController::setWindowFlag(QWidget *window, Qt::WindowType flag, bool on)
{
    // Returns false without touching the window when there is none or the flag already has the
    // wanted value, so callers can tell whether the taskbar entry changed.
    if (!window || window->windowFlags().testFlag(flag) == on)
        return false;
    const bool visible = window->isVisible();
    window->setWindowFlag(flag, on);
    if (visible)
        window->show();
    return true;
}

void WindowModeController::applyMode()
{
    Settings *settings = m_services.settings;
    if (!settings)
        return;
    // The launch word wins over the setting: menuBarMode on with "dock" among the arguments gives
    // dock mode.
    bool menubar = settings->menuBarMode() && !hasArgument(launch::dock);
    if (menubar && !(trayAvailable && trayAvailable())) {
        // Logged once per controller, however often applyMode runs on a desktop without a tray.
        if (!m_loggedNoTray) {
            m_loggedNoTray = true;
            qCInfo(lcApp).noquote() << "This desktop has no system tray: Zalt keeps its taskbar entry";
        }
        menubar = false;
    }
    const Mode mode = menubar ? Mode::menubar : Mode::dock;
    if (mode != m_mode) {
        m_mode = mode;
        // With activationOnUpdate on, the mode switch changes the taskbar entry but does not bring
        // the window up.
        switchActivationPolicy(!settings->activationOnUpdate());
    } else {
        // The window is made with a taskbar entry; a launch that stays in tray mode drops it.
        setWindowFlag(m_services.mainWindow, Qt::Tool, m_mode == Mode::menubar);
    }
    // The icon's visibility is set on every call, whether or not the mode changed.
    if (MenuBarController *tray = m_services.menubarController) {
        if (m_mode == Mode::menubar)
            tray->showStatusItem();
        else
            tray->hideStatusItem();
    }
}

void WindowModeController::switchActivationPolicy(bool activate)
{
    QWidget *window = m_services.mainWindow ? static_cast<QWidget *>(m_services.mainWindow) : nullptr;
    // A tool window has no taskbar entry.
    const bool entryChanged = setWindowFlag(window, Qt::Tool, m_mode == Mode::menubar);
    if (!activate)
        return;
    // The delayed lambda below holds a QPointer, which becomes null if the window is destroyed
    // before the 200 ms pass.
    QPointer<QWidget> guarded(window);
    if (m_mode == Mode::dock) {
        // A launch's window has its entry from the start, and the launch brings it up: a late
        // activation would take the keys from whatever opened since (the list after Ctrl+L).
        if (!entryChanged)
            return;
        // As a regular application the window comes up once the desktop has taken its new entry.
        QTimer::singleShot(200, this, [guarded] {
            if (guarded && guarded->isVisible()) {
                guarded->raise();
                guarded->activateWindow();
            }
        });
        return;
    }
    // The lambda has this as its context, so it is dropped if the controller is destroyed before
    // the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        bringMainWindowUp();
        // Tray mode is only ever switched on from the General pane: it stays in front.
        if (m_services.preferencesController)
            m_services.preferencesController->showWindow();
    });
}

void WindowModeController::applyAlwaysOnTop()
{
    if (!m_services.settings)
        return;
    const bool onTop = m_services.settings->alwaysOnTop();
    // Changing the flag re-shows a visible window, so the new stacking takes effect at once.
    setWindowFlag(m_services.mainWindow, Qt::WindowStaysOnTopHint, onTop);
    if (m_services.preferencesController)
        m_services.preferencesController->setAlwaysOnTop(onTop);
}

void WindowModeController::applyTheme()
{
    if (!m_services.settings)
        return;
    const bool night = m_services.settings->nightTheme();
    if (MainWindow *window = m_services.mainWindow) {
        window->setTheme(night ? MainWindow::Theme::Dark : MainWindow::Theme::Light);
        if (night)
            window->applyNightTheme();
        else
            window->applyLightTheme();
    }
    zaltbridge::ZaltViewController *viewController = m_services.calculatorViewController;
    // The theme reaches the calculator only when both the controller and its view exist.
    if (zaltview::CalculatorView *view = viewController ? viewController->calculatorView() : nullptr) {
        view->applyTheme(night ? zaltview::CalculatorTheme::nightTheme()
                               : zaltview::CalculatorTheme::defaultTheme());
        view->setScrollerKnobStyle(night ? zaltview::ScrollerKnobStyle::Light
                                         : zaltview::ScrollerKnobStyle::Dark);
        // The syntax colours of the new theme come with the next result.
        viewController->recalculate();
    }
    if (zaltview::ZaltListWindowController *list = m_services.popupListController) {
        if (zaltview::ZaltListWindow *listWindow = list->zaltListWindow())
            listWindow->setTheme(night ? zaltview::ZaltListWindow::Theme::dark
                                       : zaltview::ZaltListWindow::Theme::light);
    }
}

void WindowModeController::registerHotKey()
{
    // Unregistering first makes a repeated call replace the key rather than add one. The fallback
    // shortcut is dropped too, so without a stored combination neither remains.
    if (m_services.hotKeyRegistry)
        m_services.hotKeyRegistry->unregisterHotKey(hotKeyIdentifier);
    m_inAppShortcut.reset();
    if (!m_services.settings)
        return;
    const std::optional<QVariantMap> stored = m_services.settings->shortcutObject();
    const std::optional<QKeyCombination> combination =
        stored ? ShortcutRecorder::combination(*stored) : std::nullopt;
    if (!combination)
        return;
    HotKeyRegistry *registry = m_services.hotKeyRegistry;
    // Falls through to the in-app shortcut when there is no registry or registration fails.
    if (registry && registry->registerHotKey(hotKeyIdentifier, *combination, [this] { handleHotKey(); }))
        return;
    // No global hot key here: the combination works while one of the program's windows is active.
    if (m_services.mainWindow) {
        m_inAppShortcut = std::make_unique<QShortcut>(QKeySequence(*combination), m_services.mainWindow);
        // An application-wide context fires while any of the program's windows is active, not only
        // the main window.
        m_inAppShortcut->setContext(Qt::ApplicationShortcut);
        connect(m_inAppShortcut.get(), &QShortcut::activated, this, &WindowModeController::handleHotKey);
    }
}

void WindowModeController::handleHotKey()
{
    // In dock mode a second press never hides the window; it only brings it up again.
    if (m_mode == Mode::menubar)
        toggleMainWindow();
    else
        bringMainWindowUp();
}

void WindowModeController::toggleMainWindow()
{
    if (m_services.preferencesController)
        m_services.preferencesController->close();
    QWidget *window = m_services.mainWindow;
    if (!window)
        return;
    // A window that is shown but behind another counts as not up, so it is brought up rather than
    // hidden.
    if (window->isVisible() && window->isActiveWindow()) {
        // The window manager gives the focus back to the window that had it before.
        window->hide();
        return;
    }
    bringMainWindowUp();
}

void WindowModeController::bringMainWindowUp()
{
    QWidget *window = m_services.mainWindow;
    if (!window)
        return;
    if (m_services.mainWindowController)
        m_services.mainWindowController->placeWindow();
    bringToFront(window);
}

void WindowModeController::closeOrQuit()
{
    if (m_mode == Mode::dock) {
        if (quit)
            quit();
        return;
    }
    QWidget *window = m_services.mainWindow;
    // In tray mode a hidden or inactive window is left as it is.
    if (window && window->isVisible() && window->isActiveWindow())
        toggleMainWindow();
}

void WindowModeController::windowClosed()
{
    // In tray mode a close only hides the window, which the tray icon or hot key can bring back.
    if (m_mode == Mode::dock)
        quit();
}

void WindowModeController::menuBarControllerStatusChanged(bool clicked)
{
    if (clicked)
        toggleMainWindow();
}

} // namespace zaltapp
