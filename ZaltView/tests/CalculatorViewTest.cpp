// The calculator view's edit flow: reported ranges, one result label per paragraph, results,
// formatting and themes.
#include "ViewTestSupport.h"

#include "Calculator/TextFormatter.h"
#include "Utilities/ColoredView.h"
#include "ZaltView/TextStorage.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace zaltview;
using zalt::TextRange;

namespace {

// Each test gets a fresh view from viewtest::makeView with the recording delegate attached. The
// delegate is declared after the view, so it is destroyed first, and TearDown detaches it so the
// view never points at a destroyed delegate while it is being destroyed.
class CalculatorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView();
        view->setDelegate(&delegate);
    }
    void TearDown() override { view->setDelegate(nullptr); }

    TextStorage *storage() const { return view->textView()->textStorage(); }
    int labelCount() const { return view->resultViewController()->resultViewCount(); }
    // Clears only the recorded ranges and texts. replacedLengths is kept, so a test that checks it
    // clears it itself.
    void forgetReports()
    {
        delegate.ranges.clear();
        delegate.texts.clear();
    }

    std::unique_ptr<CalculatorView> view;
    viewtest::RecordingDelegate delegate;
};

} // namespace

TEST_F(CalculatorViewTest, SettingTheTextReportsOneChangeClearsUndoAndPutsTheCaretAtTheEnd)
{
    // Typing first leaves an undo step, so the check below can show that setText throws the undo
    // history away.
    view->insertText(QStringLiteral("x"));
    ASSERT_TRUE(view->textView()->document()->isUndoAvailable());
    // Drops the report of the typing above, so that only setText's report is left to check.
    forgetReports();

    const QString text = QStringLiteral("1+1\n2*3\nx = 4");
    view->setText(text);
    // One report covers the whole new text: here {0, 13}, since "1+1\n2*3\nx = 4" is 3 + 1 + 3 + 1
    // + 5 characters.
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{0, text.size()}}));
    EXPECT_EQ(delegate.texts, QStringList{text});
    EXPECT_EQ(view->text(), text);
    // Three paragraphs give three labels.
    EXPECT_EQ(labelCount(), 3);
    EXPECT_FALSE(view->textView()->document()->isUndoAvailable());

    // The caret reaches the end only after the event loop has turned, so it is checked after
    // processing events.
    zalttest::processEvents();
    EXPECT_EQ(view->cursorLocation(), text.size());
}

TEST_F(CalculatorViewTest, TheTextReadBackFollowsEveryKindOfEdit)
{
    // The text is kept up to date edit by edit; it must read as the editor's own text after each.
    QTextDocument *document = view->textView()->document();
    // toRawText keeps U+2029 between blocks and keeps no-break spaces as U+00A0, where toPlainText
    // would turn them into plain spaces. Mapping only the separators to '\n' gives a text that can
    // be compared character for character with view->text(), no-break spaces included.
    const auto editorText = [&] { return document->toRawText().replace(QChar::ParagraphSeparator, u'\n'); };
    const struct {
        const char *edit;
        std::function<void()> apply;
    } rows[] = {
        {"set", [&] { view->setText(QStringLiteral("1+1\n2*3\nx = 4")); }},
        {"type in a line",
         [&] {
             // Location 2 lies inside the first line "1+1", before its last digit.
             view->setCursorLocation(2);
             view->insertText(QStringLiteral("00"));
         }},
        {"break a line", [&] { QTest::keyClick(view->textView(), Qt::Key_Return); }},
        {"paste lines with no-break spaces",
         [&] { view->insertText(QStringLiteral("5\u00A0kg\n\n7\u00A0=\u00A07")); }},
        {"delete across lines",
         [&] {
             // The range {1, 9} starts in the first line and ends in the third, so the deletion
             // joins lines.
             view->setSelectedRange({1, 9});
             view->deleteBackward();
         }},
        {"undo", [&] { view->textView()->undo(); }},
        {"redo", [&] { view->textView()->redo(); }},
        {"delete all", [&] { view->deleteAll(); }},
        {"undo delete all", [&] { view->textView()->undo(); }},
        {"parentheses",
         [&] {
             view->setCursorLocation(0);
             view->textView()->surroundWithParentheses();
         }},
    };
    // The text read before each edit is held through it, as a calculation holds the text it was
    // given: the edit changes the text read from then on, never the one held.
    view->setDelegate(nullptr);
    QString held;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edit);
        // held is read before the edit and must not change because of it.
        held = view->text();
        // Building a string from the raw characters makes an independent copy. If the view wrote
        // into storage that held still shared, held would then differ from this copy.
        const QString heldCopy(held.constData(), held.size());
        row.apply();
        EXPECT_EQ(held, heldCopy);
        EXPECT_EQ(view->text(), editorText());
        // The storage length must agree with the text's length after every kind of edit.
        EXPECT_EQ(storage()->length(), view->text().size());
    }
}

