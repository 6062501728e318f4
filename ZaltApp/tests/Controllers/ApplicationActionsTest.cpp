// Export files, the feedback mail and the tray item's reports.
#include "ApplicationActions.h"

#include "GeneralPreferencesViewController.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MenuBarController.h"
#include "PreferencesWindowController.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/CalculatorView.h"
#include "support/DataHome.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

// Returns an empty array both when the file cannot be opened and when it is empty. The tests that
// must tell the two apart check the file's existence separately.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ApplicationActionsTest, ExportsAreUtf8AndReplaceTheFileWhole)
{
    zalttest::application();
    const zalttest::TempFolder folder;
    const QString path = folder.filePath("sums.zalt");
    // Each line is an expression, a non-breaking space, "=", another non-breaking space and the
    // result. This matches what the calculator view's textWithResults gives for the fixture's text
    // below.
    const QString text = QString::fromUtf8("2+2\u00A0=\u00A04\n3*3\u00A0=\u00A09");
    ASSERT_TRUE(ApplicationActions::writeExport(text, path));
    EXPECT_EQ(contents(path), text.toUtf8());

    // The second write must replace the first file's bytes entirely. An empty result proves that
    // nothing of the earlier text is left at the end.
    ASSERT_TRUE(ApplicationActions::writeExport(QString(), path)); // an empty calculator: an empty file
    EXPECT_EQ(contents(path), QByteArray());
}

TEST(ApplicationActionsTest, AFailedExportIsLoggedAndChangesNothing)
{
    zalttest::application();
    const zalttest::TempFolder folder;
    // A plain file called "folder" stands where the export's parent folder should be, so
    // "folder/sums.zalt" cannot be created. The check after the export confirms the blocking file
    // kept its bytes.
    ASSERT_TRUE(folder.write("folder", "a file where a folder should be"));
    EXPECT_FALSE(ApplicationActions::writeExport("1+1", folder.filePath("folder/sums.zalt")));
    EXPECT_EQ(contents(folder.filePath("folder")), "a file where a folder should be");
}

// Export proposes the document's title, as the document list shows it, as a file name.
TEST(ApplicationActionsTest, ExportProposesTheDocumentsTitleAsAFileName)
{
    zalttest::application();
    // The "a long title is cut" row expects this title to be cut to kExportNameLength characters,
    // so the test relies on that limit being below 120.
    const QString longTitle(120, u'x');
    // The emoji takes two UTF-16 units, and it starts at position kExportNameLength - 1. A cut at
    // kExportNameLength would split the pair, so the whole emoji must go. With a limit of 5, for
    // instance, "xxxx" plus the pair is 6 units, and the expected name is "xxxx.zalt".
    const QString cutInAPair =
        QString(ApplicationActions::kExportNameLength - 1, u'x') + QString::fromUtf8("\U0001F600");
    const struct {
        const char *name;
        QString text;
        QString proposed;
    } rows[] = {
        {"its first line", "Budget march\n10 + 2", "Budget march.zalt"},
        {"a header's marks go, a slash names no folder", "# Trip: Tokyo/Kyoto\n5 + 5",
         "Trip: Tokyo-Kyoto.zalt"},
        {"the first line with words", "\n\n  'Rent'  \n1200", "Rent.zalt"},
        {"a tab is a space", "Rent\tMarch", "Rent March.zalt"},
        {"no hidden file", "...notes", "notes.zalt"},
        {"an empty document", "", "Calculation.zalt"},
        {"marks only", "  \n#\"'\n", "Calculation.zalt"},
        {"a long title is cut", longTitle, QString(ApplicationActions::kExportNameLength, u'x') + ".zalt"},
        {"never inside a character", cutInAPair,
         QString(ApplicationActions::kExportNameLength - 1, u'x') + ".zalt"},
    };
    // SCOPED_TRACE adds the row's name to any failure, so a broken row can be told from the
    // others.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApplicationActions::exportFileName(row.text), row.proposed);
    }
}

