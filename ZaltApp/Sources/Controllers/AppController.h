#pragma once

#include "GeneralPreferencesViewController.h"
#include "MainWindowControllerDelegate.h"
#include "MenuBarController.h"
#include "SaveRecord.h"
#include "StorageControllerDelegate.h"
#include "UpdateController.h"

#include "Docstash/Docstash.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QAction>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zaltview {
class CalculatorView;
class ZaltListWindowController;
} // namespace zaltview

namespace zaltbridge {
class ZaltViewController;
} // namespace zaltbridge

namespace zaltapp {

class ApplicationActions;
class AutostartHelper;
class CalculationServer;
class DocumentListController;
class ExtensionsFolderMonitor;
class MainWindow;
class MainWindowController;
class PreferencesWindowController;
class Settings;
class StorageController;
class UpdateManager;
class WindowModeController;

// The application's central object. The composition root hands it its services when it builds it
// and makes it the delegate of the engine, the storage controller, the main window
// controller and the update controller. It runs the start sequence, keeps the extensions folder
// seeded and reloads the engine's scripts when the folder changes, shows the welcome sample on a
// first launch, loads the current document into the calculator, applies the settings, autosaves
// every few seconds and saves at termination, recalculates when the engine reports that its data or
// abilities changed, and hands the update duties (install checks, the after-update notice, the
// notice feed) to the update manager.
//
// The start sequence, in order: the updater's stored state reset; the "fresh" start; the Demo item
// shown or hidden; no shadow with "noshadow"; the updater set up; the extensions seeded and the
// worker built; the notice feed followed; the store started; the settings applied; the after-update
// notice; the precision applied; the engine's extra functionality activated; the active time; the
// install check timer; the document list emptied and reloaded; in dock mode the window placed and
// brought to the front; the calculator focused; the extensions folder watched; "activationOnUpdate"
// cleared. The menus' actions are connected to their commands by the composition root.
//
// Services are not owned: the composition root owns them and outlives this controller.
// Main thread only; the one exception is `zaltEngineLog`, which may arrive on any thread and is
// moved to the main thread before it touches a view. The engine holds this controller weakly, so
// the controller lives in a shared_ptr.
class AppController : public QObject,
                      public zalt::ZaltEngineDelegate,
                      public StorageControllerDelegate,
                      public MainWindowControllerDelegate,
                      public GeneralPreferencesViewControllerDelegate,
                      public UpdateControllerDelegate {
    Q_OBJECT
public:
    // Dock: an ordinary window with a taskbar entry; menubar: reached through the tray icon.
    enum class AppMode { Dock = 0, Menubar = 1 };

    // What the controller works with. The composition root owns all of it and outlives the
    // controller.
    struct Services {
        // Builds the worker from the extensions folder and reports to this controller.
        zalt::ZaltEngine &zaltEngine;
        Settings &settings;
        // The main window's calculator view controller and, through it, the calculator view.
        zaltbridge::ZaltViewController &calculatorViewController;
        StorageController &storageController;
        // The document list window and its data source.
        zaltview::ZaltListWindowController &popupListController;
        DocumentListController &documentListController;
        // The extensions folder; none: the engine loads no scripts and nothing is watched.
        std::optional<QString> extensionsUrl;
        // The local store folder, which the "fresh" start removes.
        QString storeFolder;
        // Where text that could not be saved at quitting is written; empty: nowhere.
        QString stateFolder;
    };

    // The program around the calculator: its window, the window modes, the menus' commands, the
    // preferences, the login item, the local HTTP endpoint and updates. The program always has
    // them; a controller without them keeps documents, the engine and the calculator's settings
    // only, and skips what they would do.
    struct Shell {
        MainWindowController &mainWindowController;
        // Dock or tray mode, the window level, the theme and the hot key.
        WindowModeController &windowModeController;
        // The update and notice steps of the start, the install checks and the activity reports.
        UpdateManager &updateManager;
        // The commands the General pane reaches (the feedback mail, the launcher documentation).
        ApplicationActions &applicationActions;
        PreferencesWindowController &preferencesController;
        AutostartHelper &autostartHelper;
        // The local HTTP endpoint for the launcher integration.
        CalculationServer &server;
    };

    AppController(Services services, std::optional<Shell> shell, QObject *parent = nullptr);
    ~AppController() override;

    // Whether a document that cannot go into the trash is deleted for good, given its title and
    // folder: a question on the main window, "Cancel" by default, unless replaced (tests).
    std::function<bool(const QString &title, const QString &folder)> confirmDeleteForGood;

    // ---- Timing (seconds) --------------------------------------------------------------------
    void setAutosaveInterval(double seconds) { m_autosaveInterval = seconds; }
    // How long the extensions folder must stay quiet before the scripts are reloaded.
    void setExtensionsReloadDelay(double seconds) { m_extensionsReloadDelay = seconds; }

    // ---- Launch ------------------------------------------------------------------------------
    // The main menu's Demo item, handed over at launch: shown with the launch word "demo", hidden
    // otherwise. Optional; forgotten when it is destroyed.
    void setDemoMenuItem(QAction *item) { m_demoMenuItem = item; }
    // The launch arguments (program path first); none reads the process's own list at `start`.
    void setLaunchArguments(std::optional<QStringList> arguments)
    {
        m_launchArguments = std::move(arguments);
    }

    // ---- State -------------------------------------------------------------------------------
    // When the application last stopped being active.
    const std::optional<QDateTime> &activeTime() const { return m_activeTime; }
    void setActiveTime(std::optional<QDateTime> time) { m_activeTime = std::move(time); }
    AppMode mode() const { return m_mode; }
    // Running from the store's first "ready" until a container change; replaced at every "ready".
    QTimer *autosaveTimer() const { return m_autosaveTimer.get(); }
    // The repeating install check, from the start on.
    QTimer *updateTimer() const { return m_updateTimer.get(); }
    ExtensionsFolderMonitor *extensionFileSystemMonitor() const { return m_extensionFileSystemMonitor.get(); }

    // ---- Operations --------------------------------------------------------------------------
    // The start sequence, once, from the application's launch.
    virtual void start();
    // Writes the sample script as "Default.js" into the extensions folder when no such file exists
    // (a missing folder or a failed write leaves it missing), then rebuilds the engine's worker with
    // the folder's scripts: on the main thread with the launch word "main_thread", else in the
    // background.
    virtual void setupExtensions();
    // With the store holding no entries on a first launch, into an empty calculator: the calculator
    // shows the welcome sample from its title, the caret on its first empty line (calculated; the
    // first autosave stores it). Marks the launch as not the first.
    virtual void handleFirstLaunch();
    // Puts the current entry's stored text into the calculator and recalculates; without a current
    // entry or stored text the calculator keeps its text. A calculator that already holds the stored
    // text is left alone, so its caret, selection, scroll position and undo history survive a save
    // that made its text a new entry.
    virtual void loadCurrentEntry();
    // Keeps the document shown and lets the calculator's next text become a new one: the current text
    // is saved into its document, then no document is current. Whatever replaces the calculator's
    // text as a whole (a new calculation, an opened or imported file, a sample, a demo) does this first.
    void startNewDocument();
    // Applies every setting in turn; the calculator's font size and result pane width among them.
    virtual void applySettings();
    // The window mode from the settings: menubar while "menuBarMode" is on, the launch word "dock"
    // is absent and the desktop has a system tray, else dock (the start then shows the window).
    // The window modes' controller switches the taskbar entry and the tray item.
    virtual void applyMode();
    // The window level ("alwaysOnTop"), the theme ("nightTheme") and the global hot key
    // ("shortcutObject"), through the window modes' controller.
    virtual void applyAlwaysOnTop();
    virtual void applyTheme();
    virtual void registerHotKey();
    // The calculator view's result pane width from the settings, laid out once.
    virtual void applyResultPaneWidth();
    // The calculator's precision from the settings, then a recalculation. At start only.
    virtual void applyPrecision();
    // Starts the local HTTP endpoint while "alfredIntegration" is on, stops it otherwise.
    virtual void applyHttpServer();
    // Stores the main window's frame and the calculator's result pane width.
    virtual void saveWindowFrame();
    // Saves the calculator's text into the current document (or a new one, see StorageController).
    // True when the text is on disk afterwards (or there is nothing to keep). A save that fails puts
    // a notice in the window that stays until a save succeeds; before the store has listed its folder
    // nothing is saved and false is the answer, without a notice.
    virtual bool saveCurrentText(bool force);
    // How the program leaves: its event loop may still turn (a quit, a termination signal, a
    // logout), or it must not turn again (the display is gone, and its next turn would end the
    // process).
    enum class Leaving { withEventLoop, withoutEventLoop };
    // The last save at quitting: waits a moment for a store still listing its folder (only while the
    // event loop may turn), saves, and when the text cannot be saved writes it to a file in the state
    // folder ("Unsaved text <time>.txt"), which the next start names. A long document still going in
    // is saved whole, as typed, without waiting for the rest of it to go into the editor.
    void saveBeforeQuitting(Leaving leaving = Leaving::withEventLoop);
    // How long the last resort waits for a save of the latest text that is being written.
    static constexpr std::chrono::milliseconds saveUnderWayPatience{5000};
    // For a program that cannot get to `saveBeforeQuitting` in time; any thread. Writes the
    // calculator's latest text to the state folder unless a save stored that very text: one being
    // written is waited for (`saveUnderWayPatience` at most). Afterwards nothing more is saved into the
    // store, so the text is never kept twice.
    void lastResortSave();
    // The notice that names the newest file of unsaved text, until the person dismisses it.
    void showUnsavedTextNotice();
    // Installs a ready update when the program has been left alone long enough (see UpdateManager).
    virtual void installUpdateIfIdle();

public slots:
    // A click on the window's notice (or Space or Return on it): a "not saved" notice tries to save
    // at once, and says when that failed again; one that names where unsaved text was kept, or what
    // another program did, has been read and goes.
    void noticeClicked();
    // Reloads the engine's scripts (`setupExtensions`).
    void rebuildWorker();
    // The autosave timer's tick: saves the text when it changed.
    void autosaveTimerDing();
    // The install check's tick.
    void updateInstallCheckTimerDing();

public:
    // ---- ZaltEngineDelegate ------------------------------------------------------------------
    void zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context) override;
    void zaltEngineLog(const QString &message) override;
    void zaltEngineWorkerBuildCompleted() override;
    void zaltEngineUpdated() override;

