// The calculator view's editing commands: reached from the keyboard, from its context menu and from
// a window's menu, each enabled only when it can act.
#include "ZaltView/CalculatorViewActions.h"

#include "ViewTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace zaltview;
using zalt::TextRange;

namespace {

// Each test gets a view that is shown, active and focused in its text view, holding three lines
// with results "3", "9" and none for the comment. Its offsets are: "1+2" at 0 to 2, "3*3" at 4 to
// 6, and the comment from 8.
class CalculatorViewActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView();
        view->activateWindow();
        // Shortcuts only act while the focus is in the view, so the window must be active before
        // any key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->textView()->setFocus();
        view->setText(QStringLiteral("1+2\n3*3\n// note"));
        view->setResults({"3", "9", ""});
        zalttest::processEvents();
    }

    CalculatorViewActions &actions() const { return *view->editActions(); }
    // Events are processed after every key, so the command's effect and any state updates are in
    // place before the test checks.
    void press(int key, Qt::KeyboardModifiers modifiers) const
    {
        QTest::keyClick(view->textView(), Qt::Key(key), modifiers);
        zalttest::processEvents();
    }
    // The context menu that a right click on the text opens.
    QMenu *openContextMenu() const
    {
        // A right click on a scroll area lands on its viewport, so the event is sent there at the
        // viewport's point 10,10.
        QWidget *viewport = view->textView()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                viewport->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(viewport, &event);
        zalttest::processEvents();
        // Looked up by object name each time. This gives nullptr when no such menu is a child of
        // the view.
        return view->findChild<QMenu *>(QStringLiteral("calculatorContextMenu"));
    }
    // Separators become "-" so that a menu's whole layout compares as one string list.
    static QStringList labels(const QMenu &menu)
    {
        QStringList labels;
        for (const QAction *action : menu.actions())
            labels.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return labels;
    }

    std::unique_ptr<CalculatorView> view;
};

// Clipboard contents that count how often they are asked what they hold.
class CountingMimeData final : public QMimeData {
public:
    QStringList formats() const override
    {
        // Every query counts, whether it comes as formats() or hasFormat(). The counter is mutable
        // because both overrides are const.
        ++asked;
        return QMimeData::formats();
    }
    bool hasFormat(const QString &type) const override
    {
        ++asked;
        return QMimeData::hasFormat(type);
    }

    mutable int asked = 0;
};

} // namespace

// Asking the clipboard what it holds is a round trip to the program that holds it: a new view asks
// nothing until a menu shows Paste, which is then enabled by what the clipboard holds.
TEST_F(CalculatorViewActionsTest, ANewViewAsksTheClipboardNothingUntilAMenuShowsPaste)
{
    // Allocated with new because QClipboard::setMimeData() takes ownership of the data.
    auto *contents = new CountingMimeData;
    contents->setText(QStringLiteral("42"));
    QGuiApplication::clipboard()->setMimeData(contents);
    zalttest::processEvents();
    // Setting the data may itself query it, so the count starts from zero only after that.
    contents->asked = 0;

    std::unique_ptr<CalculatorView> fresh = viewtest::makeView();
    fresh->setText(QStringLiteral("1+1"));
    zalttest::processEvents();
    // Creating a view and giving it text must not query the clipboard even once.
    EXPECT_EQ(contents->asked, 0);

    QMenu menu;
    fresh->editActions()->addTo(&menu);
    // Emitting aboutToShow stands in for the menu opening, which is when Paste's state is
    // refreshed.
    emit menu.aboutToShow();
    EXPECT_GT(contents->asked, 0);
    EXPECT_TRUE(fresh->editActions()->pasteAction()->isEnabled());

    // Emptied, the clipboard is asked at once: Paste is disabled without a menu.
    QGuiApplication::clipboard()->clear();
    zalttest::processEvents();
    EXPECT_FALSE(fresh->editActions()->pasteAction()->isEnabled());
}

TEST_F(CalculatorViewActionsTest, ShortcutsReachTheCalculatorsCommands)
{
    // Copy Result: the result beside the caret's line, plain text.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    // Location 5 lies inside "3*3", whose result is "9".
    view->setCursorLocation(5);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9"));

    // Parentheses, both ways of typing Ctrl+(: the line without a selection, else the selection.
    view->setCursorLocation(1);
    press(Qt::Key_ParenLeft, Qt::ControlModifier);
    EXPECT_EQ(view->text(), QStringLiteral("(1+2)\n3*3\n// note"));
    // After the first wrap, "3*3" starts at offset 6. Offset 8 with length 1 is its final "3",
    // which becomes "(3)".
    view->setSelectedRange({8, 1});
    // Ctrl+Shift+9 is the other way a keyboard types Ctrl+(, and it must act the same.
    press(Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->text(), QStringLiteral("(1+2)\n3*(3)\n// note"));

    // Delete All, and one undo brings everything back.
    press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->text(), QString());
    // A single undo brings back the whole text, so Delete All counts as one undo step.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->text(), QStringLiteral("(1+2)\n3*(3)\n// note"));
}

