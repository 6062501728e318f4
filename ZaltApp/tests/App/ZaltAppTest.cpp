// The composition root and the application delegate on temporary folders and a settings file of
// their own: each service is built once and wired once, the launch runs the start sequence, document
// files wait for the store, termination saves.
#include "ZaltApp.h"

#include "AppController.h"
#include "AppDelegate.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "DemoPlayer.h"
#include "DocumentListController.h"
#include "DraggableTextField.h"
#include "ExtensionPreferencesViewController.h"
#include "GeneralPreferencesViewController.h"
#include "ImageButton.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "NoticeField.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "StorageController.h"
#include "UnclickableTextField.h"
#include "WebAddresses.h"
#include "WindowMenu.h"
#include "WindowModeController.h"

#include "Docstash/Docstash.h"
#include "Docstash/FileAccess.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "ZaltView/TextView.h"
#include "ZaltView/ZaltListView.h"
#include "ZaltView/ZaltListWindowController.h"
#include "support/Contrast.h"
#include "support/DataHome.h"
#include "support/HeldReadFileAccess.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>

using namespace zaltapp;
using zaltview::CalculatorView;

namespace {

using zalttest::contrastRatio;
using zalttest::waitUntil;

const QString kIdA = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

class ZaltAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zalttest::application(); }

    // Feeds that are no web addresses are not read: nothing here reaches the network.
    void SetUp() override
    {
        for (const QString &key :
             {WebAddresses::updateFeedKey, WebAddresses::devUpdateFeedKey, WebAddresses::noticeFeedKey})
            store.setValue(key, QStringLiteral("none"));
    }
    void TearDown() override { zalttest::processEvents(); }

    ZaltApp::Options options(QStringList extraArguments = {})
    {
        ZaltApp::Options made;
        made.settingsStore = &store;
        made.storeFolder = temp.filePath(QStringLiteral("store"));
        made.autostartFolder = temp.filePath(QStringLiteral("autostart"));
        made.cacheFolder = temp.filePath(QStringLiteral("cache"));
        made.stateFolder = temp.filePath(QStringLiteral("state"));
        made.fileFolder = temp.path();
        made.mainScreenSize = QSize(1920, 1080);
        made.launchArguments =
            QStringList{QStringLiteral("Zalt"), QStringLiteral("main_thread")} + extraArguments;
        return made;
    }

    // Shows `window` in front and active, with the keyboard in its calculator; whether it got there.
    static bool bringUp(MainWindow &window)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        window.calculatorView()->textView()->setFocus();
        return true;
    }

    QString documentPath(const QString &id) const
    {
        return temp.filePath(QStringLiteral("store/") + id + QStringLiteral(".txt"));
    }

    // Launches `root` (not for the first time) through `delegate` and stops the autosave once the
    // store has listed its folder, so that the test saves when it means to. False when the store
    // never got ready.
    static bool launchWithoutAutosave(ZaltApp &root, AppDelegate &delegate)
    {
        root.settings().setHasLaunchedBefore(true);
        delegate.applicationWillFinishLaunching();
        if (!waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }))
            return false;
        root.appController().autosaveTimer()->stop();
        return true;
    }

    zalttest::TempFolder temp;
    QSettings store{temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

TEST_F(ZaltAppTest, TheControllerIsBuiltOnce)
{
    ZaltApp root(options());
    AppController &controller = root.appController();
    EXPECT_EQ(&root.appController(), &controller);
    EXPECT_EQ(&root.mainWindow(), &root.mainWindow());
    EXPECT_EQ(&root.demoPlayer(), &root.demoPlayer());
}

TEST_F(ZaltAppTest, EachReportGoesToItsController)
{
    ZaltApp root(options());
    AppController &controller = root.appController();
    CalculatorView *view = root.mainWindow().calculatorView();

    EXPECT_EQ(root.zaltViewController().calculatorView(), view);
    EXPECT_EQ(view->delegate(), &root.zaltViewController());
    EXPECT_EQ(view->resultDelegate(), &root.mainWindowController());
    EXPECT_EQ(root.mainWindow().customDelegate(), &root.mainWindowController());
    EXPECT_EQ(root.zaltViewController().delegate(), &root.mainWindowController());
    EXPECT_EQ(root.mainWindowController().delegate(), &controller);
    EXPECT_EQ(root.storageController().delegate(), &controller);
    EXPECT_EQ(root.storageController().docstash()->delegate(), &root.storageController());
    EXPECT_EQ(root.zaltEngine()->delegate().lock().get(), &controller);
    EXPECT_EQ(root.zaltViewController().zaltEngine(), root.zaltEngine());
}

TEST_F(ZaltAppTest, TheMainWindowOpensAtTheSavedFrameWithTheCalculatorsMetrics)
{
    Settings(store, QSize(1920, 1080)).setWindowFrame(QRect(100, 120, 420, 380));
    ZaltApp root(options());
    MainWindow &window = root.mainWindow();
    EXPECT_EQ(window.geometry(), QRect(100, 120, 420, 380));
    EXPECT_EQ(window.title(), QStringLiteral("Zalt"));
    EXPECT_EQ(window.minimumSize(), QSize(310, 116));
    const CalculatorView *view = window.calculatorView();
    EXPECT_EQ(view->textFont().pixelSize(), 13);
    EXPECT_EQ(view->paragraphSpacing(), 4);
    EXPECT_EQ(view->lineSpacing(), 4);
    EXPECT_EQ(view->textContainerInset(), QSizeF(5, 15));
}

TEST_F(ZaltAppTest, CalculationsWriteTheTotalLine)
{
    ZaltApp root(options());
    root.appController();
    root.zaltEngine()->buildZaltWorker(true, std::nullopt);
    root.mainWindow().calculatorView()->setText(QStringLiteral("2 + 3\n4"));
    EXPECT_TRUE(waitUntil([&] { return root.mainWindow().totalText().value_or(QString()).contains(u'9'); }));
}

TEST_F(ZaltAppTest, TheGeneralPaneShowsTheSettings)
{
    {
        Settings values(store, QSize(1920, 1080));
        values.setPrecision(5);
        values.setNightTheme(false);
        values.setAlwaysOnTop(true);
        values.setMenuBarMode(true);
        values.setFontSize(CalculatorView::FontSize::Large);
        values.setAlfredIntegration(true);
    }
    ZaltApp root(options());
    GeneralPreferencesViewController &pane = root.generalPreferences();
    EXPECT_EQ(pane.precisionTextField()->value(), 5);
    EXPECT_FALSE(pane.darkThemeCheckbox()->isChecked());
    EXPECT_TRUE(pane.alwaysOnTopCheckbox()->isChecked());
    EXPECT_TRUE(pane.menubarModeCheckbox()->isChecked());
    EXPECT_FALSE(pane.autostartCheckbox()->isChecked());
    EXPECT_EQ(pane.fontSizePopUp()->currentIndex(), 3);
    EXPECT_TRUE(pane.alfredIntegrationCheckbox()->isChecked());
    // The preferences window holds both panes, General first.
    const QList<PreferencesPane *> &panes = root.preferencesWindowController().panes();
    ASSERT_EQ(panes.size(), 2);
    EXPECT_EQ(panes[0], &pane);
    EXPECT_EQ(panes[1], &root.extensionsPreferencesViewController());
}

TEST_F(ZaltAppTest, FoldersAreTheHandedInOnes)
{
    ZaltApp root(options());
    ASSERT_TRUE(root.extensionsUrl().has_value());
    EXPECT_EQ(*root.extensionsUrl(), temp.filePath(QStringLiteral("store/extensions")));
    EXPECT_TRUE(QFileInfo(*root.extensionsUrl()).isDir());
    EXPECT_EQ(root.extensionsPreferencesViewController().extensionsUrl(), root.extensionsUrl());
    EXPECT_TRUE(root.autostartHelper().entryPath().startsWith(temp.filePath(QStringLiteral("autostart"))));
    EXPECT_EQ(root.settings().windowFrame(), QRect(775, 360, 370, 360));
}

TEST_F(ZaltAppTest, TheLoginItemStartsTheInstalledProgramWhenThereIsOneElseTheRunningOne)
{
    const zalttest::TempFolder installed;
    const zalttest::TempFolder elsewhere;
    ASSERT_TRUE(installed.write("Zalt", "#!/bin/sh\n"));
    QFile::setPermissions(installed.filePath("Zalt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(elsewhere.write("Zalt.AppImage", "an AppImage"));
    const QString appImage = elsewhere.filePath("Zalt.AppImage");
    struct Row {
        const char *why;
        QStringList searchPaths;
        QString appImage;
        QString program;
    };
    const Row rows[] = {
        {"installed", {elsewhere.path(), installed.path()}, {}, installed.filePath("Zalt")},
        {"installed, run from an AppImage", {installed.path()}, appImage, installed.filePath("Zalt")},
        {"not installed", {elsewhere.path()}, {}, QCoreApplication::applicationFilePath()},
        // Not the executable inside the AppImage's mount, which is gone once it quits.
        {"not installed, run from an AppImage", {elsewhere.path()}, appImage, appImage},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        if (row.appImage.isEmpty())
            qunsetenv("APPIMAGE");
        else
            qputenv("APPIMAGE", QFile::encodeName(row.appImage));
        ZaltApp::Options made = options();
        made.programSearchPaths = row.searchPaths;
        ZaltApp root(made);
        EXPECT_EQ(root.autostartHelper().program(), row.program);
    }
    qunsetenv("APPIMAGE");
}

TEST_F(ZaltAppTest, ThePanelsTakeZaltFiles)
{
    ZaltApp root(options());
    EXPECT_EQ(root.savePanel().acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(root.savePanel().defaultSuffix(), QStringLiteral("zalt"));
    EXPECT_EQ(root.openPanel().acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(root.openPanel().fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(root.openPanel().nameFilters(),
              QStringList({QStringLiteral("Zalt documents (*.zalt)"), QStringLiteral("Text files (*.txt)")}));
}

TEST_F(ZaltAppTest, TheExtensionLogReachesTheExtensionsPane)
{
    ZaltApp root(options());
    AppController &controller = root.appController();
    controller.zaltEngineLog(QStringLiteral("Default.js: loaded\n"));
    controller.zaltEngineLog(QStringLiteral("more"));
    EXPECT_EQ(root.extensionsPreferencesViewController().textView()->toPlainText(),
              QStringLiteral("Default.js: loaded\nmore"));
}

// ---- The application delegate ------------------------------------------------------------------

TEST_F(ZaltAppTest, TheLaunchStartsTheControllerAndShowsTheWelcomeSample)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_EQ(delegate.appController(), &root.appController());
    EXPECT_EQ(delegate.demoPlayer(), &root.demoPlayer());
    EXPECT_FALSE(root.demoMenu().menuAction()->isVisible());
    EXPECT_EQ(root.mainWindow().contextMenuPolicy(), Qt::DefaultContextMenu);

    CalculatorView *view = root.mainWindow().calculatorView();
    EXPECT_TRUE(waitUntil([&] { return view->text() == zalt::ZaltEngine::welcomeSample(); }));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("store/extensions/Default.js"))));
}

// A file panel takes long to build, and so does the preferences window's toolbar: the launch builds
// neither. Export, Import and the documents folder's "Choose…" each build their panel when first used,
// Preferences its window.
TEST_F(ZaltAppTest, TheLaunchBuildsNoFilePanelAndNoPreferencesWindow)
{
    const auto panels = [] {
        qsizetype count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += qobject_cast<QFileDialog *>(widget) ? 1 : 0;
        return count;
    };
    const qsizetype before = panels();
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    zalttest::processEvents();
    EXPECT_EQ(panels(), before);
    EXPECT_FALSE(root.preferencesWindowController().isWindowBuilt());
    root.applicationActions().preferences();
    EXPECT_TRUE(root.preferencesWindowController().window()->isVisible());

    root.applicationActions().exportToFile();
    EXPECT_TRUE(root.savePanel().isVisible());
    root.savePanel().reject();
    root.applicationActions().importFile();
    EXPECT_TRUE(root.openPanel().isVisible());
    root.openPanel().reject();
    GeneralPreferencesViewController &general = root.generalPreferences();
    general.documentsFolderButton()->click();
    EXPECT_TRUE(general.documentsFolderPanel()->isVisible());
    general.documentsFolderPanel()->reject();
    EXPECT_EQ(panels(), before + 3);
}

// The icon theme takes long to read: the windows get the program's icon once the main window is on
// screen, not before.
TEST_F(ZaltAppTest, TheWindowIconComesOnceTheWindowIsOnScreen)
{
    const QString applicationId = QGuiApplication::desktopFileName();
    const QIcon icon = QGuiApplication::windowIcon();
    const auto restore = qScopeGuard([&] {
        QGuiApplication::setDesktopFileName(applicationId);
        QGuiApplication::setWindowIcon(icon);
    });
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmor.Zalt"));
    QGuiApplication::setWindowIcon(QIcon());
    ZaltApp root(options({QStringLiteral("dock")}));
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(root.mainWindow().isVisible());
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), QIcon().cacheKey());
    // The theme's icon of the application's id (an icon, found there or not).
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::windowIcon().cacheKey() != QIcon().cacheKey(); }));
    EXPECT_TRUE(root.mainWindow().isVisibleOnScreen());
}