// Each report names what the change replaced, so that a reader holding the text before can follow
// it edit by edit without reading the whole text again.
TEST_F(CalculatorViewTest, EachReportedChangeTurnsTheTextBeforeIntoTheTextAfter)
{
    const struct {
        const char *edit;
        std::function<void()> apply;
    } rows[] = {
        {"set", [&] { view->setText(QStringLiteral("1+1\n2*3\nx = 4")); }},
        {"type", [&] { QTest::keyClick(view->textView(), Qt::Key_7); }},
        {"backspace", [&] { QTest::keyClick(view->textView(), Qt::Key_Backspace); }},
        {"replace a selection across lines",
         [&] {
             view->setSelectedRange({2, 6});
             view->insertText(QStringLiteral("5\n\n6"));
         }},
        {"delete whole lines",
         [&] {
             view->setSelectedRange({0, 4});
             view->deleteBackward();
         }},
        {"undo", [&] { view->textView()->undo(); }},
        {"redo", [&] { view->textView()->redo(); }},
        {"parentheses",
         [&] {
             view->setCursorLocation(1);
             view->textView()->surroundWithParentheses();
         }},
        {"theme", [&] { view->applyTheme(CalculatorTheme::defaultTheme()); }},
        {"delete all", [&] { view->deleteAll(); }},
        {"set again", [&] { view->setText(QStringLiteral("a\nb")); }},
    };
    // Rebuilt only from the reports. It starts empty, so the first report's location plus its
    // replaced length must be 0.
    QString followed;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edit);
        forgetReports();
        delegate.replacedLengths.clear();
        row.apply();
        // Every reported range must come with the length it replaced, one for one.
        ASSERT_EQ(delegate.replacedLengths.size(), delegate.ranges.size());
        for (qsizetype i = 0; i < delegate.ranges.size(); ++i) {
            const TextRange range = delegate.ranges.at(i);
            // The replaced part must lie inside the text followed so far, or the replace below
            // would read past its end.
            ASSERT_LE(range.location + delegate.replacedLengths.at(i), followed.size());
            // Replaces the old stretch with the new characters taken from the reported text. For
            // example, a report {2, 4} with replaced length 6 turns "1+1\n2*3\nx = 4" into "1+" +
            // "5\n\n6" + "x = 4".
            followed.replace(range.location, delegate.replacedLengths.at(i),
                             delegate.texts.at(i).mid(range.location, range.length));
            // After each single report, the followed text must equal the text sent with that
            // report. A later report in the same edit therefore starts from the correct text.
            EXPECT_EQ(followed, delegate.texts.at(i));
        }
        // Once all of an edit's reports are applied, the result is the view's current text.
        EXPECT_EQ(followed, view->text());
    }
}

TEST_F(CalculatorViewTest, KeepsExactlyOneLabelPerParagraph)
{
    const struct {
        const char *text;
        int labels;
    } rows[] = {
        {"", 0},     {"a", 1},    {"a\n", 1}, // no label for the empty line after a final break
        {"a\nb", 2}, {"\n\n", 2}, {"1\n\n3\n", 3}, {"x\r\ny", 2}, {"a\nb\nc\nd\ne", 5},
    };
    // "\n\n" has three paragraphs but only two labels, because the empty one after the final break
    // gets none. "x\r\ny" gives two, so "\r\n" counts as a single break.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        view->setText(QString::fromUtf8(row.text));
        EXPECT_EQ(labelCount(), row.labels);
    }
}

TEST_F(CalculatorViewTest, GrowingAndShrinkingKeepsTheFirstLabels)
{
    view->setText(QStringLiteral("1\n2\n3"));
    // Label pointers are kept so that object identity, not just the count, can be compared after
    // the edits.
    const QList<ResultView *> first = view->resultViewController()->visibleResultViews();
    ASSERT_EQ(first.size(), 3);
    // Location 5 is the end of "1\n2\n3", so two new paragraphs are appended after the last one.
    view->setCursorLocation(5);
    view->insertText(QStringLiteral("\n4\n5"));
    ASSERT_EQ(labelCount(), 5);
    // Growing adds labels after the existing ones and leaves the first three objects in place.
    EXPECT_EQ(view->resultViewController()->visibleResultViews().mid(0, 3), first);
    // Shrinking back to three paragraphs leaves exactly the original three label objects, in the
    // same order.
    view->setText(QStringLiteral("1\n2\n3"));
    EXPECT_EQ(view->resultViewController()->visibleResultViews(), first);
}

