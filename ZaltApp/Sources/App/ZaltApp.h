#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDialog;
class QMenu;
class QSettings;

namespace docstash {
class Docstash;
class FileAccess;
} // namespace docstash
namespace zalt {
class ZaltEngine;
}
namespace zaltview {
class ZaltListWindowController;
}

namespace zaltbridge {
class ZaltViewController;
} // namespace zaltbridge

namespace zaltapp {

class AppController;
class ApplicationActions;
class AutostartHelper;
class CalculationServer;
class DemoPlayer;
class DesktopNotificationCenter;
class DocumentListController;
class ExtensionPreferencesViewController;
class GeneralPreferencesViewController;
class HotKeyRegistry;
class MainWindow;
class MainWindowController;
class MenuBarController;
class NoticeTracker;
class PreferencesWindowController;
class Settings;
class StorageController;
class UpdateChecker;
class UpdateController;
class UpdateManager;
class WindowMenu;
class WindowModeController;

// The composition root: the one place where the program's services are created and connected.
// Every service is built on its first read, with its settings, and the same object is returned
// afterwards; the application controller is built last, given every service and made the delegate
// of the objects that report to it. Nobody else creates services.
//
// The program makes one root in main() and keeps it until it ends; tests make their own on
// temporary folders and a settings file of their own (see Options). The root owns every service
// and destroys them in the reverse order of their dependencies. Main thread only.
class ZaltApp final {
public:
    // The login item's bundle identifier: the name of the autostart entry.
    static inline const QString loginItemBundleID = QStringLiteral("com.kestovan.zalt3helper");
    // The file name of the program, installed or built.
    static inline const QString programName = QStringLiteral("Zalt");

    struct Options {
        // The settings store; none: the user's own (QSettings with the application's names).
        // Not owned; it must outlive the root.
        QSettings *settingsStore = nullptr;
        // The local store folder of the documents and the extensions folder; empty: the
        // application-data location (docstash::homeUrl()).
        QString storeFolder;
        // Where the login item's autostart entry goes; empty: the desktop's autostart folder
        // (~/.config/autostart).
        QString autostartFolder;
        // Where the installed program is looked for (the one the login item starts when Zalt is
        // installed); empty: the folders of PATH.
        QStringList programSearchPaths;
        // Where feeds and update packages are downloaded to; empty: the caches folder.
        QString cacheFolder;
        // Where text that cannot be saved at quitting is kept; empty: the application's state folder
        // ($XDG_STATE_HOME/Velmor/Zalt).
        QString stateFolder;
        // How the document store takes its folder's lock and writes; none: the system's (tests make
        // it fail as a full disk does).
        std::shared_ptr<docstash::FileAccess> fileAccess;
        // The size the default window frame is centred on; none: the primary screen's.
        std::optional<QSize> mainScreenSize;
        // The launch arguments; none: the process's own.
        std::optional<QStringList> launchArguments;
        // Where Export and Import first look; empty: the user's documents folder, or the home
        // folder where there is none (ApplicationActions::defaultFileFolder()).
        QString fileFolder;
    };

    // The user's own settings and folders.
    ZaltApp();
    explicit ZaltApp(Options options);
    ~ZaltApp();

    ZaltApp(const ZaltApp &) = delete;
    ZaltApp &operator=(const ZaltApp &) = delete;