TEST_F(ZaltAppTest, TheDemoWordOffersTheDemoMenuOnTheWindow)
{
    ZaltApp root(options({QStringLiteral("demo")}));
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    QAction *item = root.demoMenu().menuAction();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(root.windowMenu().actions().contains(item));
}

TEST_F(ZaltAppTest, ADocumentFileGivenAtLaunchIsOpenedAfterTheLatestDocumentIsLoaded)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), "1 + 1"));
    ASSERT_TRUE(temp.write(QStringLiteral("My sums.zalt"), "2 + 2\xc2\xa0=\xc2\xa0"
                                                           "4\n3 * 3"));
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    EXPECT_TRUE(delegate.openFile(temp.filePath(QStringLiteral("My sums.zalt"))));

    CalculatorView *view = root.mainWindow().calculatorView();
    ASSERT_TRUE(waitUntil([&] { return view->text() == QStringLiteral("2 + 2\n3 * 3"); }));
    // The opened text becomes a document of its own at the next save; the latest one stays as it was.
    EXPECT_FALSE(root.storageController().currentEntryID().has_value());
    EXPECT_EQ(root.storageController().docstash()->getContentsFor(kIdA), QStringLiteral("1 + 1"));
}

// Amounts copied from another program come with CR LF line ends: imported, each is a line of its
// own, and a total below them adds them all.
TEST_F(ZaltAppTest, AFileWithCrLfLineEndsIsImportedLineByLine)
{
    ASSERT_TRUE(temp.write(QStringLiteral("amounts.zalt"), "10\r\n20\r\n30\r\nsum"));
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    root.zaltEngine()->buildZaltWorker(true, std::nullopt);
    EXPECT_TRUE(delegate.openFile(temp.filePath(QStringLiteral("amounts.zalt"))));

    CalculatorView *view = root.mainWindow().calculatorView();
    ASSERT_TRUE(waitUntil([&] { return view->text() == QStringLiteral("10\n20\n30\nsum"); }));
    EXPECT_TRUE(waitUntil([&] {
        return view->results() == QStringList({"10", "20", "30", "60"});
    })) << view->results().join(u'|').toStdString();
}

TEST_F(ZaltAppTest, OnlyZaltFilesAreOpenedAndEveryRequestCountsAsHandled)
{
    ASSERT_TRUE(temp.write(QStringLiteral("notes.txt"), "5 + 5"));
    ASSERT_TRUE(temp.write(QStringLiteral("shout.ZALT"), "6 + 6"));
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    zalttest::processEvents();

    CalculatorView *view = root.mainWindow().calculatorView();
    EXPECT_TRUE(delegate.openFile(temp.filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(delegate.openFile(temp.filePath(QStringLiteral("shout.ZALT"))));
    EXPECT_TRUE(delegate.openFile(temp.filePath(QStringLiteral("missing.zalt"))));
    EXPECT_TRUE(view->text().isEmpty());
}

// A second start (also the widget's "Open Zalt", which starts the program) and a reopen bring the
// window back to the person wherever it went: closed, minimised, or behind another window; a second
// start opens the documents it names.
TEST_F(ZaltAppTest, ARelaunchOrAReopenShowsTheWindowAndARelaunchOpensItsDocuments)
{
    ASSERT_TRUE(temp.write(QStringLiteral("again.zalt"), "8 / 2"));
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    // Dock mode showed it; the person closed it since.
    EXPECT_TRUE(root.mainWindow().isVisible());
    root.mainWindow().hide();

    delegate.handleRelaunch({QStringLiteral("/usr/bin/Zalt"), temp.filePath(QStringLiteral("again.zalt"))});
    EXPECT_TRUE(root.mainWindow().isVisible());
    EXPECT_TRUE(
        waitUntil([&] { return root.mainWindow().calculatorView()->text() == QStringLiteral("8 / 2"); }));

    MainWindow &window = root.mainWindow();
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    const auto putBehind = [&] {
        other.show();
        other.raise();
        other.activateWindow();
        return QTest::qWaitForWindowActive(&other);
    };
    const struct {
        const char *name;
        std::function<bool()> putAway;
        Qt::WindowStates restored;
    } rows[] = {
        {"closed",
         [&] {
             window.hide();
             return true;
         },
         Qt::WindowNoState},
        {"minimised",
         [&] {
             window.showMinimized();
             return window.isMinimized();
         },
         Qt::WindowNoState},
        {"maximised, then minimised",
         [&] {
             window.showMaximized();
             window.setWindowState(window.windowState() | Qt::WindowMinimized);
             return window.isMinimized();
         },
         Qt::WindowMaximized},
        {"behind another window", putBehind, Qt::WindowNoState},
        {"minimised behind another window",
         [&] {
             window.showMinimized();
             return putBehind() && window.isMinimized();
         },
         Qt::WindowNoState},
    };
    const struct {
        const char *name;
        std::function<void()> reopen;
    } ways[] = {
        {"a second start", [&] { delegate.handleRelaunch({QStringLiteral("/usr/bin/Zalt")}); }},
        {"a reopen", [&] { delegate.applicationShouldHandleReopen(); }},
    };
    for (const auto &way : ways) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(way.name) + ", " + row.name);
            window.showNormal();
            ASSERT_TRUE(bringUp(window));
            ASSERT_TRUE(row.putAway());
            ASSERT_FALSE(window.isActiveWindow());

            way.reopen();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isMinimized());
            EXPECT_EQ(window.windowState() & ~Qt::WindowActive, row.restored);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            other.hide();
        }
    }
}

TEST_F(ZaltAppTest, TerminationSavesTheTextThenTheFrame)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    root.appController().autosaveTimer()->stop();

    root.mainWindow().setGeometry(QRect(30, 40, 440, 390));
    root.mainWindow().calculatorView()->setText(QStringLiteral("10 - 3"));
    delegate.applicationWillTerminate();

    const std::optional<QString> id = root.storageController().currentEntryID();
    ASSERT_TRUE(id.has_value());
    QFile file(documentPath(*id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("10 - 3"));
    EXPECT_EQ(root.settings().windowFrame().size(), QSize(440, 390));
}

// ---- No text is lost -----------------------------------------------------------------------------

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST_F(ZaltAppTest, OpenedImportedAndSampleTextsBecomeNewDocumentsBesideTheCurrentOne)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), "1 + 1"));
    ASSERT_TRUE(temp.write(QStringLiteral("opened.zalt"), "2 + 2\xc2\xa0=\xc2\xa0"
                                                          "4\n3 * 3"));
    ASSERT_TRUE(temp.write(QStringLiteral("imported.zalt"), "7 * 7"));
    ASSERT_TRUE(temp.write(QStringLiteral("imported.txt"), "8 * 8\xc2\xa0=\xc2\xa0"
                                                           "64"));
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    CalculatorView *view = root.mainWindow().calculatorView();
    ASSERT_TRUE(waitUntil([&] { return view->text() == QStringLiteral("1 + 1"); }));
    root.appController().autosaveTimer()->stop();
    zalttest::processEvents();
    // An edit the autosave has not stored yet.
    view->setCursorLocation(5);
    view->insertText(QStringLiteral(" + 1"));

    struct Row {
        const char *name;
        std::function<void()> replace;
        QString expected;
    };
    const Row rows[] = {
        {"opening a file", [&] { delegate.openFile(temp.filePath(QStringLiteral("opened.zalt"))); },
         QStringLiteral("2 + 2\n3 * 3")},
        {"importing a file",
         [&] {
             root.applicationActions().importFile();
             root.openPanel().selectFile(temp.filePath(QStringLiteral("imported.zalt")));
             QMetaObject::invokeMethod(&root.openPanel(), "accept", Qt::DirectConnection);
         },
         QStringLiteral("7 * 7")},
        {"importing a text file",
         [&] {
             root.applicationActions().importFile();
             root.openPanel().selectNameFilter(QStringLiteral("Text files (*.txt)"));
             root.openPanel().selectFile(temp.filePath(QStringLiteral("imported.txt")));
             QMetaObject::invokeMethod(&root.openPanel(), "accept", Qt::DirectConnection);
         },
         QStringLiteral("8 * 8")},
        {"choosing a sample", [&] { root.demoPlayer().showSample(DemoPlayer::Sample::variables); },
         DemoPlayer::sampleText(DemoPlayer::Sample::variables)},
    };
    QHash<QString, QByteArray> stored{{kIdA, "1 + 1 + 1"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QString> before = root.storageController().currentEntryID();
        ASSERT_TRUE(before.has_value());
        const QString beforeText = view->text();
        row.replace();
        ASSERT_EQ(view->text(), row.expected);
        root.appController().autosaveTimerDing();
        ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));

        // The text shown before was saved into its own document, the new text into a new one.
        const std::optional<QString> after = root.storageController().currentEntryID();
        ASSERT_TRUE(after.has_value());
        EXPECT_NE(*after, *before);
        EXPECT_EQ(fileText(documentPath(*before)), beforeText.toUtf8());
        stored.insert(*after, row.expected.toUtf8());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            EXPECT_EQ(fileText(documentPath(it.key())), it.value()) << it.key().toStdString();
        EXPECT_EQ(QDir(temp.filePath(QStringLiteral("store"))).entryList({QStringLiteral("*.txt")}).size(),
                  stored.size());
    }
}

