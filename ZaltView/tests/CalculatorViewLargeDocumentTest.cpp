// Long documents in the calculator view: the layout and the results column work on what is on
// screen, and a long text goes into the editor a part at a time while the view stands for all of
// it. (Speed and memory are measured in bench/views, not here.)
#include "ViewTestSupport.h"

#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/TextStorage.h"
#include "support/ThemeFixture.h"

#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace zaltview;
using zalt::TextRange;

namespace {

// `count` lines "<n> + 1"; every `longEvery`-th one long enough to wrap in a narrow view.
QString numberedLines(int count, int longEvery = 0)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString line = QStringLiteral("%1 + 1").arg(i);
        if (longEvery > 0 && i % longEvery == 0)
            line +=
                QStringLiteral(" and a comment long enough to wrap over a few lines of the view").repeated(3);
        lines.append(line);
    }
    return lines.join(u'\n');
}

QStringList resultsFor(int count)
{
    QStringList results;
    results.reserve(count);
    for (int i = 0; i < count; ++i)
        results.append(QString::number(i + 1));
    return results;
}

class CalculatorViewLargeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView(500, 400);
        view->setDelegate(&delegate);
    }
    void TearDown() override { view->setDelegate(nullptr); }

    ParagraphLayout *layout() const { return view->textView()->paragraphLayout(); }
    QScrollBar *scrollBar() const { return view->textView()->verticalScrollBar(); }
    void finishLoading() const
    {
        while (view->isLoading())
            QCoreApplication::processEvents();
        zalttest::processEvents();
    }
    // Every visible paragraph has its result view, on the baseline of its last line.
    void expectResultsBesideTheirLines() const
    {
        const int first = layout()->firstVisibleBlock();
        const int last =
            std::min(layout()->lastVisibleBlock(), view->resultViewController()->resultViewCount() - 1);
        ASSERT_LE(first, last);
        const qreal offset = scrollBar()->value();
        for (int i = first; i <= last; ++i) {
            SCOPED_TRACE(i);
            const ResultView *label = view->resultViewController()->resultView(i);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), view->results().at(i));
            const QRectF line = layout()->lastLineRect(view->textView()->document()->findBlockByNumber(i));
            EXPECT_NEAR(label->y() + label->baselineY() + offset,
                        line.y() + layout()->defaultBaselineOffset(), 1);
        }
    }

    std::unique_ptr<CalculatorView> view;
    viewtest::RecordingDelegate delegate;
};

} // namespace

TEST_F(CalculatorViewLargeDocumentTest, OnlyTheScreensParagraphsAreLaidOutAndHaveResultViews)
{
    const int count = 20000;
    view->setText(numberedLines(count));
    view->setResults(resultsFor(count));
    finishLoading();
    ASSERT_EQ(view->resultViewController()->resultViewCount(), count);

    // The caret went to the end: the last lines are on screen with their results.
    const int visible = layout()->lastVisibleBlock() - layout()->firstVisibleBlock() + 1;
    EXPECT_GT(visible, 5);
    EXPECT_LT(visible, 60);
    EXPECT_EQ(layout()->lastVisibleBlock(), count - 1);
    EXPECT_LT(layout()->laidOutBlockCount(), 4 * visible);
    EXPECT_LE(view->resultViewController()->visibleResultViews().size(), visible);
    EXPECT_LT(view->findChildren<ResultView *>().size(), 3 * visible);
    expectResultsBesideTheirLines();

    // Anywhere in between, the same.
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    zalttest::processEvents();
    expectResultsBesideTheirLines();
    scrollBar()->setValue(0);
    zalttest::processEvents();
    EXPECT_EQ(layout()->firstVisibleBlock(), 0);
    expectResultsBesideTheirLines();
    EXPECT_LT(view->findChildren<ResultView *>().size(), 3 * visible);
}

