/*
 * Ties the calculator view, document store, script engine, updates and preferences together and
 * reacts to their reports. start() reads launch arguments, fills and watches the extensions
 * folder, starts the store and applies settings; storageControllerReady then creates the autosave
 * timer and queues storeReady. Saves go through saveCurrentText, and m_saveRecord gates writing
 * text the store did not take to a timestamped file in the state folder. One notice area is shared
 * by save problems, store news and leftover unsaved text; m_saveProblem, m_storeNoticeShown and
 * m_unsavedTextNotice decide which one a click answers. Most window, update, hot-key and server
 * steps check for a shell and are skipped without one.
 */
#include "AppController.h"

#include "AppLog.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "CalculationServer.h"
#include "CaretPlacement.h"
#include "DocumentListController.h"
#include "ExtensionsFolderMonitor.h"
#include "FreshStart.h"
#include "ImageButton.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "StorageController.h"
#include "UpdateManager.h"
#include "WindowModeController.h"

#include "Docstash/Docstash.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <QTime>
#include <QWidget>

namespace zaltapp {

namespace {

// Name of the script that setupExtensions writes from the bundled sample when the extensions
// folder lacks it.
const QString kDefaultScriptName = QStringLiteral("Default.js");
// Names of last-resort files start with this and end with a timestamp, so newestUnsavedTextFile
// can filter by the prefix and sort by name.
const QString kUnsavedTextPrefix = QStringLiteral("Unsaved text ");
// How long quitting waits for a store that is still listing its folder.
constexpr int kStoreWaitAtQuitMs = 1000;
// Qt resource path of the sample script copied into the extensions folder.
const QString kSampleScriptResource = QStringLiteral(":/Sample.js");

int milliseconds(double seconds)
{
    // Adding 0.5 before truncation rounds non-negative values to the nearest millisecond: 0.0004 s
    // gives 0.9, truncated to 0 ms.
    return static_cast<int>(seconds * 1000 + 0.5);
}

// Where a person would start typing in a sample: the start of its first empty line (the start of
// the text when it has none).
qsizetype firstEmptyLineLocation(const QString &text)
{
    // The loop runs while lineStart equals the size too, so an empty last line after a final "\n"
    // counts: "a\n" gives 2, and an empty text gives 0.
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        const qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        // Trimmed, so a line of only spaces or tabs also counts as empty; "Title\n\nx" returns 6,
        // the start of the second line.
        if (QStringView(text).sliced(lineStart, end - lineStart).trimmed().isEmpty())
            return lineStart;
        if (lineEnd < 0)
            break;
        lineStart = lineEnd + 1;
    }
    return 0;
}

// The store's equality, on texts as the editor holds them (every line end "\n"): canonically
// equivalent texts are the same text.
bool sameText(const QString &a, const QString &b)
{
    // Identical texts skip the two conversions below.
    if (a == b)
        return true;
    const QString editorA = zalt::normalizedLineEnds(a);
    const QString editorB = zalt::normalizedLineEnds(b);
    // NFC folds composed and decomposed forms together, so an accented letter stored as one code
    // point or as letter plus combining mark compares equal.
    return editorA == editorB || editorA.normalized(QString::NormalizationForm_C) ==
                                     editorB.normalized(QString::NormalizationForm_C);
}

} // namespace

AppController::AppController(Services services, std::optional<Shell> shell, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_shell(std::move(shell))
{
    // Single shot and restarted on every folder change, so a burst of changes leads to one rebuild
    // after the delay.
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &AppController::rebuildWorker);
    // Default confirmation, a modal warning over the main window;
    // storageControllerShouldDeleteForGood treats an empty function as a refusal.
    confirmDeleteForGood = [this](const QString &title, const QString &folder) {
        QMessageBox box(QMessageBox::Warning, tr("Delete for Good?"),
                        tr("\u201C%1\u201D cannot be moved to the trash: the desktop has no trash for %2.")
                            .arg(title, folder),
                        QMessageBox::NoButton, mainWindow());
        box.setInformativeText(tr("Deleted for good, it cannot be brought back."));
        QPushButton *erase = box.addButton(tr("Delete for Good"), QMessageBox::DestructiveRole);
        // Cancel is the default button, so pressing Return keeps the document.
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        // Only the destructive button erases; closing the box any other way leaves clickedButton
        // different from erase.
        return box.clickedButton() == erase;
    };
}

AppController::~AppController() = default;

bool AppController::hasArgument(const QString &word) const
{
    return hasLaunchArgument(word, m_arguments);
}

zaltview::CalculatorView *AppController::calculatorView() const
{
    return m_services.calculatorViewController.calculatorView();
}