TEST_F(ZaltAppTest, TypingAtTheStartOfANewDocumentSurvivesItsFirstSave)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    root.appController().autosaveTimer()->stop();
    CalculatorView *view = root.mainWindow().calculatorView();
    QTextEdit *editor = view->textView();

    // A document longer than the window, typed, then back to its start.
    for (int line = 1; line <= 60; ++line) {
        QTest::keyClicks(editor, QStringLiteral("%1 + 1").arg(line));
        QTest::keyClick(editor, Qt::Key_Return);
        zalttest::processEvents();
    }
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    zalttest::processEvents();
    const int top = editor->verticalScrollBar()->value();
    ASSERT_LT(top, editor->verticalScrollBar()->maximum() / 2);
    ASSERT_FALSE(root.storageController().currentEntryID().has_value());

    // Its first save makes it a document; the editor is not reloaded with its own text.
    root.appController().autosaveTimerDing();
    ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));
    ASSERT_TRUE(root.storageController().currentEntryID().has_value());
    zalttest::processEvents();
    EXPECT_EQ(view->cursorLocation(), 0);
    EXPECT_EQ(editor->verticalScrollBar()->value(), top);
    EXPECT_TRUE(editor->document()->isUndoAvailable());
    QTest::keyClicks(editor, QStringLiteral("9"));
    EXPECT_TRUE(view->text().startsWith(QStringLiteral("91 + 1\n2 + 1")))
        << view->text().left(20).toStdString();
}

TEST_F(ZaltAppTest, TheFirstLaunchShowsTheWelcomeTitleAndStoresTheSampleAtTheFirstAutosave)
{
    ZaltApp root(options());
    root.appController().setAutosaveInterval(0.2);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    CalculatorView *view = root.mainWindow().calculatorView();
    QTextEdit *editor = view->textView();
    const QString sample = zalt::ZaltEngine::welcomeSample();
    ASSERT_TRUE(waitUntil([&] { return view->text() == sample; }));
    zalttest::processEvents();

    ASSERT_TRUE(root.mainWindow().isVisible());
    const auto firstVisibleLine = [&] { return editor->cursorForPosition(QPoint(1, 1)).block().text(); };
    const qsizetype firstEmptyLine = sample.indexOf(QStringLiteral("\n\n")) + 1;
    ASSERT_GT(firstEmptyLine, 0);
    EXPECT_EQ(firstVisibleLine(), QStringLiteral("# Welcome to Zalt"));
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->cursorLocation(), firstEmptyLine);

    // Left alone, the sample is stored at the first autosave, and the view stays where it was.
    const QDir store(temp.filePath(QStringLiteral("store")));
    ASSERT_TRUE(waitUntil([&] { return store.entryList({QStringLiteral("*.txt")}).size() == 1; }));
    zalttest::processEvents();
    EXPECT_EQ(fileText(store.filePath(store.entryList({QStringLiteral("*.txt")}).constFirst())),
              sample.toUtf8());
    EXPECT_EQ(firstVisibleLine(), QStringLiteral("# Welcome to Zalt"));
    EXPECT_EQ(view->cursorLocation(), firstEmptyLine);
}

TEST_F(ZaltAppTest, ASaveThatCannotBeWrittenIsShownAndItsTextKeptAtQuit)
{
    const QString storeFolder = temp.filePath(QStringLiteral("store"));
    const QString movedAway = temp.filePath(QStringLiteral("store-away"));
    // A plain file where the folder was: nothing can be written there, whoever runs the test.
    const auto breakFolder = [&] {
        ASSERT_TRUE(QDir().rename(storeFolder, movedAway));
        ASSERT_TRUE(temp.write(QStringLiteral("store"), "not a folder"));
    };
    const auto mendFolder = [&] {
        ASSERT_TRUE(QFile::remove(storeFolder));
        ASSERT_TRUE(QDir().rename(movedAway, storeFolder));
    };
    QString kept;
    {
        ZaltApp root(options());
        root.settings().setHasLaunchedBefore(true);
        AppDelegate delegate(root);
        delegate.applicationWillFinishLaunching();
        ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
        root.appController().autosaveTimer()->stop();
        CalculatorView *view = root.mainWindow().calculatorView();
        MainWindow &window = root.mainWindow();
        view->setText(QStringLiteral("12 * 12"));
        EXPECT_TRUE(root.appController().saveCurrentText(false));
        EXPECT_TRUE(window.notice().isEmpty());

        breakFolder();
        view->setText(QStringLiteral("12 * 13"));
        EXPECT_FALSE(root.appController().saveCurrentText(false));
        EXPECT_TRUE(window.notice().startsWith(QStringLiteral("Not saved"))) << window.notice().toStdString();
        EXPECT_TRUE(window.notice().contains(QDir::toNativeSeparators(storeFolder)));
        // It stays while saves keep failing, and goes with the first one that succeeds.
        root.appController().autosaveTimerDing();
        ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));
        EXPECT_FALSE(window.notice().isEmpty());
        mendFolder();
        root.appController().autosaveTimerDing();
        ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));
        EXPECT_TRUE(window.notice().isEmpty());
        EXPECT_EQ(fileText(documentPath(*root.storageController().currentEntryID())), QByteArray("12 * 13"));

        // From the keyboard, Space or Return on the notice tries at once, as a click does: it says
        // when that failed again, and goes when it worked.
        breakFolder();
        view->setText(QStringLiteral("12 * 15"));
        EXPECT_FALSE(root.appController().saveCurrentText(false));
        ASSERT_TRUE(bringUp(window));
        window.noticeField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.noticeField(), Qt::Key_Space);
        EXPECT_TRUE(window.notice().startsWith(QStringLiteral("Still not saved at ")))
            << window.notice().toStdString();
        mendFolder();
        QTest::keyClick(window.noticeField(), Qt::Key_Return);
        EXPECT_TRUE(window.notice().isEmpty()) << window.notice().toStdString();
        EXPECT_EQ(fileText(documentPath(*root.storageController().currentEntryID())), QByteArray("12 * 15"));
        // Dismissed from the keyboard, the typing goes on in the text.
        EXPECT_EQ(QApplication::focusWidget(), view->textView());

        // Quitting while the folder cannot be written keeps the text in the state folder.
        breakFolder();
        view->setText(QStringLiteral("12 * 14"));
        delegate.applicationWillTerminate();
        const QStringList files = QDir(temp.filePath(QStringLiteral("state"))).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        kept = temp.filePath(QStringLiteral("state/") + files.constFirst());
        EXPECT_EQ(fileText(kept), QByteArray("12 * 14"));
    }
    mendFolder();

    // The next start says where it is, until the person clicks the notice.
    ZaltApp next(options());
    AppDelegate delegate(next);
    delegate.applicationWillFinishLaunching();
    MainWindow &window = next.mainWindow();
    EXPECT_TRUE(window.notice().contains(QDir::toNativeSeparators(kept))) << window.notice().toStdString();
    QTest::mouseClick(window.noticeField(), Qt::LeftButton);
    EXPECT_TRUE(window.notice().isEmpty());
    // Once read, later starts do not say it again.
    next.appController().showUnsavedTextNotice();
    EXPECT_TRUE(window.notice().isEmpty());
}

TEST_F(ZaltAppTest, TheLastResortKeepsWhatWasTypedSinceTheLastSave)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    root.appController().autosaveTimer()->stop();
    const QDir state(temp.filePath(QStringLiteral("state")));
    CalculatorView *view = root.mainWindow().calculatorView();

    view->setText(QStringLiteral("8 * 8"));
    ASSERT_TRUE(root.appController().saveCurrentText(false));
    // Stored already: nothing to keep.
    root.appController().lastResortSave();
    EXPECT_TRUE(state.entryList(QDir::Files).isEmpty());

    // Typed since (the main thread never got to save it): kept in the state folder.
    view->insertText(QStringLiteral(" + 1"));
    root.appController().lastResortSave();
    const QStringList files = state.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(fileText(state.filePath(files.constFirst())), QByteArray("8 * 8 + 1"));
}

// The disk under the store, with the moment a document's bytes are written open to the test: the
// program's end may come then (a SIGTERM right after a large paste), and the write may fail. A read
// can be held, as a long document's read holds the store's first listing.
class ObservedFileAccess final : public zalttest::HeldReadFileAccess {
public:
    std::optional<docstash::FileError> writeAll(QFileDevice &file, const QByteArray &bytes) override
    {
        if (const std::function<void()> during = std::exchange(duringWrite, nullptr))
            during();
        return failure ? failure : FileAccess::writeAll(file, bytes);
    }

    std::function<void()> duringWrite;
    std::optional<docstash::FileError> failure;
};

class LastResortTest : public ZaltAppTest {
protected:
    // Starts the program on `disk`, saves "1 + 1", types " + 2" and saves again; the program's end
    // comes while that save is being written (the last resort runs meanwhile, with every chance to
    // write its copy before the save is done), and the save meets `failure`, if any. Gives what the
    // save answered.
    bool saveWhileTheProgramEnds(ZaltApp &root, ObservedFileAccess &disk,
                                 std::optional<docstash::FileError> failure = std::nullopt)
    {
        AppDelegate delegate(root);
        if (!launchWithoutAutosave(root, delegate))
            return false;
        CalculatorView *view = root.mainWindow().calculatorView();
        view->setText(QStringLiteral("1 + 1"));
        EXPECT_TRUE(root.appController().saveCurrentText(false));
        view->insertText(QStringLiteral(" + 2"));

        std::future<void> lastResort;
        disk.duringWrite = [&] {
            disk.failure = failure;
            lastResort = std::async(std::launch::async, [&] { root.appController().lastResortSave(); });
            lastResort.wait_for(std::chrono::milliseconds(300));
        };
        const bool saved = root.appController().saveCurrentText(false);
        EXPECT_TRUE(lastResort.valid()) << "the program's end came during the save";
        if (lastResort.valid())
            lastResort.wait();
        // The last resort has taken over: nothing more goes into the store.
        disk.failure.reset();
        view->insertText(QStringLiteral(" + 3"));
        EXPECT_FALSE(root.appController().saveCurrentText(false));
        return saved;
    }

    ZaltApp::Options optionsOn(const std::shared_ptr<ObservedFileAccess> &disk)
    {
        ZaltApp::Options made = options();
        made.fileAccess = disk;
        return made;
    }

    QStringList keptFiles() const
    {
        return QDir(temp.filePath(QStringLiteral("state"))).entryList(QDir::Files);
    }
};

TEST_F(LastResortTest, ASaveThatCompletesAsTheProgramEndsLeavesNoCopy)
{
    const auto disk = std::make_shared<ObservedFileAccess>();
    ZaltApp root(optionsOn(disk));
    EXPECT_TRUE(saveWhileTheProgramEnds(root, *disk));
    EXPECT_EQ(keptFiles(), QStringList()) << "saved: no copy, and nothing to announce at the next start";
    EXPECT_EQ(fileText(documentPath(*root.storageController().currentEntryID())), "1 + 1 + 2");
}

TEST_F(LastResortTest, ASaveThatFailsAsTheProgramEndsIsKeptAndAFullFolderSaysSo)
{
    const auto disk = std::make_shared<ObservedFileAccess>();
    ZaltApp root(optionsOn(disk));
    // What Qt says when the disk is full as the text is written.
    EXPECT_FALSE(
        saveWhileTheProgramEnds(root, *disk, docstash::FileError{ENOSPC, QStringLiteral("Unknown error")}));
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileText(temp.filePath(QStringLiteral("state/") + kept.constFirst())), "1 + 1 + 2");
    EXPECT_EQ(fileText(documentPath(*root.storageController().currentEntryID())), "1 + 1");
    const QString notice = root.mainWindow().notice();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Not saved: the documents folder"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("is full"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("Unknown error")));
}

