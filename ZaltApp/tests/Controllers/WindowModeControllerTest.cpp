// Window modes with the real main window: dock and tray mode, the window level, the theme, the
// global hot key (or the in-program shortcut standing in for it), toggling and quitting.
#include "WindowModeController.h"

#include "ExtensionPreferencesViewController.h"
#include "GeneralPreferencesViewController.h"
#include "HotKeyRegistry.h"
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
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace zaltapp;
using Mode = WindowModeController::Mode;

namespace {

// Records each successful registration in `registered`, keyed by identifier, so a test can read
// back the stored combination and call the stored action itself as a key press would. Setting
// `available` to false models a desktop without global hot keys, and setting `refuse` models a
// combination already taken. Either one makes registration fail.
class FakeHotKeyRegistry final : public HotKeyRegistry {
public:
    bool isAvailable() const override { return available; }
    bool registerHotKey(const QString &identifier, QKeyCombination combination,
                        std::function<void()> action) override
    {
        // A failed registration returns before touching `registered`, so it neither adds an entry
        // nor removes one already stored under that identifier.
        if (!available || refuse)
            return false;
        // QHash::insert replaces an entry with the same identifier, so registering "globalkey"
        // again leaves one entry holding the latest combination and action.
        registered.insert(identifier, {combination, std::move(action)});
        return true;
    }
    void unregisterHotKey(const QString &identifier) override { registered.remove(identifier); }
    bool isRegistered(const QString &identifier) const override { return registered.contains(identifier); }

    bool available = true;
    bool refuse = false;
    QHash<QString, std::pair<QKeyCombination, std::function<void()>>> registered;
};

class WindowModeControllerTest : public ::testing::Test {
protected:
    // Builds the real window, controllers, preferences, list and tray, and wires them into one
    // WindowModeController. The application helper runs before any widget is made.
    void SetUp() override
    {
        zalttest::application();
        // The settings live in an INI file inside the fixture's temporary folder. Settings is
        // given a fixed 1920x1080 screen size so its results do not depend on the machine.
        store = std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        settings = std::make_unique<Settings>(*store, QSize(1920, 1080));
        window = std::make_unique<MainWindow>(QRect(100, 100, 370, 360));
        windowController = std::make_unique<MainWindowController>();
        windowController->setWindow(window.get());
        viewController = std::make_unique<zaltbridge::ZaltViewController>();
        viewController->setCalculatorView(window->calculatorView());
        preferences = std::make_unique<PreferencesWindowController>(QList<PreferencesPane *>{
            new GeneralPreferencesViewController, new ExtensionPreferencesViewController});
        list = std::make_unique<zaltview::ZaltListWindowController>();
        trayMenu = std::make_unique<QMenu>();
        tray = std::make_unique<MenuBarController>(QIcon(":/images/Menubar.svg"), trayMenu.get());
        modes = std::make_unique<WindowModeController>();
        // The fake registry is passed by address. It is a plain member, so it outlives `modes`
        // only because `modes` is declared after it and also reset in TearDown.
        modes->setServices({settings.get(), window.get(), windowController.get(), viewController.get(),
                            preferences.get(), list.get(), tray.get(), &registry});
        modes->setLaunchArguments({"Zalt"});
        // Both hooks are replaced so a test can pretend the desktop has no tray (`hasTray`), and
        // can count quit requests (`quits`) without ending the test process.
        modes->trayAvailable = [this] { return hasTray; };
        modes->quit = [this] { ++quits; };
    }

    void TearDown() override
    {
        // The mode controller holds pointers to the other objects, so it is released first, and
        // the two controllers it drives follow it.
        modes.reset();
        viewController.reset();
        windowController.reset();
    }

    // Dock mode is told apart from tray mode by the Qt::Tool flag: the window has a taskbar entry
    // exactly when that flag is absent.
    bool hasTaskbarEntry() const { return !window->windowFlags().testFlag(Qt::Tool); }
    // Shows the window in front, as the person would have it; false when the platform does not
    // activate windows.
    bool showActive()
    {
        window->show();
        window->activateWindow();
        // Waits up to 2000 ms. A false result lets a test skip where the window system never
        // reports the window active.
        return QTest::qWaitForWindowActive(window.get(), 2000);
    }

