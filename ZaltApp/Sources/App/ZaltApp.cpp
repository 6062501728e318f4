/*
 * Builds the program's object graph lazily: each accessor creates its object on the first call
 * from the Options overrides or the user's defaults, wires it to what it needs by calling those
 * accessors in turn, and caches it. Calls therefore cascade, and the first accessor called decides
 * the order of construction; appController() alone builds nearly everything. Delegates and signal
 * connections are set while objects are built. The destructor unhooks the delegates that point at
 * controllers before those go. The preferences panes belong to the root until the preferences
 * window is built, then pass to it.
 */
#include "ZaltApp.h"

#include "AppController.h"
#include "AppImages.h"
#include "AppVersion.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "CalculationServer.h"
#include "DemoMenu.h"
#include "DemoPlayer.h"
#include "DesktopNotificationCenter.h"
#include "DocumentListController.h"
#include "ExtensionPreferencesViewController.h"
#include "GeneralPreferencesViewController.h"
#include "HotKeyRegistry.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MenuBarController.h"
#include "NoticeTracker.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "ShortcutRecorder.h"
#include "StorageController.h"
#include "UpdateChecker.h"
#include "UpdateController.h"
#include "UpdateManager.h"
#include "WebAddresses.h"
#include "WindowMenu.h"
#include "WindowModeController.h"

#include "Docstash/Docstash.h"
#include "Docstash/StorageFolder.h"
#include "Platform/Clock.h"
#include "Platform/HttpClient.h"
#include "Platform/Paths.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