TEST_F(CalculatorViewTest, TypingReportsTheTypedRangeAndLeavesTheCaretAfterIt)
{
    view->setText(QStringLiteral("12+3\n4"));
    zalttest::processEvents();
    // The caret sits between "12" and "+3", so the typed digit goes in at offset 2.
    view->setCursorLocation(2);
    forgetReports();

    QTest::keyClick(view->textView(), Qt::Key_5);
    EXPECT_EQ(view->text(), QStringLiteral("125+3\n4"));
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{2, 1}}));
    zalttest::processEvents();
    // The caret lands after the typed digit only once events are processed.
    EXPECT_EQ(view->textView()->selectedRange(), (TextRange{3, 0}));

    forgetReports();
    QTest::keyClick(view->textView(), Qt::Key_Backspace);
    // Backspace removes the "5" and is reported as an empty range at offset 2.
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{2, 0}}));
    // Return splits "12|+3" into "12" and "+3", giving three paragraphs. Its last report is the
    // one inserted break at offset 2.
    QTest::keyClick(view->textView(), Qt::Key_Return);
    EXPECT_EQ(labelCount(), 3);
    EXPECT_EQ(delegate.ranges.last(), (TextRange{2, 1}));
}

// The handler runs inside the change report. It reads the new text, colours it all as numbers, and
// fills each label with its own index.
TEST_F(CalculatorViewTest, TheDelegateMayReadTheNewTextWhileItIsTold)
{
    // The owner hands back colours and results from inside the report, as the application does.
    delegate.onChange = [](CalculatorView *v, TextRange) {
        v->applyFormat(viewtest::attributedLines(v->text(), zalt::AttributedText::numberAttributeName),
                       {0, v->text().size()});
        QStringList results;
        for (int i = 0; i < v->resultViewController()->resultViewCount(); ++i)
            results.append(QString::number(i));
        v->setResults(results);
    };
    view->setText(QStringLiteral("1\n2"));
    QTest::keyClicks(view->textView(), QStringLiteral("3"));
    // Two results mean the typed "3" added no paragraph; each label holds the index set inside the
    // report.
    EXPECT_EQ(view->results(), (QStringList{"0", "1"}));
    // The first character takes the theme's number colour from the format applied inside the
    // report.
    EXPECT_EQ(storage()->foregroundColor(0), view->theme()->numberColor);
}

// Without a delegate, labels are still made, the text gets the theme's plain text colour, and the
// caret still goes to the end: 3, the length of "a\nb".
TEST_F(CalculatorViewTest, AnEditWithoutADelegateIsProcessedFully)
{
    view->setDelegate(nullptr);
    view->setText(QStringLiteral("a\nb"));
    EXPECT_EQ(labelCount(), 2);
    EXPECT_EQ(storage()->foregroundColor(0), view->theme()->textColor);
    zalttest::processEvents();
    EXPECT_EQ(view->cursorLocation(), 3);
}

TEST_F(CalculatorViewTest, SetResultsFillsLabelsByIndex)
{
    view->setText(QStringLiteral("1\n2\n3"));
    // Strings beyond the three labels are dropped.
    view->setResults({"1", "2", "3", "4", "5"});
    EXPECT_EQ(view->results(), (QStringList{"1", "2", "3"}));

    // Fewer strings: later labels keep theirs.
    view->setResults({"a"});
    EXPECT_EQ(view->results(), (QStringList{"a", "2", "3"}));

    // Index 2 is the third label. Index 3 has no label with three paragraphs, so that call changes
    // nothing.
    view->setResult(QStringLiteral("z"), 2);
    view->setResult(QStringLiteral("ignored"), 3);
    EXPECT_EQ(view->results(), (QStringList{"a", "2", "z"}));

    // A new paragraph's label starts empty.
    view->setCursorLocation(5);
    // Inserting at the end (location 5) adds a fourth paragraph whose label starts empty.
    view->insertText(QStringLiteral("\n4"));
    EXPECT_EQ(view->results(), (QStringList{"a", "2", "z", ""}));
}