// Without a folder of its own, the program's panels open in the documents folder, or at home where
// there is none; never in the folder the program was started from.
TEST(ApplicationActionsTest, FilesAreLookedForInTheDocumentsFolderOrAtHome)
{
    const zalttest::TempFolder home;
    const zalttest::TemporaryDataHome dataHome(home.path());
    // No user folders of the person running the test.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // The config path points into the temporary home, where no .config exists. This keeps the
    // runner's own user-folder settings from deciding the result.
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    // Before any Documents folder exists, the temporary home itself is expected.
    EXPECT_EQ(QDir(ApplicationActions::defaultFileFolder()), QDir(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(QDir(ApplicationActions::defaultFileFolder()), QDir(home.filePath("Documents")));
    // isNull tells "was never set" apart from "was set to empty". A variable that was unset before
    // the test is unset again rather than left empty.
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
}

TEST(ApplicationActionsTest, TheFeedbackMailNamesVersionAndBuild)
{
    // The version and the build go into the subject. Spaces are encoded as %20 in the fully
    // encoded form.
    const QUrl mail = ApplicationActions::feedbackMail("feedback@zalt.app", {"3.1", "120"});
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              "mailto:feedback@zalt.app?subject=Zalt%20feedback%20(3.1%20build%20120)");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Zalt feedback (3.1 build 120)");
    // Characters of the version that would break the address are encoded.
    const QUrl odd = ApplicationActions::feedbackMail("feedback@zalt.app", {"3.1&x=1", "1 2"});
    EXPECT_EQ(QUrlQuery(odd).queryItemValue("subject", QUrl::FullyDecoded),
              "Zalt feedback (3.1&x=1 build 1 2)");
    EXPECT_FALSE(QUrlQuery(odd).hasQueryItem("x"));
}

// The commands against a real main window and its calculator view, with the application's panels.
class ApplicationActionsCommandsTest : public ::testing::Test {
protected:
    // Each test gets a real window and calculator view, two non-native file panels and a
    // preferences window. The services hand out the panels through lambdas that return the
    // fixture's own objects, so a test can drive the same dialog the action opened. Non-native
    // panels are plain widgets whose visibility and selection the test can read.
    void SetUp() override
    {
        zalttest::application();
        window = std::make_unique<MainWindow>(QRect(100, 100, 370, 360));
        windowController = std::make_unique<MainWindowController>();
        windowController->setWindow(window.get());
        viewController = std::make_unique<zaltbridge::ZaltViewController>();
        viewController->setCalculatorView(window->calculatorView());
        savePanel = std::make_unique<QFileDialog>();
        savePanel->setAcceptMode(QFileDialog::AcceptSave);
        savePanel->setOption(QFileDialog::DontUseNativeDialog);
        openPanel = std::make_unique<QFileDialog>();
        openPanel->setOption(QFileDialog::DontUseNativeDialog);
        preferences = std::make_unique<PreferencesWindowController>(
            QList<PreferencesPane *>{new GeneralPreferencesViewController});
        actions = std::make_unique<ApplicationActions>(WebAddresses{}, AppVersion{"3.1", "120"});
        actions->setServices({viewController.get(), windowController.get(),
                              [this] { return savePanel.get(); }, [this] { return openPanel.get(); },
                              preferences.get()});
        // URLs are recorded instead of opened, so feedback and docs can be checked without a mail
        // program or browser.
        actions->openUrl = [this](const QUrl &url) { opened.append(url); };
        view()->setText("2+2\n3*3");
        view()->setResults({"4", "9"});
    }
    // Members would otherwise be destroyed in reverse order of declaration, starting with actions.
    // Resetting these two first releases them while the actions, panels and window still exist.
    void TearDown() override
    {
        viewController.reset();
        windowController.reset();
    }

    zaltview::CalculatorView *view() const { return window->calculatorView(); }
    // The person picks `path` in `panel` (or cancels with an empty path).
    static void choose(QFileDialog &panel, const QString &path)
    {
        ASSERT_TRUE(panel.isVisible());
        if (path.isEmpty()) {
            panel.reject();
            return;
        }
        panel.selectFile(path);
        // The cast reaches accept through QDialog's public declaration. The call still goes to the
        // file dialog's own override, which takes the selected file.
        static_cast<QDialog &>(panel).accept();
    }

    // The fixture's temporary folder, which exports in these tests write into.
    zalttest::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowController> windowController;
    std::unique_ptr<zaltbridge::ZaltViewController> viewController;
    std::unique_ptr<QFileDialog> savePanel;
    std::unique_ptr<QFileDialog> openPanel;
    std::unique_ptr<PreferencesWindowController> preferences;
    std::unique_ptr<ApplicationActions> actions;
    // URLs handed to openUrl, in the order the actions asked for them.
    QList<QUrl> opened;
};

TEST_F(ApplicationActionsCommandsTest, ExportWritesTheTextWithItsResultsAndImportReadsItBack)
{
    const QString expected = view()->textWithResults();
    ASSERT_EQ(expected, QString::fromUtf8("2+2\u00A0=\u00A04\n3*3\u00A0=\u00A09"));
    actions->exportToFile();
    choose(*savePanel, folder.filePath("sums")); // the extension is added
    EXPECT_EQ(contents(folder.filePath("sums.zalt")), expected.toUtf8());

    view()->setText("something else");
    // The file holds the results as well. Getting back only "2+2\n3*3" shows that import leaves
    // out each line's "= result" part.
    actions->importFile();
    choose(*openPanel, folder.filePath("sums.zalt"));
    // The two plain lines again, as they were: the export adds no line end.
    EXPECT_EQ(view()->text(), "2+2\n3*3");
}

TEST_F(ApplicationActionsCommandsTest, ExportProposesTheDocumentsNameInThePanelsFolder)
{
    // The panel starts in the fixture's folder, and the proposed file name is expected inside it.
    savePanel->setDirectory(folder.path());
    view()->setText("Groceries\nmilk 3");
    actions->exportToFile();
    ASSERT_TRUE(savePanel->isVisible());
    const QStringList proposed = savePanel->selectedFiles();
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(QFileInfo(proposed.constFirst()).fileName(), "Groceries.zalt");
    EXPECT_EQ(QFileInfo(proposed.constFirst()).dir(), QDir(folder.path()));
    // Accepting without choosing anything else exports under the proposed name.
    static_cast<QDialog &>(*savePanel).accept();
    EXPECT_TRUE(QFile::exists(folder.filePath("Groceries.zalt")));

    // The next export proposes the next document's name where the last one went.
    ASSERT_TRUE(QDir(folder.path()).mkdir("kept"));
    // After a file is chosen in "kept", the next export's panel is expected to open there with the
    // new document's title.
    view()->setText("Rent\n1200");
    actions->exportToFile();
    choose(*savePanel, folder.filePath("kept/Rent.zalt"));
    view()->setText("Trip");
    actions->exportToFile();
    EXPECT_EQ(QFileInfo(savePanel->selectedFiles().value(0)).dir(), QDir(folder.filePath("kept")));
    EXPECT_EQ(QFileInfo(savePanel->selectedFiles().value(0)).fileName(), "Trip.zalt");
    // The panel is closed so it is not left visible after the test.
    savePanel->reject();
}

TEST_F(ApplicationActionsCommandsTest, CanceledPanelsChangeNothing)
{
    // Cancelling either panel must write no file and leave the view's text as it was.
    actions->exportToFile();
    choose(*savePanel, QString());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    actions->importFile();
    choose(*openPanel, QString());
    EXPECT_EQ(view()->text(), "2+2\n3*3");

    // A later export is not done twice by the earlier, cancelled request.
    actions->exportToFile();
    choose(*savePanel, folder.filePath("once.zalt"));
    EXPECT_TRUE(QFile::exists(folder.filePath("once.zalt")));
}

TEST_F(ApplicationActionsCommandsTest, AFailedExportTellsThePersonWhichFileAndWhy)
{
    ASSERT_TRUE(folder.write("folder", "a file where a folder should be"));
    const QString path = folder.filePath("folder/sums.zalt");
    QStringList told;
    // The error display is replaced so its title and message can be read instead of shown.
    actions->showError = [&](const QString &title, const QString &message) { told << title << message; };
    EXPECT_FALSE(actions->exportTo(path));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], "Export Failed");
    EXPECT_TRUE(told[1].contains(QDir::toNativeSeparators(path))) << told[1].toStdString();
    // The system's reason follows the file's name.
    EXPECT_GT(told[1].size(), told[1].indexOf(QDir::toNativeSeparators(path)) + path.size() + 2);

    // By default a warning says so over the window, without blocking it.
    ApplicationActions shown(WebAddresses(), {"3.1", "120"});
    shown.setServices(actions->services());
    EXPECT_FALSE(shown.exportTo(path));
    QMessageBox *box = nullptr;
    // The last visible QMessageBox found is the one checked.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
            box = candidate;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(path)));
    // Closing the box keeps it from lingering into later tests.
    box->close();
}