TEST_F(CalculatorViewLargeDocumentTest, AnEditFarDownMovesOnlyWhatIsBelowIt)
{
    const int count = 20000;
    view->setText(numberedLines(count));
    view->setResults(resultsFor(count));
    finishLoading();
    // The caret at the end of line 15000, which stands in the middle of the screen.
    QTextDocument *document = view->textView()->document();
    const QTextBlock edited = document->findBlockByNumber(15000);
    view->setCursorLocation(edited.position() + edited.length() - 1);
    zalttest::processEvents();
    scrollBar()->setValue(int(layout()->paragraphRect(edited).y()) - scrollBar()->pageStep() / 2);
    zalttest::processEvents();
    const int first = layout()->firstVisibleBlock();
    ASSERT_LT(first, 14995);
    ASSERT_GT(layout()->lastVisibleBlock(), 15005);
    QHash<int, QRect> placed;
    for (int row = first; row <= 15000; ++row)
        placed.insert(row, view->resultViewController()->resultView(row)->geometry());
    const int laidOut = layout()->laidOutBlockCount();

    view->insertText(QStringLiteral("\n2 * 3"));
    zalttest::processEvents();
    ASSERT_EQ(view->resultViewController()->resultViewCount(), count + 1);
    EXPECT_EQ(layout()->firstVisibleBlock(), first);
    // Lines above the edit keep their places; only the new line was laid out besides the edited one.
    for (int row = first; row <= 15000; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(view->resultViewController()->resultView(row), nullptr);
        EXPECT_EQ(view->resultViewController()->resultView(row)->geometry(), placed.value(row));
    }
    EXPECT_LE(layout()->laidOutBlockCount(), laidOut + 1);

    // The new results sit beside their lines: the new one's, and the moved ones' below it.
    QStringList results = resultsFor(count);
    results.insert(15001, QStringLiteral("6"));
    view->setResults(results);
    zalttest::processEvents();
    expectResultsBesideTheirLines();
    EXPECT_EQ(view->resultViewController()->resultView(15001)->text(), QStringLiteral("6"));
    EXPECT_EQ(view->resultViewController()->resultView(15002)->text(), QStringLiteral("15002"));
}

TEST_F(CalculatorViewLargeDocumentTest, WrappedParagraphsFoundLaterKeepTheReadersPlace)
{
    // Narrow, so that the long lines wrap; their heights are known only once they are laid out.
    view->resize(300, 300);
    view->setSeparatorBoundsCheckEnabled(false);
    view->setResultPanelWidth(100);
    const int count = 3000;
    view->setText(numberedLines(count, 7));
    view->setResults(resultsFor(count));
    finishLoading();
    const qreal estimated = layout()->documentSize().height();

    // Paging up from the end lays out paragraphs above the screen: what was read stays in place,
    // a page further down than before.
    for (int page = 0; page < 20; ++page) {
        SCOPED_TRACE(page);
        const int top = layout()->firstVisibleBlock() + 1;
        const QTextBlock block = view->textView()->document()->findBlockByNumber(top);
        const qreal before = layout()->paragraphRect(block).y() - scrollBar()->value();
        scrollBar()->setValue(scrollBar()->value() - scrollBar()->pageStep());
        zalttest::processEvents();
        const qreal after = layout()->paragraphRect(block).y() - scrollBar()->value();
        EXPECT_NEAR(after - before, scrollBar()->pageStep(), 1);
        expectResultsBesideTheirLines();
    }
    EXPECT_GT(layout()->documentSize().height(), estimated);
}

TEST_F(CalculatorViewLargeDocumentTest, ColorsReachParagraphsAsTheyComeIntoView)
{
    const int count = 5000;
    const QString text = numberedLines(count);
    view->setText(text);
    finishLoading();
    view->applyFormat(viewtest::attributedLines(text, zalt::AttributedText::numberAttributeName),
                      {0, text.size()});
    const TextStorage *storage = view->textView()->textStorage();
    const QColor number = view->theme()->numberColor;
    EXPECT_EQ(storage->foregroundColor(text.size() - 1), number);

    scrollBar()->setValue(0);
    zalttest::processEvents();
    EXPECT_EQ(storage->foregroundColor(0), number);
    scrollBar()->setValue(scrollBar()->maximum() / 3);
    zalttest::processEvents();
    const int middle = layout()->firstVisibleBlock() + 1;
    const QTextBlock block = view->textView()->document()->findBlockByNumber(middle);
    EXPECT_EQ(storage->foregroundColor(block.position()), number);
}

