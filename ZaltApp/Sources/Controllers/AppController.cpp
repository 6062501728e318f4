#include "AppController.h"

#include "AppLog.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "CaretPlacement.h"
#include "WindowModeController.h"
#include "ExtensionsFolderMonitor.h"
#include "FreshStart.h"
#include "CalculationServer.h"
#include "DocumentListController.h"
#include "LaunchArguments.h"
#include "ImageButton.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "StorageController.h"
#include "UpdateManager.h"
#include "ZaltViewController.h"

#include "Docstash/Docstash.h"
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
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <QWidget>

namespace zaltapp {

namespace {

const QString kDefaultScriptName = QStringLiteral("Default.js");
const QString kUnsavedTextPrefix = QStringLiteral("Unsaved text ");
// How long quitting waits for a store that is still listing its folder.
constexpr int kStoreWaitAtQuitMs = 1000;
const QString kSampleScriptResource = QStringLiteral(":/Sample.js");

int milliseconds(double seconds)
{
    return static_cast<int>(seconds * 1000 + 0.5);
}

// Where a person would start typing in a sample: the start of its first empty line (the start of
// the text when it has none).
qsizetype firstEmptyLineLocation(const QString &text)
{
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        const qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        if (QStringView(text).sliced(lineStart, end - lineStart).trimmed().isEmpty())
            return lineStart;
        if (lineEnd < 0)
            break;
        lineStart = lineEnd + 1;
    }
    return 0;
}

// The store's equality: canonically equivalent texts are the same text.
bool sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

AppController::AppController(QObject *parent)
    : QObject(parent)
{
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &AppController::rebuildWorker);
}

AppController::~AppController() = default;

bool AppController::hasArgument(const QString &word) const
{
    return hasLaunchArgument(word, m_arguments);
}

zaltview::CalculatorView *AppController::calculatorView() const
{
    return m_calculatorViewController ? m_calculatorViewController->calculatorView() : nullptr;
}

QWidget *AppController::mainWindow() const
{
    if (m_mainWindowController && m_mainWindowController->window())
        return m_mainWindowController->window();
    zaltview::CalculatorView *view = calculatorView();
    return view ? view->window() : nullptr;
}

void AppController::recalculate()
{
    if (m_calculatorViewController)
        m_calculatorViewController->recalculate(false);
}

void AppController::reloadDocumentList()
{
    if (m_popupListController) {
        if (zaltview::FilterableListView *list = m_popupListController->filterableListView())
            list->setFilterText(QString());
    }
    if (m_documentListController)
        m_documentListController->reload(std::nullopt);
}

// ---- Start ------------------------------------------------------------------------------------

void AppController::start()
{
    m_arguments = m_launchArguments ? *m_launchArguments : QCoreApplication::arguments();
    if (m_windowModeController)
        m_windowModeController->setLaunchArguments(m_arguments);

    if (m_updateManager)
        m_updateManager->resetUpdaterDefaults();

    if (hasArgument(launch::fresh) && m_settings)
        freshStart(m_storeFolder, m_settings->store());

    const bool demo = hasArgument(launch::demo);
    if (demo)
        qCInfo(lcApp).noquote() << "Enabling demo";
    if (m_demoMenuItem)
        m_demoMenuItem->setVisible(demo);

    if (hasArgument(launch::noShadow)) {
        if (QWidget *window = mainWindow())
            window->setWindowFlag(Qt::NoDropShadowWindowHint, true);
    }

    if (m_updateManager)
        m_updateManager->setupUpdater(this);

    setupExtensions();

    if (m_updateManager)
        m_updateManager->setupBetaNotifications();

    if (m_storageController && m_storageController->docstash()) {
        m_storageController->docstash()->setDelegate(m_storageController);
        if (m_settings) {
            const std::optional<QString> documents = m_settings->documentsFolder();
            m_storageController->docstash()->setStorageFolder(documents.value_or(QString()));
        }
        m_storageController->docstash()->start(false);
    }

    applySettings();
    if (m_updateManager)
        m_updateManager->handleAppUpdated();
    applyPrecision();
    if (m_zaltEngine)
        m_zaltEngine->activateExtraFunctionality();
    m_activeTime = QDateTime::currentDateTimeUtc();

    if (m_updateManager) {
        m_updateTimer = std::make_unique<QTimer>();
        connect(m_updateTimer.get(), &QTimer::timeout, this, &AppController::updateInstallCheckTimerDing);
        m_updateTimer->start(milliseconds(m_updateManager->installCheckInterval()));
    }

    reloadDocumentList();

    if (m_mode == AppMode::Dock) {
        if (m_mainWindowController)
            m_mainWindowController->placeWindow();
        if (QWidget *window = mainWindow()) {
            window->show();
            window->raise();
            // After a silent update the program does not push itself in front of the person's work.
            if (!m_settings || !m_settings->activationOnUpdate())
                window->activateWindow();
        }
    }
    if (zaltview::CalculatorView *view = calculatorView())
        view->makeFirstResponder();
    showUnsavedTextNotice();

    startWatchingExtensions();

    if (m_settings) {
        m_settings->setActivationOnUpdate(false);
        m_settings->synchronize();
    }
}