QWidget *AppController::mainWindow() const
{
    // Prefers the shell's main window; without one falls back to the calculator view's top-level
    // window, and to nullptr when there is no view.
    if (m_shell && m_shell->mainWindowController.window())
        return m_shell->mainWindowController.window();
    zaltview::CalculatorView *view = calculatorView();
    return view ? view->window() : nullptr;
}

void AppController::recalculate()
{
    m_services.calculatorViewController.recalculate();
}

void AppController::reloadDocumentList()
{
    // The filter is cleared first so the reloaded list is not shown narrowed by an old search.
    if (zaltview::FilterableListView *list = m_services.popupListController.filterableListView())
        list->setFilterText(QString());
    m_services.documentListController.reload(std::nullopt);
}

// ---- Start ------------------------------------------------------------------------------------

void AppController::start()
{
    // A preset argument list, when set, replaces the process arguments for every hasArgument
    // check.
    m_arguments = m_launchArguments ? *m_launchArguments : QCoreApplication::arguments();
    if (m_shell) {
        m_shell->windowModeController.setLaunchArguments(m_arguments);
        m_shell->updateManager.resetUpdaterDefaults();
    }

    // Runs before the extensions folder is filled and before the store starts, so both work on
    // what freshStart leaves.
    if (hasArgument(launch::fresh))
        freshStart(m_services.storeFolder, m_services.settings.store());

    const bool demo = hasArgument(launch::demo);
    if (demo)
        qCInfo(lcApp).noquote() << "Enabling demo";
    // The demo menu item is shown only when the demo argument is present, and hidden otherwise.
    if (m_demoMenuItem)
        m_demoMenuItem->setVisible(demo);

    if (hasArgument(launch::noShadow)) {
        if (QWidget *window = mainWindow())
            window->setWindowFlag(Qt::NoDropShadowWindowHint, true);
    }

    if (m_shell)
        m_shell->updateManager.setupUpdater(this);

    setupExtensions();

    if (m_shell)
        m_shell->updateManager.setupBetaNotifications();

    docstash::Docstash &store = *m_services.storageController.docstash();
    // The delegate is set before start so the store's first reports reach the storage controller.
    store.setDelegate(&m_services.storageController);
    store.setStorageFolder(m_services.settings.documentsFolder().value_or(QString()));
    store.start(false);

    // applySettings runs applyMode first, which sets m_mode that decides below whether start shows
    // the window.
    applySettings();
    if (m_shell)
        m_shell->updateManager.handleAppUpdated();
    applyPrecision();
    m_services.zaltEngine.activateExtraFunctionality();
    // Reference time handed to the update manager each time installUpdateIfIdle asks whether the
    // program is idle.
    m_activeTime = QDateTime::currentDateTimeUtc();

    if (m_shell) {
        m_updateTimer = std::make_unique<QTimer>();
        connect(m_updateTimer.get(), &QTimer::timeout, this, &AppController::updateInstallCheckTimerDing);
        // The update check period is given in seconds and converted with rounding to milliseconds.
        m_updateTimer->start(milliseconds(m_shell->updateManager.installCheckInterval()));
    }

    reloadDocumentList();

    // In dock mode start places and shows the window itself; in menubar mode it shows nothing
    // here.
    if (m_mode == AppMode::Dock) {
        if (m_shell)
            m_shell->mainWindowController.placeWindow();
        if (QWidget *window = mainWindow()) {
            window->show();
            window->raise();
            // After a silent update the program does not push itself in front of the person's work.
            if (!m_services.settings.activationOnUpdate())
                window->activateWindow();
        }
    }
    // Keyboard focus goes to the calculator so typing starts at once.
    if (zaltview::CalculatorView *view = calculatorView())
        view->makeFirstResponder();
    // Announces a file kept by the last resort of an earlier run, unless it was dismissed before.
    showUnsavedTextNotice();

    // Watching starts after setupExtensions, so writing Default.js during start does not trigger a
    // rebuild.
    startWatchingExtensions();

    // The activation flag is used once: this start reads it and clears it, and the setting is
    // written out at once.
    m_services.settings.setActivationOnUpdate(false);
    m_services.settings.synchronize();
}

// ---- Extensions -------------------------------------------------------------------------------

void AppController::setupExtensions()
{
    if (m_services.extensionsUrl) {
        // Only when an extensions folder is configured is the sample script offered.
        const QString defaultScript = QDir(*m_services.extensionsUrl).filePath(kDefaultScriptName);
        if (!QFileInfo::exists(defaultScript)) {
            // Only into an existing folder: after a fresh start the folder stays missing this run.
            QFile sample(kSampleScriptResource);
            if (QFileInfo(*m_services.extensionsUrl).isDir() && sample.open(QIODevice::ReadOnly)) {
                const QByteArray text = sample.readAll();
                // QSaveFile writes to a temporary file and commit renames it, so a short write
                // leaves no partial Default.js behind.
                QSaveFile file(defaultScript);
                if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
                    file.commit();
            }
        }
    }
    // The worker is built on every call, with or without an extensions folder, so rebuildWorker
    // reloads the scripts through this step.
    m_services.zaltEngine.buildZaltWorker(hasArgument(launch::mainThread), m_services.extensionsUrl);
}

