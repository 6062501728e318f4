// A paragraph far longer than a screen (a minified file, a log line, a long sum) in the calculator
// view: it is laid out in pieces, only where it shows, and its caret, clicks, selection and keys work
// on those pieces as on the lines of any paragraph, and keep the caret in view. (Speed is measured in
// bench/views, not here.)
#include "ViewTestSupport.h"

#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace zaltview;
using zalt::TextRange;

namespace {

// Words, as a log line holds them, `length` UTF-16 units.
QString wordsLine(qsizetype length)
{
    static const QStringList words = {QStringLiteral("lorem"), QStringLiteral("ipsum"),
                                      QStringLiteral("12.5"),  QStringLiteral("dolor"),
                                      QStringLiteral("sit"),   QStringLiteral("amet")};
    QString line;
    line.reserve(length + 8);
    for (int i = 0; line.size() < length; ++i)
        line += words.at(i % words.size()) + u' ';
    line.truncate(length);
    return line;
}

// "1+1+…", `length` units: break opportunities everywhere, no space.
QString sumLine(qsizetype length)
{
    return QStringLiteral("1+").repeated(length / 2 + 1).left(length);
}

class CalculatorViewLongParagraphTest : public ::testing::Test {
protected:
    void SetUp() override { view = viewtest::makeView(500, 400); }

    TextView *textView() const { return view->textView(); }
    ParagraphLayout *layout() const { return textView()->paragraphLayout(); }
    QScrollBar *scrollBar() const { return textView()->verticalScrollBar(); }
    void open(const QString &text)
    {
        view->setText(text);
        while (view->isLoading())
            QCoreApplication::processEvents();
        zalttest::processEvents();
    }
    int caret() const { return int(view->cursorLocation()); }
    void press(int key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(textView(), Qt::Key(key), modifiers);
    }
    // The caret's rectangle on screen (viewport coordinates).
    QRectF caretOnScreen() const { return layout()->caretRect(caret()).translated(0, -scrollBar()->value()); }
    void expectCaretOnScreen() const
    {
        const QRectF rect = caretOnScreen();
        EXPECT_GE(rect.top(), 0) << "the caret is above the screen";
        EXPECT_LE(rect.bottom(), textView()->viewport()->height()) << "the caret is below the screen";
    }

    std::unique_ptr<CalculatorView> view;
};

} // namespace

// Opened, a long paragraph is all there, but only the pieces on screen (and the last one, whose line
// carries the result) are laid out; its height counts the others as estimated. Typing at its end
// keeps the caret on screen, where QTextEdit would take the paragraph's top for it.
TEST_F(CalculatorViewLongParagraphTest, ALongParagraphIsLaidOutWhereItShowsAndTypedIntoAtItsEnd)
{
    for (const QString &line : {wordsLine(400000), sumLine(400000)}) {
        SCOPED_TRACE(line.left(12).toStdString());
        open(QStringLiteral("1 + 2\n") + line + QStringLiteral("\n3"));
        const QTextBlock block = textView()->document()->findBlockByNumber(1);
        ASSERT_TRUE(ParagraphLayout::isLaidOutInPieces(block));
        EXPECT_EQ(view->text().size(), line.size() + 8);
        EXPECT_EQ(block.layout()->lineCount(), 0) << "the block's own layout is never made";
        const qreal height = layout()->paragraphRect(block).height();
        EXPECT_GT(height, 100 * textView()->viewport()->height()) << "its height counts all of it";

        view->setCursorLocation(6 + line.size());
        zalttest::processEvents();
        expectCaretOnScreen();
        QTest::keyClicks(textView(), QStringLiteral("9"));
        zalttest::processEvents();
        EXPECT_EQ(view->text().mid(6 + line.size(), 3), QStringLiteral("9\n3"));
        expectCaretOnScreen();
        // Its last line stands beside its result, under the caret.
        EXPECT_NEAR(layout()->lastLineRect(block).top(), layout()->caretRect(caret()).top(), 1);
    }
}