// Between an edit and the calculation that answers it, each result stays beside its own line:
// lines the edit moved take theirs along, a line it changed keeps its result until the new one
// comes, and lines it put in have none.
TEST_F(CalculatorViewTest, ResultsMoveWithTheirLinesUntilTheAnswerComes)
{
    // Offsets: "10" spans 0-1, "20" spans 3-4, "30" spans 6-7 and "40" spans 9-10, with breaks at
    // 2, 5 and 8. For instance, deleting {1, 6} leaves "10\n40": the first line was changed and
    // keeps "a", and "40" keeps "d". Pasting "5\n6\n" at 0 leaves "10" untouched but two lines
    // down, so the two new lines get "".
    const QString text = QStringLiteral("10\n20\n30\n40");
    const struct {
        const char *edit;
        TextRange replaced;
        const char *typed;
        QStringList results;
    } rows[] = {
        {"type within a line", {4, 0}, "5", {"a", "b", "c", "d"}},
        {"break a line at its end", {5, 0}, "\n", {"a", "b", "", "c", "d"}},
        {"put a line in before another", {6, 0}, "7\n", {"a", "b", "", "c", "d"}},
        {"delete a whole line", {6, 3}, "", {"a", "b", "d"}},
        {"delete across lines", {1, 6}, "", {"a", "d"}},
        {"paste lines at the start", {0, 0}, "5\n6\n", {"", "", "a", "b", "c", "d"}},
        {"replace the last line", {9, 2}, "8", {"a", "b", "c", "d"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edit);
        view->setText(text);
        // Paragraph n is shown with the one-letter result 'a' + n, so "10" has "a", "20" has "b",
        // and so on.
        QList<ParagraphResult> shown;
        const QStringList lines = text.split(u'\n');
        for (int n = 0; n < lines.size(); ++n)
            shown.append({n,
                          viewtest::attributedLines(lines.at(n), zalt::AttributedText::numberAttributeName),
                          QString(QChar(u'a' + n)), QString()});
        view->showResults(shown);

        // The edit replaces the row's range with its typed text, as if the user had selected the
        // range and typed.
        view->setSelectedRange(row.replaced);
        view->insertText(QString::fromUtf8(row.typed));
        EXPECT_EQ(view->results(), row.results);
    }
}

TEST_F(CalculatorViewTest, SettingTheSameResultsAgainTouchesNoLabel)
{
    view->setText(QStringLiteral("1\n2"));
    view->setResults({"1", "2"});
    // Label 1 is the one whose text changes to "22" at the end of the test.
    ResultView *label = view->resultViewController()->resultView(1);
    // A label that is laid out again would move back to its place.
    const QRect placed = label->geometry();
    // Moving the label by hand marks it. Any new layout would put it back at its computed place.
    label->move(placed.topLeft() + QPoint(3, 3));
    // Identical results leave the label where it was moved, so it was not laid out again.
    view->setResults({"1", "2"});
    EXPECT_EQ(label->geometry().topLeft(), placed.topLeft() + QPoint(3, 3));
    // A longer result lays the label out again: its right end returns to within a pixel of where
    // it was and its top stays the same, so the label grows to the left.
    view->setResults({"1", "22"});
    EXPECT_NEAR(label->geometry().right(), placed.right(), 1);
    EXPECT_EQ(label->geometry().y(), placed.y());
}

TEST_F(CalculatorViewTest, EachLabelSitsOnTheBaselineOfItsParagraphsLastLine)
{
    // A narrow text column, so that the second paragraph wraps over several lines.
    view->setSeparatorBoundsCheckEnabled(false);
    view->setResultPanelWidth(380);
    const QString text =
        QStringLiteral("1+1\nsum of 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n\n4");
    view->setText(text);
    view->setResults({"2", "210", "", "4"});
    zalttest::processEvents();

    TextView *textView = view->textView();
    ParagraphLayout *layout = textView->paragraphLayout();
    QTextDocument *document = textView->document();
    // The test is only meaningful if the second paragraph really wraps over more than two lines.
    ASSERT_GT(document->findBlockByNumber(1).layout()->lineCount(), 2);
    const QFontMetricsF metrics(view->textFont());
    const QList<ResultView *> labels = view->resultViewController()->visibleResultViews();
    ASSERT_EQ(labels.size(), 4);
    qreal previous = -1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRectF lastLine = layout->lastLineRect(document->findBlockByNumber(i));
        // A paragraph's baseline is its last line's top plus the layout's default baseline offset,
        // whatever the number of lines above it.
        const qreal baseline = lastLine.y() + layout->defaultBaselineOffset();
        EXPECT_DOUBLE_EQ(textView->baselines().value(i), baseline);
        EXPECT_DOUBLE_EQ(view->resultViewController()->baselineDict().value(i), baseline);
        // The label's text is drawn on that baseline (viewport and content coordinates agree: no scroll).
        const ResultView *label = labels.at(i);
        EXPECT_DOUBLE_EQ(label->y() + label->baselineY(), baseline);
        // Its right end stands the right margin from the text view's right edge.
        EXPECT_EQ(label->x() + qRound(label->intrinsicContentSize().width()),
                  qRound(textView->viewport()->width() - view->resultRightMargin()));
        // Baselines must rise strictly from paragraph to paragraph, including across the empty
        // third paragraph.
        EXPECT_GT(baseline, previous);
        previous = baseline;
    }
    // The middle of the label's text box lies on the middle of the capital letters of the line.
    const ResultView *wrapped = labels.at(1);
    // Checked on the wrapped paragraph, where its label's middle must sit half a cap height above
    // the baseline, within half a pixel.
    const qreal middle = wrapped->y() + wrapped->height() * 0.5;
    EXPECT_NEAR(middle, textView->baselines().value(1) - metrics.capHeight() * 0.5, 0.5);
}

