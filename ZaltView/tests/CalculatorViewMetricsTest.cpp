// The calculator view's metrics: width tiers and fixed font sizes, the results column's bounds,
// batched refreshes, the derived layout, the separator's visibility and its drag.
#include "ViewTestSupport.h"

#include "Calculator/TextFormatter.h"
#include "ZaltView/TextStorage.h"

#include <QEnterEvent>
#include <QMouseEvent>

using namespace zaltview;
using zalt::TextRange;

namespace {

// Expected values for one metrics tier: the font's pixel size, the text container inset, one
// spacing that both line and paragraph spacing must equal, and the results column's right margin.
struct Metrics {
    int fontSize;
    QSizeF inset;
    qreal spacing;
    qreal rightMargin;
};

// Reads the five values back from the view itself; the tests then check separately that the
// formatter, storage and results column picked them up.
void expectMetrics(const CalculatorView &view, const Metrics &expected)
{
    EXPECT_EQ(view.textFont().pixelSize(), expected.fontSize);
    EXPECT_EQ(view.textContainerInset(), expected.inset);
    EXPECT_EQ(view.lineSpacing(), expected.spacing);
    EXPECT_EQ(view.paragraphSpacing(), expected.spacing);
    EXPECT_EQ(view.resultRightMargin(), expected.rightMargin);
}

// Tiers in order of growing width: each step raises the font size and widens the inset.
const Metrics tier1{13, {5, 15}, 4, 10};
const Metrics tier2{14, {8, 18}, 5, 13};
const Metrics tier3{15, {10, 20}, 5, 20};
const Metrics tier4{17, {15, 25}, 5, 20};

} // namespace

// Each threshold belongs to the lower tier: 400 is still tier1 and 401 is tier2, and likewise
// 600/601 and 800/801.
TEST(CalculatorViewMetrics, AutomaticTiersFollowTheWidthWithStrictThresholds)
{
    const struct {
        int width;
        Metrics expected;
    } rows[] = {{300, tier1}, {400, tier1}, {401, tier2}, {600, tier2},
                {601, tier3}, {800, tier3}, {801, tier4}, {1200, tier4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        const auto view = viewtest::makeView(row.width, 300, true);
        expectMetrics(*view, row.expected);
        // The whole text system follows: formatter, storage and results column.
        EXPECT_EQ(view->textFormatter()->font(), view->textFont());
        EXPECT_EQ(view->textView()->textStorage()->font(), view->textFont());
        EXPECT_EQ(view->textView()->textContainerInset(), row.expected.inset);
        EXPECT_EQ(view->resultViewController()->font(), view->textFont());
        EXPECT_EQ(view->resultViewController()->resultRightMargin(), row.expected.rightMargin);
    }
}

// Medium at 300 wide gives tier3 and Small at 1000 gives tier1, so a fixed size overrides the
// width; Auto at 300 is the width's own tier1.
TEST(CalculatorViewMetrics, AFixedFontSizeIgnoresTheWidth)
{
    const struct {
        CalculatorView::FontSize size;
        int width;
        Metrics expected;
    } rows[] = {{CalculatorView::FontSize::Medium, 300, tier3},
                {CalculatorView::FontSize::Small, 1000, tier1},
                {CalculatorView::FontSize::Large, 300, tier4},
                {CalculatorView::FontSize::Auto, 300, tier1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.size));
        const auto view = viewtest::makeView(row.width, 300, true);
        view->setFontSize(row.size);
        expectMetrics(*view, row.expected);
        // A fixed size stays when the width changes.
        view->resize(row.width + 450, 300);
        zalttest::processEvents();
        if (row.size != CalculatorView::FontSize::Auto)
            expectMetrics(*view, row.expected);
    }
    // Raw values map onto the enum; 4 and -1 lie outside it and give nullopt instead of a clamped
    // size.
    EXPECT_EQ(CalculatorView::fontSizeFromRawValue(2), CalculatorView::FontSize::Medium);
    EXPECT_EQ(CalculatorView::fontSizeFromRawValue(4), std::nullopt);
    EXPECT_EQ(CalculatorView::fontSizeFromRawValue(-1), std::nullopt);
}

