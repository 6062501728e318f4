#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDialog;
class QSettings;

namespace docstash {
class Docstash;
}
namespace zalt {
class ZaltEngine;
}
namespace zaltview {
class ZaltListWindowController;
}

namespace zaltapp {

class AppController;
class Settings;
class StorageController;
class ZaltViewController;

// The composition root: the one place where the program's services are created and connected.
// Every service is built on its first read, with its settings, and the same object is returned
// afterwards; the application controller is built last, given every service and made the delegate
// of the objects that report to it. Nobody else creates services.
//
// The program makes one root in main() and keeps it until it ends; tests make their own on
// temporary folders (see Options). The root owns every service and destroys them in the reverse
// order of their dependencies. Main thread only.
class ZaltApp final {
public:
    struct Options {
        // The settings store; none: the user's own (QSettings with the application's names).
        // Not owned; it must outlive the root.
        QSettings *settingsStore = nullptr;
        // The local store folder of the documents and the extensions folder; empty: the
        // application-data location (docstash::homeUrl()).
        QString storeFolder;
        // The size the default window frame is centred on; none: the primary screen's.
        std::optional<QSize> mainScreenSize;
        // The launch arguments; none: the process's own.
        std::optional<QStringList> launchArguments;
    };

    // The user's own settings and folders.
    ZaltApp();
    explicit ZaltApp(Options options);
    ~ZaltApp();

    ZaltApp(const ZaltApp &) = delete;
    ZaltApp &operator=(const ZaltApp &) = delete;

    // The application controller, built and wired on the first read.
    AppController &appController();
    // The calculator view controller, on the engine.
    ZaltViewController &zaltViewController();
    // The engine, without a worker until the controller's start builds one.
    const std::shared_ptr<zalt::ZaltEngine> &zaltEngine();
    // The bridge to the document store, which has it as its delegate.
    StorageController &storageController();
    QFileDialog &savePanel();
    QFileDialog &openPanel();
    zaltview::ZaltListWindowController &popupListController();
    // Registers the settings' defaults on the first read.
    Settings &settings();
    // The local store folder with "extensions"; created (a failure is ignored, the path is kept).
    const std::optional<QString> &extensionsUrl();
    // The local store folder.
    const QString &storeFolder() const { return m_storeFolder; }

private:
    void buildAppController();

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
    std::unique_ptr<ZaltViewController> m_zaltViewController;
    std::shared_ptr<AppController> m_appController;
};

} // namespace zaltapp