    // ---- MainWindowControllerDelegate --------------------------------------------------------
    // Shows the preferences window.
    void mainWindowControllerSettingsClicked() override;
    // A new calculation: the text is saved, the calculator emptied and no document is current, so
    // the next text typed becomes a new document.
    void mainWindowControllerAddClicked() override;
    // The text is saved and the document list shows, unfiltered, under the list button.
    void mainWindowControllerListClicked(ImageButton *listButton) override;
    // A silent update install waits for the window to leave the screen: try now.
    void mainWindowControllerOcclusionChanged() override;
    // An opened or imported file becomes a new document (`startNewDocument`).
    void mainWindowControllerWillReplaceText() override;
    // Without a tray icon nothing would bring the window back: closing it quits (which saves).
    void mainWindowControllerWindowClosed() override;

    // ---- GeneralPreferencesViewControllerDelegate: each change is stored and applied at once ---
    void generalPreferencesShortcutChanged(const std::optional<QVariantMap> &shortcut) override;
    void generalPreferencesMenuBarModeChanged(bool on) override;
    // Switches the login item; nothing is stored.
    void generalPreferencesAutostartChanged(bool on) override;
    void generalPreferencesDarkThemeChanged(bool on) override;
    void generalPreferencesAlwaysOnTopChanged(bool on) override;
    void generalPreferencesSendFeedback() override;
    void generalPreferencesFontSizeChanged(zaltview::CalculatorView::FontSize size) override;
    // Also opens the documentation's launcher section when switched on.
    void generalPreferencesAlfredIntegrationChanged(bool on) override;
    // Stored, then calculated with at once.
    void generalPreferencesPrecisionChanged(int precision) override;
    // Stored; the daily check starts or stops at once.
    void generalPreferencesAutomaticUpdateChecksChanged(bool on) override;
    // Stored; the text shown is saved into its document, then the store lists the new folder and its
    // latest document is shown. Nothing is moved.
    void generalPreferencesDocumentsFolderChanged(const QString &folder) override;

