#include "ZaltApp.h"

#include "AppController.h"
#include "AppVersion.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "CalculationServer.h"
#include "DemoMenu.h"
#include "DemoPlayer.h"
#include "DesktopNotificationCenter.h"
#include "DocumentListController.h"
#include "HotKeyRegistry.h"
#include "MenuBarController.h"
#include "NoticeTracker.h"
#include "UpdateChecker.h"
#include "UpdateManager.h"
#include "WindowModeController.h"
#include "ExtensionPreferencesViewController.h"
#include "GeneralPreferencesViewController.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "ShortcutRecorder.h"
#include "StorageController.h"
#include "UpdateController.h"
#include "WebAddresses.h"
#include "ZaltViewController.h"

#include "Docstash/Docstash.h"
#include "Docstash/StorageFolder.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

namespace zaltapp {

namespace {

const QString kZaltNameFilter = QStringLiteral("Zalt documents (*.zalt)");
const QString kZaltSuffix = QStringLiteral("zalt");
constexpr int kCalculatorFontSize = 13;

// Menlo where it is installed, else the desktop's fixed-pitch font: the results line up by digit.
QFont calculatorFont()
{
    QFont font = QFontDatabase::families().contains(QStringLiteral("Menlo"))
                     ? QFont(QStringLiteral("Menlo"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kCalculatorFontSize);
    return font;
}

} // namespace

ZaltApp::ZaltApp()
    : ZaltApp(Options())
{
}

ZaltApp::ZaltApp(Options options)
    : m_options(std::move(options))
    , m_storeFolder(m_options.storeFolder.isEmpty() ? docstash::homeUrl() : m_options.storeFolder)
{
}

ZaltApp::~ZaltApp()
{
    // Silence everything that reports to the controllers before they go.
    if (m_docstash)
        m_docstash->setDelegate(nullptr);
    if (m_zaltEngine)
        m_zaltEngine->setDelegate({});
    if (m_storageController)
        m_storageController->setDelegate(nullptr);
    if (m_mainWindowController)
        m_mainWindowController->setDelegate(nullptr);
    if (m_generalPreferences)
        m_generalPreferences->setDelegate(nullptr);
    if (m_zaltViewController)
        m_zaltViewController->setDelegate(nullptr);
    if (m_mainWindow) {
        m_mainWindow->setCustomDelegate(nullptr);
        m_mainWindow->calculatorView()->setResultDelegate(nullptr);
    }
    if (m_menubarController)
        m_menubarController->setDelegate(nullptr);
    if (m_updateChecker)
        m_updateChecker->setDelegate(nullptr);
    if (m_updateController)
        m_updateController->setDelegate(nullptr);
    if (m_popupListController)
        m_popupListController->filterableListView()->setDelegate(nullptr);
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
    auto controller = std::make_shared<AppController>();
    controller->setZaltEngine(zaltEngine());
    controller->setMainWindowController(&mainWindowController());
    controller->setSettings(&settings());
    controller->setPreferencesController(&preferencesWindowController());
    controller->setExtensionPreferencesViewController(&extensionsPreferencesViewController());
    controller->setAutostartHelper(&autostartHelper());
    controller->setSavePanel(&savePanel());
    controller->setOpenPanel(&openPanel());
    controller->setCalculatorViewController(&zaltViewController());
    controller->setStorageController(&storageController());
    controller->setPopupListController(&popupListController());
    controller->setServer(&server());
    controller->setUpdateController(&updateController());
    controller->setDocumentListController(&documentListController());
    controller->setWindowModeController(&windowModeController());
    controller->setApplicationActions(&applicationActions());
    controller->setUpdateManager(&updateManager());
    controller->setExtensionsUrl(extensionsUrl());
    controller->setStoreFolder(m_storeFolder);
    controller->setLaunchArguments(m_options.launchArguments);
    m_appController = controller;

    generalPreferences().setDelegate(controller.get());
    mainWindowController().setDelegate(controller.get());
    menubarController().setDelegate(&windowModeController());
    storageController().setDelegate(controller.get());
    zaltEngine()->setDelegate(controller);
    // The Extensions pane shows the extension log; the controller delivers it on the main thread.
    ExtensionPreferencesViewController *extensions = &extensionsPreferencesViewController();
    QObject::connect(controller.get(), &AppController::extensionLogAppended, extensions,
                     &ExtensionPreferencesViewController::appendLog);
}

GeneralPreferencesViewController &ZaltApp::generalPreferences()
{
    if (!m_generalPreferences) {
        m_ownedGeneralPreferences = std::make_unique<GeneralPreferencesViewController>();
        m_generalPreferences = m_ownedGeneralPreferences.get();
        Settings &values = settings();
        if (const std::optional<QVariantMap> shortcut = values.shortcutObject())
            m_generalPreferences->shortcut()->setObjectValue(shortcut);
        m_generalPreferences->menubarModeCheckbox()->setChecked(values.menuBarMode());
        m_generalPreferences->autostartCheckbox()->setChecked(autostartHelper().isStartedAtLogin());
        m_generalPreferences->showPrecision(values.precision());
        m_generalPreferences->darkThemeCheckbox()->setChecked(values.nightTheme());
        m_generalPreferences->alwaysOnTopCheckbox()->setChecked(values.alwaysOnTop());
        m_generalPreferences->fontSizePopUp()->setCurrentIndex(static_cast<int>(values.fontSize()));
        m_generalPreferences->alfredIntegrationCheckbox()->setChecked(values.alfredIntegration());
    }
    return *m_generalPreferences;
}

ExtensionPreferencesViewController &ZaltApp::extensionsPreferencesViewController()
{
    if (!m_extensionsPreferences) {
        m_ownedExtensionsPreferences =
            std::make_unique<ExtensionPreferencesViewController>(webAddresses().extensionsDocumentation);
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
    if (!m_server)
        m_server = std::make_unique<CalculationServer>(*zaltEngine());
    return *m_server;
}

MainWindowController &ZaltApp::mainWindowController()
{
    if (!m_mainWindowController) {
        m_mainWindowController = std::make_unique<MainWindowController>();
        m_mainWindowController->setSavePanel(&savePanel());
        m_mainWindowController->setOpenPanel(&openPanel());
        m_mainWindowController->setWindow(&mainWindow());
        m_mainWindowController->setZaltViewController(&zaltViewController());
        m_mainWindowController->setExportMenu(&exportMenu());
        mainWindow().setCustomDelegate(m_mainWindowController.get());
        mainWindow().calculatorView()->setResultDelegate(m_mainWindowController.get());
        zaltViewController().setDelegate(m_mainWindowController.get());
    }
    return *m_mainWindowController;
}

ZaltViewController &ZaltApp::zaltViewController()
{
    if (!m_zaltViewController) {
        m_zaltViewController = std::make_unique<ZaltViewController>();
        m_zaltViewController->setCalculatorView(mainWindow().calculatorView());
        m_zaltViewController->setZaltEngine(zaltEngine());
    }
    return *m_zaltViewController;
}

const std::shared_ptr<zalt::ZaltEngine> &ZaltApp::zaltEngine()
{
    if (!m_zaltEngine)
        m_zaltEngine = std::make_shared<zalt::ZaltEngine>();
    return m_zaltEngine;
}

MainWindow &ZaltApp::mainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindow>(settings().windowFrame());
        m_mainWindow->setTitle(QStringLiteral("Zalt"));
        m_mainWindow->setMinimumSize(310, 116);
        zaltview::CalculatorView *view = m_mainWindow->calculatorView();
        view->setTextFont(calculatorFont());
        view->setParagraphSpacing(4);
        view->setLineSpacing(4);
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
    if (!m_demoMenu)
        m_demoMenu.reset(DemoMenu::create(demoPlayer(), nullptr));
    return *m_demoMenu;
}

StorageController &ZaltApp::storageController()
{
    if (!m_storageController) {
        m_docstash = std::make_shared<docstash::Docstash>(docstash::Docstash::Options{m_storeFolder, {}});
        m_storageController = std::make_unique<StorageController>();
        m_storageController->setDocstash(m_docstash);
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
    }
    return *m_savePanel;
}

QFileDialog &ZaltApp::openPanel()
{
    if (!m_openPanel) {
        m_openPanel = std::make_unique<QFileDialog>();
        m_openPanel->setAcceptMode(QFileDialog::AcceptOpen);
        m_openPanel->setFileMode(QFileDialog::ExistingFile);
        m_openPanel->setNameFilter(kZaltNameFilter);
    }
    return *m_openPanel;
}

AutostartHelper &ZaltApp::autostartHelper()
{
    if (!m_autostartHelper) {
        QString folder = m_options.autostartFolder;
        if (folder.isEmpty()) {
            folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                         .filePath(QStringLiteral("autostart"));
        }
        m_autostartHelper = std::make_unique<AutostartHelper>(loginItemBundleID, folder,
                                                              QCoreApplication::applicationFilePath());
    }
    return *m_autostartHelper;
}

PreferencesWindowController &ZaltApp::preferencesWindowController()
{
    if (!m_preferencesWindowController) {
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

DocumentListController &ZaltApp::documentListController()
{
    if (!m_documentListController) {
        m_documentListController = std::make_unique<DocumentListController>();
        m_documentListController->setPopupListController(&popupListController());
        m_documentListController->setStorageController(&storageController());
        popupListController().filterableListView()->setDelegate(m_documentListController.get());
    }
    return *m_documentListController;
}

QMenu &ZaltApp::menubarMenu()
{
    if (!m_menubarMenu) {
        // The items reach the application controller once it exists (it is built last).
        m_menubarMenu = std::make_unique<QMenu>(QStringLiteral("MenuBar Menu"));
        auto add = [this](const char *title, const char *comment, void (AppController::*action)()) {
            m_menubarMenu->addAction(QCoreApplication::translate("ZaltApp", title, comment), m_menubarMenu.get(),
                                     [this, action] { (appController().*action)(); });
        };
        add("Import", "Import menubar context menu item", &AppController::importFile);
        add("Export", "Export menubar context menu item", &AppController::exportToFile);
        add("Print", "Print menubar context menu item", &AppController::printContents);
        add("Copy to Clipboard", "Copy to Clipboard menubar context menu item", &AppController::copyToClipboard);
        m_menubarMenu->addSeparator();
        add("Docs", "Docs menubar context menu item", &AppController::docs);
        add("Preferences", "Preferences menubar context menu item", &AppController::preferences);
        add("Check for Updates", "Check for Updates menubar context menu item", &AppController::checkForUpdates);
        m_menubarMenu->addSeparator();
        m_menubarMenu->addAction(QCoreApplication::translate("ZaltApp", "Quit", "Quit menubar context menu item"),
                                 m_menubarMenu.get(), [] { QCoreApplication::quit(); });
    }
    return *m_menubarMenu;
}

MenuBarController &ZaltApp::menubarController()
{
    if (!m_menubarController) {
        QIcon image(QStringLiteral(":/images/Menubar.svg"));
        // Desktops that tint symbolic icons draw it in their own colour.
        image.setIsMask(true);
        m_menubarController = std::make_unique<MenuBarController>(image, &menubarMenu());
    }
    return *m_menubarController;
}

QMenu &ZaltApp::exportMenu()
{
    if (!m_exportMenu) {
        m_exportMenu = std::make_unique<QMenu>(QStringLiteral("Export Menu"));
        auto add = [this](const char *title, const char *comment, void (AppController::*action)()) {
            m_exportMenu->addAction(QCoreApplication::translate("ZaltApp", title, comment), m_exportMenu.get(),
                                    [this, action] { (appController().*action)(); });
        };
        add("Export", "Export export menu item", &AppController::exportToFile);
        add("Copy to Clipboard", "Copy to Clipboard export menu item", &AppController::copyToClipboard);
        add("Print", "Print export menu item", &AppController::printContents);
    }
    return *m_exportMenu;
}

HotKeyRegistry &ZaltApp::hotKeyRegistry()
{
    if (!m_hotKeyRegistry)
        m_hotKeyRegistry = HotKeyRegistry::create();
    return *m_hotKeyRegistry;
}

WindowModeController &ZaltApp::windowModeController()
{
    if (!m_windowModeController) {
        m_windowModeController = std::make_unique<WindowModeController>();
        m_windowModeController->setServices({&settings(), &mainWindow(), &mainWindowController(),
                                             &zaltViewController(), &preferencesWindowController(),
                                             &popupListController(), &menubarController(), &hotKeyRegistry()});
    }
    return *m_windowModeController;
}

ApplicationActions &ZaltApp::applicationActions()
{
    if (!m_applicationActions) {
        m_applicationActions = std::make_unique<ApplicationActions>(webAddresses(), AppVersion::current());
        m_applicationActions->setServices({&zaltViewController(), &mainWindowController(), &savePanel(),
                                           &openPanel(), &preferencesWindowController()});
    }
    return *m_applicationActions;
}

DesktopNotificationCenter &ZaltApp::notificationCenter()
{
    if (!m_notificationCenter)
        m_notificationCenter = std::make_unique<DesktopNotificationCenter>(QStringLiteral("Zalt"));
    return *m_notificationCenter;
}

QString ZaltApp::installTarget()
{
    // An AppImage names its own file here; a program run from a build or a package has no single
    // file an update could replace.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    return !appImage.isEmpty() && QFileInfo(appImage).isFile() ? appImage : QString();
}

UpdateChecker &ZaltApp::updateChecker()
{
    if (!m_updateChecker) {
        QString folder = m_options.cacheFolder;
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        folder = QDir(folder).filePath(QStringLiteral("updates"));
        QDir().mkpath(folder);
        m_updateChecker = std::make_unique<UpdateChecker>(
            settingsStore(), &notificationCenter(),
            UpdateChecker::Options{AppVersion::current().build, folder, installTarget()});
    }
    return *m_updateChecker;
}

NoticeTracker &ZaltApp::noticeTracker()
{
    if (!m_noticeTracker) {
        QString folder = m_options.cacheFolder;
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(folder);
        m_noticeTracker = std::make_unique<NoticeTracker>(settingsStore(), &notificationCenter(), folder);
    }
    return *m_noticeTracker;
}

UpdateManager &ZaltApp::updateManager()
{
    if (!m_updateManager) {
        const QString target = installTarget();
        m_updateManager = std::make_unique<UpdateManager>(
            UpdateManager::Services{&settings(), &updateChecker(), &updateController(), &notificationCenter(),
                                    &noticeTracker()},
            webAddresses(), AppVersion::current(),
            target.isEmpty() ? QCoreApplication::applicationFilePath() : target,
            m_options.launchArguments ? *m_options.launchArguments : QCoreApplication::arguments());
    }
    return *m_updateManager;
}

const WebAddresses &ZaltApp::webAddresses()
{
    if (!m_webAddresses)
        m_webAddresses = m_options.webAddresses ? *m_options.webAddresses : WebAddresses::fromSettings(settingsStore());
    return *m_webAddresses;
}

QSettings &ZaltApp::settingsStore()
{
    if (m_options.settingsStore)
        return *m_options.settingsStore;
    if (!m_ownedSettingsStore)
        m_ownedSettingsStore = std::make_unique<QSettings>();
    return *m_ownedSettingsStore;
}

Settings &ZaltApp::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<Settings>(settingsStore(), m_options.mainScreenSize);
    return *m_settings;
}

const std::optional<QString> &ZaltApp::extensionsUrl()
{
    if (!m_extensionsUrl) {
        if (m_storeFolder.isEmpty()) {
            m_extensionsUrl.emplace(std::nullopt);
        } else {
            const QString folder = QDir(m_storeFolder).filePath(QStringLiteral("extensions"));
            QDir().mkpath(folder);
            m_extensionsUrl.emplace(folder);
        }
    }
    return *m_extensionsUrl;
}

} // namespace zaltapp
