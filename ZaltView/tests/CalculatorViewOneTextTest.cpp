// One text: what the editor's document holds is what the view reads back and what its reports add
// up to, whatever the edit (Delete All on a long scrolled text, a layout asked for inside an edit, a
// change the document did not report); line ends enter the editor as "\n" by every road; and what
// is typed while a long text goes in is applied where and in the order it was typed.
#include "ViewTestSupport.h"

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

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

    TextView *textView() const { return view->textView(); }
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
    textView()->paragraphLayout()->ensureLayout();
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

// An edit that reaches the rest of a long text still going in drops it, as the edit replaces it. Its
// undo and redo then never make a text of only what the editor held (the start and the end of the
// text, without its middle, which the autosave would write over the file): after each step the text
// is all of the text before the edit or all of it after, as the numbered lines show.
TEST_F(CalculatorViewOneTextTest, AnEditThatReachesTheRestStillToComeIsUndoneWholeOrNotAtAll)
{
    const QString text = products(60000);
    const qsizetype line100 = text.indexOf(QStringLiteral("\n100 * 2")) + 1;
    const QString pasted = QStringLiteral("1 + 1\n2 * 2");
    const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(textView(), key, modifiers);
    };
    const struct {
        const char *edit;
        std::function<void()> type;
        QString expected;
    } rows[] = {
        {"Ctrl+A, then Backspace",
         [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Backspace);
         },
         QString()},
        {"Ctrl+A, then a key",
         [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_7);
         },
         QStringLiteral("7")},
        {"Ctrl+A, then Ctrl+V",
         [&] {
             QGuiApplication::clipboard()->setText(pasted);
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_V, Qt::ControlModifier);
         },
         pasted},
        {"Delete All", [&] { key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier); }, QString()},
        {"Ctrl+Shift+End from the middle, then Delete",
         [&] {
             view->setSelectedRange({line100, 0});
             key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
             key(Qt::Key_Delete);
         },
         text.left(line100)},
    };
    const struct {
        const char *name;
        Qt::KeyboardModifiers modifiers;
    } steps[] = {{"Ctrl+Z", Qt::ControlModifier},
                 {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier},
                 {"Ctrl+Z again", Qt::ControlModifier}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edit);
        view->setText(text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        row.type();
        zalttest::processEvents();
        expectOneText(row.expected);
        for (const auto &step : steps) {
            SCOPED_TRACE(step.name);
            key(Qt::Key_Z, step.modifiers);
            zalttest::processEvents();
            const QString now = view->text();
            EXPECT_TRUE(now == text || now == row.expected)
                << "a text of " << zalt::paragraphCount(now)
                << " lines, neither the one before the edit nor the one after";
            expectOneText(now);
        }
    }
}