void AppController::rebuildWorker()
{
    // A Default.js deleted since start is written again here; the next change report then finds it
    // present and writes nothing.
    setupExtensions();
}

void AppController::startWatchingExtensions()
{
    if (!m_services.extensionsUrl)
        return;
    // Called once from start; a second call would replace the monitor and its connection.
    m_extensionFileSystemMonitor = std::make_unique<ExtensionsFolderMonitor>(*m_services.extensionsUrl);
    connect(m_extensionFileSystemMonitor.get(), &ExtensionsFolderMonitor::changed, this,
            [this] { m_rebuildTimer.start(milliseconds(m_extensionsReloadDelay)); });
}

// ---- Documents --------------------------------------------------------------------------------

void AppController::handleFirstLaunch()
{
    // The sample is offered only when the store has no documents at all and no earlier launch was
    // recorded.
    const bool storeIsEmpty = m_services.storageController.docstash()->allEntries().isEmpty();
    zaltview::CalculatorView *view = calculatorView();
    // Never over text typed before the store was ready.
    if (storeIsEmpty && !m_services.settings.hasLaunchedBefore() && view && view->text().isEmpty()) {
        const QString sample = zalt::ZaltEngine::welcomeSample();
        view->setText(sample);
        // Read from its title down, ready to type on its first free line.
        view->setCursorLocation(firstEmptyLineLocation(sample));
    }
    // Recorded even when no sample was shown, so the sample can never appear on a later launch.
    m_services.settings.setHasLaunchedBefore(true);
    m_services.settings.synchronize();
}

void AppController::loadCurrentEntry()
{
    const std::optional<QString> entryId = m_services.storageController.currentEntryID();
    // Without a current entry or readable content the view keeps what it shows.
    if (!entryId)
        return;
    const std::optional<QString> content = m_services.storageController.docstash()->getContentsFor(*entryId);
    if (!content)
        return;
    zaltview::CalculatorView *view = calculatorView();
    // Equal text is not set again, which would report it and recalculate for nothing.
    if (!view || view->text() == *content)
        return;
    // The view reports the new text, which hands it to the engine: once, however long.
    showStoredText(*view, *content);
}

void AppController::showStoredText(zaltview::CalculatorView &view, const QString &content)
{
    view.setText(content);
    // On disk already: the last resort has nothing to keep while it is the text.
    m_saveRecord.opened(view.text());
}

void AppController::startNewDocument()
{
    // The shown text is saved under the current entry first; clearing the ID afterwards makes the
    // next save create a new document.
    saveCurrentText(false);
    m_services.storageController.setCurrentEntryID(std::nullopt);
}

bool AppController::saveCurrentText(bool force)
{
    // No save before the store has listed its folder; returning false lets keepTextAtQuitting fall
    // back to the state folder.
    if (!m_services.storageController.docstash()->initialIndexingCompleted())
        return false;
    const zaltview::CalculatorView *view = calculatorView();
    // Without a view an empty text is saved.
    const QString text = view ? view->text() : QString();
    // The program is ending and the last resort keeps this text already.
    if (!m_saveRecord.begin(text))
        return false;
    // force is true only on the update-install path, through the environment built in
    // installUpdateIfIdle.
    const bool saved = m_services.storageController.save(text, force);
    m_saveRecord.finish(saved);
    // Every outcome, success or failure, updates the notice area.
    noteSaveOutcome(saved);
    return saved;
}

void AppController::showNotice(const QString &text)
{
    if (m_shell)
        m_shell->mainWindowController.window()->showNotice(text);
}

void AppController::hideNotice()
{
    if (m_shell)
        m_shell->mainWindowController.window()->hideNotice();
}

void AppController::noteSaveOutcome(bool saved)
{
    if (saved) {
        // A success with no earlier problem changes nothing on screen.
        if (!m_saveProblem)
            return;
        // Clearing the problem hides its notice, and the unsaved-text notice it held back (see
        // showUnsavedTextNotice) may now appear.
        m_saveProblem.reset();
        qCInfo(lcApp).noquote() << "The document is saved again";
        hideNotice();
        showUnsavedTextNotice();
        return;
    }
    const std::optional<docstash::Docstash::SaveFailure> failure =
        m_services.storageController.docstash()->lastSaveFailure();
    // Without a failure the save was held back, not failed: another program changed the file, and
    // that change is reported next.
    if (!failure || m_saveProblem == failure)
        return;
    // The failure takes over the notice area: the unsaved-text and store notice states are dropped
    // so a click goes to the retry branch of noticeClicked.
    m_saveProblem = failure;
    m_unsavedTextNotice.clear();
    forgetStoreNotice();
    showNotice(saveProblemNotice(*failure));
}