// A long document goes into the editor a part at a time; what is typed and pasted meanwhile, at the
// caret (which stands for the end of the document), goes in at once, without waiting for the rest of
// the document, and is saved with it: once the document is in, and at quitting before that. When the
// program's end comes first, while the keys go in, or while that save is written and fails, the last
// resort's copy holds what went in. The document as it is on disk is never copied.
TEST_F(LastResortTest, WhatIsTypedWhileALongDocumentLoadsIsSavedWithIt)
{
    QByteArray document;
    for (int i = 0; document.size() <= 2 * 1024 * 1024; ++i)
        document += QByteArray::number(i % 1000) + " + 1 // a line of the document\n";
    document += "x = 4";
    const QByteArray typed = document + "2\nx * 3";
    enum class End {
        AfterLoading,
        QuitWhileLoading,
        QuitWhoseSaveFails,
        BeforeAnySave,
        BeforeAnySaveWithNothingTyped,
        WhileTheKeysGoIn,
        QuitWithKeysThatNeedAllOfIt,
    };
    const struct {
        const char *name;
        End end;
        QByteArray saved;
        QByteArray kept; // the last resort's copy; none when empty
    } rows[] = {
        {"saved once the document is in", End::AfterLoading, typed, {}},
        {"saved at quitting, while it goes in", End::QuitWhileLoading, typed, {}},
        {"the program ends while that save fails", End::QuitWhoseSaveFails, document, typed},
        {"the program ends before it saves", End::BeforeAnySave, document, typed},
        {"the program ends before it saves, with nothing typed",
         End::BeforeAnySaveWithNothingTyped,
         document,
         {}},
        {"the program ends while the keys go in, typed at its end and then at its start",
         End::WhileTheKeysGoIn, document, "2\nx * 3" + document + "7"},
        {"saved at quitting, then again with the keys that wait for all of it",
         End::QuitWithKeysThatNeedAllOfIt,
         typed + "9",
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), document));
        ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("state"))).removeRecursively());
        const auto disk = std::make_shared<ObservedFileAccess>();
        ZaltApp root(optionsOn(disk));
        root.settings().setHasLaunchedBefore(true);
        AppDelegate delegate(root);
        delegate.applicationWillFinishLaunching();
        CalculatorView *view = root.mainWindow().calculatorView();
        ASSERT_TRUE(waitUntil([&] { return view->isLoading() && root.appController().autosaveTimer(); }));
        root.appController().autosaveTimer()->stop();

        QTextEdit *editor = view->textView();
        int changes = 0;
        if (row.end == End::WhileTheKeysGoIn) {
            QTest::keyClicks(editor, QStringLiteral("7"));
            view->setCursorLocation(0);
            // The end comes as the paste goes in: what went in before it is kept, whatever is
            // still to come.
            QObject::connect(editor->document(), &QTextDocument::contentsChange, view, [&] {
                if (++changes == 3)
                    root.appController().lastResortSave();
            });
        }
        if (row.end != End::BeforeAnySaveWithNothingTyped) {
            QTest::keyClicks(editor, QStringLiteral("2"));
            QTest::keyClick(editor, Qt::Key_Return);
            QGuiApplication::clipboard()->setText(QStringLiteral("x * 3"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("0"));
            QTest::keyClick(editor, Qt::Key_Backspace);
            if (row.end == End::QuitWithKeysThatNeedAllOfIt) {
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(editor, QStringLiteral("9"));
            }
            // In with the next part.
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(view->isLoading());
        std::future<void> lastResort;
        switch (row.end) {
        case End::AfterLoading:
            ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }, 60000));
            root.appController().autosaveTimerDing();
            ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));
            break;
        case End::QuitWhileLoading:
            delegate.applicationWillTerminate();
            EXPECT_TRUE(view->isLoading()) << "saved without the rest of the document in the editor";
            break;
        case End::QuitWhoseSaveFails:
            disk->duringWrite = [&] {
                disk->failure = docstash::FileError{ENOSPC, QStringLiteral("Unknown error")};
                lastResort = std::async(std::launch::async, [&] { root.appController().lastResortSave(); });
                lastResort.wait_for(std::chrono::milliseconds(300));
            };
            delegate.applicationWillTerminate();
            ASSERT_TRUE(lastResort.valid());
            lastResort.wait();
            break;
        case End::BeforeAnySave:
        case End::BeforeAnySaveWithNothingTyped:
            root.appController().lastResortSave();
            break;
        case End::WhileTheKeysGoIn:
            ASSERT_GE(changes, 3);
            break;
        case End::QuitWithKeysThatNeedAllOfIt: {
            std::optional<bool> loadingAtFirstSave;
            disk->duringWrite = [&] { loadingAtFirstSave = view->isLoading(); };
            delegate.applicationWillTerminate();
            EXPECT_EQ(loadingAtFirstSave, true) << "the first save waited for the rest of the document";
            break;
        }
        }
        EXPECT_TRUE(fileText(documentPath(kIdA)) == row.saved);
        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), row.kept.isEmpty() ? 0 : 1);
        if (!row.kept.isEmpty()) {
            EXPECT_TRUE(fileText(temp.filePath(QStringLiteral("state/") + kept.constFirst())) == row.kept);
        }
    }
}

// Whatever leaves a long document while it still goes in (New Calculation, another document from the
// list, an opened file, quitting, the program's end), and whatever caret key came before the typing,
// the keys typed are in the saved document or in the copy of unsaved text, exactly once, where they
// were typed: the caret stands at the end of the document while it goes in.
TEST_F(LastResortTest, KeysTypedIntoALongDocumentStillGoingInSurviveWhateverLeavesIt)
{
    QByteArray document;
    for (int i = 0; document.size() <= 700 * 1024; ++i)
        document += QByteArray::number(i % 1000) + " + 1 // a line of the document\n";
    document += "x = 4";
    const QByteArray typed = "5 * 9";
    const qsizetype lastLine = document.lastIndexOf('\n') + 1;
    const QByteArray atEnd = document + typed;
    const struct {
        const char *name;
        std::optional<QKeyCombination> key;
        QByteArray expected;
    } carets[] = {
        {"no caret key", std::nullopt, atEnd},
        {"Ctrl+End", QKeyCombination(Qt::ControlModifier, Qt::Key_End), atEnd},
        {"Ctrl+Home", QKeyCombination(Qt::ControlModifier, Qt::Key_Home), typed + document},
        {"Home", QKeyCombination(Qt::Key_Home), document.left(lastLine) + typed + document.mid(lastLine)},
        {"Page Down", QKeyCombination(Qt::Key_PageDown), atEnd},
    };
    enum class Leave { NewCalculation, AnotherDocument, OpenedFile, Quit, ProgramEnds };
    const struct {
        const char *name;
        Leave leave;
    } leaves[] = {
        {"New Calculation", Leave::NewCalculation}, {"another document", Leave::AnotherDocument},
        {"an opened file", Leave::OpenedFile},      {"quitting", Leave::Quit},
        {"the program's end", Leave::ProgramEnds},
    };
    const QString kIdB = QStringLiteral("1B2C3D4E-5F60-4B7C-8D9E-0F1A2B3C4D5E");
    ASSERT_TRUE(temp.write(QStringLiteral("opened.zalt"), "3 * 3"));
    for (const auto &leave : leaves) {
        for (const auto &caret : carets) {
            SCOPED_TRACE(std::string(leave.name) + ", " + caret.name);
            ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("store"))).removeRecursively());
            ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("state"))).removeRecursively());
            ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdB + QStringLiteral(".txt"), "2 + 2"));
            QFile older(documentPath(kIdB));
            ASSERT_TRUE(older.open(QIODevice::ReadWrite));
            ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
            older.close();
            ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), document));
            const auto disk = std::make_shared<ObservedFileAccess>();
            ZaltApp root(optionsOn(disk));
            root.settings().setHasLaunchedBefore(true);
            AppDelegate delegate(root);
            bool storeReady = false;
            QObject::connect(&root.appController(), &AppController::storeReady, [&] { storeReady = true; });
            delegate.applicationWillFinishLaunching();
            CalculatorView *view = root.mainWindow().calculatorView();
            ASSERT_TRUE(waitUntil([&] { return view->isLoading() && storeReady; }));
            root.appController().autosaveTimer()->stop();
            ASSERT_EQ(root.storageController().currentEntryID(), kIdA);

            QTextEdit *editor = view->textView();
            if (caret.key)
                QTest::keyClick(editor, caret.key->key(), caret.key->keyboardModifiers());
            QTest::keyClicks(editor, QString::fromUtf8(typed));
            ASSERT_TRUE(view->isLoading());
            switch (leave.leave) {
            case Leave::NewCalculation:
                root.appController().mainWindowControllerAddClicked();
                break;
            case Leave::AnotherDocument: {
                root.appController().mainWindowControllerListClicked(nullptr);
                zaltview::FilterableListView &list = *root.popupListController().filterableListView();
                DocumentListController &documents = root.documentListController();
                for (int row = 0; row < documents.filterableListItemsCount(); ++row) {
                    if (documents.filterableListItem(row).id == kIdB)
                        documents.filterableListSelectItem(list, row);
                }
                ASSERT_EQ(view->text(), QStringLiteral("2 + 2"));
                break;
            }
            case Leave::OpenedFile:
                delegate.openFile(temp.filePath(QStringLiteral("opened.zalt")));
                ASSERT_EQ(view->text(), QStringLiteral("3 * 3"));
                break;
            case Leave::Quit:
                delegate.applicationWillTerminate();
                break;
            case Leave::ProgramEnds:
                root.appController().lastResortSave();
                break;
            }

            const bool kept = leave.leave == Leave::ProgramEnds;
            EXPECT_TRUE(fileText(documentPath(kIdA)) == (kept ? document : caret.expected));
            const QStringList keptFiles = this->keptFiles();
            EXPECT_EQ(keptFiles.size(), kept ? 1 : 0);
            if (kept && keptFiles.size() == 1) {
                EXPECT_TRUE(fileText(temp.filePath(QStringLiteral("state/") + keptFiles.constFirst())) ==
                            caret.expected);
            }
            // Nowhere else.
            const QStringList stored =
                QDir(temp.filePath(QStringLiteral("store"))).entryList({"*.txt"}, QDir::Files);
            for (const QString &name : stored) {
                if (name != kIdA + QStringLiteral(".txt")) {
                    EXPECT_FALSE(fileText(temp.filePath(QStringLiteral("store/") + name)).contains(typed))
                        << name.toStdString();
                }
            }
        }
    }
}

// A long paste goes in as a long document does, a part at a time: whatever leaves the document while
// it goes in (New Calculation, quitting, the program's end), the whole paste and what was typed after
// it are in the saved document or in the copy of unsaved text, exactly once, where they were put.
TEST_F(LastResortTest, ALongPasteAndWhatIsTypedAfterItSurviveWhateverLeavesTheDocument)
{
    const QByteArray document = "1 + 1\n2 + 2";
    QByteArray pasted;
    for (int i = 0; pasted.size() <= 700 * 1024; ++i)
        pasted += QByteArray::number(i % 1000) + " * 2 // a pasted line\n";
    const QByteArray typed = "5 * 9";
    // Between the two lines.
    const QByteArray expected = "1 + 1\n" + pasted + typed + "\n2 + 2";
    enum class Leave { NewCalculation, Quit, ProgramEnds };
    const struct {
        const char *name;
        Leave leave;
    } leaves[] = {
        {"New Calculation", Leave::NewCalculation},
        {"quitting", Leave::Quit},
        {"the program's end", Leave::ProgramEnds},
    };
    for (const auto &leave : leaves) {
        SCOPED_TRACE(leave.name);
        ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("store"))).removeRecursively());
        ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("state"))).removeRecursively());
        ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), document));
        const auto disk = std::make_shared<ObservedFileAccess>();
        ZaltApp root(optionsOn(disk));
        root.settings().setHasLaunchedBefore(true);
        AppDelegate delegate(root);
        bool storeReady = false;
        QObject::connect(&root.appController(), &AppController::storeReady, [&] { storeReady = true; });
        delegate.applicationWillFinishLaunching();
        CalculatorView *view = root.mainWindow().calculatorView();
        ASSERT_TRUE(waitUntil([&] { return view->text() == QString::fromUtf8(document) && storeReady; }));
        root.appController().autosaveTimer()->stop();

        QTextEdit *editor = view->textView();
        view->setCursorLocation(6);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(view->isLoading()) << "the paste went in at once";
        QTest::keyClicks(editor, QString::fromUtf8(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // In with the next part.
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        switch (leave.leave) {
        case Leave::NewCalculation:
            root.appController().mainWindowControllerAddClicked();
            break;
        case Leave::Quit:
            delegate.applicationWillTerminate();
            break;
        case Leave::ProgramEnds:
            root.appController().lastResortSave();
            break;
        }
        const bool kept = leave.leave == Leave::ProgramEnds;
        EXPECT_TRUE(fileText(documentPath(kIdA)) == (kept ? document : expected));
        const QStringList keptFiles = this->keptFiles();
        ASSERT_EQ(keptFiles.size(), kept ? 1 : 0);
        if (kept) {
            EXPECT_TRUE(fileText(temp.filePath(QStringLiteral("state/") + keptFiles.constFirst())) ==
                        expected);
        }
    }
}