TEST_F(CalculatorViewLargeDocumentTest, PastedLinesComeInPlainAndAreColoredWhereTheyAreSeen)
{
    const TextStorage *storage = view->textView()->textStorage();
    const QColor plain = view->theme()->textColor;
    const QColor number = view->theme()->numberColor;
    view->setText(QStringLiteral("12"));
    view->applyFormat(
        viewtest::attributedLines(QStringLiteral("12"), zalt::AttributedText::numberAttributeName), {0, 2});
    ASSERT_EQ(storage->foregroundColor(1), number);

    // A typed character takes the colour before it until the line is formatted; pasted lines are
    // plain.
    view->setCursorLocation(2);
    view->insertText(QStringLiteral("3"));
    EXPECT_EQ(storage->foregroundColor(2), number);
    const QString pasted = u'\n' + numberedLines(2000);
    view->insertText(pasted);
    zalttest::processEvents();
    const QString text = view->text();
    for (const qsizetype at : {qsizetype(4), text.size() / 2, text.size() - 1}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(storage->foregroundColor(at), plain);
    }

    // Formatting the paste paints what is on screen (its end, where the caret went) and lays out
    // no more than the screen; the rest is painted as it comes into view.
    const int laidOut = layout()->laidOutBlockCount();
    view->applyFormat(viewtest::attributedLines(text, zalt::AttributedText::numberAttributeName),
                      {3, pasted.size()});
    EXPECT_EQ(storage->foregroundColor(text.size() - 1), number);
    EXPECT_EQ(storage->foregroundColor(text.size() / 2), plain);
    EXPECT_LE(layout()->laidOutBlockCount(), laidOut + 2);
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    zalttest::processEvents();
    const QTextBlock seen =
        view->textView()->document()->findBlockByNumber(layout()->firstVisibleBlock() + 1);
    EXPECT_EQ(storage->foregroundColor(seen.position()), number);
}

TEST_F(CalculatorViewLargeDocumentTest, ALongTextArrivesInPartsWhileTheViewStandsForAllOfIt)
{
    const int count = 80000;
    const QString text = numberedLines(count);
    const QStringList results = resultsFor(count);
    view->insertText(QStringLiteral("earlier"));
    delegate.ranges.clear();
    delegate.texts.clear();

    view->setText(text);
    ASSERT_TRUE(view->isLoading());
    // One report covering all of it, with all of it to read.
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{0, text.size()}}));
    EXPECT_EQ(delegate.texts, QStringList{text});
    EXPECT_EQ(view->text(), text);
    EXPECT_LT(view->textView()->textStorage()->length(), text.size());
    EXPECT_FALSE(view->textView()->takesEdits());
    // Results given meanwhile show on the lines that are in, and the rest as they arrive.
    view->setResults(results);
    EXPECT_EQ(view->results(), results);
    EXPECT_EQ(view->resultViewController()->result(0), QStringLiteral("1"));
    // The whole text with its results goes out, not the part that is in.
    const QString withResults = stringForPasteboardWithSelectedRange(text, {0, text.size()}, results);
    EXPECT_TRUE(view->textWithResults() == withResults);
    ASSERT_TRUE(view->isLoading());
    view->copyAll();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == withResults);

    int turns = 0;
    while (view->isLoading()) {
        QCoreApplication::processEvents();
        ++turns;
    }
    zalttest::processEvents();
    EXPECT_GT(turns, 3);
    EXPECT_EQ(delegate.ranges.size(), 1);
    EXPECT_EQ(view->textView()->string(), text);
    EXPECT_EQ(view->resultViewController()->results(), results);
    EXPECT_TRUE(view->textView()->takesEdits());
    EXPECT_FALSE(view->textView()->document()->isUndoAvailable());
    // The caret ends at the end of the text, on screen.
    EXPECT_EQ(view->cursorLocation(), text.size());
    EXPECT_EQ(layout()->lastVisibleBlock(), count - 1);
}

