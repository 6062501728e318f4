// The calculator's text view and its layout manager: undo steps, parentheses, whole-text
// replacement, drawing, pointer, live resize, the × and − shown for * and -, paragraph reports.
#include "ZaltView/TextView.h"

#include "ViewTestSupport.h"

#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace zaltview;
using zalt::TextRange;

namespace {

// The arguments of one `paragraphLayoutParagraphFrameUpdated` call.
struct ParagraphReport {
    QRectF usedRect;
    int paragraphIndex;
};

class RecordingLayoutDelegate final : public ParagraphLayoutDelegate {
public:
    void paragraphLayoutParagraphFrameUpdated(ParagraphLayout *, const QRectF &usedRect,
                                              int paragraphIndex) override
    {
        reports.append({usedRect, paragraphIndex});
    }
    // Paragraph indexes in the order they were reported; tests sort the list when the order is not
    // part of the check.
    QList<int> indexes() const
    {
        QList<int> result;
        for (const ParagraphReport &report : reports)
            result.append(report.paragraphIndex);
        return result;
    }
    QList<ParagraphReport> reports;
};

// Each test gets a 400 × 300 view whose text container is 300 wide. Pending events are handled
// after `show`, before the test begins.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        textView = std::make_unique<TextView>();
        textView->resize(400, 300);
        textView->setTextContainerWidth(300);
        textView->show();
        zalttest::processEvents();
    }

    void setText(const QString &text)
    {
        // Writes straight into the document through a cursor instead of through key presses.
        QTextCursor cursor(textView->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }

    // Types `keys` as the user would; "\n" is the Return key.
    void type(const QString &keys)
    {
        // Each character is typed as its own key click. A line feed is sent as the Return key, so
        // the view handles it as a key press instead of inserted text.
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(textView.get(), Qt::Key_Return);
            else
                QTest::keyClicks(textView.get(), QString(c));
        }
    }

    std::unique_ptr<TextView> textView;
};