TEST(CalculatorViewMetrics, WithoutAdjustedMetricsTheCallersValuesStand)
{
    // With the third argument false, the 900 width does not give tier4: the font stays at 15 and
    // the inset at 5 by 5.
    const auto view = viewtest::makeView(900, 300, false);
    const Metrics defaults{15, {5, 5}, 4, 10};
    expectMetrics(*view, defaults);
    view->resize(500, 300);
    zalttest::processEvents();
    expectMetrics(*view, defaults);
    view->setFontSize(CalculatorView::FontSize::Large);
    expectMetrics(*view, defaults);
}

TEST(CalculatorViewMetrics, ACallersSpacingSurvivesResizesWithinATier)
{
    // 500 wide is tier2. A resize to 550 stays in tier2 and keeps the caller's 11. A resize to 650
    // crosses into tier3, which resets every metric, spacing included, to tier3's values.
    const auto view = viewtest::makeView(500, 300, true);
    view->setLineSpacing(11);
    view->resize(550, 300);
    zalttest::processEvents();
    EXPECT_EQ(view->lineSpacing(), 11);
    view->resize(650, 300);
    zalttest::processEvents();
    expectMetrics(*view, tier3);
}

// The bound is a third to a half of the new width. At 600 wide, 150 is raised to 200. At 240 wide,
// 150 is lowered to 120. At 300 wide, 150 is exactly half and stays, 100 is exactly a third and
// stays, and 50 is raised to 100.
TEST(CalculatorViewMetrics, TheResultsColumnStaysBetweenAThirdAndAHalf)
{
    const struct {
        int width;
        qreal start;
        qreal expected;
    } rows[] = {{600, 150, 200}, {240, 150, 120}, {300, 150, 150}, {300, 100, 100}, {300, 50, 100}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        const auto view = viewtest::makeView(700, 300);
        // The check is off while the start width is set, so the 700-wide view takes it unclamped;
        // clamping then happens only on the resize.
        view->setSeparatorBoundsCheckEnabled(false);
        view->setResultPanelWidth(row.start);
        view->setSeparatorBoundsCheckEnabled(true);
        view->resize(row.width, 300);
        zalttest::processEvents();
        EXPECT_DOUBLE_EQ(view->resultPanelWidth(), row.expected);
        EXPECT_DOUBLE_EQ(view->resultViewController()->resultPaneWidth(), row.expected);
    }

    // Without the check any width stands, even one wider than the view.
    const auto free = viewtest::makeView(300, 300);
    free->setSeparatorBoundsCheckEnabled(false);
    free->setResultPanelWidth(500);
    free->resize(310, 300);
    zalttest::processEvents();
    EXPECT_EQ(free->resultPanelWidth(), 500);
}

// The arrow area takes the whole column width. The container width is the viewport width minus 12
// on each side minus 250.
TEST(CalculatorViewMetrics, TheLayoutIsDerivedFromTheMetrics)
{
    const auto view = viewtest::makeView(600, 300);
    view->setResultPanelWidth(250);
    view->setTextContainerInset({12, 7});
    TextView *textView = view->textView();
    EXPECT_EQ(textView->arrowAreaWidth(), 250);
    EXPECT_EQ(textView->textContainerInset(), QSizeF(12, 7));
    EXPECT_DOUBLE_EQ(textView->textContainerWidth(), textView->viewport()->width() - 2 * 12 - 250);
    const QRect separator = view->resultsSeparatorView()->geometry();
    // The separator is 10 wide, centred on the column's left edge, and spans the text view's full
    // height.
    EXPECT_EQ(separator, QRect(qRound(textView->width() - 250 - 5.0), 0, 10, textView->height()));

    // Halves are rounded away from zero.
    view->setResultPanelWidth(250.5);
    // For a 600-wide text view, 600 - 250.5 - 5 = 344.5, and std::round gives 345.
    EXPECT_EQ(view->resultsSeparatorView()->x(), int(std::round(textView->width() - 250.5 - 5)));
}