    // Declared before `store` so the folder still exists while the INI file is written. `store`
    // comes before `settings` because Settings is built on it.
    zalttest::TempFolder folder;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowController> windowController;
    std::unique_ptr<zaltbridge::ZaltViewController> viewController;
    std::unique_ptr<PreferencesWindowController> preferences;
    std::unique_ptr<zaltview::ZaltListWindowController> list;
    std::unique_ptr<QMenu> trayMenu;
    std::unique_ptr<MenuBarController> tray;
    FakeHotKeyRegistry registry;
    std::unique_ptr<WindowModeController> modes;
    // Read by the `trayAvailable` hook on every call, so a row can change it between applyMode
    // calls.
    bool hasTray = true;
    int quits = 0;
};

// The rows run in order on one controller, so each applyMode is a switch from the previous row's
// mode. Only the argument "dock" forces dock mode ("--dock" does not), and with no tray the
// setting is overridden to dock.
TEST_F(WindowModeControllerTest, TheModeFollowsTheSettingTheLaunchWordAndTheTray)
{
    struct Row {
        const char *why;
        bool menuBarMode;
        QStringList arguments;
        bool tray;
        Mode mode;
    };
    const Row rows[] = {
        {"the setting off", false, {"Zalt"}, true, Mode::dock},
        {"the setting on", true, {"Zalt"}, true, Mode::menubar},
        {"the launch word dock", true, {"Zalt", "dock"}, true, Mode::dock},
        {"only the exact word counts", true, {"Zalt", "--dock"}, true, Mode::menubar},
        {"no system tray on this desktop", true, {"Zalt"}, false, Mode::dock},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        settings->setMenuBarMode(row.menuBarMode);
        settings->setActivationOnUpdate(true); // switches without bringing the window up
        modes->setLaunchArguments(row.arguments);
        hasTray = row.tray;
        modes->applyMode();
        EXPECT_EQ(modes->mode(), row.mode);
        // The tray status item is shown only in tray mode, and the taskbar entry appears only in
        // dock mode.
        EXPECT_EQ(tray->isStatusItemShown(), row.mode == Mode::menubar);
        EXPECT_EQ(hasTaskbarEntry(), row.mode == Mode::dock);
    }
}

TEST_F(WindowModeControllerTest, ALaunchThatStaysInTrayModeBringsNothingUp)
{
    settings->setMenuBarMode(true);
    modes->applyMode();
    // Runs pending events so that any deferred bring-up would already have happened before
    // visibility is checked.
    zalttest::processEvents();
    EXPECT_EQ(modes->mode(), Mode::menubar);
    EXPECT_FALSE(hasTaskbarEntry());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tray->isStatusItemShown());
}

// A launch into dock mode gives the window no new taskbar entry and brings it up itself: nothing
// brings it up again later, over a window opened since (the document list, at once by Ctrl+L).
TEST_F(WindowModeControllerTest, ALaunchIntoDockModeLeavesTheKeysToAWindowOpenedSince)
{
    settings->setMenuBarMode(false);
    settings->setActivationOnUpdate(false);
    modes->applyMode();
    ASSERT_EQ(modes->mode(), Mode::dock);
    // The main window must be active before the list opens, so that the list takes focus away from
    // it. Without activation the test means nothing and is skipped.
    if (!showActive())
        GTEST_SKIP() << "this platform does not activate windows";
    list->showWindow();
    QWidget *listWindow = list->zaltListWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(listWindow, 2000));

    // Well past the 0.2 s after which a switch of mode brings the window up.
    QTest::qWait(500);
    EXPECT_TRUE(listWindow->isVisible());
    EXPECT_TRUE(listWindow->isActiveWindow());
    EXPECT_FALSE(window->isActiveWindow());
}

TEST_F(WindowModeControllerTest, SwitchingToTrayModeBringsTheWindowAndThePreferencesUp)
{
    settings->setMenuBarMode(false);
    settings->setActivationOnUpdate(true);
    modes->applyMode();
    ASSERT_EQ(modes->mode(), Mode::dock);
    settings->setActivationOnUpdate(false);

    settings->setMenuBarMode(true); // the General pane's checkbox
    modes->applyMode();
    EXPECT_FALSE(hasTaskbarEntry());
    EXPECT_FALSE(window->isVisible()); // at the next turn of the event loop
    zalttest::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(preferences->window()->isVisible());
}

TEST_F(WindowModeControllerTest, AfterASilentUpdateTheSwitchDoesNotBringTheWindowUp)
{
    settings->setMenuBarMode(true);
    settings->setActivationOnUpdate(true);
    modes->applyMode();
    settings->setMenuBarMode(false);
    modes->applyMode();
    settings->setMenuBarMode(true);
    modes->applyMode();
    zalttest::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(preferences->window()->isVisible());
}

TEST_F(WindowModeControllerTest, AlwaysOnTopLiftsBothWindowsAndKeepsThemShown)
{
    window->show();
    preferences->showWindow();
    settings->setAlwaysOnTop(true);
    modes->applyAlwaysOnTop();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(preferences->isAlwaysOnTop());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(preferences->window()->isVisible());

    settings->setAlwaysOnTop(false);
    modes->applyAlwaysOnTop();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(preferences->isAlwaysOnTop());
}