// Clicking, double-clicking and the keys that move the caret work on the pieces' lines as on any
// paragraph's: a position's caret is hit where it is drawn, lines are left and entered at the same
// x, a word is selected whole, and deleting takes a character or a word.
TEST_F(CalculatorViewLongParagraphTest, TheCaretMovesAlongThePiecesLines)
{
    const QString line = wordsLine(100000);
    open(line);
    const int middle = 50000;
    // Hit where drawn, all along the paragraph (the pieces' edges among the positions).
    for (int position = 0; position <= line.size(); position += 997) {
        SCOPED_TRACE(position);
        const QRectF rect = layout()->caretRect(position);
        const int hit = layout()->hitTest(rect.center() + QPointF(0.5, 0), Qt::FuzzyHit);
        EXPECT_NEAR(layout()->caretRect(hit).x(), rect.x(), 1);
        EXPECT_NEAR(layout()->caretRect(hit).y(), rect.y(), 1);
    }

    view->setCursorLocation(middle);
    const QRectF start = layout()->caretRect(caret());
    const qreal lineStep = layout()->caretRect(caret()).height();
    const struct {
        const char *keys;
        std::function<void()> press;
        std::function<void(const QRectF &)> check;
    } rows[] = {
        {"Right", [&] { press(Qt::Key_Right); }, [&](const QRectF &) { EXPECT_EQ(caret(), middle + 1); }},
        {"Left", [&] { press(Qt::Key_Left); }, [&](const QRectF &) { EXPECT_EQ(caret(), middle - 1); }},
        {"Down", [&] { press(Qt::Key_Down); },
         [&](const QRectF &rect) {
             EXPECT_GT(rect.y(), start.y() + lineStep / 2);
             EXPECT_LT(rect.y(), start.y() + 2 * lineStep + 10);
             EXPECT_NEAR(rect.x(), start.x(), 12);
         }},
        {"Up", [&] { press(Qt::Key_Up); },
         [&](const QRectF &rect) {
             EXPECT_LT(rect.y(), start.y() - lineStep / 2);
             EXPECT_NEAR(rect.x(), start.x(), 12);
         }},
        {"Home", [&] { press(Qt::Key_Home); },
         [&](const QRectF &rect) {
             EXPECT_NEAR(rect.y(), start.y(), 1);
             EXPECT_EQ(caret(), layout()->lineRange(middle).location);
         }},
        {"End", [&] { press(Qt::Key_End); },
         [&](const QRectF &rect) {
             EXPECT_NEAR(rect.y(), start.y(), 1);
             EXPECT_GT(caret(), middle);
         }},
        {"Ctrl+Home", [&] { press(Qt::Key_Home, Qt::ControlModifier); },
         [&](const QRectF &) { EXPECT_EQ(caret(), 0); }},
        {"Ctrl+Home from the end, after typing there",
         [&] {
             view->setCursorLocation(line.size());
             zalttest::processEvents();
             QTest::keyClicks(textView(), QStringLiteral("7"));
             zalttest::processEvents();
             press(Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClicks(textView(), QStringLiteral("X"));
         },
         [&](const QRectF &) {
             EXPECT_EQ(caret(), 1);
             EXPECT_TRUE(view->text() == u'X' + line + u'7');
         }},
        {"Ctrl+End", [&] { press(Qt::Key_End, Qt::ControlModifier); },
         [&](const QRectF &) { EXPECT_EQ(caret(), line.size()); }},
        {"Ctrl+Right", [&] { press(Qt::Key_Right, Qt::ControlModifier); },
         [&](const QRectF &) {
             EXPECT_GT(caret(), middle);
             EXPECT_TRUE(line.at(caret() - 1).isSpace()) << "a word starts there";
         }},
        {"Shift+Right", [&] { press(Qt::Key_Right, Qt::ShiftModifier); },
         [&](const QRectF &) {
             EXPECT_EQ(textView()->selectedRange(), (TextRange{middle, 1}));
         }},
        {"Delete", [&] { press(Qt::Key_Delete); },
         [&](const QRectF &) {
             EXPECT_EQ(view->text(), QString(line).remove(middle, 1));
             EXPECT_EQ(caret(), middle);
         }},
        {"Backspace", [&] { press(Qt::Key_Backspace); },
         [&](const QRectF &) {
             EXPECT_EQ(view->text(), QString(line).remove(middle - 1, 1));
             EXPECT_EQ(caret(), middle - 1);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keys);
        if (view->text() != line)
            open(line);
        view->setCursorLocation(middle);
        zalttest::processEvents();
        row.press();
        zalttest::processEvents();
        row.check(layout()->caretRect(caret()));
        expectCaretOnScreen();
    }

    // An input method is told where the caret is drawn, where its window goes.
    view->setCursorLocation(middle);
    zalttest::processEvents();
    const QRect told = static_cast<QWidget *>(textView())->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_NEAR(told.top(), caretOnScreen().top() + textView()->viewport()->y(), 1);
    EXPECT_NEAR(told.left(), caretOnScreen().left() + textView()->viewport()->x(), 1);

    // A double click selects the word under it.
    open(line);
    view->setCursorLocation(middle);
    zalttest::processEvents();
    const QPoint at = caretOnScreen().center().toPoint() + QPoint(2, 0);
    QTest::mouseDClick(textView()->viewport(), Qt::LeftButton, {}, at);
    const TextRange word = textView()->selectedRange();
    ASSERT_GT(word.length, 0);
    EXPECT_FALSE(view->text(word).contains(u' '));
    EXPECT_TRUE(word.location == 0 || line.at(word.location - 1).isSpace());
    EXPECT_TRUE(line.at(word.end()).isSpace());
}

// Keys that edit a long paragraph leave the text, the caret and the undo steps just as they do in a
// short one: keys typed (or deleted) one after the other undo together, a move or another kind of
// key starts a new step, and each undo puts the caret back where the short paragraph has it.
TEST_F(CalculatorViewLongParagraphTest, EditsAndTheirUndoStepsAreThoseOfAShortParagraph)
{
    const QString shortLine = wordsLine(60);
    const QString before = wordsLine(50000);
    const QString after = QStringLiteral(" ") + wordsLine(50000);
    const int at = 30;
    const auto typeText = [&](const QString &text) { QTest::keyClicks(textView(), text); };
    const struct {
        const char *keys;
        std::function<void()> press;
    } rows[] = {
        {"typing, Backspace, typing",
         [&] {
             typeText(QStringLiteral("ab cd"));
             press(Qt::Key_Backspace);
             press(Qt::Key_Backspace);
             typeText(QStringLiteral("ef"));
         }},
        {"Delete, then typing",
         [&] {
             press(Qt::Key_Delete);
             press(Qt::Key_Delete);
             press(Qt::Key_Delete);
             typeText(QStringLiteral("x"));
         }},
        {"typing over a selection",
         [&] {
             press(Qt::Key_Right, Qt::ShiftModifier);
             press(Qt::Key_Right, Qt::ShiftModifier);
             typeText(QStringLiteral("qr"));
         }},
        {"typing, a move, typing",
         [&] {
             typeText(QStringLiteral("a"));
             press(Qt::Key_Left);
             typeText(QStringLiteral("b"));
             press(Qt::Key_Right);
             press(Qt::Key_Backspace);
         }},
        {"Return",
         [&] {
             press(Qt::Key_Return);
             typeText(QStringLiteral("z"));
         }},
    };
    // What the paragraph around the caret holds, and the caret in it, after the keys and after
    // each undo.
    const auto steps = [&](const QString &prefix, const QString &suffix, const std::function<void()> &keys) {
        open(prefix + shortLine + suffix);
        view->setCursorLocation(prefix.size() + at);
        zalttest::processEvents();
        keys();
        QStringList seen;
        for (int undo = 0; undo < 5; ++undo) {
            zalttest::processEvents();
            const QString text = view->text();
            if (!text.startsWith(prefix) || !text.endsWith(suffix))
                seen += QStringLiteral("outside the keys' place: ") + text.left(40);
            else
                seen += text.mid(prefix.size(), text.size() - prefix.size() - suffix.size()) +
                        QStringLiteral(" @%1").arg(caret() - prefix.size());
            press(Qt::Key_Z, Qt::ControlModifier);
        }
        return seen;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keys);
        const QStringList expected = steps({}, {}, row.press);
        EXPECT_TRUE(expected.back().startsWith(shortLine + QStringLiteral(" @"))) << "undone to the start";
        const QStringList inLong = steps(before, after, row.press);
        ASSERT_TRUE(ParagraphLayout::isLaidOutInPieces(textView()->document()->firstBlock()));
        EXPECT_EQ(inLong, expected);
    }
}

// The keys the view takes over from QTextEdit in a paragraph laid out in pieces act there as
// QTextEdit's act in a short paragraph: the same table of keys, from the same place of the same
// words, in a line of a few words and in one of twenty thousand characters. (End, Down and the page
// keys go to where the line or the screen ends, which differ by length.)
TEST_F(CalculatorViewLongParagraphTest, TheKeysTakenOverInALongParagraphActAsInAShortOne)
{
    const QString above = QStringLiteral("alpha beta gamma\n");
    const QString words = QStringLiteral("one two three");
    const QString below = QStringLiteral("\ndelta");
    const qsizetype start = above.size();
    // The caret before "two".
    const qsizetype from = start + 4;
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Where the caret ends, from the line's start (none: as in the short line, wherever that is),
        // the selection's length, and how the line starts then.
        std::optional<qsizetype> caret;
        qsizetype selected;
        QString lineStart;
    } rows[] = {
        {"Right", Qt::Key_Right, {}, 5, 0, QStringLiteral("one two three")},
        {"Left", Qt::Key_Left, {}, 3, 0, QStringLiteral("one two three")},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, 5, 1, QStringLiteral("one two three")},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, 8, 0, QStringLiteral("one two three")},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, 0, 0, QStringLiteral("one two three")},
        {"Home", Qt::Key_Home, {}, 0, 0, QStringLiteral("one two three")},
        {"Up", Qt::Key_Up, {}, std::nullopt, 0, QStringLiteral("one two three")},
        {"Delete", Qt::Key_Delete, {}, 4, 0, QStringLiteral("one wo three")},
        {"Backspace", Qt::Key_Backspace, {}, 3, 0, QStringLiteral("onetwo three")},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, 4, 0, QStringLiteral("one three")},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 0, 0, QStringLiteral("two three")},
        {"a digit", Qt::Key_7, {}, 5, 0, QStringLiteral("one 7two three")},
        {"Return", Qt::Key_Return, {}, 5, 0, QStringLiteral("one \ntwo three")},
    };
    struct Outcome {
        qsizetype caret;
        qsizetype selected;
        QString lineStart;
        bool operator==(const Outcome &) const = default;
    };
    const auto run = [&](const QString &line, const auto &row) {
        open(above + line + below);
        // The line of the caret laid out in pieces where it is long.
        EXPECT_EQ(ParagraphLayout::isLaidOutInPieces(textView()->document()->findBlockByNumber(1)),
                  line.size() > ParagraphLayout::longParagraph);
        view->setCursorLocation(from);
        zalttest::processEvents();
        press(row.key, row.modifiers);
        zalttest::processEvents();
        const QString text = view->text();
        return Outcome{view->cursorLocation() - start, view->selectedRange().length,
                       text.mid(start, row.lineStart.size())};
    };
    const QString longLine = words + u' ' + wordsLine(20000);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome inShort = run(words, row);
        if (row.caret) {
            EXPECT_EQ(inShort.caret, *row.caret);
        }
        EXPECT_EQ(inShort.selected, row.selected);
        EXPECT_EQ(inShort.lineStart, row.lineStart);
        const Outcome inLong = run(longLine, row);
        EXPECT_EQ(inLong.caret, inShort.caret);
        EXPECT_EQ(inLong.selected, inShort.selected);
        EXPECT_EQ(inLong.lineStart, inShort.lineStart);
    }
}

// The view holds the text control's caret blink in such a paragraph: it finds that private child of
// QTextEdit by its class name, which a Qt of another version may name otherwise.
TEST_F(CalculatorViewLongParagraphTest, TheTextControlWhoseCaretIsHeldIsFound)
{
    ASSERT_NE(textView()->textControl(), nullptr);
    EXPECT_TRUE(textView()->textControl()->inherits("QWidgetTextControl"));
    EXPECT_EQ(textView()->textControl()->parent(), textView());
}