    // ---- UpdateControllerDelegate ------------------------------------------------------------
    void newUpdateReadyToBeInstalled() override;

    // ---- StorageControllerDelegate -----------------------------------------------------------
    void storageControllerContainerChanged(StorageController &controller) override;
    void storageControllerReady(StorageController &controller) override;
    void storageControllerCurrentEntryDeleted(StorageController &controller) override;
    // Asks the person, naming the document and its folder; no is the default.
    bool storageControllerShouldDeleteForGood(StorageController &controller, const QString &id) override;
    void storageControllerWillOpenEntry(StorageController &controller) override;
    void storageControllerDidOpenEntry(StorageController &controller, const QString &id) override;
    // The other program's text is shown, the caret kept where it can be. When the calculator had
    // edits of its own, they are kept as a new document first, and the window says so.
    void storageControllerCurrentEntryChangedElsewhere(StorageController &controller, const QString &id,
                                                       const QString &previousContent) override;
    // The calculator keeps its text (the next autosave stores it as a new document); the window says
    // so.
    void storageControllerCurrentEntryDeletedElsewhere(StorageController &controller) override;
    // The window names the file (with the others found so far) and says it is left as it is; for
    // the document shown, that its text stays and is saved as a new document.
    void storageControllerEntryUnreadable(StorageController &controller, const QString &path,
                                          const QString &reason, bool wasCurrent) override;

signals:
    // The store finished listing its folder and the current document is in the calculator (sent
    // after the first launch and the loading of the latest document are done).
    void storeReady();
    // The engine's extension log text, as it comes (the Extensions pane shows it). Main thread.
    void extensionLogAppended(const QString &message);

protected:
    bool hasArgument(const QString &word) const;
    // The main window's calculator view; null while the view controller has none.
    zaltview::CalculatorView *calculatorView() const;
    // The main window: the shell's, else the window holding the calculator view; null without
    // either.
    QWidget *mainWindow() const;
    void recalculate();
    // Empties the document list's search and lists every document again.
    void reloadDocumentList();
    // Watches the extensions folder; every change restarts the reload delay.
    void startWatchingExtensions();

private:
    // Shows `content`, the current document's text as the store holds it.
    void showStoredText(zaltview::CalculatorView &view, const QString &content);
    // At quitting, saves the text, or when it cannot be, writes it to the state folder. True when it
    // was saved (or there is nothing to keep).
    bool keepTextAtQuitting(Leaving leaving);
    void appendExtensionLog(const QString &message);
    // Shows or clears the "not saved" notice after a save; `saved` says how it went.
    void noteSaveOutcome(bool saved);
    // The "not saved" notice for `failure`; with `retried`, the time the person's own try failed.
    QString saveProblemNotice(const docstash::Docstash::SaveFailure &failure,
                              const std::optional<QTime> &retried = std::nullopt) const;
    // Writes `text` to a new file in the state folder; its path, or empty when that failed too. Any
    // thread.
    QString writeUnsavedText(const QString &text) const;
    // The newest file of unsaved text in the state folder; empty when there is none.
    QString newestUnsavedTextFile() const;
    // The main window's notice line; nothing without the shell.
    void showNotice(const QString &text);
    void hideNotice();
    // Tells the person what happened to the document shown because of another program.
    void showStoreNotice(const QString &text);
    // The store's notice is no longer shown (replaced or clicked away).
    void forgetStoreNotice();