namespace zaltapp {

namespace {

// The save panel offers only this filter. The open panel also offers the text filter below.
const QString kZaltNameFilter = QStringLiteral("Zalt documents (*.zalt)");
// Import takes plain text as well: a calculation kept in a text file, or one that came from elsewhere.
const QString kTextNameFilter = QStringLiteral("Text files (*.txt)");
// Given to the save panel as its default suffix, so a name typed without an extension is saved
// with ".zalt".
const QString kZaltSuffix = QStringLiteral("zalt");
constexpr int kCalculatorFontSize = 13;

// Both parts come from compile definitions. updateChecker joins them with a dot: a short version
// "3.1" and build "42" give "3.1.42".
AppVersion appVersion()
{
    return AppVersion{QStringLiteral(ZALT_SHORT_VERSION), QStringLiteral(ZALT_BUILD_VERSION)};
}

// Menlo when it is installed (few Linux systems ship it), otherwise the desktop's fixed-pitch font:
// with every digit equally wide, the results line up by digit.
QFont calculatorFont()
{
    QFont font = QFontDatabase::families().contains(QStringLiteral("Menlo"))
                     ? QFont(QStringLiteral("Menlo"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Setting a pixel size overrides whatever size either font came with, so both choices end up
    // 13 pixels high.
    font.setPixelSize(kCalculatorFontSize);
    return font;
}

} // namespace

ZaltApp::ZaltApp() : ZaltApp(Options())
{
}

// The store folder is fixed here once; later code reads m_storeFolder, never the option. Reading
// m_options in the second initializer works only because m_options is declared before
// m_storeFolder.
ZaltApp::ZaltApp(Options options)
    : m_options(std::move(options)),
      m_storeFolder(m_options.storeFolder.isEmpty() ? docstash::homeUrl() : m_options.storeFolder)
{
}

// Each check skips a service that was never built.
ZaltApp::~ZaltApp()
{
    // Silence everything that reports to the controllers before they go.
    if (m_docstash)
        m_docstash->setDelegate(nullptr);
    // The engine was given the controller as a shared pointer, so it is cleared with an empty one.
    if (m_zaltEngine)
        m_zaltEngine->setDelegate({});
    // The list view's delegate is the document list controller. That controller is declared after
    // the popup list controller, so it is destroyed first, while the view still points at it.
    if (m_popupListController && m_popupListController->filterableListView())
        m_popupListController->filterableListView()->setDelegate(nullptr);
    if (m_mainWindow) {
        m_mainWindow->setCustomDelegate(nullptr);
        m_mainWindow->calculatorView()->setResultDelegate(nullptr);
    }
    // Released here, after the unhooking, while every other service is still intact.
    m_appController.reset();
}

AppController &ZaltApp::appController()
{
    if (!m_appController)
        buildAppController();
    return *m_appController;
}

void ZaltApp::buildAppController()
{
    // Filling these structs calls the accessors, which build their own dependencies. So this one
    // call builds most of the graph, including the engine, the window and the update services.
    AppController::Services services{
        .zaltEngine = *zaltEngine(),
        .settings = settings(),
        .calculatorViewController = zaltViewController(),
        .storageController = storageController(),
        .popupListController = popupListController(),
        .documentListController = documentListController(),
        .extensionsUrl = extensionsUrl(),
        .storeFolder = m_storeFolder,
        .stateFolder = stateFolder(),
    };
    AppController::Shell shell{
        .mainWindowController = mainWindowController(),
        .windowModeController = windowModeController(),
        .updateManager = updateManager(),
        .applicationActions = applicationActions(),
        .preferencesController = preferencesWindowController(),
        .autostartHelper = autostartHelper(),
        .server = server(),
    };
    // Shared ownership, because the engine takes the controller as a shared pointer below.
    auto controller = std::make_shared<AppController>(std::move(services), std::move(shell));
    controller->setLaunchArguments(m_options.launchArguments);
    // Stored before any wiring, so any accessor reached from here that calls appController() gets
    // this controller rather than building a second one.
    m_appController = controller;

    generalPreferences().setDelegate(controller.get());
    mainWindowController().setDelegate(controller.get());
    // The tray item reports to the window mode controller, not to the application controller.
    menubarController().setDelegate(&windowModeController());
    storageController().setDelegate(controller.get());
    zaltEngine()->setDelegate(controller);
    QObject::connect(&mainWindow(), &MainWindow::noticeClicked, controller.get(),
                     &AppController::noticeClicked);
    // Called only for its side effect: it builds the window menu and attaches it to the window.
    // Its commands reach appController() only when clicked, by which time the stored controller is
    // returned.
    windowMenu();
    // A sample or a demo goes into a document of its own.
    QObject::connect(&demoPlayer(), &DemoPlayer::willReplaceText, controller.get(),
                     &AppController::startNewDocument);
    // The Extensions pane shows the extension log; the controller delivers it on the main thread.
    ExtensionPreferencesViewController *extensions = &extensionsPreferencesViewController();
    // The pane pointer stays valid after the preferences window takes ownership of the pane, so
    // the connection outlives the handoff.
    QObject::connect(controller.get(), &AppController::extensionLogAppended, extensions,
                     &ExtensionPreferencesViewController::appendLog);
}

GeneralPreferencesViewController &ZaltApp::generalPreferences()
{
    // The test is on the raw pointer, not on the owning one. After the owning one is released to
    // the preferences window, the pane is not built again.
    if (!m_generalPreferences) {
        m_ownedGeneralPreferences = std::make_unique<GeneralPreferencesViewController>();
        m_generalPreferences = m_ownedGeneralPreferences.get();
        Settings &values = settings();
        // A shortcut is set only when one is stored; otherwise the control keeps its own initial
        // value.
        if (const std::optional<QVariantMap> shortcut = values.shortcutObject())
            m_generalPreferences->shortcut()->setObjectValue(shortcut);
        m_generalPreferences->menubarModeCheckbox()->setChecked(values.menuBarMode());
        m_generalPreferences->autostartCheckbox()->setChecked(autostartHelper().isStartedAtLogin());
        m_generalPreferences->showPrecision(values.precision());
        m_generalPreferences->darkThemeCheckbox()->setChecked(values.nightTheme());
        m_generalPreferences->alwaysOnTopCheckbox()->setChecked(values.alwaysOnTop());
        // The stored font size is used directly as the popup's index, so the order of its values
        // must match the order of the popup's items.
        m_generalPreferences->fontSizePopUp()->setCurrentIndex(static_cast<int>(values.fontSize()));
        m_generalPreferences->alfredIntegrationCheckbox()->setChecked(values.alfredIntegration());
        m_generalPreferences->automaticUpdateChecksCheckbox()->setChecked(updateManager().automaticChecks());
        // An unset documents folder is shown as an empty string, next to the store folder.
        m_generalPreferences->showDocumentsFolder(values.documentsFolder().value_or(QString()),
                                                  m_storeFolder);
    }
    return *m_generalPreferences;
}

ExtensionPreferencesViewController &ZaltApp::extensionsPreferencesViewController()
{
    if (!m_extensionsPreferences) {
        // The documentation address is read from the settings store like the other web addresses.
        const WebAddresses addresses = WebAddresses::fromSettings(settingsStore());
        m_ownedExtensionsPreferences =
            std::make_unique<ExtensionPreferencesViewController>(addresses.extensionsDocumentation);
        m_extensionsPreferences = m_ownedExtensionsPreferences.get();
        m_extensionsPreferences->setExtensionsUrl(extensionsUrl());
    }
    return *m_extensionsPreferences;
}

UpdateController &ZaltApp::updateController()
{
    if (!m_updateController)
        m_updateController = std::make_unique<UpdateController>(settingsStore());
    return *m_updateController;
}

CalculationServer &ZaltApp::server()
{
    // Builds the engine first if needed; the server works on the shared engine.
    if (!m_server)
        m_server = std::make_unique<CalculationServer>(*zaltEngine());
    return *m_server;
}

MainWindowController &ZaltApp::mainWindowController()
{
    if (!m_mainWindowController) {
        // Stored before the setters run. exportMenu() builds applicationActions(), which calls
        // this accessor again. Without the stored pointer that call would start a second build and
        // recurse.
        m_mainWindowController = std::make_unique<MainWindowController>();
        m_mainWindowController->setWindow(&mainWindow());
        m_mainWindowController->setExportMenu(&exportMenu());
        m_mainWindowController->setZaltViewController(&zaltViewController());
        // The window and the calculator view delegates are cleared in the destructor, because this
        // controller is declared after the window and is destroyed first.
        mainWindow().setCustomDelegate(m_mainWindowController.get());
        mainWindow().calculatorView()->setResultDelegate(m_mainWindowController.get());
        zaltViewController().setDelegate(m_mainWindowController.get());
    }
    return *m_mainWindowController;
}

zaltbridge::ZaltViewController &ZaltApp::zaltViewController()
{
    if (!m_zaltViewController) {
        m_zaltViewController = std::make_unique<zaltbridge::ZaltViewController>();
        // Builds the main window if needed; the view controller drives that window's calculator
        // view.
        m_zaltViewController->setCalculatorView(mainWindow().calculatorView());
        m_zaltViewController->setZaltEngine(zaltEngine());
    }
    return *m_zaltViewController;
}

// Returns the member shared pointer by reference, so callers either dereference it or take shared
// ownership of the same engine.
const std::shared_ptr<zalt::ZaltEngine> &ZaltApp::zaltEngine()
{
    if (!m_zaltEngine) {
        // The engine reads no settings and makes no network access of its own.
        zalt::ZaltEngineOptions options = zalt::ZaltEngineOptions::fromSettings(settingsStore());
        options.clock = std::make_shared<platform::SystemClock>();
        options.httpClient = std::make_shared<platform::HttpClient>();
        options.cacheFolder = cacheFolder();
        m_zaltEngine = std::make_shared<zalt::ZaltEngine>(std::move(options));
    }
    return m_zaltEngine;
}

MainWindow &ZaltApp::mainWindow()
{
    if (!m_mainWindow) {
        // The frame comes from the settings, so building the window also builds Settings.
        m_mainWindow = std::make_unique<MainWindow>(settings().windowFrame());
        m_mainWindow->setTitle(QStringLiteral("Zalt"));
        m_mainWindow->setMinimumSize(310, 116);
        zaltview::CalculatorView *view = m_mainWindow->calculatorView();
        view->setTextFont(calculatorFont());
        view->setParagraphSpacing(4);
        view->setLineSpacing(4);
        // Insets of 5 horizontally and 15 vertically around the calculator text.
        view->setTextContainerInset(QSizeF(5, 15));
    }
    return *m_mainWindow;
}

DemoPlayer &ZaltApp::demoPlayer()
{
    if (!m_demoPlayer)
        m_demoPlayer = std::make_unique<DemoPlayer>(&mainWindow(), mainWindow().calculatorView());
    return *m_demoPlayer;
}

QMenu &ZaltApp::demoMenu()
{
    // DemoMenu::create hands back a raw menu with no Qt parent, and the unique pointer becomes its
    // only owner.
    if (!m_demoMenu)
        m_demoMenu.reset(DemoMenu::create(demoPlayer(), nullptr));
    return *m_demoMenu;
}

UpdateChecker &ZaltApp::updateChecker()
{
    if (!m_updateChecker) {
        UpdateChecker::Options options;
        options.currentVersion = appVersion().shortVersion + u'.' + appVersion().build;
        // The update checker downloads into the same cache folder the engine and the notice
        // tracker use.
        options.downloadFolder = cacheFolder();
        // An empty target (no AppImage) is passed on as is.
        options.installTarget = installTarget();
        m_updateChecker = std::make_unique<UpdateChecker>(settingsStore(), &notificationCenter(), options);
    }
    return *m_updateChecker;
}

DesktopNotificationCenter &ZaltApp::notificationCenter()
{
    if (!m_notificationCenter) {
        // Notices are on only when the configured feed parses as a web address. An empty or
        // non-web feed turns them off.
        const bool noticesOn =
            WebAddresses::isWebAddress(QUrl(WebAddresses::fromSettings(settingsStore()).noticeFeed));
        m_notificationCenter = std::make_unique<DesktopNotificationCenter>(QStringLiteral("Zalt"), noticesOn);
    }
    return *m_notificationCenter;
}

NoticeTracker &ZaltApp::noticeTracker()
{
    if (!m_noticeTracker)
        m_noticeTracker =
            std::make_unique<NoticeTracker>(settingsStore(), &notificationCenter(), cacheFolder());
    return *m_noticeTracker;
}

UpdateManager &ZaltApp::updateManager()
{
    if (!m_updateManager) {
        UpdateManager::Services services;
        services.settings = &settings();
        services.checker = &updateChecker();
        services.controller = &updateController();
        services.notifications = &notificationCenter();
        services.noticeTracker = &noticeTracker();
        // With no AppImage, the running executable's path is used. The launch arguments come from
        // the options when given, else from the process.
        m_updateManager = std::make_unique<UpdateManager>(
            services, WebAddresses::fromSettings(settingsStore()), appVersion(),
            installTarget().isEmpty() ? QCoreApplication::applicationFilePath() : installTarget(),
            m_options.launchArguments ? *m_options.launchArguments : QCoreApplication::arguments());
    }
    return *m_updateManager;
}

DocumentListController &ZaltApp::documentListController()
{
    if (!m_documentListController) {
        m_documentListController = std::make_unique<DocumentListController>();
        m_documentListController->setPopupListController(&popupListController());
        m_documentListController->setStorageController(&storageController());
        // This delegate is cleared in the destructor.
        popupListController().filterableListView()->setDelegate(m_documentListController.get());
    }
    return *m_documentListController;
}

ApplicationActions &ZaltApp::applicationActions()
{
    if (!m_applicationActions) {
        m_applicationActions =
            std::make_unique<ApplicationActions>(WebAddresses::fromSettings(settingsStore()), appVersion());
        ApplicationActions::Services services;
        services.calculatorViewController = &zaltViewController();
        services.mainWindowController = &mainWindowController();
        // The panels are passed as callables, so a file dialog is created only when Export or
        // Import first asks for it.
        services.savePanel = [this] { return &savePanel(); };
        services.openPanel = [this] { return &openPanel(); };
        services.preferencesController = &preferencesWindowController();
        m_applicationActions->setServices(services);
    }
    return *m_applicationActions;
}

QMenu &ZaltApp::exportMenu()
{
    if (!m_exportMenu) {
        ApplicationActions *actions = &applicationActions();
        m_exportMenu = std::make_unique<QMenu>(QStringLiteral("Export Menu"));
        // The window's keys for the same commands show beside them (the window carries the keys).
        const auto withKey = [](const QString &title, const char *key) {
            // QMenu shows the text after a tab in its shortcut column. The key is text only here:
            // no shortcut is registered on these actions. NativeText renders it as the platform
            // writes it, for example "Ctrl+S".
            return title + u'\t' + QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText);
        };
        m_exportMenu->addAction(
            withKey(QCoreApplication::translate("Zalt", "Export", "Export export menu item"), "Ctrl+S"),
            [actions] { actions->exportToFile(); });
        m_exportMenu->addAction(
            QCoreApplication::translate("Zalt", "Copy to Clipboard", "Copy to Clipboard export menu item"),
            [actions] { actions->copyToClipboard(); });
        m_exportMenu->addAction(
            withKey(QCoreApplication::translate("Zalt", "Print", "Print export menu item"), "Ctrl+P"),
            [actions] { actions->printContents(); });
    }
    return *m_exportMenu;
}

QMenu &ZaltApp::menubarMenu()
{
    if (!m_menubarMenu) {
        ApplicationActions *actions = &applicationActions();
        UpdateChecker *checker = &updateChecker();
        const auto title = [](const char *key, const char *comment) {
            // Translation context "Zalt"; the comment keeps identical words in different menus
            // apart for translators.
            return QCoreApplication::translate("Zalt", key, comment);
        };
        m_menubarMenu = std::make_unique<QMenu>(QStringLiteral("MenuBar Menu"));
        m_menubarMenu->addAction(title("Import", "Import menubar context menu item"),
                                 [actions] { actions->importFile(); });
        m_menubarMenu->addAction(title("Export", "Export menubar context menu item"),
                                 [actions] { actions->exportToFile(); });
        m_menubarMenu->addAction(title("Print", "Print menubar context menu item"),
                                 [actions] { actions->printContents(); });
        m_menubarMenu->addAction(title("Copy to Clipboard", "Copy to Clipboard menubar context menu item"),
                                 [actions] { actions->copyToClipboard(); });
        m_menubarMenu->addSeparator();
        m_menubarMenu->addAction(title("Docs", "Docs menubar context menu item"),
                                 [actions] { actions->docs(); });
        m_menubarMenu->addAction(title("Preferences", "Preferences menubar context menu item"),
                                 [actions] { actions->preferences(); });
        m_menubarMenu->addAction(title("Check for Updates", "Check for Updates menubar context menu item"),
                                 [checker] { checker->checkForUpdates(); });
        m_menubarMenu->addSeparator();
        // The tray's Quit calls QCoreApplication::quit directly, while the window menu's Quit goes
        // through the window mode controller.
        m_menubarMenu->addAction(title("Quit", "Quit menubar context menu item"),
                                 [] { QCoreApplication::quit(); });
    }
    return *m_menubarMenu;
}

WindowMenu &ZaltApp::windowMenu()
{
    if (!m_windowMenu) {
        ApplicationActions *actions = &applicationActions();
        UpdateChecker *checker = &updateChecker();
        WindowModeController *modes = &windowModeController();
        MainWindow *window = &mainWindow();
        WindowMenu::Commands commands;
        // These commands call appController() when clicked, not now, so the menu can be built from
        // inside buildAppController without recursing.
        commands.newCalculation = [this] { appController().mainWindowControllerAddClicked(); };
        commands.documentList = [this, window] {
            appController().mainWindowControllerListClicked(window->listButton());
        };
        commands.importFile = [actions] { actions->importFile(); };
        commands.exportToFile = [actions] { actions->exportToFile(); };
        commands.printContents = [actions] { actions->printContents(); };
        commands.copyToClipboard = [actions] { actions->copyToClipboard(); };
        commands.docs = [actions] { actions->docs(); };
        commands.preferences = [actions] { actions->preferences(); };
        commands.checkForUpdates = [checker] { checker->checkForUpdates(); };
        commands.closeWindow = [window] { window->close(); };
        commands.quit = [modes] { modes->quit(); };
        m_windowMenu = std::make_unique<WindowMenu>(window, commands);
        // The calculator's own commands, which no other menu of the window offers (the editor's
        // context menu has no Delete All).
        const zaltview::CalculatorViewActions *edit = window->calculatorView()->editActions();
        // The calculator's copy result, parentheses and delete all actions are added as one group.
        m_windowMenu->addGroup(
            {edit->copyResultAction(), edit->parenthesesAction(), edit->deleteAllAction()});
        // One WindowMenu serves as the window's context menu and the calculator view's menu, and
        // is themed with the window. The export menu is themed with it.
        window->setContextMenu(m_windowMenu.get());
        window->calculatorView()->setWindowMenu(m_windowMenu.get());
        window->addThemedMenu(m_windowMenu.get());
        window->addThemedMenu(&exportMenu());
    }
    return *m_windowMenu;
}

MenuBarController &ZaltApp::menubarController()
{
    if (!m_menubarController) {
        QIcon image = appImage(QStringLiteral("Menubar"));
        // A silhouette the desktop may tint, like the other tray icons.
        image.setIsMask(true);
        // The tray item shows the tray menu, which builds the application actions and the update
        // checker if they are not built yet.
        m_menubarController = std::make_unique<MenuBarController>(image, &menubarMenu());
    }
    return *m_menubarController;
}

HotKeyRegistry &ZaltApp::hotKeyRegistry()
{
    // The registry comes from a factory rather than from make_unique.
    if (!m_hotKeyRegistry)
        m_hotKeyRegistry = HotKeyRegistry::create();
    return *m_hotKeyRegistry;
}

WindowModeController &ZaltApp::windowModeController()
{
    if (!m_windowModeController) {
        m_windowModeController = std::make_unique<WindowModeController>();
        WindowModeController::Services services;
        services.settings = &settings();
        services.mainWindow = &mainWindow();
        services.mainWindowController = &mainWindowController();
        services.calculatorViewController = &zaltViewController();
        services.preferencesController = &preferencesWindowController();
        services.popupListController = &popupListController();
        services.menubarController = &menubarController();
        services.hotKeyRegistry = &hotKeyRegistry();
        m_windowModeController->setServices(services);
    }
    return *m_windowModeController;
}

QString ZaltApp::installTarget()
{
    // An AppImage names its own file here. A program run from a build or a system package has no
    // single file an update could replace: updates are announced instead.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    // The variable must name an existing regular file. An unset variable, an empty one or a
    // missing file gives an empty result.
    return !appImage.isEmpty() && QFileInfo(appImage).isFile() ? appImage : QString();
}

StorageController &ZaltApp::storageController()
{
    if (!m_storageController) {
        // The document store is created together with its controller, on the fixed store folder,
        // with the injected file access or the default one.
        m_docstash = std::make_shared<docstash::Docstash>(
            docstash::Docstash::Options{m_storeFolder, {}, m_options.fileAccess});
        m_storageController = std::make_unique<StorageController>();
        m_storageController->setDocstash(m_docstash);
        // Cleared in the destructor: the storage controller is declared after the store and is
        // destroyed first, while the store would still point at it.
        m_docstash->setDelegate(m_storageController.get());
    }
    return *m_storageController;
}

QFileDialog &ZaltApp::savePanel()
{
    if (!m_savePanel) {
        m_savePanel = std::make_unique<QFileDialog>();
        m_savePanel->setAcceptMode(QFileDialog::AcceptSave);
        m_savePanel->setFileMode(QFileDialog::AnyFile);
        m_savePanel->setNameFilter(kZaltNameFilter);
        m_savePanel->setDefaultSuffix(kZaltSuffix);
        m_savePanel->setDirectory(fileFolder());
    }
    return *m_savePanel;
}

QString ZaltApp::fileFolder() const
{
    // An empty option falls back to the default documents folder.
    return m_options.fileFolder.isEmpty() ? ApplicationActions::defaultFileFolder() : m_options.fileFolder;
}

QFileDialog &ZaltApp::openPanel()
{
    if (!m_openPanel) {
        m_openPanel = std::make_unique<QFileDialog>();
        m_openPanel->setAcceptMode(QFileDialog::AcceptOpen);
        m_openPanel->setFileMode(QFileDialog::ExistingFile);
        // Import accepts both .zalt documents and plain text files.
        m_openPanel->setNameFilters({kZaltNameFilter, kTextNameFilter});
        m_openPanel->setDirectory(fileFolder());
    }
    return *m_openPanel;
}

AutostartHelper &ZaltApp::autostartHelper()
{
    if (!m_autostartHelper) {
        QString folder = m_options.autostartFolder;
        if (folder.isEmpty()) {
            // The desktop's autostart folder: the generic config location plus "autostart".
            folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                         .filePath(QStringLiteral("autostart"));
        }
        m_autostartHelper = std::make_unique<AutostartHelper>(loginItemBundleID, folder, loginItemProgram());
    }
    return *m_autostartHelper;
}

QString ZaltApp::loginItemProgram() const
{
    // The installed program outlives whatever copy runs now (a build folder, a moved download).
    const QString installed = platform::paths::installedProgram(programName, m_options.programSearchPaths);
    // The lookup gives an empty string when no search folder holds an executable of that name. An
    // empty search list means the folders of PATH.
    if (!installed.isEmpty())
        return installed;
    // An AppImage's executable lies in a mount that is gone once it quits: its own file starts it.
    const QString appImage = installTarget();
    // Falls back to the AppImage file, and otherwise to the running executable.
    return appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage;
}

PreferencesWindowController &ZaltApp::preferencesWindowController()
{
    if (!m_preferencesWindowController) {
        // Building the list builds both panes if needed, General first.
        QList<PreferencesPane *> panes{&generalPreferences(), &extensionsPreferencesViewController()};
        m_preferencesWindowController = std::make_unique<PreferencesWindowController>(panes);
        // The window owns the panes' views now.
        (void)m_ownedGeneralPreferences.release();
        (void)m_ownedExtensionsPreferences.release();
    }
    return *m_preferencesWindowController;
}

zaltview::ZaltListWindowController &ZaltApp::popupListController()
{
    if (!m_popupListController)
        m_popupListController = std::make_unique<zaltview::ZaltListWindowController>();
    return *m_popupListController;
}

QString ZaltApp::cacheFolder() const
{
    return m_options.cacheFolder.isEmpty() ? platform::paths::cacheLocation() : m_options.cacheFolder;
}

QString ZaltApp::stateFolder() const
{
    return m_options.stateFolder.isEmpty() ? platform::paths::stateLocation() : m_options.stateFolder;
}

QSettings &ZaltApp::settingsStore()
{
    // An injected store is not owned and is used as is.
    if (m_options.settingsStore)
        return *m_options.settingsStore;
    if (!m_ownedSettingsStore)
        m_ownedSettingsStore = std::make_unique<QSettings>();
    return *m_ownedSettingsStore;
}

Settings &ZaltApp::settings()
{
    // Settings needs the store and the optional screen size that the default frame is centred on.
    if (!m_settings)
        m_settings = std::make_unique<Settings>(settingsStore(), m_options.mainScreenSize);
    return *m_settings;
}

const std::optional<QString> &ZaltApp::extensionsUrl()
{
    if (!m_extensionsUrl) {
        // The outer optional records that the value was worked out; the inner one is empty when
        // there is no store folder. A store folder "/data" gives "/data/extensions".
        if (m_storeFolder.isEmpty()) {
            m_extensionsUrl.emplace(std::nullopt);
        } else {
            const QString folder = QDir(m_storeFolder).filePath(QStringLiteral("extensions"));
            // mkpath's result is not checked; the path is kept even if creating it fails.
            QDir().mkpath(folder);
            m_extensionsUrl.emplace(folder);
        }
    }
    return *m_extensionsUrl;
}

} // namespace zaltapp