// Keys typed and pasted while the store still reads its folder (held here in the read of the latest
// document) are never lost to that document. Quitting once the store is ready saves them as a new
// document; quitting before, after a moment's wait for the store, keeps them in a file of unsaved
// text. The document on disk is never changed or copied, and with nothing typed nothing is kept.
// When the display has gone the event loop must not turn (its next turn would end the process): the
// text is kept at once, without the wait.
TEST_F(LastResortTest, WhatIsTypedBeforeTheDocumentsAreListedIsSavedOrKept)
{
    using Leaving = AppController::Leaving;
    const QByteArray document = "1 + 1\n2 + 2";
    const QByteArray typed = "12 * 3\nx * 2";
    const struct {
        const char *name;
        bool typing;
        bool storeReadyFirst;
        Leaving leaving;
    } rows[] = {
        {"the store gets ready, then the program quits", true, true, Leaving::withEventLoop},
        {"the program quits while the store reads", true, false, Leaving::withEventLoop},
        {"the program quits while the store reads, with nothing typed", false, false, Leaving::withEventLoop},
        {"the display goes away once the store is ready", true, true, Leaving::withoutEventLoop},
        {"the display goes away while the store reads", true, false, Leaving::withoutEventLoop},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("store"))).removeRecursively());
        ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("state"))).removeRecursively());
        ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), document));
        const auto disk = std::make_shared<ObservedFileAccess>();
        disk->hold(kIdA + QStringLiteral(".txt"));
        // Also when the row fails: a held read would keep the program's threads from ending.
        const auto openAtEnd = qScopeGuard([&] { disk->open(); });
        ZaltApp root(optionsOn(disk));
        root.settings().setHasLaunchedBefore(true);
        AppDelegate delegate(root);
        delegate.applicationWillFinishLaunching();
        ASSERT_TRUE(disk->waitUntilHeld());
        CalculatorView *view = root.mainWindow().calculatorView();
        if (row.typing) {
            QTextEdit *editor = view->textView();
            QTest::keyClicks(editor, QStringLiteral("12 * 3"));
            QTest::keyClick(editor, Qt::Key_Return);
            QGuiApplication::clipboard()->setText(QStringLiteral("x * 2"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        }
        if (row.storeReadyFirst) {
            disk->open();
            ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
            root.appController().autosaveTimer()->stop();
            QCoreApplication::processEvents();
            EXPECT_EQ(view->text(), QString::fromUtf8(typed));
        }
        bool eventLoopTurned = false;
        QTimer::singleShot(0, &delegate, [&] { eventLoopTurned = true; });
        delegate.applicationWillTerminate(row.leaving);
        // Waiting for the store turns it.
        EXPECT_EQ(eventLoopTurned,
                  row.leaving == Leaving::withEventLoop && row.typing && !row.storeReadyFirst);
        disk->open();

        EXPECT_EQ(fileText(documentPath(kIdA)), document);
        QStringList others = QDir(temp.filePath(QStringLiteral("store"))).entryList({"*.txt"}, QDir::Files);
        others.removeOne(kIdA + QStringLiteral(".txt"));
        ASSERT_EQ(others.size(), row.storeReadyFirst ? 1 : 0);
        if (row.storeReadyFirst) {
            EXPECT_EQ(fileText(temp.filePath(QStringLiteral("store/") + others.constFirst())), typed);
        }
        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), row.typing && !row.storeReadyFirst ? 1 : 0);
        if (!kept.isEmpty()) {
            EXPECT_EQ(fileText(temp.filePath(QStringLiteral("state/") + kept.constFirst())), typed);
        }
    }
}

// Documents people paste or sync into a notepad, opened as the program opens the latest document of
// its folder: a file that holds no text is named in the window and left out; one long line (of words,
// of a sum) and a million short lines are shown whole, with what each line shows. No file is ever
// written: not by the autosave, not at quitting.
TEST_F(ZaltAppTest, HostileDocumentsAreShownOrNamedAndNeverWritten)
{
    const QByteArray words = QByteArray("lorem ipsum 12 dolor sit amet ").repeated(5000000 / 30);
    const QByteArray sum = QByteArray("1+").repeated(2500000) + "1";
    const QByteArray shortLines = QByteArray("2 * 3\n").repeated(1000000);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason; // null: shown
        QString lastResult;
    } rows[] = {
        {"binary data",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0\xff\xfe\x10",
                    14),
         "not UTF-8 text",
         {}},
        {"Latin-1", QByteArray("caf\xe9 5 * 3\nna\xefve 2\n"), "not UTF-8 text", {}},
        {"NUL bytes", QByteArray("5 * 3\n\0\0\0\n", 10), "binary data, not text", {}},
        {"a line of five million characters of words", words, nullptr, QString()},
        {"a sum of five million characters", sum, nullptr, QString()},
        {"a million short lines", shortLines, nullptr, QStringLiteral("6")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDir folder(temp.filePath(QStringLiteral("store")));
        ASSERT_TRUE(folder.removeRecursively());
        const QString path = documentPath(kIdA);
        ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), row.bytes));
        ZaltApp root(options());
        AppDelegate delegate(root);
        ASSERT_TRUE(launchWithoutAutosave(root, delegate));
        CalculatorView *view = root.mainWindow().calculatorView();
        ASSERT_TRUE(waitUntil(
            [&] { return !view->isLoading() && !root.zaltViewController().resultsPending(); }, 120000));

        if (row.reason) {
            const QString notice = root.mainWindow().notice();
            EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(path))) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QString::fromLatin1(row.reason))) << notice.toStdString();
            EXPECT_EQ(view->text(), QString());
            EXPECT_FALSE(root.storageController().currentEntryID().has_value());
        } else {
            EXPECT_TRUE(view->text() == QString::fromUtf8(row.bytes));
            const QStringList results = view->results();
            ASSERT_EQ(results.size(), zalt::paragraphCount(view->text()));
            EXPECT_EQ(results.constLast(), row.lastResult);
        }
        root.appController().autosaveTimerDing();
        ASSERT_TRUE(waitUntil([&] { return !root.appController().saveUnderWay(); }));
        delegate.applicationWillTerminate();
        EXPECT_TRUE(fileText(path) == row.bytes) << "the file was written";
        EXPECT_EQ(folder.entryList({QStringLiteral("*.txt")}, QDir::Files),
                  QStringList{kIdA + QStringLiteral(".txt")});
    }
}

// Deleting from the document list puts the document into the desktop's trash; where the folder has
// no trash, the person is asked first, and only a yes deletes.
TEST_F(ZaltAppTest, TheListDeletesIntoTheTrashAndAsksWhereThereIsNone)
{
    const zalttest::TemporaryDataHome dataHome(temp.path());
    ZaltApp root(options());
    AppDelegate delegate(root);
    ASSERT_TRUE(launchWithoutAutosave(root, delegate));
    CalculatorView *view = root.mainWindow().calculatorView();
    const auto newDocument = [&](const QString &text) {
        root.appController().mainWindowControllerAddClicked();
        view->setText(text);
        EXPECT_TRUE(root.appController().saveCurrentText(false));
        return *root.storageController().currentEntryID();
    };
    const QString rent = newDocument(QStringLiteral("Rent 1200"));
    const QString lunch = newDocument(QStringLiteral("Lunch 12"));
    zaltview::FilterableListView &list = *root.popupListController().filterableListView();
    const auto deleteRow = [&](const QString &id) {
        root.documentListController().reload(std::nullopt);
        for (int row = 0; row < root.documentListController().filterableListItemsCount(); ++row) {
            if (root.documentListController().filterableListItem(row).id == id)
                return root.documentListController().filterableListDeleteItem(list, row);
        }
        ADD_FAILURE() << "not listed";
    };

    deleteRow(rent);
    EXPECT_FALSE(QFileInfo::exists(documentPath(rent)));
    EXPECT_EQ(fileText(dataHome.trashFolder() + "/files/" + rent + ".txt"), "Rent 1200");

    // From the keyboard: the list opens on the document shown, and Delete in the list (Tab leads
    // there from the search field) moves it to the trash.
    const QString taxi = newDocument(QStringLiteral("Taxi 30"));
    root.appController().mainWindowControllerListClicked(root.mainWindow().listButton());
    QWidget *listWindow = root.popupListController().zaltListWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(listWindow));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), root.popupListController().filterableListView()->listView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(documentPath(taxi)));
    EXPECT_EQ(fileText(dataHome.trashFolder() + "/files/" + taxi + ".txt"), "Taxi 30");
    EXPECT_FALSE(root.storageController().currentEntryID().has_value());
    EXPECT_TRUE(view->text().isEmpty());
    root.popupListController().close();
    EXPECT_EQ(root.storageController().docstash()->getContentsFor(lunch), QStringLiteral("Lunch 12"));
    root.storageController().open(lunch);

    // No trash can be had; the question names the document and its folder, and no keeps it.
    ASSERT_TRUE(temp.write("blocked", "a file, not a folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("blocked/data"))));
    // Clicks the button of the question to come that `pick` chooses, keeping the question.
    const auto answer = [](std::function<QAbstractButton *(QMessageBox &)> pick, QString *question) {
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *question = box->text();
            pick(*box)->click();
        });
    };
    QString asked;
    answer([](QMessageBox &box) { return box.button(QMessageBox::Cancel); }, &asked);
    deleteRow(lunch);
    EXPECT_TRUE(asked.contains(QStringLiteral("Lunch 12"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(temp.filePath(QStringLiteral("store")))));
    EXPECT_EQ(fileText(documentPath(lunch)), "Lunch 12");
    EXPECT_EQ(root.storageController().currentEntryID(), lunch);
    EXPECT_EQ(view->text(), QStringLiteral("Lunch 12"));

    answer(
        [](QMessageBox &box) {
            const QList<QAbstractButton *> buttons = box.buttons();
            return *std::find_if(buttons.begin(), buttons.end(), [&](QAbstractButton *button) {
                return box.buttonRole(button) == QMessageBox::DestructiveRole;
            });
        },
        &asked);
    deleteRow(lunch);
    EXPECT_FALSE(QFileInfo::exists(documentPath(lunch)));
    EXPECT_EQ(root.storageController().currentEntryID(), std::nullopt);
    EXPECT_EQ(view->text(), QString());
}

} // namespace

