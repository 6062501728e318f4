// The composition root on temporary folders: each service is built once, the application
// controller gets them all and becomes the delegate of the engine and of the storage controller.
#include "../AppTestSupport.h"
#include "AppController.h"
#include "Settings.h"
#include "StorageController.h"
#include "ZaltApp.h"
#include "ZaltViewController.h"
#include "support/TempFolder.h"

#include "Docstash/Docstash.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

// Each test builds its own ZaltApp over a fresh temporary folder and an INI-file QSettings inside
// it. No test reads or writes the settings or documents of a real run.
class ZaltAppTest : public ::testing::Test {
protected:
    // The application object must exist before ZaltApp builds widgets such as the file panels.
    void SetUp() override { apptest::application(); }

    // The root gets the fixture's settings store, a store folder inside the temporary folder and a
    // fixed screen size, so the derived values below are predictable. The launch arguments hold
    // only the program name, with no further words.
    ZaltApp::Options options()
    {
        ZaltApp::Options made;
        made.settingsStore = &store;
        made.storeFolder = temp.filePath(QStringLiteral("store"));
        made.mainScreenSize = QSize(1920, 1080);
        made.launchArguments = QStringList{QStringLiteral("Zalt")};
        return made;
    }

    zalttest::TempFolder temp;
    // Members are built in declaration order, so temp exists before its path is taken for the
    // settings file.
    QSettings store{temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

// Reading appController() twice gives one address, so the root builds the controller once and
// hands back the same object. The checks below show that each service it got is the very object
// the root exposes.
TEST_F(ZaltAppTest, TheControllerIsBuiltOnceWithEveryService)
{
    ZaltApp root(options());
    AppController &controller = root.appController();
    EXPECT_EQ(&root.appController(), &controller);

    EXPECT_EQ(controller.zaltEngine(), root.zaltEngine());
    EXPECT_EQ(controller.settings(), &root.settings());
    EXPECT_EQ(controller.calculatorViewController(), &root.zaltViewController());
    EXPECT_EQ(controller.storageController(), &root.storageController());
    EXPECT_EQ(controller.popupListController(), &root.popupListController());
    EXPECT_EQ(controller.savePanel(), &root.savePanel());
    EXPECT_EQ(controller.openPanel(), &root.openPanel());
    EXPECT_EQ(controller.extensionsUrl(), root.extensionsUrl());
    EXPECT_EQ(controller.storeFolder(), temp.filePath(QStringLiteral("store")));

    // The same objects on every read.
    EXPECT_EQ(&root.settings(), &root.settings());
    EXPECT_EQ(&root.storageController(), &root.storageController());
    EXPECT_EQ(root.zaltViewController().zaltEngine(), root.zaltEngine());
}

TEST_F(ZaltAppTest, TheControllerHearsTheEngineAndTheStore)
{
    ZaltApp root(options());
    AppController &controller = root.appController();
    // The engine's delegate is read through lock(), so the engine holds it weakly; lock().get()
    // yields the raw address to compare with the controller.
    EXPECT_EQ(root.zaltEngine()->delegate().lock().get(), &controller);
    EXPECT_EQ(root.storageController().delegate(), &controller);
    ASSERT_NE(root.storageController().docstash(), nullptr);
    // Reports form a chain: the store reports to the storage controller, which reports on to the
    // application controller.
    EXPECT_EQ(root.storageController().docstash()->delegate(), &root.storageController());
}

TEST_F(ZaltAppTest, TheExtensionsFolderIsMadeInsideTheStoreFolder)
{
    ZaltApp root(options());
    ASSERT_TRUE(root.extensionsUrl().has_value());
    // The extensions folder is the "extensions" subfolder of the store folder given in Options. It
    // must exist as a directory once the root is built, before any test writes into it.
    EXPECT_EQ(*root.extensionsUrl(), temp.filePath(QStringLiteral("store/extensions")));
    EXPECT_TRUE(QFileInfo(*root.extensionsUrl()).isDir());
}

TEST_F(ZaltAppTest, SettingsRegisterTheirDefaultsOnTheHandedInStore)
{
    ZaltApp root(options());
    // The default frame is centred on the 1920x1080 screen given in Options: (1920 - 370) / 2 =
    // 775 and (1080 - 360) / 2 = 360.
    EXPECT_EQ(root.settings().windowFrame(), QRect(775, 360, 370, 360));
    root.settings().setPrecision(3);
    // Reading the key back from the fixture's QSettings shows Settings writes into the store
    // handed in through Options, not into one of its own.
    EXPECT_EQ(store.value(QStringLiteral("precision")).toInt(), 3);
}

TEST_F(ZaltAppTest, ThePanelsTakeZaltFiles)
{
    ZaltApp root(options());
    EXPECT_EQ(root.savePanel().acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(root.savePanel().defaultSuffix(), QStringLiteral("zalt"));
    EXPECT_EQ(root.openPanel().acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(root.openPanel().fileMode(), QFileDialog::ExistingFile);
    // The filters are joined into one string, so the check holds whichever filter entry carries
    // the pattern.
    EXPECT_TRUE(root.openPanel().nameFilters().join(QString()).contains(QStringLiteral("*.zalt")));
}

} // namespace