TEST_F(CalculatorViewTest, ApplyingAFormatColorsTheTextWithoutAReport)
{
    view->setText(QStringLiteral("12\n34"));
    forgetReports();
    // The range {0, 5} covers all of "12\n34", so offset 4, the last "4", is coloured as well.
    view->applyFormat(viewtest::attributedLines(view->text(), zalt::AttributedText::unitAttributeName),
                      {0, 5});
    EXPECT_TRUE(delegate.ranges.isEmpty());
    EXPECT_EQ(storage()->foregroundColor(0), view->theme()->unitColor);
    EXPECT_EQ(storage()->foregroundColor(4), view->theme()->unitColor);
}

TEST_F(CalculatorViewTest, ReapplyingWithoutAnEarlierFormatChangesNothing)
{
    view->setText(QStringLiteral("12"));
    // Colours set straight in the storage stand in for anything not applied through a format.
    storage()->setForegroundColor(Qt::green, {0, 2});
    // With no format applied before, there is nothing to reapply, so the green stays.
    view->reapplyFormat();
    EXPECT_EQ(storage()->foregroundColor(0), QColor(Qt::green));

    view->applyFormat(
        viewtest::attributedLines(QStringLiteral("12"), zalt::AttributedText::numberAttributeName), {0, 2});
    // After a format has been applied, reapplyFormat restores its colours over anything written
    // into the storage since.
    storage()->setForegroundColor(Qt::green, {0, 2});
    view->reapplyFormat();
    EXPECT_EQ(storage()->foregroundColor(0), view->theme()->numberColor);
}

TEST_F(CalculatorViewTest, AFormatForAnotherTextIsRefusedWithTheErrorLine)
{
    view->setText(QStringLiteral("123"));
    // Captures the "zalt.view" log lines so the refusal message can be checked.
    zalttest::LogCapture log("zalt.view");
    // The format is built from "12", two characters, while the storage holds three. It is refused,
    // and the text keeps its plain colour.
    view->applyFormat(
        viewtest::attributedLines(QStringLiteral("12"), zalt::AttributedText::numberAttributeName), {0, 3});
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("Error: storage length is differ from logic format length")));
    EXPECT_EQ(storage()->foregroundColor(0), view->theme()->textColor);
}

TEST_F(CalculatorViewTest, ANightThemeRecolorsTextSelectionSeparatorAndResults)
{
    view->setText(QStringLiteral("1+1\n2"));
    view->setResults({"2", "2"});
    view->setSelectedRange({0, 3});
    forgetReports();

    const CalculatorTheme night = CalculatorTheme::nightTheme();
    view->applyTheme(night);
    // Recolouring non-empty text is reported as one change over the whole text: {0, 5} for
    // "1+1\n2".
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{0, 5}}));
    EXPECT_EQ(view->theme(), night);
    EXPECT_EQ(storage()->foregroundColor(0), night.textColor);
    EXPECT_EQ(view->textView()->textColor(), night.textColor);
    EXPECT_EQ(view->textView()->insertionPointColor(), night.insertionPointColor);
    EXPECT_EQ(view->textView()->palette().color(QPalette::Active, QPalette::Highlight),
              night.selectionBackgroundColor);
    EXPECT_EQ(view->textFormatter()->theme(), night);
    EXPECT_EQ(view->resultsSeparatorView()->color(), night.separatorColor);
    // Every visible label takes all four result colours from the new theme.
    for (const ResultView *label : view->resultViewController()->visibleResultViews()) {
        EXPECT_EQ(label->textColor(), night.resultColor);
        EXPECT_EQ(label->overTextColor(), night.resultOverColor);
        EXPECT_EQ(label->overBackgroundColor(), night.resultOverBackgroundColor);
        EXPECT_EQ(label->clickedBackgroundColor(), night.resultClickedBackgroundColor);
    }
    // The user's selection survives the recolouring.
    zalttest::processEvents();
    EXPECT_EQ(view->textView()->selectedRange(), (TextRange{0, 3}));

    // With empty text, applying a theme reports nothing.
    view->setText(QString());
    forgetReports();
    view->applyTheme(CalculatorTheme::defaultTheme());
    EXPECT_TRUE(delegate.ranges.isEmpty());
}

