#include "ZaltApp.h"

#include "AppController.h"
#include "Settings.h"
#include "StorageController.h"
#include "ZaltViewController.h"

#include "Docstash/Docstash.h"
#include "Docstash/StorageFolder.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace zaltapp {

namespace {

const QString kZaltNameFilter = QStringLiteral("Zalt documents (*.zalt)");
const QString kZaltSuffix = QStringLiteral("zalt");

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
    // The store and the engine report to the controllers: silence them first.
    if (m_docstash)
        m_docstash->setDelegate(nullptr);
    if (m_zaltEngine)
        m_zaltEngine->setDelegate({});
    if (m_storageController)
        m_storageController->setDelegate(nullptr);
    m_appController.reset();
    m_zaltViewController.reset();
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
    controller->setSettings(&settings());
    controller->setSavePanel(&savePanel());
    controller->setOpenPanel(&openPanel());
    controller->setCalculatorViewController(&zaltViewController());
    controller->setStorageController(&storageController());
    controller->setPopupListController(&popupListController());
    controller->setExtensionsUrl(extensionsUrl());
    controller->setStoreFolder(m_storeFolder);
    controller->setLaunchArguments(m_options.launchArguments);
    m_appController = controller;

    storageController().setDelegate(controller.get());
    zaltEngine()->setDelegate(controller);
}

ZaltViewController &ZaltApp::zaltViewController()
{
    if (!m_zaltViewController) {
        m_zaltViewController = std::make_unique<ZaltViewController>();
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

zaltview::ZaltListWindowController &ZaltApp::popupListController()
{
    if (!m_popupListController)
        m_popupListController = std::make_unique<zaltview::ZaltListWindowController>();
    return *m_popupListController;
}

Settings &ZaltApp::settings()
{
    if (!m_settings) {
        QSettings *store = m_options.settingsStore;
        if (!store) {
            m_ownedSettingsStore = std::make_unique<QSettings>();
            store = m_ownedSettingsStore.get();
        }
        m_settings = std::make_unique<Settings>(*store, m_options.mainScreenSize);
    }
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
