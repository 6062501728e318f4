// The preference panes: every control reports its change, the shortcut recorder's rules, the
// Extensions pane's text and log, and the window of panes.
#include "ExtensionPreferencesViewController.h"
#include "GeneralPreferencesViewController.h"
#include "PreferencesWindowController.h"
#include "ShortcutRecorder.h"

#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace zaltapp;
using FontSize = zaltview::CalculatorView::FontSize;

namespace {

// Turns each callback into one readable entry in calls, in arrival order, so a test can compare
// the whole sequence at once; bool arguments format as 1 or 0 through QString::arg.
class RecordingGeneralDelegate final : public GeneralPreferencesViewControllerDelegate {
public:
    void generalPreferencesShortcutChanged(const std::optional<QVariantMap> &shortcut) override
    {
        calls.append("shortcut");
        shortcuts.append(shortcut);
    }
    void generalPreferencesMenuBarModeChanged(bool on) override
    {
        calls.append(QString("menubar %1").arg(on));
    }
    void generalPreferencesAutostartChanged(bool on) override
    {
        calls.append(QString("autostart %1").arg(on));
    }
    void generalPreferencesDarkThemeChanged(bool on) override { calls.append(QString("dark %1").arg(on)); }
    void generalPreferencesAlwaysOnTopChanged(bool on) override { calls.append(QString("top %1").arg(on)); }
    void generalPreferencesSendFeedback() override { calls.append("feedback"); }
    void generalPreferencesFontSizeChanged(FontSize size) override
    {
        // The size is written as its enum number; activated(3) below must come out as "font 3".
        calls.append(QString("font %1").arg(int(size)));
    }
    void generalPreferencesAlfredIntegrationChanged(bool on) override
    {
        calls.append(QString("alfred %1").arg(on));
    }
    void generalPreferencesPrecisionChanged(int precision) override
    {
        calls.append(QString("precision %1").arg(precision));
    }
    void generalPreferencesAutomaticUpdateChecksChanged(bool on) override
    {
        calls.append(QString("updates %1").arg(on));
    }
    void generalPreferencesDocumentsFolderChanged(const QString &folder) override
    {
        calls.append(QString("documents %1").arg(folder));
    }