// ---- Extensions -------------------------------------------------------------------------------

void AppController::setupExtensions()
{
    if (m_extensionsUrl) {
        const QString defaultScript = QDir(*m_extensionsUrl).filePath(kDefaultScriptName);
        if (!QFileInfo::exists(defaultScript)) {
            // Only into an existing folder: after a fresh start the folder stays missing this run.
            QFile sample(kSampleScriptResource);
            if (QFileInfo(*m_extensionsUrl).isDir() && sample.open(QIODevice::ReadOnly)) {
                const QByteArray text = sample.readAll();
                QSaveFile file(defaultScript);
                if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
                    file.commit();
            }
        }
    }
    if (m_zaltEngine)
        m_zaltEngine->buildZaltWorker(hasArgument(launch::mainThread), m_extensionsUrl);
}

void AppController::rebuildWorker()
{
    setupExtensions();
}

void AppController::startWatchingExtensions()
{
    if (!m_extensionsUrl)
        return;
    m_extensionFileSystemMonitor = std::make_unique<ExtensionsFolderMonitor>(*m_extensionsUrl);
    connect(m_extensionFileSystemMonitor.get(), &ExtensionsFolderMonitor::changed, this,
            [this] { m_rebuildTimer.start(milliseconds(m_extensionsReloadDelay)); });
}

// ---- Documents --------------------------------------------------------------------------------

void AppController::handleFirstLaunch()
{
    if (!m_settings)
        return;
    const bool storeIsEmpty = !m_storageController || !m_storageController->docstash() ||
                              m_storageController->docstash()->allEntries().isEmpty();
    if (storeIsEmpty && !m_settings->hasLaunchedBefore()) {
        if (zaltview::CalculatorView *view = calculatorView()) {
            const QString sample = zalt::ZaltEngine::welcomeSample();
            view->setText(sample);
            // Read from its title down, ready to type on its first free line.
            view->setCursorLocation(firstEmptyLineLocation(sample));
        }
    }
    m_settings->setHasLaunchedBefore(true);
    m_settings->synchronize();
}

void AppController::loadCurrentEntry()
{
    if (!m_storageController || !m_storageController->docstash())
        return;
    const std::optional<QString> entryId = m_storageController->currentEntryID();
    if (!entryId)
        return;
    const std::optional<QString> content = m_storageController->docstash()->getContentsFor(*entryId);
    if (!content)
        return;
    zaltview::CalculatorView *view = calculatorView();
    if (!view || view->text() == *content)
        return;
    view->setText(*content);
    m_calculatorViewController->recalculate(true);
}

void AppController::startNewDocument()
{
    saveCurrentText(false);
    m_storageController->setCurrentEntryID(std::nullopt);
}

bool AppController::saveCurrentText(bool force)
{
    if (!m_storageController)
        return false;
    if (!m_storageController->docstash()->initialIndexingCompleted())
        return false;
    const zaltview::CalculatorView *view = calculatorView();
    const QString text = view ? view->text() : QString();
    const bool saved = m_storageController->save(text, force);
    {
        const std::lock_guard lock(m_attemptMutex);
        m_attemptedText = text;
        m_attemptSaved = saved;
    }
    noteSaveOutcome(saved);
    return saved;
}

MainWindow *AppController::window() const
{
    return m_mainWindowController->window();
}

void AppController::noteSaveOutcome(bool saved)
{
    if (saved) {
        if (!m_saveProblem)
            return;
        m_saveProblem.reset();
        qCInfo(lcApp).noquote() << "The document is saved again";
        window()->hideNotice();
        showUnsavedTextNotice();
        return;
    }
    const QString reason = m_storageController->docstash()->lastSaveError();
    // Without a reason the save was held back, not failed: another program changed the file, and
    // that change is reported next.
    if (reason.isEmpty() || m_saveProblem == reason)
        return;
    m_saveProblem = reason;
    const QString folder =
        QDir::toNativeSeparators(m_storageController->docstash()->storageFolder().value_or(m_storeFolder));
    const QString notice = tr("Not saved: Zalt cannot write to %1 (%2). Your text stays here; Zalt tries again "
                              "every few seconds.")
                               .arg(folder, reason);
    m_unsavedTextNotice.clear();
    m_storeNoticeShown = false;
    window()->showNotice(notice);
}

