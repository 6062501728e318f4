// One text: what the editor's document holds is what the view reads back and what its reports add
// up to, whatever the edit (Delete All on a long scrolled text, a layout asked for inside an edit, a
// change the document did not report); line ends enter the editor as "\n" by every road; and what
// is typed while a long text goes in is applied where and in the order it was typed.
#include "ViewTestSupport.h"

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorLayoutManager.h"
#include "ZaltView/CalculatorTextStorage.h"
#include "ZaltView/CalculatorViewActions.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace zaltview;
using zalt::TextRange;

namespace {

const QString healedLine = QStringLiteral("changed without a report");

class CalculatorViewOneTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView(600, 500);
        view->setDelegate(&delegate);
    }
    void TearDown() override { view->setDelegate(nullptr); }

    CalcTextView *textView() const { return view->calcTextView(); }
    QTextDocument *document() const { return textView()->document(); }
    QScrollBar *scrollBar() const { return textView()->verticalScrollBar(); }

    // The view's text, the editor's and the one its reports add up to are `expected`.
    void expectOneText(const QString &expected) const
    {
        EXPECT_EQ(view->text().size(), expected.size());
        EXPECT_TRUE(view->text() == expected) << "the view reads back another text";
        EXPECT_TRUE(viewtest::editorText(*view) == expected) << "the editor holds another text";
        EXPECT_TRUE(delegate.followed == expected) << "the reports add up to another text";
        EXPECT_EQ(view->paragraphCount(), zalt::paragraphCount(expected));
    }
    static bool healed(const zalttest::LogCapture &log) { return log.contains(healedLine); }
    void sendCommit(const QString &commit)
    {
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(textView(), &event);
    }
    // A key whose text is `text`, from a layout or a compose sequence that has no key of its own for it.
    void sendKeyText(const QString &text)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, text);
            QCoreApplication::sendEvent(textView(), &event);
        }
    }
    // The same, typed between the two characters of "12".
    void typeKeyText(const QString &text)
    {
        view->setText(QStringLiteral("12"));
        view->setCursorLocation(1);
        sendKeyText(text);
    }
    void finishLoading() const
    {
        while (view->isLoading())
            QCoreApplication::processEvents();
        zalttest::processEvents();
    }

    std::unique_ptr<CalculatorView> view;
    viewtest::RecordingDelegate delegate;
};

// `count` lines "<n> * 2", which show a multiplication sign.
QString products(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1 * 2").arg(i));
    return lines.join(u'\n');
}

// The lines an edit reached as the engine counts them: `removed` units at `start` of `before` gave
// way to `inserted`, making `after`.
zalt::LineChange engineCount(const QString &before, const QString &after, qsizetype start, qsizetype removed,
                             qsizetype inserted)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 1; i <= before.size(); ++i) {
        if (zalt::endsLineAt(before, i))
            ends.push_back(i);
    }
    const auto endAt = [&](qsizetype at) {
        return at > 0 && std::binary_search(ends.begin(), ends.end(), at);
    };
    const auto lineAt = [&](qsizetype at) {
        return std::upper_bound(ends.begin(), ends.end(), at) - ends.begin();
    };
    const qsizetype removedEnd = start + removed;
    const zalt::ChangeEdges edges{endAt(start), zalt::endsLineAt(after, start),
                                  removedEnd < before.size() && (removedEnd == 0 || endAt(removedEnd)),
                                  zalt::startsLineAt(after, start + inserted)};
    return zalt::alignLines(start, edges, {before.size(), qsizetype(ends.size()), removedEnd, lineAt})
        .change(qsizetype(ends.size()), zalt::paragraphCount(after));
}

} // namespace