    // The application controller, built and wired on the first read.
    AppController &appController();
    // The General pane, its controls filled from the settings.
    GeneralPreferencesViewController &generalPreferences();
    // The Extensions pane, on the extensions folder.
    ExtensionPreferencesViewController &extensionsPreferencesViewController();
    UpdateController &updateController();
    // The update component: background checks, verified installs, announcements.
    UpdateChecker &updateChecker();
    // The desktop's notices (after an update, the maker's notices).
    DesktopNotificationCenter &notificationCenter();
    NoticeTracker &noticeTracker();
    // The update and notice duties of the application controller.
    UpdateManager &updateManager();
    // The local HTTP endpoint on the engine; not listening until the setting is applied.
    CalculationServer &server();
    // The main window's controller: the window's custom delegate, the calculator view's results
    // delegate and the view controller's delegate (it writes the total line).
    MainWindowController &mainWindowController();
    // The calculator view controller of the main window's calculator view, on the engine.
    zaltbridge::ZaltViewController &zaltViewController();
    // The engine, without a worker until the controller's start builds one.
    const std::shared_ptr<zalt::ZaltEngine> &zaltEngine();
    // The main window at the saved frame (reading the settings first), titled "Zalt".
    MainWindow &mainWindow();
    // The demo player on the main window.
    DemoPlayer &demoPlayer();
    // The Demo menu; its menu action is the item the "demo" launch word shows.
    QMenu &demoMenu();
    // The bridge to the document store, which has it as its delegate.
    StorageController &storageController();
    // The document list window's data source: its filterable list's delegate.
    DocumentListController &documentListController();
    // The commands of the menus: print, export, import, copy, preferences, documentation, feedback.
    ApplicationActions &applicationActions();
    // The menu of the main window's export button: Export, Copy to Clipboard, Print.
    QMenu &exportMenu();
    // The tray item's menu: Import, Export, Print, Copy to Clipboard, Docs, Preferences, Check for
    // Updates, Quit.
    QMenu &menubarMenu();
    // The main window's menu (its gear and a right click on its bars): the tray menu's commands, a
    // new calculation and closing the window, and the calculator's Copy Result, Parentheses and
    // Delete All, with their shortcuts. More commands join it with `WindowMenu::addGroup`.
    WindowMenu &windowMenu();
    // The tray item, with the "Menubar" image and the tray menu; shown in menu-bar mode.
    MenuBarController &menubarController();
    // Global hot keys where the desktop has them (X11); else none, and the combination becomes a
    // shortcut of the program's windows.
    HotKeyRegistry &hotKeyRegistry();
    // Dock or tray mode, the window level, the theme and the hot key; the tray item's delegate.
    WindowModeController &windowModeController();
    // The export and import panels, built on the first read: the first Export or Import.
    QFileDialog &savePanel();
    QFileDialog &openPanel();
    // The login item. It starts the installed program when Zalt is installed, else the running one.
    AutostartHelper &autostartHelper();
    // The preferences window with the General and the Extensions panes, in this order.
    PreferencesWindowController &preferencesWindowController();
    zaltview::ZaltListWindowController &popupListController();
    // Registers the settings' defaults on the first read.
    Settings &settings();
    // The local store folder with "extensions"; created (a failure is ignored, the path is kept).
    const std::optional<QString> &extensionsUrl();
    // The local store folder.
    const QString &storeFolder() const { return m_storeFolder; }

private:
    void buildAppController();
    QSettings &settingsStore();
    // The program file an update replaces: the AppImage the program runs from; empty otherwise.
    static QString installTarget();
    // The program the login item starts: the installed one when there is one, else the running one.
    QString loginItemProgram() const;
    QString cacheFolder() const;
    QString stateFolder() const;
    // Where the export and import panels open first.
    QString fileFolder() const;

    Options m_options;
    QString m_storeFolder;

    // Declared in the order of their dependencies: destroyed from the bottom up, the controller
    // first, the settings store last.
    std::unique_ptr<QSettings> m_ownedSettingsStore;
    std::unique_ptr<Settings> m_settings;
    std::optional<std::optional<QString>> m_extensionsUrl;
    std::shared_ptr<zalt::ZaltEngine> m_zaltEngine;
    std::shared_ptr<docstash::Docstash> m_docstash;
    std::unique_ptr<StorageController> m_storageController;
    std::unique_ptr<zaltview::ZaltListWindowController> m_popupListController;
    std::unique_ptr<QFileDialog> m_savePanel;
    std::unique_ptr<QFileDialog> m_openPanel;
    std::unique_ptr<AutostartHelper> m_autostartHelper;
    std::unique_ptr<UpdateController> m_updateController;
    std::unique_ptr<DesktopNotificationCenter> m_notificationCenter;
    std::unique_ptr<UpdateChecker> m_updateChecker;
    std::unique_ptr<NoticeTracker> m_noticeTracker;
    std::unique_ptr<UpdateManager> m_updateManager;
    std::unique_ptr<CalculationServer> m_server;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<DemoPlayer> m_demoPlayer;
    std::unique_ptr<QMenu> m_demoMenu;
    std::unique_ptr<zaltbridge::ZaltViewController> m_zaltViewController;
    std::unique_ptr<MainWindowController> m_mainWindowController;
    std::unique_ptr<DocumentListController> m_documentListController;
    std::unique_ptr<ApplicationActions> m_applicationActions;
    std::unique_ptr<QMenu> m_exportMenu;
    std::unique_ptr<QMenu> m_menubarMenu;
    std::unique_ptr<MenuBarController> m_menubarController;
    std::unique_ptr<HotKeyRegistry> m_hotKeyRegistry;
    std::unique_ptr<WindowModeController> m_windowModeController;
    std::unique_ptr<WindowMenu> m_windowMenu;
    // The panes belong to the preferences window once it is built; until then to the root.
    std::unique_ptr<GeneralPreferencesViewController> m_ownedGeneralPreferences;
    GeneralPreferencesViewController *m_generalPreferences = nullptr;
    std::unique_ptr<ExtensionPreferencesViewController> m_ownedExtensionsPreferences;
    ExtensionPreferencesViewController *m_extensionsPreferences = nullptr;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::shared_ptr<AppController> m_appController;
};

} // namespace zaltapp
