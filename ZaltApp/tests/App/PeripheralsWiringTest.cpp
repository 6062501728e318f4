// The composition root's wiring of the document list, the window modes, the menus, the General
// pane's delegate and the update duties, and what the start sequence does with them.
#include "AppController.h"
#include "AppDelegate.h"
#include "ApplicationActions.h"
#include "AutostartHelper.h"
#include "DocumentListController.h"
#include "GeneralPreferencesViewController.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MenuBarController.h"
#include "PreferencesWindowController.h"
#include "Settings.h"
#include "StorageController.h"
#include "UpdateChecker.h"
#include "UpdateController.h"
#include "UpdateManager.h"
#include "WebAddresses.h"
#include "WindowMenu.h"
#include "WindowModeController.h"
#include "ZaltApp.h"

#include "Docstash/Docstash.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListWindow.h"
#include "ZaltView/ZaltListWindowController.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

using zalttest::waitUntil;

// Each test gets a fresh temporary folder and an INI settings file inside it, so nothing carries
// over between tests or touches the user's real settings.
class PeripheralsWiringTest : public ::testing::Test {
protected:
    // Creates the shared application object once, before any test builds widgets.
    static void SetUpTestSuite() { zalttest::application(); }
    // Feeds that are no web addresses are not read: nothing here reaches the network.
    void SetUp() override
    {
        for (const QString &key :
             {WebAddresses::updateFeedKey, WebAddresses::devUpdateFeedKey, WebAddresses::noticeFeedKey})
            store.setValue(key, QStringLiteral("none"));
    }
    // Lets events the test left queued run while the fixture's folder and settings still exist;
    // the members are destroyed only after this returns.
    void TearDown() override { zalttest::processEvents(); }

    // Every folder the root uses points into the temporary folder. The fixed 1920x1080 screen size
    // keeps the window frame the settings derive independent of the real screen.
    ZaltApp::Options options()
    {
        ZaltApp::Options made;
        made.settingsStore = &store;
        made.storeFolder = temp.filePath(QStringLiteral("store"));
        made.autostartFolder = temp.filePath(QStringLiteral("autostart"));
        made.mainScreenSize = QSize(1920, 1080);
        made.launchArguments = QStringList{QStringLiteral("Zalt"), QStringLiteral("main_thread")};
        made.cacheFolder = temp.filePath(QStringLiteral("cache"));
        made.stateFolder = temp.filePath(QStringLiteral("state"));
        return made;
    }