namespace {

QStringList actionTitles(const QMenu &menu)
{
    QStringList titles;
    for (const QAction *action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

TEST_F(ZaltAppTest, TheMenusCarryTheirCommands)
{
    ZaltApp root(options());
    root.appController();
    EXPECT_EQ(root.exportMenu().title(), QStringLiteral("Export Menu"));
    EXPECT_EQ(actionTitles(root.exportMenu()),
              QStringList({"Export\tCtrl+S", "Copy to Clipboard", "Print\tCtrl+P"}));
    EXPECT_EQ(root.mainWindowController().exportMenu(), &root.exportMenu());
    EXPECT_EQ(root.menubarMenu().title(), QStringLiteral("MenuBar Menu"));
    EXPECT_EQ(actionTitles(root.menubarMenu()),
              QStringList({"Import", "Export", "Print", "Copy to Clipboard", "-", "Docs", "Preferences",
                           "Check for Updates", "-", "Quit"}));

    // "Copy to Clipboard" copies the text with its results.
    root.zaltEngine()->buildZaltWorker(true, std::nullopt);
    CalculatorView *view = root.mainWindow().calculatorView();
    view->setText(QStringLiteral("2 + 2"));
    ASSERT_TRUE(waitUntil([&] { return view->results() == QStringList({"4"}); }));
    root.exportMenu().actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->textWithResults());
}

TEST_F(ZaltAppTest, TheWindowMenuHoldsTheTrayCommandsWithTheirShortcuts)
{
    ZaltApp root(options());
    root.appController();
    QStringList items;
    for (const QAction *action : root.windowMenu().actions()) {
        items << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + u' ' + action->shortcut().toString(QKeySequence::PortableText));
    }
    EXPECT_EQ(items, QStringList({"New Calculation Ctrl+N", "All Calculations Ctrl+L", "Import… Ctrl+O",
                                  "Export… Ctrl+S", "Print… Ctrl+P", "Copy to Clipboard ", "-",
                                  "Copy Result Ctrl+Shift+C", "Parentheses Ctrl+(",
                                  "Delete All Ctrl+Shift+Del", "-", "Docs F1", "Preferences… Ctrl+,",
                                  "Check for Updates… ", "-", "Close Window Ctrl+W", "Quit Ctrl+Q"}));
    // Shown from the gear and from a right click on the window's bars.
    EXPECT_EQ(root.mainWindow().contextMenu(), &root.windowMenu());

    // The calculator's commands join it in one call, before the help commands, shortcuts and all.
    QAction parentheses(QStringLiteral("Parentheses"));
    parentheses.setShortcut(QKeySequence(QStringLiteral("Ctrl+(")));
    QAction deleteAll(QStringLiteral("Delete All"));
    root.windowMenu().addGroup({&parentheses, &deleteAll});
    const QList<QAction *> actions = root.windowMenu().actions();
    const qsizetype at = actions.indexOf(&parentheses);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(actions[at - 1]->isSeparator());
    EXPECT_EQ(actions[at + 1], &deleteAll);
    EXPECT_TRUE(actions[at + 2]->isSeparator());
    EXPECT_EQ(actions[at + 3]->text(), QStringLiteral("Docs"));
    EXPECT_TRUE(root.mainWindow().actions().contains(&parentheses));

    // In the window's theme.
    root.settings().setNightTheme(true);
    root.appController().applyTheme();
    EXPECT_TRUE(root.windowMenu().styleSheet().contains(QStringLiteral("#2a2b30")));
    EXPECT_TRUE(root.exportMenu().styleSheet().contains(QStringLiteral("#2a2b30")));
    root.settings().setNightTheme(false);
    root.appController().applyTheme();
    EXPECT_TRUE(root.windowMenu().styleSheet().contains(QStringLiteral("#ffffff")));
}

TEST_F(ZaltAppTest, TheWindowMenusCalculatorCommandsActOnTheWindowsCalculation)
{
    ZaltApp root(options());
    root.appController();
    root.zaltEngine()->buildZaltWorker(true, std::nullopt);
    CalculatorView *view = root.mainWindow().calculatorView();
    const auto item = [&](const QString &title) -> QAction * {
        for (QAction *action : root.windowMenu().actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    };
    for (const char *title : {"Copy Result", "Parentheses", "Delete All"}) {
        SCOPED_TRACE(title);
        QAction *action = item(QString::fromLatin1(title));
        ASSERT_NE(action, nullptr);
        // The window carries the key, so that it works wherever the focus is in the window.
        EXPECT_TRUE(root.mainWindow().actions().contains(action));
    }
    // Both spellings of the parentheses key.
    EXPECT_TRUE(item(QStringLiteral("Parentheses"))
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_9)));

    view->setText(QStringLiteral("3 * 3"));
    ASSERT_TRUE(waitUntil([&] { return view->results() == QStringList({"9"}); }));
    view->setCursorLocation(5);
    QGuiApplication::clipboard()->clear();
    item(QStringLiteral("Copy Result"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9"));
    view->setSelectedRange({0, 1});
    item(QStringLiteral("Parentheses"))->trigger();
    EXPECT_EQ(view->text(), QStringLiteral("(3) * 3"));
    item(QStringLiteral("Delete All"))->trigger();
    EXPECT_EQ(view->text(), QString());
    view->textView()->undo();
    EXPECT_EQ(view->text(), QStringLiteral("(3) * 3"));
}

TEST_F(ZaltAppTest, WhatIsCopiedExportedOrPrintedRightAfterTypingHoldsTheResultsOfTheTypedText)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    MainWindow &window = root.mainWindow();
    ASSERT_TRUE(bringUp(window));
    CalculatorView *view = window.calculatorView();
    QWidget *keyboard = view->textView();
    const QString exported = temp.filePath(QStringLiteral("exported.zalt"));
    QString printed;

    struct Row {
        const char *command;
        std::function<void()> give;
        std::function<QString()> received;
        QString expected;
    };
    const Row rows[] = {
        {"Copy Result from the keyboard",
         [&] { QTest::keyClick(keyboard, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); },
         [] { return QGuiApplication::clipboard()->text(); }, QStringLiteral("5")},
        {"Ctrl+A, Ctrl+C",
         [&] {
             QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(keyboard, Qt::Key_C, Qt::ControlModifier);
         },
         [] { return QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts).constLast(); },
         QString::fromUtf8("2 + 2+1\u00A0=\u00A05")},
        {"Copy to Clipboard", [&] { root.applicationActions().copyToClipboard(); },
         [] { return QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts).constLast(); },
         QString::fromUtf8("2 + 2+1\u00A0=\u00A05")},
        {"Print",
         [&] {
             root.zaltViewController().runPrintJob = [&](zaltbridge::ZaltViewController::PrintJob &job) {
                 printed =
                     job.view->results().constLast() + QStringLiteral(" / ") + job.operation->totalLine();
             };
             root.applicationActions().printContents();
         },
         [&] { return printed; }, QStringLiteral("5 / Total: 60,305")},
        {"Export",
         [&] {
             root.applicationActions().exportToFile();
             root.savePanel().selectFile(exported);
             static_cast<QDialog &>(root.savePanel()).accept();
         },
         [&] {
             QFile file(exported);
             if (!file.open(QIODevice::ReadOnly))
                 return QString();
             return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).constLast();
         },
         QString::fromUtf8("2 + 2+1\u00A0=\u00A05")},
    };
    // A document of some length, whose last line is edited.
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(QStringLiteral("%1 * 3").arg(i));
    lines.append(QStringLiteral("2 + 2"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        view->setText(lines.join(u'\n'));
        ASSERT_TRUE(waitUntil([&] { return !root.zaltViewController().resultsPending(); }));
        ASSERT_EQ(view->results().constLast(), QStringLiteral("4"));
        QGuiApplication::clipboard()->setText(QStringLiteral("4"));
        QFile::remove(exported);

        view->setCursorLocation(view->text().size());
        QTest::keyClicks(keyboard, QStringLiteral("+1"));
        row.give();
        ASSERT_TRUE(waitUntil([&] { return !root.zaltViewController().resultsPending(); }));
        zalttest::processEvents();
        EXPECT_EQ(row.received(), row.expected);
    }
}

// The most contrasting pixel of the rim of a round image in its own colours (a window button), drawn
// on `background`.
double rimContrast(const QIcon &image, QSize size, const QColor &background)
{
    QImage drawn(size, QImage::Format_ARGB32);
    drawn.fill(background);
    {
        QPainter painter(&drawn);
        image.paint(&painter, QRect(QPoint(), size));
    }
    const QPointF center(size.width() * 0.5, size.height() * 0.5);
    const qreal outer = size.width() * 0.5 - 1;
    double most = 1;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const qreal distance = std::hypot(x + 0.5 - center.x(), y + 0.5 - center.y());
            if (distance >= outer - 1 && distance <= outer)
                most = std::max(most, contrastRatio(drawn.pixelColor(x, y), background));
        }
    }
    return most;
}

TEST_F(ZaltAppTest, TextsReadAtFourAndAHalfToOneAndIconsAtThreeInBothThemes)
{
    ZaltApp root(options());
    root.appController();
    root.zaltEngine()->buildZaltWorker(true, std::nullopt);
    MainWindow &window = root.mainWindow();
    window.show();
    CalculatorView *view = window.calculatorView();
    view->setText(QStringLiteral("1200 + 34\n5 * 8"));
    ASSERT_TRUE(
        waitUntil([&] { return window.totalText().value_or(QString()).contains(QStringLiteral("274")); }));

    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night theme" : "light theme");
        root.settings().setNightTheme(night);
        root.appController().applyTheme();
        zalttest::processEvents();
        const QColor background = view->backgroundColor();
        ASSERT_EQ(background, night ? QColor(0x21, 0x22, 0x26) : QColor(Qt::white));
        // As the themes give the colours.
        EXPECT_GE(contrastRatio(view->theme()->resultColor, background), 4.5);
        EXPECT_GE(contrastRatio(window.totalResultView()->textColor(), background), 4.5);
        EXPECT_GE(contrastRatio(window.messageTextField()->palette().color(QPalette::WindowText), background),
                  4.5);
        EXPECT_GE(contrastRatio(window.titleTextField()->palette().color(QPalette::WindowText), background),
                  4.5);
        // The notice on its band, and its text selected.
        const QPalette notice = window.noticeField()->palette();
        EXPECT_GE(contrastRatio(notice.color(QPalette::WindowText), notice.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrastRatio(notice.color(QPalette::HighlightedText), notice.color(QPalette::Highlight)),
                  4.5);
        // The bar buttons' images at rest, and the rims of the window buttons in their own colours.
        for (const ImageButton *button :
             {window.addButton(), window.listButton(), window.settingsButton(), window.exportButton()}) {
            ASSERT_TRUE(button->colorScheme().has_value());
            EXPECT_GE(contrastRatio(button->colorScheme()->defaultColor, background), 3.0)
                << button->colorScheme()->defaultColor.name().toStdString();
        }
        for (const ImageButton *button : {window.closeButton(), window.hideButton(), window.expandButton()})
            EXPECT_GE(rimContrast(button->image(), button->sizeHint(), background), 3.0);

        // As the window shows them: the inkiest pixel of each result and of the total line.
        const QImage shot = window.grab().toImage();
        QList<QWidget *> texts{window.totalResultView()};
        for (zaltview::ResultView *result : view->resultViewController()->visibleResultViews())
            texts.append(result);
        ASSERT_EQ(texts.size(), 3);
        for (const QWidget *text : std::as_const(texts)) {
            const QRect area(text->mapTo(&window, QPoint(0, 0)), text->size());
            double inkiest = 1;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    inkiest = std::max(inkiest, contrastRatio(shot.pixelColor(x, y), background));
            }
            EXPECT_GE(inkiest, 4.5) << text->metaObject()->className() << " at " << area.x() << ','
                                    << area.y();
        }
        // A result kept from an earlier text while its own is on its way is drawn faded, and reads at 3.
        for (zaltview::ResultView *result : view->resultViewController()->visibleResultViews()) {
            result->setOutdated(true);
            const QRect area(result->mapTo(&window, QPoint(0, 0)), result->size());
            const QImage faded = window.grab().toImage();
            double inkiest = 1;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    inkiest = std::max(inkiest, contrastRatio(faded.pixelColor(x, y), background));
            }
            EXPECT_GE(inkiest, 3.0) << "an outdated result at " << area.x() << ',' << area.y();
            result->setOutdated(false);
        }
    }
}