// Between disableViewUpdates and enableViewUpdates, values are stored but nothing is reported or
// laid out; enabling applies them in a single refresh.
TEST(CalculatorViewMetrics, BatchedWritesRefreshOnce)
{
    const auto view = viewtest::makeView(600, 300);
    viewtest::RecordingDelegate delegate;
    view->setText(QStringLiteral("1\n2"));
    view->setDelegate(&delegate);

    // A refresh that finds new spacings relays the whole text out, reported as a change of all of it.
    view->disableViewUpdates();
    view->setParagraphSpacing(7);
    view->setLineSpacing(8);
    view->setResultPanelWidth(210);
    EXPECT_TRUE(delegate.ranges.isEmpty());
    EXPECT_EQ(view->resultViewController()->resultPaneWidth(), 210); // stored at once
    EXPECT_NE(view->textView()->arrowAreaWidth(), 210);              // laid out later
    view->enableViewUpdates();
    // The text "1\n2" is 3 characters long, so the single report covers {0, 3}.
    EXPECT_EQ(delegate.ranges, (QList<TextRange>{{0, 3}}));
    EXPECT_EQ(view->textView()->arrowAreaWidth(), 210);
    EXPECT_EQ(view->textView()->textStorage()->paragraphStyle(), (ParagraphStyle{7, 8}));

    // Unbatched, each spacing is its own refresh; equal values do nothing.
    delegate.ranges.clear();
    // 9 differs from the paragraph spacing of 7 and from the line spacing of 8, which gives two
    // reports. The repeated 9 and the unchanged font add none.
    view->setParagraphSpacing(9);
    view->setLineSpacing(9);
    view->setLineSpacing(9);
    view->setTextFont(view->textFont());
    EXPECT_EQ(delegate.ranges.size(), 2);
    view->setDelegate(nullptr);
}

// The number colour checked at index 0 must survive the font change, so the font change reapplies
// the formatting rather than dropping it.
TEST(CalculatorViewMetrics, AFontChangeKeepsTheSelectionAndReformatsTheText)
{
    const auto view = viewtest::makeView(600, 300);
    view->setText(QStringLiteral("12+34"));
    view->applyFormat(viewtest::attributedLines(view->text(), zalt::AttributedText::numberAttributeName),
                      {0, 5});
    zalttest::processEvents();
    view->setSelectedRange({1, 2});
    QFont font = view->textFont();
    font.setPixelSize(22);
    view->setTextFont(font);
    zalttest::processEvents();
    EXPECT_EQ(view->textView()->selectedRange(), (TextRange{1, 2}));
    EXPECT_EQ(view->textView()->textStorage()->font(), font);
    EXPECT_EQ(view->textView()->textStorage()->foregroundColor(0), view->theme()->numberColor);
    EXPECT_EQ(view->selectionPreserveStrategy(), CalculatorView::PreserveStrategy::ByEditedRange);
}

TEST(CalculatorViewMetrics, TheSeparatorShowsWhileAResultIsClipped)
{
    const auto view = viewtest::makeView(600, 300);
    SeparatorView *separator = view->resultsSeparatorView();
    view->setText(QStringLiteral("1\n2"));
    view->setResults({"2", "3"});
    // While every result fits, the separator auto-hides at alpha 0. A result too long for the
    // column shows it at alpha 1 and turns auto-hide off. A short result hides it again.
    EXPECT_EQ(separator->alphaValue(), 0);
    EXPECT_TRUE(separator->autoHide());

    view->setResult(QStringLiteral("1,234,567,890,123,456,789,012,345,678,901,234,567,890"), 1);
    EXPECT_EQ(separator->alphaValue(), 1);
    EXPECT_FALSE(separator->autoHide());
    view->setResult(QStringLiteral("3"), 1);
    EXPECT_EQ(separator->alphaValue(), 0);

    // With auto-hide off the separator stays visible whatever the results; hiding it outright is a
    // separate switch on the widget itself.
    view->setAutohideSeparator(false);
    EXPECT_EQ(separator->alphaValue(), 1);
    view->setAutohideSeparator(true);
    EXPECT_EQ(separator->alphaValue(), 0);
    view->setResultsSeparatorHidden(true);
    EXPECT_TRUE(separator->isHidden());
}