QString AppController::saveProblemNotice(const docstash::Docstash::SaveFailure &failure,
                                         const std::optional<QTime> &retried) const
{
    // The store's own folder is named when it has one, otherwise the configured storeFolder.
    const QString folder = QDir::toNativeSeparators(
        m_services.storageController.docstash()->storageFolder().value_or(m_services.storeFolder));
    const QString problem =
        failure.folderFull
            ? tr("the documents folder %1 is full. Make room on its disk; your text stays here, and Zalt "
                 "tries again every few seconds.")
                  .arg(folder)
            : tr("Zalt cannot write to %1 (%2). Your text stays here; Zalt tries again every few seconds.")
                  .arg(folder, failure.reason);
    // Said anew with the time of each try the person makes, so that a try that failed is seen to.
    const QString opening =
        retried ? tr("Still not saved at %1:").arg(retried->toString(QStringLiteral("HH:mm:ss")))
                : tr("Not saved:");
    // Result reads as opening, problem and invitation, e.g. "Not saved: Zalt cannot write to …
    // (reason). … Click to try now."
    return opening + u' ' + problem + u' ' + tr("Click to try now.");
}

// The result of keepTextAtQuitting is not used here.
void AppController::saveBeforeQuitting(Leaving leaving)
{
    // A long document still going in is saved whole, with all that was typed into it, without
    // waiting for the rest to go into the editor.
    keepTextAtQuitting(leaving);
}