// The viewport drawn into an image, scrolled to the top.
QImage grabViewport(TextView *view)
{
    // Pending layout and paint run before the grab. Converting to RGB32 gives images of one format
    // that can be compared for equality.
    zalttest::processEvents();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(TextViewTest, TwoTypedLinesAreUndoneOneLineAtATime)
{
    EXPECT_FALSE(textView->document()->isUndoAvailable());
    type(QStringLiteral("1+1\n2+2"));
    ASSERT_EQ(textView->string(), QStringLiteral("1+1\n2+2"));
    // The second line's typing, then the line break, then the first line's typing.
    const QStringList expected = {"1+1\n", "1+1", ""};
    for (const QString &text : expected) {
        textView->undo();
        EXPECT_EQ(textView->string(), text);
    }
    // Three undos empty the stack; three redos then bring back the full text.
    EXPECT_FALSE(textView->document()->isUndoAvailable());
    for (qsizetype i = 0; i < expected.size(); ++i)
        textView->redo();
    EXPECT_EQ(textView->string(), QStringLiteral("1+1\n2+2"));
}

TEST_F(TextViewTest, ParenthesesWrapTheLineOrTheSelection)
{
    // Selections are {start, length}. {5, 0} in "1\n2+3" is the end of the last line, {2, 0} in
    // "1\n\n2" is the empty middle line, and {4, 3} in "x = 2+3 * 4" covers "2+3".
    const struct {
        const char *name;
        QString text;
        TextRange selection;
        QString expected;
    } rows[] = {
        {"the caret's line without its line break", "2+3\n4", {1, 0}, "(2+3)\n4"},
        {"the last line", "1\n2+3", {5, 0}, "1\n(2+3)"},
        {"a selection inside a line", "x = 2+3 * 4", {4, 3}, "x = (2+3) * 4"},
        {"a selection over a line break", "1\n2", {0, 3}, "(1\n2)"},
        {"an empty line", "1\n\n2", {2, 0}, "1\n()\n2"},
        {"an empty text", "", {0, 0}, "()"},
        {"a CR LF line end stays outside", "1+1\r\n2", {0, 0}, "(1+1)\n2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row replaces the previous row's text.
        setText(row.text);
        textView->setSelectedRange(row.selection);
        textView->surroundWithParentheses();
        EXPECT_EQ(textView->string(), row.expected);
    }
}

TEST_F(TextViewTest, UndoingParenthesesRestoresTextAndSelection)
{
    setText(QStringLiteral("x = 2+3 * 4"));
    // Clearing the stacks makes the following undo revert only the parentheses.
    textView->document()->clearUndoRedoStacks();
    textView->setSelectedRange({4, 3});
    textView->surroundWithParentheses();
    ASSERT_EQ(textView->string(), QStringLiteral("x = (2+3) * 4"));
    textView->undo();
    zalttest::processEvents();
    EXPECT_EQ(textView->string(), QStringLiteral("x = 2+3 * 4"));
    // The undo also restores the selection of "2+3" that the parentheses were put around.
    EXPECT_EQ(textView->selectedRange(), (TextRange{4, 3}));
}

TEST_F(TextViewTest, TypingAnOpeningParenthesisReplacesTheSelection)
{
    setText(QStringLiteral("2+3"));
    textView->setSelectedRange({0, 3});
    // A typed "(" replaces the selected "2+3", unlike `surroundWithParentheses`, which wraps the
    // selection.
    type(QStringLiteral("("));
    EXPECT_EQ(textView->string(), QStringLiteral("("));
}

TEST_F(TextViewTest, ReplacingTheWholeTextIsOneUndoStep)
{
    setText(QStringLiteral("1+1\n2"));
    textView->document()->clearUndoRedoStacks();
    // {2, 1} selects the second "1" of "1+1".
    textView->setSelectedRange({2, 1});
    textView->setStringWithUndo(QString());
    EXPECT_EQ(textView->string(), QString());
    EXPECT_EQ(textView->selectedRange(), (TextRange{0, 0}));

    textView->undo();
    zalttest::processEvents();
    EXPECT_EQ(textView->string(), QStringLiteral("1+1\n2"));
    EXPECT_EQ(textView->selectedRange(), (TextRange{2, 1}));
    // One undo restores both the text and the selection, and nothing more is left to undo, so the
    // replacement was a single step.
    EXPECT_FALSE(textView->document()->isUndoAvailable());

    textView->setStringWithUndo(QStringLiteral("7*7"));
    // After a replacement the caret sits at the end of the new string, position 3 of "7*7".
    EXPECT_EQ(textView->selectedRange(), (TextRange{3, 0}));
}

TEST_F(TextViewTest, ASelectionChangeCanBeUndone)
{
    setText(QStringLiteral("abcdef"));
    textView->document()->clearUndoRedoStacks();
    textView->setSelectedRangeWithUndo({1, 2});
    // A plain `setSelectedRange` records no undo step, so the undo below returns to {1, 2}.
    textView->setSelectedRange({5, 0});
    textView->undo();
    zalttest::processEvents();
    EXPECT_EQ(textView->selectedRange(), (TextRange{1, 2}));
}

TEST_F(TextViewTest, MathSymbolsAreShownWhileTheTextKeepsItsCharacters)
{
    // "*" becomes "×" and "-" becomes "−", while signs already in the text are left as they are.
    EXPECT_EQ(ParagraphLayout::attributedStringWithMathSymbols(QStringLiteral("3*4-1 × −")),
              QStringLiteral("3\u00D74\u22121 \u00D7 \u2212"));

    type(QStringLiteral("3*4-1"));
    EXPECT_EQ(textView->string(), QStringLiteral("3*4-1"));
    // The underlying text keeps the ASCII characters; only the drawing shows the signs.
    EXPECT_EQ(textView->toPlainText(), QStringLiteral("3*4-1"));

    // Drawn exactly like the text written with the signs themselves.
    textView->setSelectedRange({0, 0});
    // A transparent caret keeps its blinking from changing pixels between grabs.
    textView->setInsertionPointColor(Qt::transparent);
    const QImage ascii = grabViewport(textView.get());
    setText(QStringLiteral("3\u00D74\u22121"));
    textView->setSelectedRange({0, 0});
    EXPECT_EQ(grabViewport(textView.get()), ascii);
    setText(QStringLiteral("3*4-1"));
    textView->setSelectedRange({0, 0});
    EXPECT_EQ(grabViewport(textView.get()), ascii);
    setText(QStringLiteral("3+4+1"));
    textView->setSelectedRange({0, 0});
    // A different text gives a different image, so the equal comparisons above can tell texts
    // apart.
    EXPECT_NE(grabViewport(textView.get()), ascii);
}

TEST_F(TextViewTest, ASignTakesTheColorOfItsCharacter)
{
    setText(QStringLiteral("1-1"));
    // Index 1 of "1-1" is the minus sign.
    textView->textStorage()->setForegroundColor(QColor(0xFF, 0, 0), {1, 1});
    textView->setInsertionPointColor(Qt::transparent);
    const QImage image = grabViewport(textView.get());
    // Reddish ink only where the minus sign stands, between the two black digits.
    int reddest = 0;
    int reddestX = -1;
    // The scan covers the top-left 40 × 20 pixels and keeps the x of the pixel with the largest
    // red-over-green excess.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() - pixel.green() > reddest) {
                reddest = pixel.red() - pixel.green();
                reddestX = x;
            }
        }
    }
    EXPECT_GT(reddest, 100);
    QTextLine line = textView->document()->firstBlock().layout()->lineAt(0);
    // The reddest pixel must lie between the caret positions before and after the minus, with one
    // pixel of slack on the right.
    EXPECT_GE(reddestX, int(line.cursorToX(1)));
    EXPECT_LE(reddestX, int(line.cursorToX(2)) + 1);
}