TEST_F(WindowModeControllerTest, TheThemeReachesTheWindowTheCalculatorAndTheList)
{
    settings->setNightTheme(true);
    modes->applyTheme();
    EXPECT_EQ(window->theme(), MainWindow::Theme::Dark);
    EXPECT_EQ(window->calculatorView()->theme(), zaltview::CalculatorTheme::nightTheme());
    EXPECT_EQ(list->zaltListWindow()->theme(), zaltview::ZaltListWindow::Theme::dark);

    settings->setNightTheme(false);
    modes->applyTheme();
    EXPECT_EQ(window->theme(), MainWindow::Theme::Light);
    EXPECT_EQ(window->calculatorView()->theme(), zaltview::CalculatorTheme::defaultTheme());
    EXPECT_EQ(list->zaltListWindow()->theme(), zaltview::ZaltListWindow::Theme::light);
}

TEST_F(WindowModeControllerTest, TheStoredCombinationBecomesTheGlobalHotKey)
{
    const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z);
    settings->setShortcutObject(ShortcutRecorder::value(combination));
    modes->registerHotKey();
    ASSERT_TRUE(registry.isRegistered("globalkey"));
    EXPECT_EQ(registry.registered.value("globalkey").first, combination);
    EXPECT_EQ(modes->inAppShortcut(), nullptr);

    // Pressed in dock mode: the window comes up.
    settings->setActivationOnUpdate(true);
    settings->setMenuBarMode(false);
    modes->applyMode();
    // Calls the registered action directly, as a press of the global key would.
    registry.registered.value("globalkey").second();
    EXPECT_TRUE(window->isVisible());

    // Removed from the settings: unregistered, nothing replaces it.
    settings->setShortcutObject(std::nullopt);
    modes->registerHotKey();
    EXPECT_FALSE(registry.isRegistered("globalkey"));
    EXPECT_EQ(modes->inAppShortcut(), nullptr);
}

TEST_F(WindowModeControllerTest, WithoutGlobalHotKeysTheCombinationIsAnInProgramShortcut)
{
    const QKeyCombination combination(Qt::MetaModifier, Qt::Key_K);
    settings->setShortcutObject(ShortcutRecorder::value(combination));
    struct Row {
        const char *why;
        bool available;
        bool refuse;
    };
    const Row rows[] = {{"no global hot keys on this desktop", false, false},
                        {"another program holds the combination", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        registry.available = row.available;
        registry.refuse = row.refuse;
        modes->registerHotKey();
        EXPECT_FALSE(registry.isRegistered("globalkey"));
        ASSERT_NE(modes->inAppShortcut(), nullptr);
        EXPECT_EQ(modes->inAppShortcut()->key(), QKeySequence(combination));
        EXPECT_EQ(modes->inAppShortcut()->context(), Qt::ApplicationShortcut);
    }
    registry.available = true;
    registry.refuse = false;
    modes->registerHotKey();
    EXPECT_TRUE(registry.isRegistered("globalkey"));
    EXPECT_EQ(modes->inAppShortcut(), nullptr);
}

TEST_F(WindowModeControllerTest, TheTrayIconAndTheHotKeyToggleTheWindowInTrayMode)
{
    settings->setMenuBarMode(true);
    modes->applyMode();
    preferences->showWindow();

    modes->menuBarControllerStatusChanged(false); // asks for nothing
    EXPECT_FALSE(window->isVisible());

    modes->menuBarControllerStatusChanged(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(preferences->window()->isVisible());
    if (!QTest::qWaitForWindowActive(window.get(), 2000))
        GTEST_SKIP() << "this platform does not activate windows";

    modes->handleHotKey();
    EXPECT_FALSE(window->isVisible());
    modes->handleHotKey();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowModeControllerTest, TheHotKeyNeverHidesTheWindowInDockMode)
{
    settings->setMenuBarMode(false);
    settings->setActivationOnUpdate(true);
    modes->applyMode();
    window->show();
    window->move(-5000, -5000); // off screen: bringing it up places it back
    modes->handleHotKey();
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(window->x(), -5000);
}

TEST_F(WindowModeControllerTest, QuitQuitsInDockModeAndHidesInTrayMode)
{
    settings->setMenuBarMode(false);
    settings->setActivationOnUpdate(true);
    modes->applyMode();
    modes->closeOrQuit();
    EXPECT_EQ(quits, 1);

    settings->setMenuBarMode(true);
    modes->applyMode();
    modes->closeOrQuit(); // the window is hidden: nothing happens
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window->isVisible());

    if (!showActive())
        GTEST_SKIP() << "this platform does not activate windows";
    modes->closeOrQuit();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(quits, 1);
}

} // namespace