TEST_F(CalculatorViewTest, TheSelectionShowsItsBackgroundAndKeepsTheTextColor)
{
    const CalculatorTheme night = CalculatorTheme::nightTheme();
    view->applyTheme(night);
    view->setBackgroundColor(QColor(0x27, 0x28, 0x2D));
    view->setText(QStringLiteral("8888888888"));
    view->applyFormat(viewtest::attributedLines(view->text(), zalt::AttributedText::numberAttributeName),
                      {0, 10});
    zalttest::processEvents();
    view->setSelectedRange({0, 10});
    // The viewport is grabbed after the selection. The scan looks for the selection background and
    // for the palette's highlighted text colour.
    const QImage image = view->textView()->viewport()->grab().toImage();
    bool selectionBackground = false;
    bool highlightedText = false;
    const QColor highlightedTextColor = view->textView()->palette().color(QPalette::HighlightedText);
    // The scan covers only the top-left 100×40 pixels, where the first part of the selected digits
    // is drawn.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            selectionBackground |= pixel == night.selectionBackgroundColor;
            highlightedText |= pixel == highlightedTextColor;
        }
    }
    EXPECT_TRUE(selectionBackground);
    // No pixel may have the highlighted text colour: selected text keeps its formatted colour
    // instead of the palette's.
    EXPECT_FALSE(highlightedText);
}

TEST_F(CalculatorViewTest, CursorLocationIsClampedToTheText)
{
    view->setText(QStringLiteral("1+1"));
    zalttest::processEvents();
    view->setCursorLocation(100);
    EXPECT_EQ(view->cursorLocation(), 3);
    view->setCursorLocation(-4);
    EXPECT_EQ(view->cursorLocation(), 0);
    // Selecting {1, 2} puts the caret at the selection's end, offset 3.
    view->setSelectedRange({1, 2});
    EXPECT_EQ(view->cursorLocation(), 3);
}

TEST_F(CalculatorViewTest, AnExplicitCaretWinsOverThePendingRestore)
{
    // setText leaves the caret to be placed at the end once events are processed.
    view->setText(QStringLiteral("1+1\n2+2"));
    // An explicit caret placed before that happens must win over it.
    view->setCursorLocation(1);
    zalttest::processEvents();
    EXPECT_EQ(view->cursorLocation(), 1);
}