    QStringList calls;
    // Keeps the shortcut payloads themselves, with an empty optional for a cleared shortcut, next
    // to the "shortcut" entries in calls.
    QList<std::optional<QVariantMap>> shortcuts;
};

class PreferencesPanesTest : public ::testing::Test {
protected:
    // Creates the shared application before any pane widget is built.
    void SetUp() override { zalttest::application(); }
};

TEST_F(PreferencesPanesTest, EveryGeneralControlReportsItsChange)
{
    GeneralPreferencesViewController pane;
    RecordingGeneralDelegate delegate;
    pane.setDelegate(&delegate);

    // click() toggles each box from its unchecked start like a user would, so each of these lines
    // must yield exactly one "name 1" entry.
    pane.menubarModeCheckbox()->click();
    pane.autostartCheckbox()->click();
    // setChecked only fills the control and reports nothing; the click after it turns the box off,
    // so the only dark entry expected is "dark 0".
    pane.darkThemeCheckbox()->setChecked(true);
    pane.darkThemeCheckbox()->click(); // off again
    pane.alwaysOnTopCheckbox()->click();
    pane.alfredIntegrationCheckbox()->click();
    pane.automaticUpdateChecksCheckbox()->click();
    pane.actionButton()->click();
    // Emitting activated stands for a user pick of index 3; setCurrentIndex below does not emit
    // activated, which is why it reports nothing.
    emit pane.fontSizePopUp()->activated(3);
    EXPECT_EQ(delegate.calls, QStringList({"menubar 1", "autostart 1", "dark 0", "top 1", "alfred 1",
                                           "updates 1", "feedback", "font 3"}));

    // Filling the controls from the settings reports nothing.
    delegate.calls.clear();
    pane.menubarModeCheckbox()->setChecked(false);
    pane.showPrecision(4);
    pane.fontSizePopUp()->setCurrentIndex(1);
    // setObjectValue loads a stored combination without counting as a recording, so no shortcut
    // call follows.
    pane.shortcut()->setObjectValue(ShortcutRecorder::value(Qt::CTRL | Qt::Key_Space));
    EXPECT_TRUE(delegate.calls.isEmpty());

    pane.setDelegate(nullptr);
    pane.actionButton()->click(); // no delegate: nothing happens
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(PreferencesPanesTest, TheDocumentsFolderIsChosenInAPanelOrSetBackToTheDefault)
{
    zalttest::TempFolder temp;
    // Paths are normalised with cleanPath so they compare exactly with what the pane passes to the
    // delegate.
    const QString defaultFolder = QDir::cleanPath(temp.filePath("data/Zalt"));
    const QString synced = QDir::cleanPath(temp.filePath("Sync/Zalt notes"));
    ASSERT_TRUE(QDir().mkpath(defaultFolder));
    ASSERT_TRUE(QDir().mkpath(synced));
    GeneralPreferencesViewController pane;
    RecordingGeneralDelegate delegate;
    pane.setDelegate(&delegate);
    QFileDialog *panel = pane.documentsFolderPanel();
    // The non-native dialog runs inside this process, so the test can set its directory and close
    // it without a system dialog in the way.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    // Opens the panel through the pane's button, then cancels for an empty folder, or selects the
    // folder by its parent directory and last name and accepts.
    const auto choose = [&](const QString &folder) {
        pane.documentsFolderButton()->click();
        ASSERT_TRUE(panel->isVisible());
        if (folder.isEmpty()) {
            panel->reject();
            return;
        }
        panel->setDirectory(QFileInfo(folder).path());
        panel->selectFile(QFileInfo(folder).fileName());
        static_cast<QDialog *>(panel)->accept();
    };

    // An empty folder means the default is in use: the field shows the default with native
    // separators and the reset button is disabled.
    pane.showDocumentsFolder(QString(), defaultFolder);
    EXPECT_EQ(pane.documentsFolderField()->text(), QDir::toNativeSeparators(defaultFolder));
    EXPECT_FALSE(pane.defaultDocumentsFolderButton()->isEnabled());
    EXPECT_TRUE(delegate.calls.isEmpty());

    choose(synced);
    // The delegate gets the path as chosen, while the field shows it with native separators.
    EXPECT_EQ(delegate.calls, QStringList({"documents " + synced}));
    EXPECT_EQ(pane.documentsFolderField()->text(), QDir::toNativeSeparators(synced));
    EXPECT_TRUE(pane.defaultDocumentsFolderButton()->isEnabled());

    // Cancelling, or choosing the folder in use again, changes nothing.
    delegate.calls.clear();
    choose(QString());
    choose(synced);
    EXPECT_TRUE(delegate.calls.isEmpty());

    pane.defaultDocumentsFolderButton()->click();
    // Going back to the default reports an empty folder, so the entry is "documents " with nothing
    // after the space.
    EXPECT_EQ(delegate.calls, QStringList({"documents "}));
    EXPECT_EQ(pane.documentsFolderField()->text(), QDir::toNativeSeparators(defaultFolder));
    EXPECT_FALSE(pane.defaultDocumentsFolderButton()->isEnabled());

    // Choosing the default folder by hand is the default, not a choice of its own.
    pane.showDocumentsFolder(synced, defaultFolder);
    delegate.calls.clear();
    choose(defaultFolder);
    // The hand-picked default is reported as empty, the same way the reset button reports it.
    EXPECT_EQ(delegate.calls, QStringList({"documents "}));
}

TEST_F(PreferencesPanesTest, FontSizesFollowThePopUpIndex)
{
    struct Row {
        int index;
        FontSize size;
    };
    // Indexes 0 to 3 map to Auto, Small, Medium and Large; anything else, like -1 or 4, falls back
    // to Auto.
    const Row rows[] = {{0, FontSize::Auto},  {1, FontSize::Small}, {2, FontSize::Medium},
                        {3, FontSize::Large}, {-1, FontSize::Auto}, {4, FontSize::Auto}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GeneralPreferencesViewController::fontSizeForIndex(row.index), row.size);
    }
    GeneralPreferencesViewController pane;
    // Four entries, one for each index the table maps to a size.
    EXPECT_EQ(pane.fontSizePopUp()->count(), 4);
    EXPECT_EQ(pane.paneIdentifier(), "General");
    EXPECT_EQ(pane.paneTitle(), "General");
}

TEST_F(PreferencesPanesTest, AnEditedPrecisionIsReportedOnce)
{
    GeneralPreferencesViewController pane;
    RecordingGeneralDelegate delegate;
    pane.setDelegate(&delegate);
    pane.showPrecision(2);
    EXPECT_EQ(pane.precisionTextField()->value(), 2);
    EXPECT_TRUE(delegate.calls.isEmpty());
    pane.precisionTextField()->stepUp();
    // stepUp already reported 3; finishing the edit with that same value must not report it a
    // second time.
    emit pane.precisionTextField()->editingFinished(); // no new value: nothing more
    EXPECT_EQ(delegate.calls, QStringList{"precision 3"});
    // 99 is past the spin box maximum, so QSpinBox clamps it to 20, and 20 is what gets reported.
    pane.precisionTextField()->setValue(99); // beyond the range: the largest
    EXPECT_EQ(delegate.calls, QStringList({"precision 3", "precision 20"}));
}

TEST_F(PreferencesPanesTest, TheRecorderTakesCombinationsWithModifiersOnly)
{
    GeneralPreferencesViewController pane;
    RecordingGeneralDelegate delegate;
    pane.setDelegate(&delegate);
    ShortcutRecorder *recorder = pane.shortcut();
    // Shown so the recorder can receive real mouse and key events.
    pane.show();

    // A click on the recorder starts a recording.
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    QTest::keyClick(recorder, Qt::Key_A); // no modifier: refused, still recording
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(recorder->isRecording());
    QTest::keyClick(recorder, Qt::Key_Control, Qt::ControlModifier); // a modifier alone waits
    EXPECT_TRUE(recorder->isRecording());
    // The keypad flag is not kept: the stored combination holds only Control and Alt with Z, as
    // checked below.
    QTest::keyClick(recorder, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_EQ(delegate.shortcuts.size(), 1);
    ASSERT_TRUE(delegate.shortcuts[0].has_value());
    // combination reads the stored map back into a key combination.
    EXPECT_EQ(ShortcutRecorder::combination(*delegate.shortcuts[0]),
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z));
    EXPECT_FALSE(recorder->text().isEmpty());

    // Escape cancels a recording and keeps the combination.
    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(delegate.shortcuts.size(), 1);
    // Escape during a recording reports nothing and leaves the earlier value, so shortcuts still
    // has one entry.
    EXPECT_TRUE(recorder->objectValue().has_value());

    // Backspace clears it: reported as none.
    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_Backspace);
    ASSERT_EQ(delegate.shortcuts.size(), 2);
    // The cleared shortcut arrives as an empty optional.
    EXPECT_FALSE(delegate.shortcuts[1].has_value());
    EXPECT_FALSE(recorder->objectValue().has_value());
}