// A long paste (a hundred thousand lines) goes in as a long text does: its first part and its last
// line at once, so that the lines after it keep their places, and the lines between a part at a time,
// while the window answers. It is one edit of all of the text at once, reported with the lines it
// reached as the engine counts them; the lines around it keep their results; what is typed meanwhile
// acts where it was typed; and it is not undone.
TEST_F(CalculatorViewOneTextTest, ALongPasteGoesInAPartAtATimeAndIsOneEditOfAllOfTheText)
{
    const QString before = QStringLiteral("a = 1\nb = 2\nc = 3");
    view->setText(before);
    view->setResults({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // In place of the " =" of "b = 2".
    const qsizetype at = before.indexOf(QStringLiteral(" = 2"));
    view->setSelectedRange({at, 2});
    zalttest::processEvents();
    const QString pasted = products(100000);
    QGuiApplication::clipboard()->setText(pasted);
    const qsizetype reports = delegate.ranges.size();

    QTest::keyClick(textView(), Qt::Key_V, Qt::ControlModifier);
    QString expected = before;
    expected.replace(at, 2, pasted);
    ASSERT_TRUE(view->isLoading()) << "the paste went in at once";
    EXPECT_LT(document()->blockCount(), 10000) << "the paste went in at once";
    EXPECT_TRUE(view->text() == expected);
    ASSERT_EQ(delegate.ranges.size(), reports + 1);
    EXPECT_EQ(delegate.ranges.last(), (TextRange{at, pasted.size()}));
    EXPECT_EQ(delegate.replacedLengths.last(), 2);
    ASSERT_TRUE(delegate.lineChanges.last().has_value());
    EXPECT_EQ(*delegate.lineChanges.last(), engineCount(before, expected, at, 2, pasted.size()));
    EXPECT_TRUE(delegate.followed == expected) << "the reports add up to another text";
    EXPECT_EQ(view->cursorLocation(), at + pasted.size());
    const int lastLine = int(zalt::paragraphCount(expected)) - 1;
    EXPECT_EQ(view->paragraphCount(), lastLine + 1);
    EXPECT_EQ(view->rowResults().value(0).regular, QStringLiteral("1"));
    EXPECT_EQ(view->rowResults().value(lastLine).regular, QStringLiteral("3"));
    EXPECT_FALSE(document()->isUndoAvailable());

    // Where the paste ends, then at the start of the text.
    QCoreApplication::processEvents();
    QTest::keyClicks(textView(), QStringLiteral("7"));
    expected.insert(at + pasted.size(), u'7');
    QTest::keyClick(textView(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(textView(), QStringLiteral("x"));
    expected.prepend(u'x');
    ASSERT_TRUE(view->isLoading());
    EXPECT_TRUE(view->text() == expected) << "a key waits for the rest of the paste";
    EXPECT_TRUE(delegate.followed == expected) << "the reports add up to another text";
    finishLoading();
    expectOneText(expected);
    EXPECT_EQ(view->rowResults().value(lastLine).regular, QStringLiteral("3"));
    EXPECT_FALSE(document()->isUndoAvailable());
    textView()->undo();
    expectOneText(expected);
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

// Assistive technology that puts the caret or a selection at a place of a long text still to come
// gets it there (the part that holds it goes in first), or is refused and the caret stays where it
// was: a key typed next acts where the client placed the caret, never at the end instead.
TEST_F(CalculatorViewOneTextTest, AnAccessibleCaretAtAPlaceStillToComeLandsThereOrIsRefused)
{
    const QString text = products(60000);
    const auto lineStart = [&](int line) {
        return int(text.indexOf(QStringLiteral("\n%1 * 2").arg(line))) + 1;
    };
    const auto accessible = [&] {
        return QAccessible::queryAccessibleInterface(textView())->textInterface();
    };
    // The first line the editor does not hold yet.
    const auto firstLineToCome = [&] { return int(document()->blockCount()) - 1; };
    const struct {
        const char *place;
        // The caret or selection asked for (start, end), and whether it is taken.
        std::function<std::pair<int, int>()> range;
        bool taken;
    } rows[] = {
        {"the caret on the first line still to come",
         [&] {
             const int at = lineStart(firstLineToCome()) + 2;
             return std::pair{at, at};
         },
         true},
        {"the caret a few lines before the end",
         [&] {
             const int at = lineStart(59990) + 1;
             return std::pair{at, at};
         },
         true},
        {"a selection from the start into the next part",
         [&] {
             return std::pair{0, lineStart(firstLineToCome() + 5)};
         },
         true},
        {"the caret in the middle, refused",
         [&] {
             const int at = lineStart(30000);
             return std::pair{at, at};
         },
         false},
        {"a selection into the middle, refused",
         [&] {
             return std::pair{lineStart(10), lineStart(30000)};
         },
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.place);
        view->setText(text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isLoading());
        const auto [start, end] = row.range();
        if (start == end)
            accessible()->setCursorPosition(start);
        else
            accessible()->setSelection(0, start, end);
        ASSERT_TRUE(view->isLoading());
        QString expected = text;
        if (row.taken) {
            EXPECT_EQ(accessible()->cursorPosition(), end);
            EXPECT_EQ(view->selectedRange(), (TextRange{start, end - start}));
            expected.replace(start, end - start, u'7');
        } else {
            EXPECT_EQ(view->selectedRange(), (TextRange{text.size(), 0})) << "the caret moved";
            expected.append(u'7');
        }
        QTest::keyClick(textView(), Qt::Key_7);
        EXPECT_TRUE(view->text() == expected) << "the key did not act where the caret was placed";
        finishLoading();
        expectOneText(expected);
    }
}

// Keys typed while a long text goes in, between its parts, leave the text, the caret and the
// selection the same keys leave when typed into all of it at once, from the same place (its end, or
// the end of a long paste): moves, typing, pastes (of a line, and of more lines than a part holds),
// deletions, selections, Delete All, undo and redo across the place where the rest still comes act
// as they do in the whole text. What goes in with the text is not undone, so the whole text's undo
// history starts again wherever the one of the text going in does; an undo never brings back a text
// the whole text never was. In short lines every key; among lines longer than a part (laid out in
// pieces, cut where the rest goes in), every key but Page Up and Down, which move by the screen and so
// by what is laid out. ZALT_RANDOM_KEYS_SEEDS=N (or FIRST-LAST) runs seeds 1 to N of every text.
TEST_F(CalculatorViewOneTextTest, RandomKeysWhileALongTextGoesInDoWhatTheyDoInAllOfIt)
{
    QStringList block;
    for (int i = 0; i < 3000; ++i)
        block.append(QStringLiteral("b%1 + 1").arg(i));
    const QString shortPaste = QStringLiteral("7\n8");
    const QString longerThanAPart = block.join(u'\n') + u'\n';
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // What the clipboard holds for the key, when it pastes.
        const QString *clipboard;
    } keys[] = {
        {Qt::Key_1, {}, nullptr},
        {Qt::Key_Plus, {}, nullptr},
        {Qt::Key_Return, {}, nullptr},
        {Qt::Key_Backspace, {}, nullptr},
        {Qt::Key_Delete, {}, nullptr},
        {Qt::Key_Left, {}, nullptr},
        {Qt::Key_Right, {}, nullptr},
        {Qt::Key_Up, {}, nullptr},
        {Qt::Key_Down, {}, nullptr},
        {Qt::Key_Home, {}, nullptr},
        {Qt::Key_End, {}, nullptr},
        {Qt::Key_Left, Qt::ControlModifier, nullptr},
        {Qt::Key_Right, Qt::ShiftModifier, nullptr},
        {Qt::Key_Up, Qt::ShiftModifier, nullptr},
        {Qt::Key_Down, Qt::ShiftModifier, nullptr},
        {Qt::Key_Backspace, Qt::ControlModifier, nullptr},
        {Qt::Key_V, Qt::ControlModifier, &shortPaste},
        {Qt::Key_V, Qt::ControlModifier, &longerThanAPart},
        {Qt::Key_A, Qt::ControlModifier, nullptr},
        {Qt::Key_Z, Qt::ControlModifier, nullptr},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_Home, Qt::ControlModifier, nullptr},
        {Qt::Key_End, Qt::ControlModifier, nullptr},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_PageUp, {}, nullptr},
        {Qt::Key_PageDown, {}, nullptr},
    };
    const int pageKeys = 2;
    const auto isDeleteAll = [](const auto &key) {
        return key.key == Qt::Key_Delete && key.modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    };
    QStringList lines = products(60000).split(u'\n');
    for (int i = 7000; i < lines.size(); i += 9000)
        lines[i] = QStringLiteral("1+").repeated(35000) + u'1';
    lines.last() = QStringLiteral("2*").repeated(40000) + u'2';
    // A paste of a hundred thousand lines into the middle of a line of a short text.
    const QString shortText = QStringLiteral("a = 1\nb = 2\nc = 3");
    const qsizetype pastedAt = shortText.indexOf(QStringLiteral(" = 2"));
    const QString pasted = products(100000);
    std::vector<quint32> seeds;
    {
        const QStringList given = qEnvironmentVariable("ZALT_RANDOM_KEYS_SEEDS").split(u'-');
        const quint32 first = given.size() == 2 ? given.first().toUInt() : 1;
        for (quint32 seed = first; seed <= given.last().toUInt(); ++seed)
            seeds.push_back(seed);
    }
    const auto seedsOr = [&](std::vector<quint32> byDefault) { return seeds.empty() ? byDefault : seeds; };
    const struct {
        const char *name;
        // The text set, and what is pasted into it at `pastedAt` (none: the text goes in itself).
        QString text;
        QString paste;
        int keyCount;
        std::vector<quint32> seeds;
    } texts[] = {
        // (Seed 9 undoes Delete All, made while the text goes in.)
        {"short lines", products(80000), QString(), int(std::size(keys)), seedsOr({1, 2, 3, 4, 5, 6, 9})},
        {"lines longer than a part", lines.join(u'\n'), QString(), int(std::size(keys)) - pageKeys,
         seedsOr({1, 2})},
        {"a long paste", shortText, pasted, int(std::size(keys)), seedsOr({1, 2, 3})},
    };
    CalculatorView *whole = nullptr;
    // As the window would: what the key queued (the caret's place after an edit) runs, and the
    // screen is painted, before the next key comes. The whole text, whose view has no shortcuts, is
    // emptied by the command itself, as its shortcut does (over a text that is not empty).
    const auto press = [&](CalculatorView &on, int index) {
        if (keys[index].clipboard)
            QGuiApplication::clipboard()->setText(*keys[index].clipboard);
        if (&on == whole && isDeleteAll(keys[index])) {
            if (on.textLength() > 0)
                on.deleteAll();
        } else {
            QTest::keyClick(on.textView(), keys[index].key, keys[index].modifiers);
        }
        QCoreApplication::sendPostedEvents();
        on.textView()->viewport()->repaint();
        QCoreApplication::sendPostedEvents();
    };
    // What goes into a text going in is not undone, and its undo history is emptied as each part goes
    // in: so is the whole text's.
    const auto followUndoHistory = [&] {
        const QTextDocument *going = document();
        if (!going->isUndoAvailable() && !going->isRedoAvailable())
            whole->textView()->document()->clearUndoRedoStacks();
    };
    for (const auto &text : texts) {
        for (const quint32 seed : text.seeds) {
            SCOPED_TRACE(std::string(text.name) + ", seed " + std::to_string(seed));
            QRandomGenerator random(seed);
            // All of the text at once, the caret at its end (or the paste's); and the same text going in.
            const std::unique_ptr<CalculatorView> wholeView = viewtest::makeView(600, 500);
            whole = wholeView.get();
            // One view's shortcuts: two would make each other's keys ambiguous.
            for (QAction *action : whole->actions())
                whole->removeAction(action);
            const QString all =
                text.paste.isNull() ? text.text : QString(text.text).insert(pastedAt, text.paste);
            whole->setText(all);
            while (whole->isLoading())
                QCoreApplication::processEvents();
            ASSERT_TRUE(whole->text() == all);
            // The keyboard in the text going in, whose shortcuts (Delete All's) act then as after.
            view->activateWindow();
            textView()->setFocus();
            ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
            view->setText(text.text);
            if (text.paste.isNull()) {
                whole->setCursorLocation(all.size());
            } else {
                whole->setCursorLocation(pastedAt + text.paste.size());
                view->setCursorLocation(pastedAt);
                zalttest::processEvents();
                QGuiApplication::clipboard()->setText(text.paste);
                QTest::keyClick(textView(), Qt::Key_V, Qt::ControlModifier);
                ASSERT_TRUE(view->text() == all);
            }
            QCoreApplication::processEvents();
            ASSERT_TRUE(view->isLoading());
            whole->textView()->document()->clearUndoRedoStacks();
            for (int step = 0; step < 60; ++step) {
                const int key = random.bounded(text.keyCount);
                if (view->isLoading())
                    whole->textView()->document()->clearUndoRedoStacks();
                press(*whole, key);
                press(*view, key);
                followUndoHistory();
                SCOPED_TRACE(QStringLiteral("step %1, key %2").arg(step).arg(key).toStdString());
                ASSERT_EQ(view->cursorLocation(), whole->cursorLocation());
                ASSERT_EQ(view->selectedRange(), whole->selectedRange());
                ASSERT_TRUE(view->text() == whole->text()) << "the key made another text";
                ASSERT_TRUE(delegate.followed == view->text()) << "the reports add up to another text";
                // A part now and then.
                if (random.bounded(3) == 0) {
                    QCoreApplication::processEvents();
                    followUndoHistory();
                }
            }
            finishLoading();
            expectOneText(whole->text());
            whole = nullptr;
        }
    }
}