// A caret move or a click that reaches the editor in the same turn of the event loop as the edit
// before it (a busy window takes both from the queue at once) acts from where the edit left the
// caret, and stays: nothing puts the caret back over it, and the next key lands where it moved.
TEST_F(CalculatorViewTest, AMoveInTheSameTurnAsAnEditStaysAndTheNextKeyLandsThere)
{
    QStringList lines;
    // A hundred lines give Down, Page Down and Ctrl+End room to move.
    for (int i = 0; i < 100; ++i)
        lines.append(QStringLiteral("%1 * 2").arg(i));
    const QString text = lines.join(u'\n');
    TextView *textView = view->textView();
    // Each row's keys become a callable that clicks them on the editor; the key and modifiers are
    // captured by value.
    const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [=] { QTest::keyClick(textView, key, modifiers); };
    };
    const struct {
        const char *name;
        std::function<void()> edit;
        std::function<void()> move;
    } rows[] = {
        {"a digit, then Down", key(Qt::Key_7), key(Qt::Key_Down)},
        {"a digit, then Ctrl+End", key(Qt::Key_7), key(Qt::Key_End, Qt::ControlModifier)},
        {"a digit, then Page Down", key(Qt::Key_7), key(Qt::Key_PageDown)},
        {"a digit, then Home", key(Qt::Key_7), key(Qt::Key_Home)},
        {"a digit, then a click", key(Qt::Key_7),
         [&] {
             // The click goes one character into the fourth block, at the centre of the caret
             // rectangle there.
             QTextCursor third(textView->document()->findBlockByNumber(3));
             third.movePosition(QTextCursor::NextCharacter);
             QTest::mouseClick(textView->viewport(), Qt::LeftButton, {},
                               textView->cursorRect(third).center());
         }},
        {"Return, then Up", key(Qt::Key_Return), key(Qt::Key_Up)},
        {"Backspace, then Ctrl+Home", key(Qt::Key_Backspace), key(Qt::Key_Home, Qt::ControlModifier)},
        {"an undo, then Down", key(Qt::Key_Z, Qt::ControlModifier), key(Qt::Key_Down)},
    };
    // From the end of the second line, after a digit typed there (for the undo to take back).
    const auto start = [&] {
        view->setText(text);
        zalttest::processEvents();
        // The end of the second line: "0 * 2" and "1 * 2" are 5 characters each, so 5 + 1 + 5 =
        // 11. The typed "5" there makes "1 * 25", which the undo row takes back.
        view->setCursorLocation(lines.at(0).size() + 1 + lines.at(1).size());
        QTest::keyClick(textView, Qt::Key_5);
        zalttest::processEvents();
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Where the move goes when the event loop turns between the two keys.
        start();
        // First pass: the event loop turns between edit and move, and the caret and text it leaves
        // are the reference.
        row.edit();
        zalttest::processEvents();
        row.move();
        zalttest::processEvents();
        const qsizetype moved = view->cursorLocation();
        const QString edited = view->text();

        // Second pass: edit and move come with no turn between them, so the caret must already be
        // at the reference place.
        start();
        row.edit();
        row.move();
        EXPECT_EQ(view->cursorLocation(), moved) << "the move did not act from where the edit left the caret";
        zalttest::processEvents();
        EXPECT_EQ(view->cursorLocation(), moved) << "the move was undone";
        QTest::keyClick(textView, Qt::Key_9);
        // The next key must be inserted exactly where the move left the caret.
        EXPECT_EQ(view->text(), QString(edited).insert(moved, u'9'));
    }
}

TEST_F(CalculatorViewTest, DeleteAllIsOneUndoableEdit)
{
    view->setText(QStringLiteral("1+1\n2+2"));
    zalttest::processEvents();
    view->setSelectedRange({1, 2});
    forgetReports();
    view->deleteAll();
    EXPECT_EQ(view->text(), QString());
    EXPECT_EQ(labelCount(), 0);
    EXPECT_EQ(delegate.ranges.size(), 1);
    zalttest::processEvents();
    EXPECT_EQ(view->cursorLocation(), 0);

    view->textView()->undo();
    EXPECT_EQ(view->text(), QStringLiteral("1+1\n2+2"));
    EXPECT_EQ(labelCount(), 2);
    zalttest::processEvents();
    EXPECT_EQ(view->textView()->selectedRange(), (TextRange{1, 2}));
}

TEST_F(CalculatorViewTest, InsertAndDeleteBackwardActOnTheSelection)
{
    view->setText(QStringLiteral("1+1"));
    view->setSelectedRange({1, 1});
    view->insertText(QStringLiteral("*"));
    EXPECT_EQ(view->text(), QStringLiteral("1*1"));
    view->deleteBackward();
    EXPECT_EQ(view->text(), QStringLiteral("11"));
    view->setSelectedRange({0, 2});
    view->deleteBackward();
    EXPECT_EQ(view->text(), QString());
}

TEST_F(CalculatorViewTest, NotEditableMeansNoTypingAndADisabledSeparator)
{
    view->setText(QStringLiteral("1"));
    view->setEditable(false);
    QTest::keyClicks(view->textView(), QStringLiteral("23"));
    EXPECT_EQ(view->text(), QStringLiteral("1"));
    EXPECT_FALSE(view->resultsSeparatorEnabled());
    view->setEditable(true);
    EXPECT_TRUE(view->resultsSeparatorEnabled());
    view->setCursorLocation(1);
    QTest::keyClicks(view->textView(), QStringLiteral("2"));
    EXPECT_EQ(view->text(), QStringLiteral("12"));
}

TEST_F(CalculatorViewTest, FixingTheTransparentBackgroundAddsOneTinyViewEachTime)
{
    // Each call adds one direct child, so two calls give two children, each 1×1 at the origin.
    view->fixTransparentBackgroundIssue();
    view->fixTransparentBackgroundIssue();
    const QList<TransparentView *> added = view->findChildren<TransparentView *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(added.size(), 2);
    for (const TransparentView *tiny : added)
        EXPECT_EQ(tiny->geometry(), QRect(0, 0, 1, 1));
    // The view added last is the view's last child.
    EXPECT_EQ(view->children().last(), added.last());
}