namespace {

// Each drag test starts from a 600 by 300 view with a 150-wide column and the bounds check off, so
// the separator's left edge is at 600 - 150 - 5 = 445.
class SeparatorDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView(600, 300);
        view->setSeparatorBoundsCheckEnabled(false);
        view->setResultPanelWidth(150);
        separator = view->resultsSeparatorView();
    }

    // Takes a point in text-view coordinates and sends the event straight to the separator. Press
    // and release carry the left button; a move carries no button. The held buttons are Left
    // except on release, where the button has just been let go.
    void mouse(QEvent::Type type, QPointF inTextView)
    {
        const QPointF local = separator->mapFromParent(inTextView);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, separator->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(separator, &event);
    }
    // Grabs the separator at its middle and lets it go with its left edge at `x`.
    void dragLeftEdgeTo(qreal x)
    {
        // The 5 px offset from the left edge is kept from the press to the release, so the left
        // edge ends exactly at x.
        const qreal left = separator->x();
        mouse(QEvent::MouseButtonPress, QPointF(left + 5, 20));
        mouse(QEvent::MouseMove, QPointF(x + 5, 20));
        mouse(QEvent::MouseButtonRelease, QPointF(x + 5, 20));
    }

    // Owns the view; separator points into it and is only valid while view exists.
    std::unique_ptr<CalculatorView> view;
    SeparatorView *separator = nullptr;
};

} // namespace

// The column starts at the separator's middle: dropping the left edge at 400 puts the middle at
// 405, so the width is 600 - 405 = 195.
TEST_F(SeparatorDragTest, TheDraggedEdgeGivesTheNewColumnWidth)
{
    ASSERT_EQ(view->textView()->width(), 600);
    ASSERT_EQ(separator->x(), 600 - 150 - 5);
    dragLeftEdgeTo(400);
    EXPECT_DOUBLE_EQ(view->resultPanelWidth(), 600 - (5 + 400));
    // One refresh placed the separator on the new edge and rewrapped the text.
    EXPECT_EQ(separator->x(), 400);
    EXPECT_DOUBLE_EQ(view->textView()->textContainerWidth(),
                     view->textView()->viewport()->width() - 2 * 5 - 195);
}

// Dropping the edge at 400 would give 195, below a third of 600, so the width becomes 200.
// Dropping it at 20 would give 575, above half, so it becomes 300.
TEST_F(SeparatorDragTest, ADragIsClampedToAThirdAndAHalf)
{
    view->setSeparatorBoundsCheckEnabled(true);
    dragLeftEdgeTo(400);
    EXPECT_DOUBLE_EQ(view->resultPanelWidth(), 200);
    dragLeftEdgeTo(20);
    EXPECT_DOUBLE_EQ(view->resultPanelWidth(), 300);
}

// Even though edits were stopped as NotEditable before the drag, releasing the separator leaves
// the text editable and not read-only.
TEST_F(SeparatorDragTest, TheTextIsLockedDuringTheDragAndEditableAfterIt)
{
    view->textView()->setEditsStopped(TextView::EditStop::NotEditable, true);
    mouse(QEvent::MouseButtonPress, QPointF(separator->x() + 5, 20));
    EXPECT_TRUE(view->textView()->isReadOnly());
    mouse(QEvent::MouseMove, QPointF(300, 20));
    mouse(QEvent::MouseButtonRelease, QPointF(300, 20));
    EXPECT_TRUE(view->textView()->isEditable());
    EXPECT_FALSE(view->textView()->isReadOnly());
}

// While the pointer is over the separator, the text view ignores the mouse and the separator shows
// at alpha 1. Leaving restores both.
TEST_F(SeparatorDragTest, HoveringTheSeparatorSwitchesTheTextsMouseOff)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), separator->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(separator, &enter);
    EXPECT_FALSE(view->textView()->mouseEventsEnabled());
    EXPECT_EQ(separator->alphaValue(), 1); // shown while hovered, hidden again on exit
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(separator, &leave);
    EXPECT_TRUE(view->textView()->mouseEventsEnabled());
    EXPECT_EQ(separator->alphaValue(), 0);
}

// At construction the column is the smaller of 150 and half the born width. The first real width
// of 900 then resets it to a third, 300.
TEST(CalculatorViewMetrics, AViewBornNarrowGetsAThirdOfItsFirstRealWidth)
{
    zalttest::application();
    QWidget window;
    auto *view = new CalculatorView(&window); // a child starts at Qt's small default size
    view->setFontMetricsAdjusted(false);
    const qreal born = view->width();
    EXPECT_DOUBLE_EQ(view->resultPanelWidth(), std::min(150.0, born * 0.5));
    window.resize(900, 300);
    view->resize(900, 300);
    window.show();
    zalttest::processEvents();
    EXPECT_DOUBLE_EQ(view->resultPanelWidth(), 300);
}