TEST_F(ZaltAppTest, AWindowWithoutTrayQuitsFromTheKeyboardAndWhenClosed)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    int quits = 0;
    root.windowModeController().quit = [&] { ++quits; };
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    ASSERT_EQ(root.appController().mode(), AppController::AppMode::Dock);
    MainWindow &window = root.mainWindow();

    ASSERT_TRUE(bringUp(window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    // Nothing would bring a closed window back: closing it quits too.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(quits, 2);
    ASSERT_TRUE(bringUp(window));
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(quits, 3);

    // The other shortcuts reach their commands.
    ASSERT_TRUE(bringUp(window));
    CalculatorView *view = window.calculatorView();
    view->setText(QStringLiteral("6 * 7"));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(view->text().isEmpty());
    EXPECT_EQ(root.storageController().docstash()->allEntries().size(), 1);
    // Export proposes the document's title in the program's file folder, not where it was started.
    view->setText(QStringLiteral("Tip 15% of 80\n"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(root.savePanel().isVisible());
    EXPECT_EQ(root.savePanel().selectedFiles(),
              QStringList{QDir(temp.path()).filePath(QStringLiteral("Tip 15% of 80.zalt"))});
    root.savePanel().reject();
    ASSERT_TRUE(bringUp(window));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(root.openPanel().isVisible());
    EXPECT_EQ(root.openPanel().directory(), QDir(temp.path()));
    root.openPanel().reject();
}

// Every command of the window has a way from the keyboard: F10 opens the window's menu with its
// first command chosen, and the arrow keys reach every command in it; the menu key and Shift+F10 open
// it outside the text, and in the text the calculator's own menu, which offers the window's as a
// submenu; the commands that have keys take them; Ctrl+Tab leads out of the text, and Tab from there
// reaches every button of the window and the total line, which Space presses.
TEST_F(ZaltAppTest, EveryCommandOfTheWindowHasAKeyboardPath)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    root.windowModeController().quit = [] {};
    QList<QUrl> opened;
    root.applicationActions().openUrl = [&](const QUrl &url) { opened << url; };
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return root.appController().autosaveTimer() != nullptr; }));
    MainWindow &window = root.mainWindow();
    ASSERT_TRUE(bringUp(window));
    CalculatorView *view = window.calculatorView();
    QWidget *editor = view->textView();
    // A line with a result under the caret, so that every command of the menu can act.
    view->setText(QStringLiteral("2 + 2"));
    ASSERT_TRUE(waitUntil([&] { return view->results() == QStringList{QStringLiteral("4")}; }));
    view->setCursorLocation(5);
    WindowMenu &menu = root.windowMenu();
    const auto shown = [](QMenu &opened) { return waitUntil([&] { return opened.isVisible(); }); };
    // Escape closes a menu, and the keys go to the window again.
    const auto close = [&](QMenu &opened) {
        QTest::keyClick(&opened, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !opened.isVisible(); }));
        EXPECT_TRUE(bringUp(window));
    };
    const auto firstCommand = [&] {
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator())
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };

    // F10, and the arrow keys through the whole menu.
    QTest::keyClick(editor, Qt::Key_F10);
    ASSERT_TRUE(shown(menu));
    EXPECT_EQ(menu.activeAction(), firstCommand());
    QSet<QAction *> reached;
    for (qsizetype step = 0; step <= menu.actions().size(); ++step) {
        reached.insert(menu.activeAction());
        QTest::keyClick(&menu, Qt::Key_Down);
    }
    close(menu);
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(reached.contains(action))
                << action->text().toStdString() << " is out of the keys' way";
        }
    }

    // In the text, the menu key and Shift+F10 open the calculator's menu, with the window's inside.
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    for (const bool menuKey : {true, false}) {
        SCOPED_TRACE(menuKey ? "the menu key" : "Shift+F10");
        editor->setFocus();
        if (menuKey) {
            // As the window system hands the key over: a context menu asked for from the keyboard.
            const QPoint at = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, editor->mapToGlobal(at));
            QCoreApplication::sendEvent(editor, &event);
        } else {
            QTest::keyClick(editor, Qt::Key_F10, Qt::ShiftModifier);
        }
        ASSERT_TRUE(waitUntil([&] { return popup() != nullptr; }));
        QMenu *calculatorMenu = popup();
        EXPECT_NE(calculatorMenu, &menu);
        EXPECT_TRUE(calculatorMenu->actions().contains(menu.menuAction()));
        close(*calculatorMenu);

        // Outside the text: the window's menu.
        window.settingsButton()->setFocus();
        if (menuKey) {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(),
                                    window.settingsButton()->mapToGlobal(QPoint()));
            QCoreApplication::sendEvent(window.settingsButton(), &event);
        } else {
            QTest::keyClick(window.settingsButton(), Qt::Key_F10, Qt::ShiftModifier);
        }
        ASSERT_TRUE(shown(menu));
        EXPECT_EQ(menu.activeAction(), firstCommand());
        close(menu);
    }

    // Commands with keys of their own.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F1);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://zalt.app/docs/"))});
    QWidget *preferences = root.preferencesWindowController().window();
    QTest::keyClick(editor, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferences));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preferences, Qt::Key_Escape);
    EXPECT_FALSE(preferences->isVisible());
    ASSERT_TRUE(bringUp(window));
    QWidget *list = root.popupListController().zaltListWindow();
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return list->isVisible(); }));
    root.popupListController().close();
    ASSERT_TRUE(bringUp(window));

    // Out of the text and round the window: every button, the total line and the notice, back to the
    // text. Each shows that it has the focus: it looks other than it does without.
    window.showNotice(QStringLiteral("Not saved: a notice to reach. Click to try now."));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QHash<QWidget *, QImage> focused;
    for (int step = 0; step < 20 && QApplication::focusWidget() != editor; ++step) {
        focused.insert(QApplication::focusWidget(), QApplication::focusWidget()->grab().toImage());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(view->text(), QStringLiteral("2 + 2")) << "Ctrl+Tab typed into the text";
    QList<QWidget *> controls{window.totalResultView(), window.noticeField()};
    for (ImageButton *button : window.findChildren<ImageButton *>())
        controls.append(button);
    EXPECT_EQ(controls.size(), 9);
    for (QWidget *control : std::as_const(controls))
        EXPECT_TRUE(focused.contains(control)) << control->metaObject()->className() << " is out of reach";
    for (auto it = focused.cbegin(); it != focused.cend(); ++it)
        EXPECT_NE(it.key()->grab().toImage(), it.value())
            << it.key()->metaObject()->className() << " does not show the focus";
    window.hideNotice();
    // Back the other way, the list button comes before the text; Space presses it.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), window.listButton());
    QTest::keyClick(window.listButton(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return list->isVisible(); }));
    root.popupListController().close();

    // A document the keyboard asked for, new or picked from the list, takes the next keys.
    ASSERT_TRUE(bringUp(window));
    window.addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.addButton(), Qt::Key_Space);
    EXPECT_TRUE(view->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7 * 6"));
    EXPECT_EQ(view->text(), QStringLiteral("7 * 6"));
    window.listButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.listButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    // The highlight starts on the document shown ("7 * 6", just saved); the one below is the one before.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(view->text(), QStringLiteral("2 + 2"));
    EXPECT_EQ(window.focusWidget(), editor);
}

// From Ctrl+L the keys alone open a document, and show where they stand from the first key: the
// search field has the keys and its ring at once, Down leads into the list (its ring) and chooses the
// next document, and Space or Return opens the row shown as chosen; a search chooses its best match.
TEST_F(ZaltAppTest, FromCtrlLTheKeysAloneOpenADocumentAndShowWhereTheyStand)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    ASSERT_TRUE(launchWithoutAutosave(root, delegate));
    MainWindow &window = root.mainWindow();
    CalculatorView *view = window.calculatorView();
    const auto newDocument = [&](const QString &text) {
        root.appController().mainWindowControllerAddClicked();
        view->setText(text);
        EXPECT_TRUE(root.appController().saveCurrentText(false));
        return *root.storageController().currentEntryID();
    };
    const QString budget = newDocument(QStringLiteral("Budget December\nrent = 1,200"));
    const QString recipe = newDocument(QStringLiteral("Recipe\n2 * 3"));
    const QString trip = newDocument(QStringLiteral("Trip to Tokyo\nbudget = 1,500"));
    ASSERT_TRUE(bringUp(window));
    QWidget *editor = view->textView();
    QWidget *listWindow = root.popupListController().zaltListWindow();
    zaltview::ZaltListView *rows = root.popupListController().filterableListView()->listView();
    const auto openList = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        return QTest::qWaitForWindowActive(listWindow) && waitUntil([&] {
                   return QApplication::focusWidget() &&
                          listWindow->isAncestorOf(QApplication::focusWidget());
               });
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // What `painter` draws of the focus of `focused`: how it looks with it, other than without.
    const auto showsTheFocus = [](QWidget *focused, QWidget *painter, QPoint at) {
        const QColor with = painter->grab().toImage().pixelColor(at);
        focused->clearFocus();
        const QColor without = painter->grab().toImage().pixelColor(at);
        focused->setFocus(Qt::OtherFocusReason);
        return with != without;
    };

    // Ctrl+L: the search field has the keys, and its row shows it; the document shown is chosen.
    ASSERT_TRUE(openList());
    QWidget *field = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(field));
    QWidget *searchRow = field->parentWidget();
    EXPECT_TRUE(showsTheFocus(field, searchRow, QPoint(searchRow->width() / 2, 0)));
    EXPECT_EQ(rows->chosenID(), trip);
    // Down leads into the list, which shows it, and chooses the next document; Space opens it.
    press(Qt::Key_Down);
    EXPECT_TRUE(rows->hasFocus());
    EXPECT_TRUE(showsTheFocus(rows, rows, QPoint(rows->width() / 2, 0)));
    EXPECT_EQ(rows->chosenID(), recipe);
    press(Qt::Key_Space);
    EXPECT_FALSE(listWindow->isVisible());
    EXPECT_EQ(root.storageController().currentEntryID(), recipe);
    EXPECT_EQ(view->text(), QStringLiteral("Recipe\n2 * 3"));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));

    // Again, with Return.
    ASSERT_TRUE(openList());
    EXPECT_EQ(rows->chosenID(), recipe);
    press(Qt::Key_Down);
    EXPECT_EQ(rows->chosenID(), budget);
    press(Qt::Key_Return);
    EXPECT_EQ(root.storageController().currentEntryID(), budget);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));

    // A search typed at once chooses the best match; Space types in the field, Return opens.
    root.storageController().open(trip);
    ASSERT_TRUE(openList());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("budget"));
    EXPECT_EQ(rows->chosenID(), budget);
    press(Qt::Key_Space);
    EXPECT_EQ(root.popupListController().filterableListView()->filterText(), QStringLiteral("budget "));
    EXPECT_TRUE(listWindow->isVisible());
    EXPECT_EQ(rows->chosenID(), budget);
    press(Qt::Key_Return);
    EXPECT_EQ(root.storageController().currentEntryID(), budget);
    EXPECT_EQ(view->text(), QStringLiteral("Budget December\nrent = 1,200"));
}