TEST_F(TextViewTest, ReportsTheLastLineOfEveryParagraph)
{
    RecordingLayoutDelegate recorder;
    // The recorder is attached only while the text is set, so it captures only the reports caused
    // by that edit.
    textView->paragraphLayout()->setParagraphCoordinateDelegate(&recorder);
    // A container 80 wide makes the long third paragraph wrap.
    textView->setTextContainerWidth(80);
    setText(QStringLiteral("1\n\n2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n4\n"));
    textView->paragraphLayout()->setParagraphCoordinateDelegate(nullptr);

    // Paragraph 2 wraps over several lines and is reported once, with its last line; the empty line
    // after the final break is no paragraph.
    QList<int> indexes = recorder.indexes();
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 3}));
    const QTextBlock wrapped = textView->document()->findBlockByNumber(2);
    const QTextLayout *layout = wrapped.layout();
    ASSERT_GE(layout->lineCount(), 3);
    const auto report = std::find_if(recorder.reports.cbegin(), recorder.reports.cend(),
                                     [](const ParagraphReport &r) { return r.paragraphIndex == 2; });
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // The report holds the last line in document coordinates: the block layout's y plus the line's
    // y within it.
    EXPECT_DOUBLE_EQ(report->usedRect.y(), layout->position().y() + last.y());
    EXPECT_DOUBLE_EQ(report->usedRect.height(), last.height());
}

TEST_F(TextViewTest, AnEditReportsTheParagraphsThatMoved)
{
    setText(QStringLiteral("1\n2\n3"));
    RecordingLayoutDelegate recorder;
    textView->paragraphLayout()->setParagraphCoordinateDelegate(&recorder);
    QTextCursor cursor(textView->document());
    cursor.setPosition(5);
    // Position 5 is just after "3" in "1\n2\n3", so only paragraph 2 changes and it alone is
    // reported.
    cursor.insertText(QStringLiteral("4"));
    EXPECT_EQ(recorder.indexes(), QList<int>{2});

    recorder.reports.clear();
    cursor.setPosition(1);
    // A line break after "1" splits paragraph 0. The new paragraph 1 and the shifted paragraphs 2
    // and 3 are reported along with paragraph 0.
    cursor.insertText(QStringLiteral("\n"));
    QList<int> indexes = recorder.indexes();
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 3}));
    textView->paragraphLayout()->setParagraphCoordinateDelegate(nullptr);
}

TEST_F(TextViewTest, RuledLinesLieAtTheirStepsAcrossTheView)
{
    LinesDrawingInfo info;
    info.showLines = true;
    info.color = QColor(0, 0, 0xFF);
    info.yStart = 18.5;
    info.yOffset = 26;
    textView->setLineDrawingInfo(info);
    // White text keeps its ink from matching the blue of the lines.
    textView->setTextColor(Qt::white);
    const QImage image = grabViewport(textView.get());
    const QColor blue(0, 0, 0xFF);
    for (int y = 0; y < image.height(); ++y) {
        SCOPED_TRACE(y);
        // A line of width 1 at y = 18.5 + k × 26 covers the pixel row 18 + k × 26.
        const bool expected = y >= 18 && (y - 18) % 26 == 0;
        EXPECT_EQ(image.pixelColor(0, y) == blue, expected);
        EXPECT_EQ(image.pixelColor(image.width() - 1, y) == blue, expected);
    }
}