// Delete All moved the caret inside its edit: the scroll laid out the lines coming into view, and
// that layout ended the edit unreported, so that the text kept (and saved) was the old one.
TEST_F(CalculatorViewOneTextTest, DeleteAllOnALongScrolledColouredTextIsOneReportedEdit)
{
    const QString text =
        QStringLiteral("x = 2\n") + QStringLiteral("word ").repeated(800) + QStringLiteral("\nx * 7");
    view->setText(text);
    view->applyFormat(viewtest::attributedLines(text, zalt::AttributedText::numberAttributeName),
                      {0, text.size()});
    view->setCursorLocation(text.size());
    zalttest::processEvents();
    ASSERT_GT(scrollBar()->value(), 0) << "the caret's end of the text is not scrolled to";
    zalttest::LogCapture log("zalt.view");

    view->editActions()->deleteAllAction()->trigger();
    expectOneText(QString());
    QStringList lines;
    for (int i = 0; i < 475; ++i)
        lines.append(QStringLiteral("y%1 = %1").arg(i));
    lines.append(QStringLiteral("y1 * 1000"));
    const QString pasted = lines.join(u'\n');
    ASSERT_EQ(pasted.size(), 5014);
    view->insertText(pasted);
    expectOneText(pasted);

    const struct {
        const char *step;
        bool undo;
        QString expected;
    } steps[] = {{"undo the paste", true, QString()},
                 {"undo Delete All", true, text},
                 {"redo Delete All", false, QString()},
                 {"redo the paste", false, pasted}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        if (step.undo)
            textView()->undo();
        else
            textView()->redo();
        zalttest::processEvents();
        expectOneText(step.expected);
    }
    EXPECT_FALSE(healed(log)) << "an edit went unreported: " << log.lines().join(u'\n').toStdString();
}

// A layout asked for while an edit is under way (here, scrolling lines into view that show signs)
// must not end the edit unreported: the edit is reported with its end.
TEST_F(CalculatorViewOneTextTest, ALayoutAskedForInsideAnEditLeavesTheEditReported)
{
    const QString text = products(400);
    view->setText(text);
    view->setCursorLocation(0);
    zalttest::processEvents();
    ASSERT_EQ(scrollBar()->value(), 0);
    zalttest::LogCapture log("zalt.view");

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("7 - "));
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    textView()->calcLayoutManager()->ensureLayout();
    cursor.endEditBlock();
    zalttest::processEvents();

    expectOneText(QStringLiteral("7 - ") + text);
    EXPECT_FALSE(healed(log)) << "the edit went unreported";
    // What the layout left with the document is not taken for the next edit.
    delegate.ranges.clear();
    view->setCursorLocation(2);
    view->insertText(QStringLiteral("1"));
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{2, 1}}));
}

// Whatever lets a change of the document go unreported, the end of its edit block finds it: the
// text is read again and reported whole, and the log says so.
TEST_F(CalculatorViewOneTextTest, AChangeTheDocumentDidNotReportIsReadAgainAtTheEndOfItsEdit)
{
    view->setText(QStringLiteral("1 + 1\n2 * 2"));
    zalttest::LogCapture log("zalt.view");
    delegate.ranges.clear();

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("3 * 3\n"));
    // Settling a change notice inside the edit: the document then reports nothing at its end.
    document()->markContentsDirty(0, 1);
    cursor.endEditBlock();

    const QString expected = QStringLiteral("3 * 3\n1 + 1\n2 * 2");
    expectOneText(expected);
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{0, expected.size()}}));
    EXPECT_TRUE(healed(log));
    EXPECT_EQ(view->resultViewController()->resultViewCount(), 3);
}