void AppController::saveBeforeQuitting()
{
    const QString text = calculatorView()->text();
    if (!m_storageController->docstash()->initialIndexingCompleted() && !text.isEmpty()) {
        // Text typed while the store was still listing its folder: give the listing a moment.
        QEventLoop waiting;
        connect(this, &AppController::storeReady, &waiting, &QEventLoop::quit);
        QTimer::singleShot(kStoreWaitAtQuitMs, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    if (saveCurrentText(false) || text.isEmpty())
        return;
    const QString kept = writeUnsavedText(text);
    if (kept.isEmpty())
        qCCritical(lcApp).noquote() << "The text could not be saved and no copy could be written; it is lost";
    else
        qCWarning(lcApp).noquote() << "The text could not be saved; it was written to" << kept;
}

void AppController::lastResortSave() const
{
    // The text as of the latest edit; a text that was never calculated is the latest save's.
    QString text = m_calculatorViewController->latestText();
    {
        const std::lock_guard lock(m_attemptMutex);
        if (text.isEmpty())
            text = m_attemptedText;
        if (text.isEmpty() || (m_attemptSaved && m_attemptedText == text))
            return;
    }
    writeUnsavedText(text);
}

QString AppController::writeUnsavedText(const QString &text) const
{
    if (m_stateFolder.isEmpty() || !QDir().mkpath(m_stateFolder))
        return {};
    const QString name =
        kUnsavedTextPrefix +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz")) + QStringLiteral(".txt");
    const QString path = QDir(m_stateFolder).filePath(name);
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

QString AppController::newestUnsavedTextFile() const
{
    if (m_stateFolder.isEmpty())
        return {};
    // The names carry their time, so the last by name is the newest.
    const QStringList names = QDir(m_stateFolder).entryList({kUnsavedTextPrefix + u'*' + QStringLiteral(".txt")},
                                                            QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : QDir(m_stateFolder).filePath(names.constLast());
}

void AppController::showUnsavedTextNotice()
{
    const QString newest = newestUnsavedTextFile();
    if (newest.isEmpty())
        return;
    const std::optional<QString> announced = m_settings->unsavedTextAnnounced();
    if (announced && QFileInfo(newest).fileName() <= *announced)
        return;
    qCInfo(lcApp).noquote() << "Text that could not be saved last time is in" << newest;
    if (m_saveProblem)
        return; // the "not saved" notice comes first
    m_unsavedTextNotice = newest;
    m_storeNoticeShown = false;
    window()->showNotice(tr("Text that could not be saved when Zalt last quit is in %1. Click to dismiss.")
                             .arg(QDir::toNativeSeparators(newest)));
}

void AppController::noticeClicked()
{
    if (m_storeNoticeShown) {
        m_storeNoticeShown = false;
        window()->hideNotice();
        return;
    }
    if (m_unsavedTextNotice.isEmpty())
        return;
    m_settings->setUnsavedTextAnnounced(QFileInfo(m_unsavedTextNotice).fileName());
    m_settings->synchronize();
    m_unsavedTextNotice.clear();
    window()->hideNotice();
}

void AppController::autosaveTimerDing()
{
    saveCurrentText(false);
}

// ---- Updates ----------------------------------------------------------------------------------

void AppController::installUpdateIfIdle()
{
    if (!m_updateManager)
        return;
    UpdateManager::Environment environment;
    environment.mainWindowOnScreen = [this] {
        const MainWindow *window = m_mainWindowController ? m_mainWindowController->window() : nullptr;
        return window && window->isVisibleOnScreen();
    };
    environment.mainWindowVisible = [this] {
        const QWidget *window = mainWindow();
        return window && window->isVisible();
    };
    environment.applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    environment.dockMode = [this] { return m_mode == AppMode::Dock; };
    environment.stopAutosave = [this] {
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
    };
    environment.saveCurrentText = [this] { saveCurrentText(true); };
    m_updateManager->installUpdateIfIdle(m_activeTime, environment);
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
    applyMode();
    applyResultPaneWidth();
    registerHotKey();
    applyTheme();
    if (m_settings) {
        if (zaltview::CalculatorView *view = calculatorView())
            view->setFontSize(m_settings->fontSize());
    }
    applyAlwaysOnTop();
    applyHttpServer();
}

void AppController::applyMode()
{
    if (m_windowModeController) {
        m_windowModeController->applyMode();
        m_mode = m_windowModeController->mode() == WindowModeController::Mode::menubar ? AppMode::Menubar
                                                                                       : AppMode::Dock;
        return;
    }
    if (!m_settings)
        return;
    m_mode = m_settings->menuBarMode() && !hasArgument(launch::dock) ? AppMode::Menubar : AppMode::Dock;
}

void AppController::applyAlwaysOnTop()
{
    if (m_windowModeController)
        m_windowModeController->applyAlwaysOnTop();
}

void AppController::applyTheme()
{
    if (m_windowModeController)
        m_windowModeController->applyTheme();
}

void AppController::registerHotKey()
{
    if (m_windowModeController)
        m_windowModeController->registerHotKey();
}

void AppController::applyHttpServer()
{
    if (m_server && m_settings)
        m_server->apply(m_settings->alfredIntegration());
}

void AppController::applyResultPaneWidth()
{
    zaltview::CalculatorView *view = calculatorView();
    if (!m_settings || !view)
        return;
    view->disableViewUpdates();
    view->setResultPanelWidth(m_settings->resultPaneWidth());
    view->enableViewUpdates();
    if (m_mainWindowController && m_mainWindowController->window()) {
        if (zaltview::ResultView *total = m_mainWindowController->window()->totalResultView())
            total->update();
    }
}

void AppController::applyPrecision()
{
    if (!m_settings || !m_calculatorViewController)
        return;
    m_calculatorViewController->setPrecision(m_settings->precision());
    recalculate();
}

void AppController::saveWindowFrame()
{
    if (!m_settings)
        return;
    if (QWidget *window = mainWindow())
        m_settings->setWindowFrame(window->geometry());
    if (const zaltview::CalculatorView *view = calculatorView())
        m_settings->setResultPaneWidth(view->resultPanelWidth());
}

// ---- Engine reports ---------------------------------------------------------------------------

void AppController::zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context)
{
    if (context && m_calculatorViewController &&
        context->hasUpdatesFor(m_calculatorViewController->dependencies()))
        recalculate();
}

void AppController::zaltEngineLog(const QString &message)
{
    if (QThread::currentThread() == thread()) {
        appendExtensionLog(message);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, message] { appendExtensionLog(message); }, Qt::QueuedConnection);
}

void AppController::appendExtensionLog(const QString &message)
{
    emit extensionLogAppended(message);
}

void AppController::zaltEngineWorkerBuildCompleted()
{
    recalculate();
    if (m_zaltEngine)
        m_zaltEngine->activateExtraFunctionality();
}

void AppController::zaltEngineUpdated()
{
    recalculate();
}

// ---- Main window ------------------------------------------------------------------------------

void AppController::mainWindowControllerSettingsClicked()
{
    if (m_preferencesController)
        m_preferencesController->showWindow();
}

void AppController::mainWindowControllerAddClicked()
{
    startNewDocument();
    if (zaltview::CalculatorView *view = calculatorView())
        view->setText(QString());
}

void AppController::mainWindowControllerListClicked(ImageButton *listButton)
{
    saveCurrentText(false);
    reloadDocumentList();
    if (m_popupListController)
        m_popupListController->showWindow(listButton);
}

void AppController::mainWindowControllerOcclusionChanged()
{
    installUpdateIfIdle();
}

void AppController::mainWindowControllerWillReplaceText()
{
    startNewDocument();
}

void AppController::mainWindowControllerWindowClosed()
{
    m_windowModeController->windowClosed();
}

// ---- General preferences ----------------------------------------------------------------------

void AppController::generalPreferencesShortcutChanged(const std::optional<QVariantMap> &shortcut)
{
    if (!m_settings)
        return;
    m_settings->setShortcutObject(shortcut);
    registerHotKey();
}

void AppController::generalPreferencesMenuBarModeChanged(bool on)
{
    if (!m_settings)
        return;
    m_settings->setMenuBarMode(on);
    applyMode();
}

void AppController::generalPreferencesAutostartChanged(bool on)
{
    if (m_autostartHelper)
        m_autostartHelper->setStartAtLogin(on);
}

void AppController::generalPreferencesDarkThemeChanged(bool on)
{
    if (!m_settings)
        return;
    m_settings->setNightTheme(on);
    applyTheme();
}

void AppController::generalPreferencesAlwaysOnTopChanged(bool on)
{
    if (!m_settings)
        return;
    m_settings->setAlwaysOnTop(on);
    applyAlwaysOnTop();
}

void AppController::generalPreferencesSendFeedback()
{
    if (m_applicationActions)
        m_applicationActions->sendFeedback();
}

void AppController::generalPreferencesFontSizeChanged(zaltview::CalculatorView::FontSize size)
{
    if (!m_settings)
        return;
    m_settings->setFontSize(size);
    if (zaltview::CalculatorView *view = calculatorView())
        view->setFontSize(m_settings->fontSize());
}

void AppController::generalPreferencesAlfredIntegrationChanged(bool on)
{
    if (!m_settings)
        return;
    m_settings->setAlfredIntegration(on);
    applyHttpServer();
    if (on && m_applicationActions)
        m_applicationActions->launcherDocumentation();
}

void AppController::generalPreferencesAutomaticUpdateChecksChanged(bool on)
{
    m_updateManager->setAutomaticChecks(on);
}

void AppController::generalPreferencesPrecisionChanged(int precision)
{
    if (!m_settings)
        return;
    m_settings->setPrecision(precision);
    applyPrecision();
}

void AppController::generalPreferencesDocumentsFolderChanged(const QString &folder)
{
    if (!m_settings)
        return;
    m_settings->setDocumentsFolder(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
    m_settings->synchronize();
    if (!m_storageController || !m_storageController->docstash())
        return;
    docstash::Docstash &store = *m_storageController->docstash();
    // The text shown stays with the folder it belongs to. A text that is in no document yet (typed
    // before the store listed its folder) stays in the calculator and goes into the new folder.
    bool heldByStore = false;
    zaltview::CalculatorView *view = calculatorView();
    if (store.initialIndexingCompleted() && view) {
        saveCurrentText(false);
        const std::optional<QString> current = m_storageController->currentEntryID();
        heldByStore = current && store.getContentsFor(*current) == view->text();
    }
    if (store.setStorageFolder(folder) && heldByStore)
        view->setText(QString());
}

// ---- Store reports ----------------------------------------------------------------------------

void AppController::storageControllerContainerChanged(StorageController &)
{
    m_autosaveTimer.reset();
    reloadDocumentList();
}

void AppController::storageControllerReady(StorageController &controller)
{
    qCInfo(lcApp).noquote() << QStringLiteral("Documents folder: %1 (%2 documents)")
                                   .arg(controller.docstash()->storageFolder().value_or(QString()))
                                   .arg(controller.docstash()->allEntries().size());
    handleFirstLaunch();
    m_autosaveTimer = std::make_unique<QTimer>();
    connect(m_autosaveTimer.get(), &QTimer::timeout, this, &AppController::autosaveTimerDing);
    m_autosaveTimer->start(milliseconds(m_autosaveInterval));
    // The storage controller opens the latest entry right after this report returns.
    QMetaObject::invokeMethod(this, &AppController::storeReady, Qt::QueuedConnection);
}

void AppController::storageControllerCurrentEntryDeleted(StorageController &controller)
{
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
    if (sameText(shown, *content))
        return;
    const QString bothChanged = tr("This document was changed by another program or computer; it now shows "
                                   "that version. Your version is kept as a new document in the list.");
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
    const qsizetype caret = caretAfterReplacement(shown, *content, view->cursorLocation());
    view->setText(*content);
    view->setCursorLocation(caret);
    if (m_calculatorViewController)
        m_calculatorViewController->recalculate(true);
}

void AppController::storageControllerCurrentEntryDeletedElsewhere(StorageController &)
{
    zaltview::CalculatorView *view = calculatorView();
    if (!view || view->text().isEmpty())
        return;
    qCInfo(lcApp) << "The document shown was deleted elsewhere; its text stays and is saved as a new document";
    showStoreNotice(tr("This document was deleted by another program or computer. Its text stays here and "
                       "is saved as a new document."));
}

void AppController::showStoreNotice(const QString &text)
{
    if (!m_mainWindowController || !m_mainWindowController->window())
        return;
    // The latest news about the document shown. A save that fails after it says so again.
    m_saveProblem.reset();
    m_unsavedTextNotice.clear();
    m_storeNoticeShown = true;
    window()->showNotice(text + u' ' + tr("Click to dismiss."));
}

void AppController::storageControllerWillOpenEntry(StorageController &)
{
    saveCurrentText(false);
}

void AppController::storageControllerDidOpenEntry(StorageController &, const QString &id)
{
    loadCurrentEntry();
    if (m_popupListController) {
        if (zaltview::FilterableListView *list = m_popupListController->filterableListView())
            list->setSelectedID(id);
    }
}

} // namespace zaltapp