TEST_F(TextViewTest, BaselinesAreDrawnInRedWhenAsked)
{
    // Baseline 0 at y 40.5 fills pixel row 40. It is not drawn until `setShowBaselines(true)`.
    textView->setBaseline(0, 40.5);
    QImage image = grabViewport(textView.get());
    EXPECT_NE(image.pixelColor(200, 40), QColor(Qt::red));
    textView->setShowBaselines(true);
    image = grabViewport(textView.get());
    EXPECT_EQ(image.pixelColor(200, 40), QColor(Qt::red));
}

TEST_F(TextViewTest, ThePointerIsTheArrowOverTheResultsColumn)
{
    textView->resize(500, 300);
    // With a 150-wide arrow area, the switch from I-beam to arrow falls between viewport x 349 and
    // 351.
    textView->setArrowAreaWidth(150);
    QWidget *viewport = textView->viewport();
    const auto move = [&](qreal x) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 20), viewport->mapToGlobal(QPointF(x, 20)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
        return viewport->cursor().shape();
    };
    EXPECT_EQ(move(351), Qt::ArrowCursor);
    EXPECT_EQ(move(349), Qt::IBeamCursor);
    // In extension mode the arrow shows even at the far left.
    textView->setExtensionMode(true);
    EXPECT_EQ(move(10), Qt::ArrowCursor);
    textView->setExtensionMode(false);
    EXPECT_EQ(move(100), Qt::IBeamCursor);
    // Mouse moves are ignored while switched off (the pointer is over the separator).
    textView->setMouseEventsEnabled(false);
    // Moves are ignored while mouse events are switched off, so the I-beam set at x 100 stays even
    // over the arrow area.
    EXPECT_EQ(move(400), Qt::IBeamCursor);
}

TEST_F(TextViewTest, ALiveResizeLocksTheTextAndHidesTheCaret)
{
    setText(QStringLiteral("1"));
    textView->setInsertionPointColor(Qt::green);
    // The live-resize stop makes the view read-only and the caret fully transparent, so the typed
    // "2" is dropped.
    textView->setEditsStopped(TextView::EditStop::LiveResize, true);
    EXPECT_FALSE(textView->isEditable());
    EXPECT_EQ(textView->insertionPointColor().alpha(), 0);
    QTest::keyClicks(textView.get(), QStringLiteral("2"));
    EXPECT_EQ(textView->string(), QStringLiteral("1"));
    // A colour set from outside during the resize is the one that comes back.
    textView->setInsertionPointColor(Qt::blue);
    textView->setEditsStopped(TextView::EditStop::LiveResize, false);
    EXPECT_TRUE(textView->isEditable());
    EXPECT_EQ(textView->insertionPointColor(), QColor(Qt::blue));

    // Stops combine: lifting the live-resize stop leaves the view read-only while the not-editable
    // stop is still set.
    textView->setEditsStopped(TextView::EditStop::NotEditable, true);
    textView->setEditsStopped(TextView::EditStop::LiveResize, true);
    textView->setEditsStopped(TextView::EditStop::LiveResize, false);
    EXPECT_FALSE(textView->isEditable());
}

TEST_F(TextViewTest, AFixedCaretHeightReplacesTheLines)
{
    setText(QStringLiteral("1"));
    textView->setFocus();
    textView->setInsertionPointColor(QColor(0, 0xFF, 0));
    textView->setSelectedRange({0, 0});
    // Counts the pixel rows in which any of columns 0 to 3 is pure green, the caret's colour; the
    // caret is at position 0, at the left edge.
    const auto caretHeight = [&] {
        const QImage image = grabViewport(textView.get());
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 4; ++x) {
                if (image.pixelColor(x, y) == QColor(0, 0xFF, 0)) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_GT(caretHeight(), 5);
    textView->setOverrideCaretHeight(30);
    // With the override, the caret is exactly 30 rows tall, whatever the line height.
    EXPECT_EQ(caretHeight(), 30);
}

TEST_F(TextViewTest, WithoutADelegateCopyWritesNothingAndPasteInsertsNothing)
{
    setText(QStringLiteral("12"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    textView->selectAll();
    textView->copy();
    // No delegate is set on this view. After the copy, the clipboard holds no text, so the earlier
    // "before" is gone as well.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("3"));
    textView->paste();
    // Pasting "3" leaves the text as it was.
    EXPECT_EQ(textView->string(), QStringLiteral("12"));
}