// Every road into the editor makes every line end "\n": the lines the view shows are those the
// engine counts.
TEST_F(CalculatorViewOneTextTest, LineEndsEnterTheEditorAsLineFeeds)
{
    const auto pasteIntoEmptyText = [&](const QString &text) {
        view->setText(QString());
        QGuiApplication::clipboard()->setText(text);
        textView()->paste();
    };
    const struct {
        const char *road;
        std::function<void()> enter;
        const char *expected;
    } rows[] = {
        {"a text with line separators", [&] { view->setText(QStringLiteral("1\u20282")); }, "1\n2"},
        {"a text with next-line characters", [&] { view->setText(QStringLiteral("1\u00852")); }, "1\n2"},
        {"a text with lone carriage returns", [&] { view->setText(QStringLiteral("1\r2\r")); }, "1\n2\n"},
        {"a text with CR LF", [&] { view->setText(QStringLiteral("1\r\n2")); }, "1\n2"},
        {"a text with paragraph separators", [&] { view->setText(QStringLiteral("1\u20292")); }, "1\n2"},
        {"Shift+Return",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             QTest::keyClick(textView(), Qt::Key_Return, Qt::ShiftModifier);
         },
         "1\n2"},
        {"Shift+Enter on the keypad",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             QTest::keyClick(textView(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
         },
         "1\n2"},
        {"a key whose text is a line separator", [&] { typeKeyText(QStringLiteral("\u2028")); }, "1\n2"},
        {"a key whose text is a paragraph separator", [&] { typeKeyText(QStringLiteral("\u2029")); }, "1\n2"},
        {"a key whose text is a next-line character", [&] { typeKeyText(QStringLiteral("\u0085")); }, "1\n2"},
        {"a key whose text holds a line end among others", [&] { typeKeyText(QStringLiteral("x\u2028y")); },
         "1x\ny2"},
        {"an input method's text",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             sendCommit(QStringLiteral("\u2028x\u0085"));
         },
         "1\nx\n2"},
        {"inserted text",
         [&] {
             view->setText(QString());
             view->insertText(QStringLiteral("1\u20282\r3"));
         },
         "1\n2\n3"},
        {"pasted text", [&] { pasteIntoEmptyText(QStringLiteral("1\u20282\u00853")); }, "1\n2\n3"},
        {"pasted text with CR LF", [&] { pasteIntoEmptyText(QStringLiteral("10\r\n20\r\n30\r\n")); },
         "10\n20\n30\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.road);
        row.enter();
        expectOneText(QString::fromUtf8(row.expected));
    }
    // Shift+Return and a key typing a line separator are line breaks of their own, each undone by
    // itself.
    for (const auto &lineBreak : std::initializer_list<std::function<void()>>{
             [&] { QTest::keyClick(textView(), Qt::Key_Return, Qt::ShiftModifier); },
             [&] { sendKeyText(QStringLiteral("\u2028")); }}) {
        view->setText(QStringLiteral("12"));
        view->setCursorLocation(1);
        lineBreak();
        textView()->undo();
        expectOneText(QStringLiteral("12"));
    }
}

// Every edit tells which lines it reached as the engine counts them: by the line ends of the text
// before it, which the engine keeps, and the characters of the text after it.
TEST_F(CalculatorViewOneTextTest, EachEditReportsTheLinesItReachedAsTheEngineCountsThem)
{
    const QStringList pieces = {QStringLiteral("7"), QStringLiteral("\n"), QStringLiteral("x = 1\ny"),
                                QStringLiteral("\n\n"), QString()};
    QRandomGenerator random(11);
    view->setText(QStringLiteral("1\n22\n\n333\n"));
    for (int step = 0; step < 300; ++step) {
        const QString before = view->text();
        const qsizetype from = random.bounded(int(before.size()) + 1);
        const qsizetype length = random.bounded(int(std::min<qsizetype>(4, before.size() - from)) + 1);
        SCOPED_TRACE(QStringLiteral("step %1: \"%2\" at %3+%4")
                         .arg(step)
                         .arg(before)
                         .arg(from)
                         .arg(length)
                         .toStdString());
        const qsizetype reports = delegate.ranges.size();
        view->setSelectedRange({from, length});
        if (random.bounded(3) == 0)
            view->deleteBackward();
        else
            view->insertText(pieces.at(random.bounded(int(pieces.size()))));
        if (delegate.ranges.size() == reports)
            continue;
        ASSERT_EQ(delegate.ranges.size(), reports + 1);
        const zalt::TextRange edited = delegate.ranges.last();
        const std::optional<zalt::LineChange> &lines = delegate.lineChanges.last();
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, engineCount(before, view->text(), edited.location, delegate.replacedLengths.last(),
                                      edited.length));
        if (view->text().size() > 60)
            view->setText(QStringLiteral("1\n22\n\n333\n"));
    }
}