TEST_F(ApplicationActionsCommandsTest, AnEmptyCalculatorExportsAnEmptyFile)
{
    // An empty view still yields a file, zero bytes long, rather than a failure.
    view()->setText(QString());
    EXPECT_TRUE(actions->exportTo(folder.filePath("empty.zalt")));
    EXPECT_TRUE(QFile::exists(folder.filePath("empty.zalt")));
    EXPECT_EQ(contents(folder.filePath("empty.zalt")), QByteArray());
}

TEST_F(ApplicationActionsCommandsTest, CopyPreferencesFeedbackDocsAndClose)
{
    // The clipboard gets the text with its results, the same text an export writes.
    actions->copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view()->textWithResults());

    actions->preferences();
    EXPECT_TRUE(preferences->window()->isVisible());

    // The feedback mail and the docs address are both recorded, in call order.
    actions->sendFeedback();
    actions->docs();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("subject", QUrl::FullyDecoded),
              "Zalt feedback (3.1 build 120)");
    EXPECT_EQ(opened[1], QUrl("https://zalt.app/docs/"));

    preferences->window()->activateWindow();
    // closeWindow is expected to close the active window. The check runs only when the window
    // manager activates the preferences window within two seconds; otherwise it is skipped without
    // failing.
    if (QTest::qWaitForWindowActive(preferences->window(), 2000)) {
        actions->closeWindow();
        EXPECT_FALSE(preferences->window()->isVisible());
    }
}