TEST_F(CalculatorViewActionsTest, ShortcutsActOnlyWhileTheFocusIsInTheView)
{
    QWidget other;
    auto *field = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->setFocus();
    // Delete All's shortcut, sent while another window's field has the focus, must leave the view
    // untouched.
    QTest::keyClick(field, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    zalttest::processEvents();
    EXPECT_EQ(view->text(), QStringLiteral("1+2\n3*3\n// note"));
}

TEST_F(CalculatorViewActionsTest, TheContextMenuOffersTheCommandsInTheThemesColors)
{
    view->applyTheme(CalculatorTheme::nightTheme());
    // The menu's window colour follows the view's background, while its text and highlight follow
    // the theme.
    view->setBackgroundColor(QColor(0x27, 0x28, 0x2d));
    QMenu *menu = openContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The context menu has no Delete All, unlike the window menu below.
    EXPECT_EQ(labels(*menu), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "Select All", "-",
                                          "Copy Result", "Copy All", "Parentheses"}));
    const CalculatorTheme night = CalculatorTheme::nightTheme();
    EXPECT_EQ(menu->palette().color(QPalette::Window), QColor(0x27, 0x28, 0x2d));
    EXPECT_EQ(menu->palette().color(QPalette::WindowText), night.textColor);
    EXPECT_EQ(menu->palette().color(QPalette::Highlight), night.selectionBackgroundColor);

    // Its commands act on the view.
    view->setCursorLocation(1);
    // Copy All is found by its label, so the check does not depend on the entry's position.
    menu->actions().at(labels(*menu).indexOf(QStringLiteral("Copy All")))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->textWithResults());
    menu->close();
    zalttest::processEvents();
    // After closing, no menu of that name remains among the view's children.
    EXPECT_EQ(view->findChild<QMenu *>(QStringLiteral("calculatorContextMenu")), nullptr);
}

TEST_F(CalculatorViewActionsTest, EachCommandIsEnabledOnlyWhenItCanAct)
{
    // A setup step, and the exact set of actions that must then be enabled. Every action not
    // listed must be disabled.
    struct Row {
        const char *situation;
        std::function<void()> arrange;
        QList<QAction *> enabled;
    };
    CalculatorViewActions &a = actions();
    const QList<QAction *> all{a.undoAction(),       a.redoAction(),    a.cutAction(),
                               a.copyAction(),       a.pasteAction(),   a.selectAllAction(),
                               a.copyResultAction(), a.copyAllAction(), a.parenthesesAction(),
                               a.deleteAllAction()};
    // The rows run in order on the same view and build on each other. For example, the read-only
    // row keeps the edit typed in the row before it.
    const Row rows[] = {
        {"a line with a result, nothing typed yet",
         [&] {
             QGuiApplication::clipboard()->clear();
             // Location 2 is on "1+2". With nothing typed and an empty clipboard, Undo, Redo, Cut,
             // Copy and Paste are all off.
             view->setCursorLocation(2);
         },
         {a.selectAllAction(), a.copyResultAction(), a.copyAllAction(), a.parenthesesAction(),
          a.deleteAllAction()}},
        // Copy Result says there why it copies nothing.
        {"a comment line, something on the clipboard",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("4"));
             // Offset 12 is on the comment line, whose result is empty. Copy Result stays enabled
             // there anyway.
             view->setCursorLocation(12);
         },
         {a.pasteAction(), a.selectAllAction(), a.copyResultAction(), a.copyAllAction(),
          a.parenthesesAction(), a.deleteAllAction()}},
        {"a selection after typing",
         [&] {
             QGuiApplication::clipboard()->clear();
             view->setCursorLocation(3);
             // Typing a digit gives Undo something to act on, and the selection 0 to 2 enables Cut
             // and Copy.
             QTest::keyClick(view->textView(), Qt::Key_0);
             zalttest::processEvents(); // the caret lands after the typed digit
             view->setSelectedRange({0, 2});
         },
         {a.undoAction(), a.cutAction(), a.copyAction(), a.selectAllAction(), a.copyResultAction(),
          a.copyAllAction(), a.parenthesesAction(), a.deleteAllAction()}},
        {"read-only",
         [&] {
             view->setSelectedRange({0, 2});
             // Read-only leaves only the commands that do not edit. Undo is off even though an
             // edit was made above.
             view->setEditable(false);
         },
         {a.copyAction(), a.selectAllAction(), a.copyResultAction(), a.copyAllAction()}},
        {"an empty text",
         [&] {
             view->setEditable(true);
             // Editable again but empty: only Parentheses stays on. Select All, the copy commands
             // and Delete All have nothing to act on.
             view->setText(QString());
         },
         {a.parenthesesAction()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        row.arrange();
        zalttest::processEvents();
        for (QAction *action : all) {
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_EQ(action->isEnabled(), row.enabled.contains(action));
        }
    }
}

TEST_F(CalculatorViewActionsTest, AWindowMenuGetsEveryCommandWithItsShortcut)
{
    QMenu menu;
    actions().addTo(&menu);
    // Unlike the context menu, the window menu keeps Select All in the clipboard group and ends
    // with Delete All.
    EXPECT_EQ(labels(menu), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "-",
                                         "Copy Result", "Copy All", "Parentheses", "-", "Delete All"}));
    EXPECT_EQ(actions().copyResultAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    EXPECT_TRUE(actions().parenthesesAction()->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+("))));
    EXPECT_EQ(actions().deleteAllAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Del")));
    EXPECT_EQ(actions().undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));

    // The states are brought up to date when the menu opens.
    view->setResult(QStringLiteral("10"), 2);
    view->setCursorLocation(12);
    // Disabled by hand so that only the refresh triggered by aboutToShow can turn it back on.
    actions().copyResultAction()->setEnabled(false);
    emit menu.aboutToShow();
    EXPECT_TRUE(actions().copyResultAction()->isEnabled());
}