    double m_autosaveInterval = 5;
    double m_extensionsReloadDelay = 0.3;
    Services m_services;
    std::optional<Shell> m_shell;
    std::optional<QDateTime> m_activeTime;
    QPointer<QAction> m_demoMenuItem;
    // Why the latest save failed; empty while saves succeed.
    std::optional<docstash::Docstash::SaveFailure> m_saveProblem;
    // The file of unsaved text the notice names; empty while it names none.
    QString m_unsavedTextNotice;
    // The notice says what another program did to the document shown, until it is clicked.
    bool m_storeNoticeShown = false;
    // The person picked the document being opened (from the list): the caret goes into its text.
    bool m_personOpensEntry = false;
    // The document files found holding no text, each with why, until the notice naming them is
    // clicked.
    QList<std::pair<QString, QString>> m_unreadableDocuments;
    // The saves of the calculator's text, for `lastResortSave`.
    SaveRecord m_saveRecord;
    std::optional<QStringList> m_launchArguments;
    QStringList m_arguments;
    std::unique_ptr<QTimer> m_autosaveTimer;
    std::unique_ptr<QTimer> m_updateTimer;
    std::unique_ptr<ExtensionsFolderMonitor> m_extensionFileSystemMonitor;
    QTimer m_rebuildTimer;
    AppMode m_mode = AppMode::Menubar;
};

} // namespace zaltapp