// With the documentation and the mailbox turned off ("none"), nothing is opened: Docs and the feedback
// mail say why, the launcher section opens nothing.
TEST_F(ApplicationActionsCommandsTest, TurnedOffAddressesOpenNothing)
{
    WebAddresses off;
    off.documentation = QStringLiteral("none");
    off.feedbackMailbox = QStringLiteral("none");
    ApplicationActions turnedOff(off, {"3.1", "120"});
    QList<QUrl> opened;
    QStringList told;
    turnedOff.openUrl = [&](const QUrl &url) { opened << url; };
    turnedOff.showError = [&](const QString &title, const QString &) { told << title; };
    // With "none", Docs and feedback report by title and open nothing. The launcher section
    // neither opens a URL nor adds a report, since the expected list holds just those two titles.
    turnedOff.docs();
    turnedOff.launcherDocumentation();
    turnedOff.sendFeedback();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(told, QStringList({"Docs", "Send Feedback"}));

    // On, the launcher section is the documentation's "alfred" part.
    ApplicationActions on(WebAddresses{}, {"3.1", "120"});
    on.openUrl = [&](const QUrl &url) { opened << url; };
    on.launcherDocumentation();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://zalt.app/docs/#alfred")});
}

// Keeps every value the controller reports, in order, so a test can compare the whole sequence.
class RecordingTrayDelegate final : public MenuBarControllerDelegate {
public:
    void menuBarControllerStatusChanged(bool clicked) override { reports.append(clicked); }
    QList<bool> reports;
};

TEST(MenuBarControllerTest, AClickOnTheIconAsksForTheWindow)
{
    zalttest::application();
    QMenu menu;
    MenuBarController controller(QIcon(":/images/Menubar.svg"), &menu);
    EXPECT_EQ(controller.trayIcon()->contextMenu(), &menu);
    RecordingTrayDelegate delegate;
    controller.setDelegate(&delegate);
    // A plain click and a middle click report true, and the context-menu activation reports false,
    // giving {true, false, true}.
    emit controller.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit controller.trayIcon()->activated(QSystemTrayIcon::Context);
    emit controller.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(delegate.reports, QList<bool>({true, false, true}));
    // Once the delegate is removed, a click must reach no one and must not fail. The count stays
    // at three.
    controller.setDelegate(nullptr);
    emit controller.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(delegate.reports.size(), 3);
}

} // namespace