bool AppController::keepTextAtQuitting(Leaving leaving)
{
    const QString text = calculatorView()->text();
    // Without the event loop the listing cannot finish: the text goes to the state folder.
    if (leaving == Leaving::withEventLoop &&
        !m_services.storageController.docstash()->initialIndexingCompleted() && !text.isEmpty()) {
        // Text typed while the store was still listing its folder: give the listing a moment.
        QEventLoop waiting;
        // storeReady, queued by storageControllerReady, ends the wait early when the listing
        // finishes.
        connect(this, &AppController::storeReady, &waiting, &QEventLoop::quit);
        // The wait lasts at most kStoreWaitAtQuitMs; if listing is still unfinished then,
        // saveCurrentText fails and the text goes to the state folder.
        QTimer::singleShot(kStoreWaitAtQuitMs, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    // True when the store took the text or there is nothing to keep.
    if (saveCurrentText(false) || text.isEmpty())
        return true;
    // Not when the last resort has taken over: the text is kept once.
    if (!m_saveRecord.begin(text))
        return false;
    // An empty path means the state folder could not be made or written.
    const QString kept = writeUnsavedText(text);
    m_saveRecord.finish(!kept.isEmpty());
    if (kept.isEmpty())
        qCCritical(lcApp).noquote() << "The text could not be saved and no copy could be written; it is lost";
    else
        qCWarning(lcApp).noquote() << "The text could not be saved; it was written to" << kept;
    // False whenever the store did not take the text, even when a copy was written.
    return false;
}

void AppController::lastResortSave()
{
    // The text as of the latest edit.
    const std::optional<QString> text =
        m_saveRecord.takeOver(m_services.calculatorViewController.latestText(), saveUnderWayPatience);
    if (!text)
        return;
    const QString kept = writeUnsavedText(*text);
    if (kept.isEmpty())
        qCCritical(lcApp).noquote() << "The program ended before the text was saved, and no copy could be "
                                       "written";
    else
        qCWarning(lcApp).noquote() << "The program ended before the text was saved; it was written to"
                                   << kept;
}

QString AppController::writeUnsavedText(const QString &text) const
{
    // No configured state folder, or one that cannot be created, yields an empty path, which
    // callers read as failure.
    if (m_services.stateFolder.isEmpty() || !QDir().mkpath(m_services.stateFolder))
        return {};
    // Local time to the millisecond with fixed-width, zero-padded fields, year first, so name
    // order follows time order.
    const QString name = kUnsavedTextPrefix +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz")) +
                         QStringLiteral(".txt");
    const QString path = QDir(m_services.stateFolder).filePath(name);
    QSaveFile file(path);
    // Written as UTF-8, like the files copied from the sample resource.
    const QByteArray bytes = text.toUtf8();
    // Any failed step returns empty; without commit QSaveFile discards its temporary file, so no
    // partial copy is left.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

QString AppController::newestUnsavedTextFile() const
{
    if (m_services.stateFolder.isEmpty())
        return {};
    // The names carry their time, so the last by name is the newest.
    const QStringList names =
        QDir(m_services.stateFolder)
            .entryList({kUnsavedTextPrefix + u'*' + QStringLiteral(".txt")}, QDir::Files, QDir::Name);
    // With QDir::Name sorting the last entry is the newest file; an empty list gives an empty
    // path.
    return names.isEmpty() ? QString() : QDir(m_services.stateFolder).filePath(names.constLast());
}

void AppController::showUnsavedTextNotice()
{
    const QString newest = newestUnsavedTextFile();
    if (newest.isEmpty())
        return;
    const std::optional<QString> announced = m_services.settings.unsavedTextAnnounced();
    // Names are compared as strings: the recorded name is the last one dismissed, and only a later
    // timestamp sorts after it and is shown.
    if (announced && QFileInfo(newest).fileName() <= *announced)
        return;
    // Logged on each start until dismissed, even when the save-problem notice holds back the
    // on-screen one.
    qCInfo(lcApp).noquote() << "Text that could not be saved last time is in" << newest;
    if (m_saveProblem)
        return; // the "not saved" notice comes first
    // Remembered so that a click records this file as announced.
    m_unsavedTextNotice = newest;
    forgetStoreNotice();
    showNotice(tr("Text that could not be saved when Zalt last quit is in %1. Click to dismiss.")
                   .arg(QDir::toNativeSeparators(newest)));
}

void AppController::forgetStoreNotice()
{
    // The files it named go with it: a later one is named alone.
    m_storeNoticeShown = false;
    // The unreadable-document list feeds storageControllerEntryUnreadable, which names every file
    // still in it.
    m_unreadableDocuments.clear();
}

void AppController::noticeClicked()
{
    // Clicks are answered in order: a save problem first, then store news, then the unsaved-text
    // notice.
    if (m_saveProblem) {
        // Saved: the notice goes with the problem. Not saved: it says so again, with the time.
        if (!saveCurrentText(false) && m_saveProblem)
            showNotice(saveProblemNotice(*m_saveProblem, QTime::currentTime()));
        return;
    }
    if (m_storeNoticeShown) {
        forgetStoreNotice();
        hideNotice();
        return;
    }
    if (m_unsavedTextNotice.isEmpty())
        return;
    // Storing the file name makes showUnsavedTextNotice skip this file and every older one on
    // later starts.
    m_services.settings.setUnsavedTextAnnounced(QFileInfo(m_unsavedTextNotice).fileName());
    m_services.settings.synchronize();
    m_unsavedTextNotice.clear();
    hideNotice();
}

void AppController::autosaveTimerDing()
{
    // Regular save; errors surface through noteSaveOutcome like any other save.
    saveCurrentText(false);
}

// ---- Updates ----------------------------------------------------------------------------------

void AppController::installUpdateIfIdle()
{
    if (!m_shell)
        return;
    // The update manager gets callbacks rather than values, so it reads window and app state when
    // it decides.
    UpdateManager::Environment environment;
    // On screen is stricter than visible: it comes from the main window's own check, while the
    // next callback only asks whether the widget is shown.
    environment.mainWindowOnScreen = [this] {
        const MainWindow *window = m_shell->mainWindowController.window();
        return window && window->isVisibleOnScreen();
    };
    environment.mainWindowVisible = [this] {
        const QWidget *window = mainWindow();
        return window && window->isVisible();
    };
    environment.applicationActive = [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    environment.dockMode = [this] { return m_mode == AppMode::Dock; };
    // The autosave timer is stopped, not destroyed; it may be null before the store is ready.
    environment.stopAutosave = [this] {
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
    };
    // A forced save before the update is installed.
    environment.saveCurrentText = [this] { saveCurrentText(true); };
    m_shell->updateManager.installUpdateIfIdle(m_activeTime, environment);
}

void AppController::updateInstallCheckTimerDing()
{
    installUpdateIfIdle();
}

void AppController::newUpdateReadyToBeInstalled()
{
    installUpdateIfIdle();
}

// ---- Settings ---------------------------------------------------------------------------------

void AppController::applySettings()
{
    // applyMode runs first because it sets m_mode, which the other steps and start read.
    applyMode();
    applyResultPaneWidth();
    registerHotKey();
    applyTheme();
    if (zaltview::CalculatorView *view = calculatorView())
        view->setFontSize(m_services.settings.fontSize());
    applyAlwaysOnTop();
    applyHttpServer();
}

void AppController::applyMode()
{
    if (m_shell) {
        m_shell->windowModeController.applyMode();
        // With a shell the mode controller decides, and m_mode mirrors it: menubar or, for any
        // other mode, dock.
        m_mode = m_shell->windowModeController.mode() == WindowModeController::Mode::menubar
                     ? AppMode::Menubar
                     : AppMode::Dock;
        return;
    }
    // Without a shell the dock argument overrides the menu-bar setting.
    m_mode =
        m_services.settings.menuBarMode() && !hasArgument(launch::dock) ? AppMode::Menubar : AppMode::Dock;
}

void AppController::applyAlwaysOnTop()
{
    if (m_shell)
        m_shell->windowModeController.applyAlwaysOnTop();
}

void AppController::applyTheme()
{
    if (m_shell)
        m_shell->windowModeController.applyTheme();
}

void AppController::registerHotKey()
{
    if (m_shell)
        m_shell->windowModeController.registerHotKey();
}

void AppController::applyHttpServer()
{
    if (m_shell)
        m_shell->server.apply(m_services.settings.alfredIntegration());
}

void AppController::applyResultPaneWidth()
{
    zaltview::CalculatorView *view = calculatorView();
    if (!view)
        return;
    // The width change is made with view updates off; the total result view lies outside the
    // calculator view and is repainted on its own below.
    view->disableViewUpdates();
    view->setResultPanelWidth(m_services.settings.resultPaneWidth());
    view->enableViewUpdates();
    if (m_shell && m_shell->mainWindowController.window()) {
        if (zaltview::ResultView *total = m_shell->mainWindowController.window()->totalResultView())
            total->update();
    }
}

void AppController::applyPrecision()
{
    m_services.calculatorViewController.setPrecision(m_services.settings.precision());
    // Recalculating makes the shown results use the new precision at once.
    recalculate();
}

void AppController::saveWindowFrame()
{
    // Frame and result pane width are stored separately; each is skipped when its widget is
    // missing.
    if (QWidget *window = mainWindow())
        m_services.settings.setWindowFrame(window->geometry());
    if (const zaltview::CalculatorView *view = calculatorView())
        m_services.settings.setResultPaneWidth(view->resultPanelWidth());
}

// ---- Engine reports ---------------------------------------------------------------------------

void AppController::zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context)
{
    // Only changes that touch the current document's dependencies trigger a recalculation; a null
    // context is ignored.
    if (context && context->hasUpdatesFor(m_services.calculatorViewController.dependencies()))
        recalculate();
}

void AppController::zaltEngineLog(const QString &message)
{
    // The engine may report from its worker thread; the signal is always emitted on this object's
    // thread.
    if (QThread::currentThread() == thread()) {
        appendExtensionLog(message);
        return;
    }
    // The message is captured by value, so it outlives the caller's string.
    QMetaObject::invokeMethod(
        this, [this, message] { appendExtensionLog(message); }, Qt::QueuedConnection);
}

void AppController::appendExtensionLog(const QString &message)
{
    emit extensionLogAppended(message);
}

void AppController::zaltEngineWorkerBuildCompleted()
{
    // A new worker invalidates old results, so they are recalculated before extra functionality is
    // activated again.
    recalculate();
    m_services.zaltEngine.activateExtraFunctionality();
}

void AppController::zaltEngineUpdated()
{
    recalculate();
}

// ---- Main window ------------------------------------------------------------------------------

void AppController::mainWindowControllerSettingsClicked()
{
    if (m_shell)
        m_shell->preferencesController.showWindow();
}

void AppController::mainWindowControllerAddClicked()
{
    // The old text is saved before the view is cleared, so the new document starts empty and the
    // old one stays in the list.
    startNewDocument();
    if (zaltview::CalculatorView *view = calculatorView()) {
        view->setText(QString());
        // Also when the command came from a button the keyboard pressed: the next keys type.
        view->makeFirstResponder();
    }
}

void AppController::mainWindowControllerListClicked(ImageButton *listButton)
{
    // Saving first lets the list show the current text as it stands now.
    saveCurrentText(false);
    reloadDocumentList();
    m_services.popupListController.showWindow(listButton);
}

void AppController::mainWindowControllerOcclusionChanged()
{
    installUpdateIfIdle();
}

void AppController::mainWindowControllerWillReplaceText()
{
    // The shown text is saved as it was before the main window controller replaces it.
    startNewDocument();
}

void AppController::mainWindowControllerWindowClosed()
{
    m_shell->windowModeController.windowClosed();
}

// ---- General preferences ----------------------------------------------------------------------

void AppController::generalPreferencesShortcutChanged(const std::optional<QVariantMap> &shortcut)
{
    m_services.settings.setShortcutObject(shortcut);
    registerHotKey();
}

void AppController::generalPreferencesMenuBarModeChanged(bool on)
{
    // The setting is stored before applyMode reads it.
    m_services.settings.setMenuBarMode(on);
    applyMode();
}

void AppController::generalPreferencesAutostartChanged(bool on)
{
    if (m_shell)
        m_shell->autostartHelper.setStartAtLogin(on);
}

void AppController::generalPreferencesDarkThemeChanged(bool on)
{
    m_services.settings.setNightTheme(on);
    applyTheme();
}

void AppController::generalPreferencesAlwaysOnTopChanged(bool on)
{
    m_services.settings.setAlwaysOnTop(on);
    applyAlwaysOnTop();
}

void AppController::generalPreferencesSendFeedback()
{
    if (m_shell)
        m_shell->applicationActions.sendFeedback();
}

void AppController::generalPreferencesFontSizeChanged(zaltview::CalculatorView::FontSize size)
{
    m_services.settings.setFontSize(size);
    if (zaltview::CalculatorView *view = calculatorView())
        view->setFontSize(m_services.settings.fontSize());
}

void AppController::generalPreferencesAlfredIntegrationChanged(bool on)
{
    m_services.settings.setAlfredIntegration(on);
    applyHttpServer();
    if (on && m_shell)
        m_shell->applicationActions.launcherDocumentation();
}

void AppController::generalPreferencesAutomaticUpdateChecksChanged(bool on)
{
    m_shell->updateManager.setAutomaticChecks(on);
}

void AppController::generalPreferencesPrecisionChanged(int precision)
{
    m_services.settings.setPrecision(precision);
    applyPrecision();
}

void AppController::generalPreferencesDocumentsFolderChanged(const QString &folder)
{
    // An empty folder clears the setting rather than storing an empty path.
    m_services.settings.setDocumentsFolder(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
    m_services.settings.synchronize();
    docstash::Docstash &store = *m_services.storageController.docstash();
    // The text shown stays with the folder it belongs to. A text that is in no document yet (typed
    // before the store listed its folder) stays in the calculator and becomes a document of the new
    // folder once that is listed (`storageControllerReady`).
    bool heldByStore = false;
    zaltview::CalculatorView *view = calculatorView();
    // Without a finished listing or a view, heldByStore stays false and the text is kept.
    if (store.initialIndexingCompleted() && view) {
        saveCurrentText(false);
        const std::optional<QString> current = m_services.storageController.currentEntryID();
        // True only when the text shown equals what the store holds for the current entry after
        // the save just made.
        heldByStore = current && store.getContentsFor(*current) == view->text();
    }
    // The view is cleared only when the store accepts the new folder and the text is already safe
    // in the old one.
    if (store.setStorageFolder(folder) && heldByStore)
        view->setText(QString());
}

// ---- Store reports ----------------------------------------------------------------------------

void AppController::storageControllerContainerChanged(StorageController &)
{
    // No autosave runs between a container change and the next ready report, which creates a new
    // timer.
    m_autosaveTimer.reset();
    reloadDocumentList();
}

void AppController::storageControllerReady(StorageController &controller)
{
    // Reports the folder and its document count each time the store becomes ready.
    qCInfo(lcApp).noquote() << QStringLiteral("Documents folder: %1 (%2 documents)")
                                   .arg(controller.docstash()->storageFolder().value_or(QString()))
                                   .arg(controller.docstash()->allEntries().size());
    // Text in the calculator now was typed before the store had listed its folder (at the start, or
    // after a switch of folders): it is in no document yet. It stays, and the next save makes it a
    // new document; the latest document waits in the list rather than replace it unseen.
    if (const zaltview::CalculatorView *view = calculatorView(); view && !view->text().isEmpty()) {
        controller.setCurrentEntryID(std::nullopt);
        qCInfo(lcApp) << "Text typed before the documents were listed stays and is saved as a new document";
    }
    handleFirstLaunch();
    // A new timer on every ready report, replacing any earlier one.
    m_autosaveTimer = std::make_unique<QTimer>();
    connect(m_autosaveTimer.get(), &QTimer::timeout, this, &AppController::autosaveTimerDing);
    m_autosaveTimer->start(milliseconds(m_autosaveInterval));
    // The storage controller opens the latest entry right after this report returns.
    QMetaObject::invokeMethod(this, &AppController::storeReady, Qt::QueuedConnection);
}

bool AppController::storageControllerShouldDeleteForGood(StorageController &controller, const QString &id)
{
    // Title and folder come from the controller's store; without a store both are empty.
    const QString title = DocumentListController::entryTitle(
        controller.docstash() ? controller.docstash()->getContentsFor(id).value_or(QString()) : QString());
    const QString folder = QDir::toNativeSeparators(
        controller.docstash() ? controller.docstash()->storageFolder().value_or(QString()) : QString());
    // An empty confirmDeleteForGood means the document is kept.
    const bool erase = confirmDeleteForGood && confirmDeleteForGood(title, folder);
    qCInfo(lcApp).noquote() << "The documents folder has no trash;"
                            << (erase ? "the document is deleted for good" : "the document is kept");
    return erase;
}

void AppController::storageControllerCurrentEntryDeleted(StorageController &controller)
{
    // The view is emptied before the ID is cleared, so nothing of the deleted entry is saved back.
    if (zaltview::CalculatorView *view = calculatorView())
        view->setText(QString());
    controller.setCurrentEntryID(std::nullopt);
}

void AppController::storageControllerCurrentEntryChangedElsewhere(StorageController &controller,
                                                                  const QString &id,
                                                                  const QString &previousContent)
{
    zaltview::CalculatorView *view = calculatorView();
    const std::optional<QString> content =
        controller.docstash() ? controller.docstash()->getContentsFor(id) : std::nullopt;
    if (!view || !content)
        return;
    const QString shown = view->text();
    // Equal by sameText: the change elsewhere matches what is shown, so view and caret stay.
    if (sameText(shown, *content))
        return;
    const QString bothChanged = tr("This document was changed by another program or computer; it now shows "
                                   "that version. Your version is kept as a new document in the list.");
    // The shown text differs from the content before the outside change, so it was edited here
    // too.
    if (!sameText(shown, previousContent)) {
        // Both changed: neither version is given up.
        const std::optional<QString> kept = controller.keepAsNewEntry(shown);
        qCInfo(lcApp).noquote() << "The document was changed elsewhere while it was being edited; the edited"
                                << "version was kept as document" << kept.value_or(QStringLiteral("-"));
        showStoreNotice(bothChanged);
    } else if (m_saveProblem) {
        // The text shown had not reached the file: the store kept it as a new document of its own.
        showStoreNotice(bothChanged);
    }
    // The caret is worked out before the text is replaced; typing at the end of "a+b" stays at the
    // end when the other program inserts text before it.
    const qsizetype caret = caretAfterReplacement(shown, *content, view->cursorLocation());
    // Calculated as the view reports the new text.
    showStoredText(*view, *content);
    // Set after showStoredText so the placement survives the view's text change.
    view->setCursorLocation(caret);
}

void AppController::storageControllerCurrentEntryDeletedElsewhere(StorageController &)
{
    zaltview::CalculatorView *view = calculatorView();
    // An empty view has nothing to keep, so nothing is logged or shown.
    if (!view || view->text().isEmpty())
        return;
    qCInfo(lcApp)
        << "The document shown was deleted elsewhere; its text stays and is saved as a new document";
    showStoreNotice(tr("This document was deleted by another program or computer. Its text stays here and "
                       "is saved as a new document."));
}

void AppController::storageControllerEntryUnreadable(StorageController &, const QString &path,
                                                     const QString &reason, bool wasCurrent)
{
    qCWarning(lcApp).noquote() << "The document" << path
                               << "cannot be read (" + reason + "); it is left as it is";
    const QString shown = QDir::toNativeSeparators(path);
    // A file reported again replaces its old entry and moves to the end with the latest reason.
    m_unreadableDocuments.removeIf([&](const auto &document) { return document.first == shown; });
    m_unreadableDocuments.append({shown, reason});
    QStringList named;
    for (const auto &[file, why] : std::as_const(m_unreadableDocuments))
        named << tr("%1 (%2)").arg(file, why);
    // One file is named in a sentence of its own; several are joined with commas into one list.
    QString notice =
        m_unreadableDocuments.size() == 1
            ? tr("Zalt cannot read the document %1; the file is left as it is.").arg(named.constFirst())
            : tr("Zalt cannot read these documents, which are left as they are: %1.")
                  .arg(named.join(QStringLiteral(", ")));
    // When the unreadable file was the one shown, the notice first says that its text stays.
    if (wasCurrent) {
        notice.prepend(
            tr("The document shown was changed by another program into a file Zalt cannot read. Its "
               "text stays here and is saved as a new document. "));
    }
    showStoreNotice(notice);
}

void AppController::showStoreNotice(const QString &text)
{
    // Without a main window nothing is shown and the notice state is left unchanged.
    if (!m_shell || !m_shell->mainWindowController.window())
        return;
    // The latest news about the document shown. A save that fails after it says so again.
    m_saveProblem.reset();
    m_unsavedTextNotice.clear();
    m_storeNoticeShown = true;
    showNotice(text + u' ' + tr("Click to dismiss."));
}

void AppController::storageControllerWillOpenEntry(StorageController &)
{
    // Only the person opens a document (from the list); the store's own reports open none.
    m_personOpensEntry = true;
    // The text shown is saved before the picked document replaces it.
    saveCurrentText(false);
}

void AppController::storageControllerDidOpenEntry(StorageController &, const QString &id)
{
    loadCurrentEntry();
    if (zaltview::FilterableListView *list = m_services.popupListController.filterableListView())
        list->setSelectedID(id);
    // The next keys type into the document picked, wherever the keyboard was before.
    if (std::exchange(m_personOpensEntry, false)) {
        if (zaltview::CalculatorView *view = calculatorView())
            view->makeFirstResponder();
    }
}

} // namespace zaltapp