TEST_F(CalculatorViewTest, ScrollingClearsTheHoverOfALabelThatLeftThePointer)
{
    QStringList lines;
    QStringList results;
    for (int i = 0; i < 60; ++i) {
        lines.append(QString::number(i));
        results.append(QString::number(i));
    }
    view->setText(lines.join(u'\n'));
    view->setResults(results);
    // This turn moves the caret to the end and scrolls with it, so the scroll bar is reset to the
    // top afterwards.
    zalttest::processEvents(); // the caret goes to the end of the new text, and the view with it
    view->textView()->verticalScrollBar()->setValue(0);
    zalttest::processEvents();
    // A QPointer becomes null if the label is deleted, which the check after scrolling relies on.
    QPointer<ResultView> label = view->resultViewController()->resultView(1);
    ASSERT_NE(label, nullptr);
    const QPointF center = label->rectAroundTextWithPadding({0, 0}).center();
    // A synthetic enter event at the centre of the label's padded text box puts it into the Over
    // state without moving the real pointer.
    QEnterEvent enter(center, center, label->mapToGlobal(center));
    QCoreApplication::sendEvent(label, &enter);
    ASSERT_TRUE(label->mouseState().testFlag(ResultViewMouseStateFlag::Over));

    // The pointer rests where the label was; the label scrolls away from under it.
    QCursor::setPos(label->mapToGlobal(center).toPoint());
    // Scrolling to 200 carries the hovered label away from under the resting pointer.
    view->textView()->verticalScrollBar()->setValue(200);
    // Out of view, its label is hidden or serves another line: either way without the hover.
    if (label) {
        EXPECT_EQ(label->mouseState(), ResultViewMouseState());
    }
    // The label now under the pointer was never entered and stays plain.
    for (const ResultView *other : view->resultViewController()->visibleResultViews())
        EXPECT_EQ(other->mouseState(), ResultViewMouseState());
}

namespace {

// Every region painted on a widget, from the moment it starts watching.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

} // namespace

// A selection goes without a trace: wherever it was drawn (down to the spacing under a paragraph's
// last line) is painted again once it is gone, whatever key took it away.
TEST_F(CalculatorViewTest, ASelectionGoneIsPaintedOverWhereverItWasDrawn)
{
    TextView *editor = view->textView();
    QWidget *viewport = editor->viewport();
    // The default theme is applied so that the selection colour searched for below is known.
    view->applyTheme(CalculatorTheme::defaultTheme());
    const QColor selection = CalculatorTheme::defaultTheme().selectionBackgroundColor;
    const struct {
        const char *name;
        QString text;
        std::function<void()> select;
        std::function<void()> unselect;
    } rows[] = {
        {"Select All, then Ctrl+Home", QStringLiteral("12 + 3\nrent 800\n4 * 5"),
         [&] { QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier); },
         [&] { QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier); }},
        {"Select All, then Right", QStringLiteral("1\n2\n3\n4"),
         [&] { QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier); },
         [&] { QTest::keyClick(editor, Qt::Key_Right); }},
        {"Shift+Down over two lines, then Up", QStringLiteral("10\n20\n30\n40"),
         [&] {
             QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
         },
         [&] { QTest::keyClick(editor, Qt::Key_Up); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        view->setText(row.text);
        zalttest::processEvents();
        row.select();
        zalttest::processEvents();
        // Every pixel that has exactly the selection colour after selecting is recorded as drawn
        // selection.
        const QImage selected = viewport->grab().toImage();
        QRegion drawn;
        for (int y = 0; y < selected.height(); ++y) {
            for (int x = 0; x < selected.width(); ++x) {
                if (selected.pixelColor(x, y) == selection)
                    drawn += QRect(x, y, 1, 1);
            }
        }
        // Without visible selection pixels, there would be nothing for the check below to test.
        ASSERT_FALSE(drawn.isEmpty());

        // Watching starts only after the selection has been painted, so only repaints caused by
        // removing it are collected.
        PaintedRegion painted(viewport);
        row.unselect();
        // The unselect key must really clear the selection, or there would be nothing to paint
        // over.
        ASSERT_FALSE(editor->textCursor().hasSelection());
        zalttest::processEvents();
        // Each pixel where the selection was drawn must lie inside some region repainted
        // afterwards.
        EXPECT_EQ(drawn - painted.painted, QRegion()) << "left unpainted";
    }
}