TEST_F(CalculatorViewOneTextTest, AnInputMethodIsRefusedLikeAKeyWhileTheTextIsReadOnly)
{
    view->setText(QStringLiteral("1"));
    view->setEditable(false);
    sendCommit(QStringLiteral("2"));
    QTest::keyClicks(textView(), QStringLiteral("3"));
    view->setEditable(true);
    expectOneText(QStringLiteral("1"));
}

// Keys, pastes and input methods' text given while a long text goes in act at once, where and in the
// order they were typed: the view's text and its reports hold them before the rest is in.
TEST_F(CalculatorViewOneTextTest, WhatIsTypedWhileALongTextGoesInActsAtOnceWhereAndInTheOrderItWasTyped)
{
    const QString text = products(60000);
    view->setText(text);
    ASSERT_TRUE(view->isLoading());
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->isLoading());

    // At the caret, which stands at the end of the text.
    QTest::keyClick(textView(), Qt::Key_Return);
    QTest::keyClicks(textView(), QStringLiteral("1"));
    sendCommit(QStringLiteral("\u00B2"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" + 4"));
    QTest::keyClick(textView(), Qt::Key_V, Qt::ControlModifier);
    // The paste is what the clipboard held when it was asked for.
    QGuiApplication::clipboard()->setText(QStringLiteral("later"));
    QTest::keyClick(textView(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(textView(), Qt::Key_Backspace);
    // Then where the reader clicks, at the top.
    scrollBar()->setValue(0);
    QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, QPoint(3, 5));
    const qsizetype clicked = view->cursorLocation();
    ASSERT_LT(clicked, 3);
    QTest::keyClicks(textView(), QStringLiteral("9"));

    QString expected = text + QStringLiteral("\n1\u00B2 + 4");
    expected.insert(clicked, u'9');
    ASSERT_TRUE(view->isLoading());
    EXPECT_TRUE(view->text() == expected) << "a key waits for the rest of the text";
    EXPECT_TRUE(delegate.followed == expected) << "the reports add up to another text";
    finishLoading();
    expectOneText(expected);
    EXPECT_EQ(view->cursorLocation(), clicked + 1);
    // What was typed went in with the text, which is not undone.
    EXPECT_FALSE(document()->isUndoAvailable());
}