// Whatever way a calculation is shown while a long text arrives (the answer's lines, or the whole
// text's colours and results), its results reach each line as the line arrives, and its colours
// show once all of the text is in: on the screen then, and on the lines scrolled to later.
TEST_F(CalculatorViewLargeDocumentTest, WhatIsShownWhileALongTextArrivesReachesEveryLine)
{
    const int count = 80000;
    const QString text = numberedLines(count);
    const QStringList lines = text.split(u'\n');
    const QStringList results = resultsFor(count);
    const QString number = zalt::AttributedText::numberAttributeName;
    const struct {
        const char *how;
        std::function<void()> show;
    } rows[] = {
        {"the answer's lines",
         [&] {
             QList<ParagraphResult> shown;
             for (int n = 0; n < count; ++n)
                 shown.append({n, viewtest::attributedLines(lines.at(n) + u'\n', number), results.at(n), {}});
             view->showResults(shown);
         }},
        {"colours and results of the whole text",
         [&] {
             view->applyFormat(viewtest::attributedLines(text, number), {0, text.size()});
             view->setResults(results);
         }},
    };
    view->applyTheme(zalttest::distinctTheme());
    const TextStorage *storage = view->textView()->textStorage();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        view->setText(QString());
        view->setText(text);
        ASSERT_TRUE(view->isLoading());
        row.show();
        EXPECT_EQ(view->results(), results);
        EXPECT_EQ(view->resultViewController()->result(0), QStringLiteral("1"));
        EXPECT_EQ(storage->foregroundColor(0), view->theme()->textColor);

        finishLoading();
        EXPECT_EQ(view->resultViewController()->results(), results);
        EXPECT_EQ(storage->foregroundColor(text.size() - 1), view->theme()->numberColor);
        scrollBar()->setValue(0);
        zalttest::processEvents();
        EXPECT_EQ(storage->foregroundColor(0), view->theme()->numberColor);
        expectResultsBesideTheirLines();
    }
}

TEST_F(CalculatorViewLargeDocumentTest, WhileALongTextArrivesTheCaretAndEditsWaitForIt)
{
    const QString text = numberedLines(80000);
    const struct {
        const char *what;
        std::function<void()> meanwhile;
        std::function<void()> check;
    } rows[] = {
        {"the program puts the caret at the start", [&] { view->setCursorLocation(0); },
         [&] { EXPECT_EQ(view->cursorLocation(), 0); }},
        {"the reader clicks into the text",
         [&] { QTest::mouseClick(view->textView()->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); },
         [&] { EXPECT_LT(view->cursorLocation(), 100); }},
        {"the program inserts text: all of it arrives first",
         [&] {
             view->setCursorLocation(text.size());
             view->insertText(QStringLiteral("\n9"));
         },
         [&] { EXPECT_EQ(view->text(), text + QStringLiteral("\n9")); }},
        {"the program prints: all of it arrives first",
         [&] {
             const auto print = view->buildPrintOperation();
             EXPECT_FALSE(view->isLoading());
             EXPECT_EQ(view->textView()->string(), text);
         },
         [] {}},
        {"a new text replaces the one arriving", [&] { view->setText(QStringLiteral("1+1")); },
         [&] { EXPECT_EQ(view->text(), QStringLiteral("1+1")); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        view->setText(text);
        ASSERT_TRUE(view->isLoading());
        QCoreApplication::processEvents();
        row.meanwhile();
        finishLoading();
        EXPECT_FALSE(view->isLoading());
        EXPECT_EQ(view->text(), view->textView()->string());
        row.check();
    }
}

// Whole lines typed in place of whole lines while a long text arrives: the rows beside them lose
// their results at once, and so do the results kept for the text arriving, so that the old ones
// do not come back beside the new lines once all of it is in.
TEST_F(CalculatorViewLargeDocumentTest, WholeLinesTypedWhileALongTextArrivesDoNotGetTheOldResultsBack)
{
    const int count = 80000;
    const QString text = numberedLines(count);
    const QStringList results = resultsFor(count);
    QTextDocument *document = view->textView()->document();
    view->setText(text);
    ASSERT_TRUE(view->isLoading());
    view->setResults(results);
    // Line 3, with its line end, selected; "7" and a line end typed over it in one key.
    const QTextBlock line = document->findBlockByNumber(2);
    QTextCursor cursor(document);
    cursor.setPosition(line.position());
    cursor.setPosition(line.next().position(), QTextCursor::KeepAnchor);
    view->textView()->setTextCursor(cursor);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("7\n"));
        QCoreApplication::sendEvent(view->textView(), &event);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->isLoading());
    ASSERT_EQ(document->findBlockByNumber(2).text(), QStringLiteral("7"));
    EXPECT_EQ(view->resultViewController()->result(2), QString());

    finishLoading();
    EXPECT_EQ(document->findBlockByNumber(2).text(), QStringLiteral("7"));
    EXPECT_EQ(view->resultViewController()->result(2), QString()) << "the old line's result came back";
    EXPECT_EQ(view->resultViewController()->result(3), results.at(3));
}