// Print proposes the file Export proposes, with ".pdf": the document's title, in the folder of the
// last export (at first the documents folder); one rule for both.
TEST_F(ZaltAppTest, PrintProposesTheDocumentsTitleWhereExportWould)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    ASSERT_TRUE(launchWithoutAutosave(root, delegate));
    CalculatorView *view = root.mainWindow().calculatorView();
    QString proposed;
    root.zaltViewController().runPrintJob = [&](zaltbridge::ZaltViewController::PrintJob &job) {
        proposed = job.operation->outputFileName();
    };
    view->setText(QStringLiteral("# Groceries\nmilk 3"));
    root.applicationActions().printContents();
    ASSERT_TRUE(waitUntil([&] { return !proposed.isEmpty(); }));
    EXPECT_EQ(proposed, QDir(temp.path()).filePath(QStringLiteral("Groceries.pdf")));
    EXPECT_EQ(QFileInfo(root.applicationActions().proposedFile(QStringLiteral("zalt"))).fileName(),
              QStringLiteral("Groceries.zalt"));

    // Exported elsewhere: the next print proposes that folder.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("kept")));
    root.applicationActions().exportToFile();
    EXPECT_EQ(QFileInfo(root.savePanel().selectedFiles().value(0)).fileName(),
              QStringLiteral("Groceries.zalt"));
    root.savePanel().selectFile(temp.filePath(QStringLiteral("kept/Groceries.zalt")));
    static_cast<QDialog &>(root.savePanel()).accept();
    ASSERT_TRUE(
        waitUntil([&] { return QFileInfo::exists(temp.filePath(QStringLiteral("kept/Groceries.zalt"))); }));
    proposed.clear();
    view->setText(QStringLiteral("Trip to Tokyo"));
    root.applicationActions().printContents();
    ASSERT_TRUE(waitUntil([&] { return !proposed.isEmpty(); }));
    EXPECT_EQ(proposed,
              QDir(temp.filePath(QStringLiteral("kept"))).filePath(QStringLiteral("Trip to Tokyo.pdf")));
}

TEST_F(ZaltAppTest, TheDocumentListIsFedByItsController)
{
    ZaltApp root(options());
    root.appController();
    EXPECT_EQ(root.popupListController().filterableListView()->delegate(), &root.documentListController());
    EXPECT_EQ(root.documentListController().storageController(), &root.storageController());
}

TEST_F(ZaltAppTest, TheStartSchedulesTheInstallChecks)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    ASSERT_NE(root.appController().updateTimer(), nullptr);
    EXPECT_TRUE(root.appController().updateTimer()->isActive());
    EXPECT_EQ(root.appController().updateTimer()->interval(), 1800 * 1000);
    // The updater's stored state was reset.
    EXPECT_FALSE(store.contains(QStringLiteral("updaterSkippedVersion")));
}

TEST_F(ZaltAppTest, TheWindowButtonsReachTheController)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/") + kIdA + QStringLiteral(".txt"), "1 + 1"));
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    CalculatorView *view = root.mainWindow().calculatorView();
    ASSERT_TRUE(waitUntil([&] { return view->text() == QStringLiteral("1 + 1"); }));
    root.appController().autosaveTimer()->stop();

    // The list: the text is saved first, the search emptied, every document listed.
    view->setText(QStringLiteral("1 + 2"));
    root.popupListController().filterableListView()->setFilterText(QStringLiteral("zzz"));
    root.mainWindow().listButtonClicked();
    EXPECT_EQ(root.storageController().docstash()->getContentsFor(kIdA), QStringLiteral("1 + 2"));
    EXPECT_TRUE(root.popupListController().filterableListView()->filterText().isEmpty());
    EXPECT_EQ(root.documentListController().filterableListItemsCount(), 1);
    root.popupListController().close();

    // Add: saved, emptied, no document current; the next text becomes a new document.
    view->setText(QStringLiteral("1 + 3"));
    root.mainWindow().addButtonClicked();
    EXPECT_EQ(root.storageController().docstash()->getContentsFor(kIdA), QStringLiteral("1 + 3"));
    EXPECT_TRUE(view->text().isEmpty());
    EXPECT_FALSE(root.storageController().currentEntryID().has_value());

    // Settings: the window's menu, which holds the preferences.
    root.mainWindow().settingsButtonClicked();
    EXPECT_TRUE(waitUntil([&] { return root.windowMenu().isVisible(); }));
    root.windowMenu().hide();
}

} // namespace

namespace {

// A copy of the program on its own settings and application-data folder whose documents folder is
// `documents`, started and ready. Its autosave is stopped: the tests save when they mean to.
class RunningCopy {
public:
    RunningCopy(const zalttest::TempFolder &temp, const QString &name, const QString &documents)
        : m_settings(temp.filePath(name + QStringLiteral(".ini")), QSettings::IniFormat)
    {
        for (const QString &key :
             {WebAddresses::updateFeedKey, WebAddresses::devUpdateFeedKey, WebAddresses::noticeFeedKey})
            m_settings.setValue(key, QStringLiteral("none"));
        ZaltApp::Options options;
        options.settingsStore = &m_settings;
        options.storeFolder = temp.filePath(name + QStringLiteral("/data"));
        options.autostartFolder = temp.filePath(name + QStringLiteral("/autostart"));
        options.cacheFolder = temp.filePath(name + QStringLiteral("/cache"));
        options.stateFolder = temp.filePath(name + QStringLiteral("/state"));
        options.mainScreenSize = QSize(1920, 1080);
        options.launchArguments = QStringList{QStringLiteral("Zalt"), QStringLiteral("main_thread")};
        root = std::make_unique<ZaltApp>(options);
        root->settings().setHasLaunchedBefore(true);
        root->settings().setDocumentsFolder(documents);
        m_delegate = std::make_unique<AppDelegate>(*root);
        m_delegate->applicationWillFinishLaunching();
        ready = waitUntil([this] { return root->appController().autosaveTimer() != nullptr; });
        if (ready)
            root->appController().autosaveTimer()->stop();
    }

    CalculatorView &view() const { return *root->mainWindow().calculatorView(); }
    AppController &controller() const { return root->appController(); }
    docstash::Docstash &store() const { return *root->storageController().docstash(); }
    QString notice() const { return root->mainWindow().notice(); }

private:
    // Declared before the program, which writes it until it goes.
    QSettings m_settings;

public:
    bool ready = false;
    std::unique_ptr<ZaltApp> root;

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

// Two copies of the program with one documents folder, as two computers that a sync tool keeps in
// step: each sees what the other writes, and when both edit one document no text is lost.
TEST_F(ZaltAppTest, TwoCopiesOnOneDocumentsFolderFollowEachOtherAndKeepEveryText)
{
    const QString shared = temp.filePath(QStringLiteral("Sync/Zalt"));
    ASSERT_TRUE(temp.write("Sync/Zalt/" + kIdA + ".txt", "1 + 1"));
    RunningCopy mine(temp, QStringLiteral("mine"), shared);
    RunningCopy theirs(temp, QStringLiteral("theirs"), shared);
    ASSERT_TRUE(mine.ready && theirs.ready);
    ASSERT_EQ(mine.view().text(), QStringLiteral("1 + 1"));
    ASSERT_EQ(theirs.view().text(), QStringLiteral("1 + 1"));

    // A change made in one copy shows in the other, which has no edits of its own.
    mine.view().setText(QStringLiteral("1 + 1\n2 + 2"));
    mine.controller().autosaveTimerDing();
    ASSERT_TRUE(waitUntil([&] { return theirs.view().text() == QStringLiteral("1 + 1\n2 + 2"); }));
    EXPECT_TRUE(theirs.notice().isEmpty());
    EXPECT_EQ(theirs.root->storageController().currentEntryID(), kIdA);

    // A new document made in one copy reaches the other.
    mine.controller().mainWindowControllerAddClicked();
    mine.view().setText(QStringLiteral("5 + 5"));
    mine.controller().autosaveTimerDing();
    const std::optional<QString> added = mine.root->storageController().currentEntryID();
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(waitUntil([&] { return theirs.store().getContentsFor(*added) == QStringLiteral("5 + 5"); }));

    // Both edit the same document and save at once: the first save wins the file, the other copy
    // shows that version and keeps its own as a new document, and says so.
    mine.root->storageController().open(kIdA);
    ASSERT_EQ(mine.view().text(), QStringLiteral("1 + 1\n2 + 2"));
    mine.view().setText(QStringLiteral("1 + 1\n2 + 2\n3 + 3"));
    theirs.view().setText(QStringLiteral("1 + 1\n2 + 2\n4 + 4"));
    mine.controller().autosaveTimerDing();
    // Written off the window's thread: the first save is the one whose file is written first.
    ASSERT_TRUE(waitUntil([&] { return !mine.controller().saveUnderWay(); }));
    theirs.controller().autosaveTimerDing();
    ASSERT_TRUE(waitUntil([&] { return theirs.view().text() == QStringLiteral("1 + 1\n2 + 2\n3 + 3"); }));
    EXPECT_TRUE(theirs.notice().contains(QStringLiteral("changed by another program")))
        << theirs.notice().toStdString();
    EXPECT_TRUE(mine.notice().isEmpty()) << mine.notice().toStdString();

    QStringList texts;
    const QDir folder(shared);
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files))
        texts << QString::fromUtf8(fileText(folder.filePath(name)));
    texts.sort();
    EXPECT_EQ(texts, QStringList({"1 + 1\n2 + 2\n3 + 3", "1 + 1\n2 + 2\n4 + 4", "5 + 5"}));
    // The kept version reaches the first copy too.
    EXPECT_TRUE(waitUntil([&] {
        const auto entries = mine.store().allEntries();
        return std::any_of(entries.cbegin(), entries.cend(), [](const docstash::EntryData &entry) {
            return entry.content == QStringLiteral("1 + 1\n2 + 2\n4 + 4");
        });
    }));

    // The notice goes with a click.
    QTest::mouseClick(theirs.root->mainWindow().noticeField(), Qt::LeftButton);
    EXPECT_TRUE(theirs.notice().isEmpty());
}

TEST_F(ZaltAppTest, TheWindowSaysWhenTheDocumentShownWasDeletedElsewhere)
{
    const QString shared = temp.filePath(QStringLiteral("Sync/Zalt"));
    ASSERT_TRUE(temp.write("Sync/Zalt/" + kIdA + ".txt", "12 * 12"));
    RunningCopy copy(temp, QStringLiteral("copy"), shared);
    ASSERT_TRUE(copy.ready);
    ASSERT_EQ(copy.view().text(), QStringLiteral("12 * 12"));

    ASSERT_TRUE(QFile::remove(shared + u'/' + kIdA + QStringLiteral(".txt")));
    ASSERT_TRUE(waitUntil([&] { return copy.notice().contains(QStringLiteral("deleted")); }));
    EXPECT_EQ(copy.view().text(), QStringLiteral("12 * 12"));
    copy.controller().autosaveTimerDing();
    const std::optional<QString> anew = copy.root->storageController().currentEntryID();
    ASSERT_TRUE(anew.has_value());
    EXPECT_NE(*anew, kIdA);
    EXPECT_EQ(fileText(shared + u'/' + *anew + QStringLiteral(".txt")), "12 * 12");
}

} // namespace