// Every key acts at once on all of the text where it was aimed, also where the editor holds none of
// the text yet: the end of the text (the caret stands there while the rest goes in), or the start.
// The reports name the lines each edit reached in all of the text, as the engine counts them.
TEST_F(CalculatorViewOneTextTest, AKeyTypedWhileALongTextGoesInActsAtOnceWhereverItIsAimed)
{
    const QString text = products(60000);
    const qsizetype lastLine = text.lastIndexOf(u'\n') + 1;
    const auto atStart = [&] { textView()->setTextCursor(QTextCursor(document())); };
    const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [=, this] { QTest::keyClick(textView(), key, modifiers); };
    };
    const struct {
        const char *typed;
        std::function<void()> type;
        QString expected;
    } rows[] = {
        {"at the end",
         [&] {
             QTest::keyClicks(textView(), QStringLiteral("5"));
             QTest::keyClick(textView(), Qt::Key_Return);
             QGuiApplication::clipboard()->setText(QStringLiteral("x * 2"));
             QTest::keyClick(textView(), Qt::Key_V, Qt::ControlModifier);
             sendCommit(QStringLiteral("\u00B2"));
             QTest::keyClick(textView(), Qt::Key_Backspace);
         },
         text + QStringLiteral("5\nx * 2")},
        {"within, after a move",
         [&] {
             atStart();
             QTest::keyClick(textView(), Qt::Key_Right);
             QTest::keyClicks(textView(), QStringLiteral("9"));
             QTest::keyClick(textView(), Qt::Key_Delete);
         },
         QStringLiteral("09") + text.mid(2)},
        {"Backspace at the end", key(Qt::Key_Backspace), text.chopped(1)},
        {"Ctrl+End from the start, then typing",
         [&] {
             atStart();
             QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(textView(), QStringLiteral("7"));
         },
         text + u'7'},
        {"Ctrl+Home from the end, then typing",
         [&] {
             QTest::keyClick(textView(), Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClicks(textView(), QStringLiteral("7"));
         },
         u'7' + text},
        {"Home at the end, then typing",
         [&] {
             QTest::keyClick(textView(), Qt::Key_Home);
             QTest::keyClicks(textView(), QStringLiteral("7"));
         },
         text.left(lastLine) + u'7' + text.mid(lastLine)},
        {"Left at the end, then typing",
         [&] {
             QTest::keyClick(textView(), Qt::Key_Left);
             QTest::keyClicks(textView(), QStringLiteral("7"));
         },
         text.chopped(1) + u'7' + text.right(1)},
        {"Up and End at the end, then a line break",
         [&] {
             QTest::keyClick(textView(), Qt::Key_Up);
             QTest::keyClick(textView(), Qt::Key_End);
             QTest::keyClick(textView(), Qt::Key_Return);
         },
         text.left(lastLine) + u'\n' + text.mid(lastLine)},
        {"Page Down at the end, then typing",
         [&] {
             QTest::keyClick(textView(), Qt::Key_PageDown);
             QTest::keyClicks(textView(), QStringLiteral("7"));
         },
         text + u'7'},
        {"Delete All's shortcut, then typing",
         [&] {
             atStart();
             QTest::keyClicks(textView(), QStringLiteral("4"));
             QTest::keyClick(textView(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
             QTest::keyClicks(textView(), QStringLiteral("1"));
         },
         QStringLiteral("1")},
        {"Select All, then typing over it",
         [&] {
             QTest::keyClick(textView(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(textView(), QStringLiteral("1"));
         },
         QStringLiteral("1")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        view->setText(text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        const qsizetype reportsBefore = delegate.ranges.size();
        row.type();
        EXPECT_TRUE(view->text() == row.expected) << "a key waits for the rest of the text";
        EXPECT_TRUE(delegate.followed == row.expected) << "the reports add up to another text";
        for (qsizetype n = reportsBefore; n < delegate.ranges.size(); ++n) {
            if (!delegate.lineChanges.at(n))
                continue;
            const zalt::TextRange edited = delegate.ranges.at(n);
            EXPECT_EQ(*delegate.lineChanges.at(n),
                      engineCount(delegate.texts.value(n - 1), delegate.texts.at(n), edited.location,
                                  delegate.replacedLengths.at(n), edited.length))
                << "report " << n - reportsBefore;
        }
        finishLoading();
        expectOneText(row.expected);
    }
}

// Ctrl+End while a long text goes in shows the end of the text at once, before the part between
// has come: the caret at the end, the last line on screen, and what is typed there beside it. It
// stays on screen while the rest goes in above it.
TEST_F(CalculatorViewOneTextTest, CtrlEndShowsTheEndOfALongTextBeforeTheRestIsIn)
{
    const QString text = products(200000);
    view->setText(text);
    QCoreApplication::processEvents();
    textView()->setTextCursor(QTextCursor(document()));
    QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(view->isLoading());
    EXPECT_EQ(view->cursorLocation(), text.size());
    const int lines = zalt::paragraphCount(text);
    EXPECT_EQ(view->shownLines().end, lines) << "the last line is not on screen";
    QTest::keyClicks(textView(), QStringLiteral("7"));
    EXPECT_TRUE(document()->lastBlock().text().endsWith(QStringLiteral("* 27")));
    for (int turn = 0; turn < 5 && view->isLoading(); ++turn) {
        QCoreApplication::processEvents();
        EXPECT_EQ(view->shownLines().end, lines) << "the end went off screen as the rest went in";
    }
    finishLoading();
    expectOneText(text + u'7');
}

// The other roads into the text while a long text goes in, with the keyboard in the editor: the
// menu's Paste, the text control's own paste (the middle button's) and drops are refused, as over a
// text that takes no edits; a selection is not dragged away; a shortcut that edits acts at once at
// the caret, and Copy at once on the selection, also one that holds the rest still to come.
TEST_F(CalculatorViewOneTextTest, EveryOtherRoadIntoALongTextGoingInActsAtOnceOrIsRefused)
{
    const QString text = products(60000);
    const CalculatorViewActions *actions = view->editActions();
    view->activateWindow();
    textView()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(textView()->hasFocus());
    const qsizetype lastLine = text.lastIndexOf(u'\n') + 1;
    const struct {
        const char *road;
        std::function<void()> meanwhile;
        QString expected;
    } rows[] = {
        {"the menu's Paste",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("7"));
             EXPECT_FALSE(actions->pasteAction()->isEnabled());
             actions->pasteAction()->trigger();
         },
         text},
        {"the text control's paste", [&] { textView()->paste(); }, text},
        {"a drop",
         [&] {
             QMimeData data;
             data.setText(QStringLiteral("7"));
             const QPoint at(5, 5);
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
             QCoreApplication::sendEvent(textView()->viewport(), &enter);
             EXPECT_FALSE(enter.isAccepted());
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
             QCoreApplication::sendEvent(textView()->viewport(), &drop);
             EXPECT_FALSE(drop.isAccepted());
         },
         text},
        {"Parentheses' shortcut",
         [&] {
             EXPECT_FALSE(actions->parenthesesAction()->isEnabled());
             QTest::keyClick(textView(), Qt::Key_ParenLeft, Qt::ControlModifier);
         },
         text.left(lastLine) + u'(' + text.mid(lastLine) + u')'},
        {"Copy's shortcut",
         [&] {
             QGuiApplication::clipboard()->clear();
             view->setSelectedRange({0, 5});
             QTest::keyClick(textView(), Qt::Key_C, Qt::ControlModifier);
             EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0 * 2"));
         },
         text},
        {"Copy's shortcut over all of the text",
         [&] {
             QGuiApplication::clipboard()->clear();
             QTest::keyClick(textView(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(textView(), Qt::Key_C, Qt::ControlModifier);
             EXPECT_TRUE(QGuiApplication::clipboard()->text() == text)
                 << "the copy left out what is still to come";
         },
         text},
        {"a press in the selection, which would drag it away",
         [&] {
             view->setSelectedRange({0, 5});
             QTextCursor inside = textView()->textCursor();
             inside.setPosition(2);
             const QPoint at = textView()->cursorRect(inside).center();
             QTest::mousePress(textView()->viewport(), Qt::LeftButton, {}, at);
             EXPECT_FALSE(textView()->textCursor().hasSelection());
             QTest::mouseRelease(textView()->viewport(), Qt::LeftButton, {}, at);
         },
         text},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.road);
        view->setText(text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        row.meanwhile();
        EXPECT_TRUE(view->isLoading());
        EXPECT_TRUE(view->text() == row.expected);
        EXPECT_TRUE(delegate.followed == row.expected) << "the reports add up to another text";
        finishLoading();
        expectOneText(row.expected);
        // What the clipboard holds can be pasted once the text is in.
        EXPECT_TRUE(actions->pasteAction()->isEnabled());
    }
}

// Delete just before the rest still to come takes the line end that parts them: the line of the rest
// goes in first, and the two lines are joined at once.
TEST_F(CalculatorViewOneTextTest, ADeleteThatJoinsWhatIsInWithTheRestActsAtOnce)
{
    const QString text = products(60000);
    view->setText(text);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->isLoading());
    const int lastLineEnd = document()->characterCount() - 2;
    ASSERT_EQ(text.at(lastLineEnd), u'\n');
    QTextCursor cursor(document());
    cursor.setPosition(lastLineEnd);
    textView()->setTextCursor(cursor);
    QTest::keyClick(textView(), Qt::Key_Delete);
    QTest::keyClicks(textView(), QStringLiteral("7"));
    QString expected = text;
    expected.replace(lastLineEnd, 1, u'7');
    EXPECT_TRUE(view->text() == expected);
    finishLoading();
    expectOneText(expected);
}

// A new text given while a long text goes in comes after what was typed into that one.
TEST_F(CalculatorViewOneTextTest, ANewTextGivenWhileALongTextGoesInComesAfterWhatWasTyped)
{
    const QString text = products(60000);
    view->setText(text);
    ASSERT_TRUE(view->isLoading());
    QTest::keyClicks(textView(), QStringLiteral("5"));
    view->setText(QStringLiteral("1 + 1"));
    EXPECT_TRUE(delegate.texts.contains(text + u'5'));
    expectOneText(QStringLiteral("1 + 1"));
}

// A text changed from elsewhere while it goes in is an edit of all of the text like any other; one
// that joins the lines either side of the rest still to come lets the rest in at once, and the
// whole text is reported then.
TEST_F(CalculatorViewOneTextTest, ATextChangedFromElsewhereWhileItGoesInStaysOneText)
{
    const QString text = products(60000);
    {
        view->setText(text);
        ASSERT_TRUE(view->isLoading());
        zalttest::LogCapture log("zalt.view");
        QTextCursor(document()).insertText(QStringLiteral("8 * 8\n"));
        EXPECT_TRUE(view->text() == QStringLiteral("8 * 8\n") + text);
        EXPECT_TRUE(view->isLoading());
        finishLoading();
        expectOneText(QStringLiteral("8 * 8\n") + text);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    {
        view->setText(text);
        ASSERT_TRUE(view->isLoading());
        zalttest::LogCapture log("zalt.view");
        const int lastLineEnd = document()->characterCount() - 2;
        QTextCursor cursor(document());
        cursor.setPosition(lastLineEnd);
        cursor.deleteChar();
        QString expected = text;
        expected.remove(lastLineEnd, 1);
        EXPECT_TRUE(view->text() == expected);
        finishLoading();
        expectOneText(expected);
        EXPECT_FALSE(log.lines().isEmpty());
    }
}

// Assistive technology reads and edits all of a long text while it goes in: an edit acts on all of
// the text, or is refused where it reaches into the part still to come; no line is lost, doubled or
// left behind, as the numbered lines show.
TEST_F(CalculatorViewOneTextTest, AnAccessibleEditWhileALongTextGoesInActsOnAllOfItOrIsRefused)
{
    const QString text = products(60000);
    const int length = int(text.size());
    const int middle = int(text.indexOf(QStringLiteral("\n30000 * 2"))) + 1;
    const int line10 = int(text.indexOf(QStringLiteral("\n10 * 2"))) + 1;
    const int line11 = int(text.indexOf(QStringLiteral("\n11 * 2"))) + 1;
    const auto accessible = [&] { return QAccessible::queryAccessibleInterface(textView()); };
    const struct {
        const char *way;
        std::function<void()> edit;
        QString expected;
    } rows[] = {
        {"the value set", [&] { accessible()->setText(QAccessible::Value, QStringLiteral("1 + 1\n2 + 2")); },
         QStringLiteral("1 + 1\n2 + 2")},
        {"all of it replaced",
         [&] { accessible()->editableTextInterface()->replaceText(0, length, QStringLiteral("7")); },
         QStringLiteral("7")},
        {"a line put in at the start",
         [&] { accessible()->editableTextInterface()->insertText(0, QStringLiteral("x = 1\n")); },
         QStringLiteral("x = 1\n") + text},
        {"a line put in at the end",
         [&] { accessible()->editableTextInterface()->insertText(length, QStringLiteral("\nlast")); },
         text + QStringLiteral("\nlast")},
        {"a line deleted", [&] { accessible()->editableTextInterface()->deleteText(line10, line11); },
         text.left(line10) + text.mid(line11)},
        {"all but the first lines deleted",
         [&] { accessible()->editableTextInterface()->deleteText(line10, length); }, text.left(line10)},
        {"text put in where the rest still comes, refused",
         [&] { accessible()->editableTextInterface()->insertText(middle, QStringLiteral("zz")); }, text},
        {"the value read, and written back later",
         [&] {
             const QString value = accessible()->text(QAccessible::Value);
             EXPECT_TRUE(value == text) << "the value read is not all of the text";
             for (int turn = 0; turn < 3; ++turn)
                 QCoreApplication::processEvents();
             accessible()->setText(QAccessible::Value, value);
         },
         text},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.way);
        view->setText(text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        ASSERT_EQ(accessible()->textInterface()->characterCount(), length);
        row.edit();
        EXPECT_TRUE(view->text() == row.expected);
        EXPECT_TRUE(delegate.followed == row.expected) << "the reports add up to another text";
        finishLoading();
        expectOneText(row.expected);
    }
}

// Keys typed while a long text goes in, between its parts, leave the text, the caret and the
// selection the same keys leave when typed into all of it at once, from the same place (its end):
// moves, typing, pastes, deletions and selections across the place where the rest still comes act
// as they do in the whole text. In short lines every key; among lines longer than a part (laid out
// in pieces, cut where the rest goes in), every key but Page Up and Down, which move by the screen
// and so by what is laid out.
TEST_F(CalculatorViewOneTextTest, RandomKeysWhileALongTextGoesInDoWhatTheyDoInAllOfIt)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_1, {}},
        {Qt::Key_Plus, {}},
        {Qt::Key_Return, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_Left, Qt::ControlModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Up, Qt::ShiftModifier},
        {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
    };
    const int pageKeys = 2;
    QStringList lines = products(60000).split(u'\n');
    for (int i = 7000; i < lines.size(); i += 9000)
        lines[i] = QStringLiteral("1+").repeated(35000) + u'1';
    lines.last() = QStringLiteral("2*").repeated(40000) + u'2';
    const struct {
        const char *name;
        QString text;
        int keyCount;
        std::vector<quint32> seeds;
    } texts[] = {
        {"short lines", products(80000), int(std::size(keys)), {1, 2, 3, 4, 5, 6}},
        {"lines longer than a part", lines.join(u'\n'), int(std::size(keys)) - pageKeys, {1, 2}},
    };
    // As the window would: what the key queued (the caret's place after an edit) runs, and the
    // screen is painted, before the next key comes.
    const auto press = [&](CalculatorView &on, int index) {
        QTest::keyClick(on.calcTextView(), keys[index].key, keys[index].modifiers);
        QCoreApplication::sendPostedEvents();
        on.calcTextView()->viewport()->repaint();
        QCoreApplication::sendPostedEvents();
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("7\n8"));
    for (const auto &text : texts) {
        for (const quint32 seed : text.seeds) {
            SCOPED_TRACE(std::string(text.name) + ", seed " + std::to_string(seed));
            QRandomGenerator random(seed);
            // All of the text at once, the caret at its end; and the same text going in.
            const std::unique_ptr<CalculatorView> whole = viewtest::makeView(600, 500);
            // One view's shortcuts: two would make each other's keys ambiguous.
            for (QAction *action : whole->actions())
                whole->removeAction(action);
            whole->setText(text.text);
            while (whole->isLoading())
                QCoreApplication::processEvents();
            ASSERT_TRUE(whole->text() == text.text);
            whole->setCursorLocation(text.text.size());
            view->setText(text.text);
            QCoreApplication::processEvents();
            ASSERT_TRUE(view->isLoading());
            for (int step = 0; step < 60; ++step) {
                const int key = random.bounded(text.keyCount);
                press(*whole, key);
                press(*view, key);
                SCOPED_TRACE(QStringLiteral("step %1, key %2").arg(step).arg(key).toStdString());
                ASSERT_EQ(view->cursorLocation(), whole->cursorLocation());
                ASSERT_EQ(view->selectedRange(), whole->selectedRange());
                ASSERT_TRUE(view->text() == whole->text()) << "the key made another text";
                ASSERT_TRUE(delegate.followed == view->text()) << "the reports add up to another text";
                // A part now and then.
                if (random.bounded(3) == 0)
                    QCoreApplication::processEvents();
            }
            finishLoading();
            expectOneText(whole->text());
        }
    }
}