    zalttest::TempFolder temp;
    // Must stay declared after `temp`, because it is built from `temp`'s path. Each ZaltApp gets
    // only a pointer to it, so it must outlive every root a test builds.
    QSettings store{temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

TEST_F(PeripheralsWiringTest, TheLaunchSetsUpUpdatesTheListAndTheWindowMode)
{
    // Written before the root is built, so the assertion below can show that the launch itself
    // removed it.
    store.setValue(UpdateChecker::skippedVersionKey, QStringLiteral("9"));
    ZaltApp root(options());
    // Marks this as a returning start before the delegate runs the start sequence.
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    AppController &controller = root.appController();

    // The updater's state of an earlier run is gone; it checks automatically from now on.
    EXPECT_FALSE(store.contains(UpdateChecker::skippedVersionKey));
    EXPECT_TRUE(root.updateChecker().automaticallyChecksForUpdates());
    EXPECT_EQ(root.updateChecker().delegate(), &root.updateController());
    EXPECT_EQ(root.updateController().delegate(), &controller);
    ASSERT_NE(controller.updateTimer(), nullptr);
    // QTimer intervals are in milliseconds: 1800 * 1000 is 1800 seconds, half an hour.
    EXPECT_EQ(controller.updateTimer()->interval(), 1800 * 1000);
    // The version of this start is remembered for the after-update notice.
    EXPECT_EQ(root.settings().whatsNewVersion(), QStringLiteral(ZALT_SHORT_VERSION));

    // Dock mode (the setting's default): a taskbar entry, no tray icon, the night theme.
    EXPECT_EQ(controller.mode(), AppController::AppMode::Dock);
    EXPECT_FALSE(root.menubarController().isStatusItemShown());
    EXPECT_EQ(root.mainWindow().theme(), MainWindow::Theme::Dark);
    EXPECT_EQ(root.popupListController().zaltListWindow()->theme(), zaltview::ZaltListWindow::Theme::dark);

    // The list is fed by a presenter of the store once the store is ready.
    ASSERT_TRUE(waitUntil([&] { return controller.autosaveTimer() != nullptr; }));
    EXPECT_NE(root.storageController().docstash()->presenter(), nullptr);

    // With the update feed turned off, the window menu's check says so.
    QList<UpdateChecker::Prompt::Kind> prompts;
    // Replaces the updater's dialog with a hook that records the kind of each prompt and answers
    // "later", so the check never blocks on a window.
    root.updateChecker().prompt = [&prompts](const UpdateChecker::Prompt &prompt) {
        prompts.append(prompt.kind);
        return UpdateChecker::Choice::later;
    };
    // Matched by prefix because the menu title may carry a trailing ellipsis, as in "Check for
    // Updates…".
    for (QAction *action : root.windowMenu().actions()) {
        if (action->text().startsWith(QStringLiteral("Check for Updates")))
            action->trigger();
    }
    // Exactly one prompt, of kind turnedOff, because SetUp set every feed to "none".
    EXPECT_EQ(prompts, QList<UpdateChecker::Prompt::Kind>{UpdateChecker::Prompt::Kind::turnedOff});
}

TEST_F(PeripheralsWiringTest, TheListButtonReloadsTheListUnfiltered)
{
    ZaltApp root(options());
    root.settings().setHasLaunchedBefore(true);
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    AppController &controller = root.appController();
    ASSERT_TRUE(waitUntil([&] { return controller.autosaveTimer() != nullptr; }));
    root.storageController().docstash()->addEntryContents(QStringLiteral("Groceries\nmilk 3"));
    root.storageController().docstash()->addEntryContents(QStringLiteral("Rent 1200"));

    // "milk" matches only the first of the two entries, so the filtered count drops to 1.
    zaltview::FilterableListView *list = root.popupListController().filterableListView();
    list->filterViewTextChanged(*list->filterView(), QStringLiteral("milk"));
    EXPECT_EQ(root.documentListController().filterableListItemsCount(), 1);

    // A null sender is passed; the click alone must clear the filter and reload both entries.
    controller.mainWindowControllerListClicked(nullptr);
    EXPECT_EQ(list->filterText(), QString());
    EXPECT_EQ(root.documentListController().filterableListItemsCount(), 2);
    // Closes the popup so it does not stay open into the next test.
    root.popupListController().close();
}

TEST_F(PeripheralsWiringTest, GeneralPaneChangesAreStoredAndAppliedAtOnce)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    GeneralPreferencesViewController &pane = root.generalPreferences();
    QList<QUrl> opened;
    root.applicationActions().openUrl = [&opened](const QUrl &url) { opened.append(url); };

    // The checkbox is checked by default, so one click turns the night theme off. The calculator
    // view then falls back to the default theme.
    pane.darkThemeCheckbox()->click(); // on by default: now off
    EXPECT_FALSE(root.settings().nightTheme());
    EXPECT_EQ(root.mainWindow().theme(), MainWindow::Theme::Light);
    EXPECT_EQ(root.mainWindow().calculatorView()->theme(), zaltview::CalculatorTheme::defaultTheme());

    pane.alwaysOnTopCheckbox()->click();
    EXPECT_TRUE(root.settings().alwaysOnTop());
    EXPECT_TRUE(root.mainWindow().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Emits the combo's user-choice signal directly. Index 3 is Large, the same mapping the pane
    // uses when it shows a stored Large size.
    emit pane.fontSizePopUp()->activated(3);
    EXPECT_EQ(root.settings().fontSize(), zaltview::CalculatorView::FontSize::Large);
    EXPECT_EQ(root.mainWindow().calculatorView()->fontSize(), zaltview::CalculatorView::FontSize::Large);

    // setValue fires the spin box's change signal, which both stores the value and passes it to
    // the view controller.
    pane.precisionTextField()->setValue(5);
    EXPECT_EQ(root.settings().precision(), 5);
    EXPECT_EQ(root.zaltViewController().precision(), 5);

    pane.autostartCheckbox()->click();
    EXPECT_TRUE(root.autostartHelper().isStartedAtLogin());
    // The second click turns autostart off again, which must remove the entry file from the
    // autostart folder.
    pane.autostartCheckbox()->click();
    EXPECT_FALSE(
        QFileInfo::exists(temp.filePath(QStringLiteral("autostart/com.kestovan.zalt3helper.desktop"))));

    // The openUrl hook only records URLs, so the mail link is checked without leaving the test.
    pane.actionButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));

    // Turning the integration on opens one link with the "alfred" fragment. Turning it off opens
    // nothing, so the count stays at 2.
    pane.alfredIntegrationCheckbox()->click();
    EXPECT_TRUE(root.settings().alfredIntegration());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].fragment(), QStringLiteral("alfred"));
    pane.alfredIntegrationCheckbox()->click();
    EXPECT_FALSE(root.settings().alfredIntegration());
    EXPECT_EQ(opened.size(), 2); // switching off opens nothing

    // Update checks are on until turned off, and stay off across starts.
    ASSERT_TRUE(pane.automaticUpdateChecksCheckbox()->isChecked());
    pane.automaticUpdateChecksCheckbox()->click();
    EXPECT_FALSE(root.updateChecker().automaticallyChecksForUpdates());
    // Resetting the updater's defaults must not turn automatic checks back on.
    root.updateManager().resetUpdaterDefaults();
    EXPECT_FALSE(root.updateManager().automaticChecks());
    // A second root on the same settings store reads the stored choice back, so the checkbox stays
    // unchecked across starts.
    ZaltApp next(options());
    EXPECT_FALSE(next.generalPreferences().automaticUpdateChecksCheckbox()->isChecked());
}

TEST_F(PeripheralsWiringTest, TheTrayMenuReachesTheCommands)
{
    ZaltApp root(options());
    // Builds the controller without a launch, so the tray menu's actions are wired before they are
    // triggered.
    root.appController();
    QList<QUrl> opened;
    root.applicationActions().openUrl = [&opened](const QUrl &url) { opened.append(url); };
    // Triggers both entries in one pass. Only Docs opens a URL; Preferences builds its window and
    // shows it.
    for (QAction *action : root.menubarMenu().actions()) {
        if (action->text() == QStringLiteral("Docs"))
            action->trigger();
        if (action->text() == QStringLiteral("Preferences"))
            action->trigger();
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://zalt.app/docs/"))});
    EXPECT_TRUE(root.preferencesWindowController().window()->isVisible());
}

} // namespace