TEST_F(PreferencesPanesTest, StoredValuesThatAreNoCombinationShowNothing)
{
    ShortcutRecorder recorder;
    struct Row {
        const char *why;
        QVariantMap value;
        bool kept;
    };
    // Only a real key with at least one modifier other than the keypad flag is kept; the text is
    // empty exactly when nothing is kept.
    const Row rows[] = {
        {"a combination", ShortcutRecorder::value(Qt::META | Qt::Key_K), true},
        {"no modifier", {{"key", int(Qt::Key_K)}, {"modifiers", 0}}, false},
        {"only the keypad flag", {{"key", int(Qt::Key_K)}, {"modifiers", int(Qt::KeypadModifier)}}, false},
        {"a modifier key as the key",
         {{"key", int(Qt::Key_Shift)}, {"modifiers", int(Qt::ShiftModifier)}},
         false},
        {"not numbers", {{"key", "K"}, {"modifiers", "ctrl"}}, false},
        {"empty", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // One recorder takes every row in turn, so each rejected row must also replace the value
        // kept from the row before it.
        recorder.setObjectValue(row.value);
        EXPECT_EQ(recorder.objectValue().has_value(), row.kept);
        EXPECT_EQ(recorder.text().isEmpty(), !row.kept);
    }
}

TEST_F(PreferencesPanesTest, TheExtensionsPaneExplainsOpensAndLogs)
{
    // The constructor argument does not count as the folder: the open button does nothing until
    // setExtensionsUrl gives it one.
    ExtensionPreferencesViewController pane("https://zalt.app/extensions");
    EXPECT_EQ(pane.infoTextField()->text(),
              "You can use JavaScript extensions to add custom constants, units or functions.");
    EXPECT_EQ(pane.openFolderButton()->text(), "Open extensions folder");
    EXPECT_EQ(pane.paneIdentifier(), "Extensions");
    EXPECT_EQ(pane.paneTitle(), "Extensions");
    EXPECT_FALSE(pane.paneIcon().isNull());

    // Appends a missing full stop, leaves an empty string empty, and for "..First. Second." drops
    // the leading dots and keeps only the first sentence.
    EXPECT_EQ(ExtensionPreferencesViewController::explanation("No full stop"), "No full stop.");
    EXPECT_EQ(ExtensionPreferencesViewController::explanation(""), "");
    EXPECT_EQ(ExtensionPreferencesViewController::explanation("..First. Second."), "First.");

    QStringList opened;
    // openFolder can be replaced, so the test records the requested path instead of opening it.
    pane.openFolder = [&opened](const QString &folder) { opened.append(folder); };
    pane.openFolderButton()->click();
    EXPECT_TRUE(opened.isEmpty()); // no folder yet
    pane.setExtensionsUrl("/home/me/.local/share/Zalt/extensions");
    pane.openFolderButton()->click();
    EXPECT_EQ(opened, QStringList{"/home/me/.local/share/Zalt/extensions"});

    pane.appendLog("Loaded Default.js");
    pane.appendLog("\nerror: x is not defined\n");
    pane.appendLog("");
    // Entries are joined as given: the second brings its own line breaks and the empty one adds
    // nothing.
    EXPECT_EQ(pane.textView()->toPlainText(), "Loaded Default.js\nerror: x is not defined\n");
}

TEST_F(PreferencesPanesTest, TheWindowShowsOnePanePerToolbarItem)
{
    auto *general = new GeneralPreferencesViewController;
    auto *extensions = new ExtensionPreferencesViewController;
    // The first pane starts selected and gives the window its title.
    PreferencesWindowController controller({general, extensions});
    ASSERT_NE(controller.toolbar(), nullptr);
    QStringList titles;
    for (QAction *action : controller.toolbar()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"General", "Extensions"}));
    EXPECT_EQ(controller.selectedPane(), general);
    EXPECT_EQ(controller.window()->windowTitle(), "General");

    // Triggering the second toolbar item selects the Extensions pane and retitles the window;
    // selectPane does the same by identifier.
    controller.toolbar()->actions().at(1)->trigger();
    EXPECT_EQ(controller.selectedPane(), extensions);
    EXPECT_EQ(controller.window()->windowTitle(), "Extensions");
    controller.selectPane("General");
    EXPECT_EQ(controller.selectedPane(), general);

    controller.showWindow();
    EXPECT_TRUE(controller.window()->isVisible());
    // Shown, the items carry their panes' icons.
    EXPECT_FALSE(controller.toolbar()->actions().at(1)->icon().isNull());
    // Changing the always-on-top level is expected to leave the window shown.
    controller.setAlwaysOnTop(true);
    EXPECT_TRUE(controller.isAlwaysOnTop());
    EXPECT_TRUE(controller.window()->isVisible()); // still shown after its level changed
    controller.close();
    EXPECT_FALSE(controller.window()->isVisible());

    // With a single pane the controller builds no toolbar, so toolbar() returns null.
    PreferencesWindowController single({new GeneralPreferencesViewController});
    EXPECT_EQ(single.toolbar(), nullptr);
}

// Escape puts the window away, as it does a dialog; while a shortcut is being recorded, it only ends
// the recording, like every other key the recorder takes.
TEST_F(PreferencesPanesTest, EscapeClosesTheWindowUnlessAShortcutIsBeingRecorded)
{
    auto *general = new GeneralPreferencesViewController;
    PreferencesWindowController controller({general});
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));

    ShortcutRecorder *recorder = general->shortcut();
    // Focus goes to the recorder so the Escape key events below reach it first.
    recorder->setFocus();
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // While recording, the recorder takes this Escape to end the recording, and the window stays
    // open.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(controller.window()->isVisible());

    // No longer recording, the recorder lets Escape pass on, and the window closes.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(controller.window()->isVisible());
}

} // namespace
