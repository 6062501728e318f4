// The separator between text and results: drawing, fading, hover and drag reports.
#include "ZaltView/SeparatorView.h"

#include "ViewTestSupport.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

using namespace zaltview;

namespace {

// Appends a fixed name for each callback to `events` in call order, and drag points to `points`,
// so a test can compare the whole sequence of reports at once.
class RecordingSeparatorDelegate final : public SeparatorViewDelegate {
public:
    void separatorViewDidMouseEnter(SeparatorView *) override { events.append(QStringLiteral("enter")); }
    void separatorViewDidMouseExit(SeparatorView *) override { events.append(QStringLiteral("exit")); }
    void separatorViewDidStartDrag(SeparatorView *) override { events.append(QStringLiteral("start")); }
    void separatorViewDidDrag(SeparatorView *, QPointF point) override
    {
        events.append(QStringLiteral("drag"));
        points.append(point);
    }
    void separatorViewDidEndDrag(SeparatorView *) override { events.append(QStringLiteral("end")); }
    QStringList events;
    // One entry per `separatorViewDidDrag`, in the same order as the "drag" names in `events`.
    QList<QPointF> points;
};

class SeparatorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        // The separator spans parent x 100 to 110 over the full height, so parent point (102, 50)
        // is local (2, 50). Its width of 10 puts the middle pixel at column 5.
        parent.resize(600, 200);
        separator = new SeparatorView(&parent);
        separator->setGeometry(100, 0, 10, 200);
        separator->setDelegate(&delegate);
        // With a zero fade, `alphaValue` reaches its target at once, so the tests can read it
        // right after an enter or leave. `AFadeRunsToItsTarget` sets a real duration instead.
        separator->setFadeDuration(0);
        parent.show();
    }

    // Mouse events at a point given in the parent's coordinates.
    void mouse(QEvent::Type type, QPointF inParent)
    {
        const QPointF local = separator->mapFromParent(inParent);
        // A press and a move report the left button as held; a release reports no button held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // A move has no button of its own; a press or release names the left button.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, separator->mapToGlobal(local), button, held, Qt::NoModifier);
        // `sendEvent` delivers at once, without the event loop, so the delegate has recorded its
        // reports before the next expectation runs.
        QCoreApplication::sendEvent(separator, &event);
    }
    void enter()
    {
        // The enter position is local (5, 5), inside the 10-pixel-wide separator.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), separator->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(separator, &event);
    }
    void leave()
    {
        // A Leave event carries no position.
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(separator, &event);
    }

    QApplication *app = zalttest::application(); // before any widget
    QWidget parent;
    SeparatorView *separator = nullptr;
    RecordingSeparatorDelegate delegate;
};

// The pixel rows of column `x` that are painted (not transparent), from the top.
QList<bool> paintedColumn(SeparatorView *separator, int x)
{
    // The image starts fully transparent, so a pixel with alpha above 0 can only come from the
    // separator's own painting.
    QImage image(separator->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only `DrawChildren` is passed, without `DrawWindowBackground`, so the widget's background is
    // not painted into the image. An empty region renders the whole widget.
    separator->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<bool> rows;
    for (int y = 0; y < image.height(); ++y)
        rows.append(image.pixelColor(x, y).alpha() > 0);
    return rows;
}

} // namespace

TEST_F(SeparatorViewTest, ANewSeparatorIsTransparent)
{
    EXPECT_EQ(separator->alphaValue(), 0);
    EXPECT_EQ(paintedColumn(separator, 5).count(true), 0);
}

TEST_F(SeparatorViewTest, DrawsASolidOrDashedLineAtTheMiddlePixel)
{
    separator->setAlphaValue(1);
    // Width 10 makes the middle pixel column 5, whose centre is 5.5. A one-pixel line there fills
    // column 5 alone, as the checks of columns 4 and 6 show.
    EXPECT_DOUBLE_EQ(separator->lineX(), 5.5);
    EXPECT_EQ(paintedColumn(separator, 5).count(true), 200);
    EXPECT_EQ(paintedColumn(separator, 4).count(true), 0);
    EXPECT_EQ(paintedColumn(separator, 6).count(true), 0);

    // Dashes of 3, beginning with a dash at the bottom edge.
    separator->setDashLength(3);
    const QList<bool> rows = paintedColumn(separator, 5);
    // 18 rows cover three dash-and-gap cycles of 3 each. For example, fromBottom 4 gives (4 / 3) %
    // 2 = 1, a gap, so row 195 must be unpainted.
    for (int fromBottom = 0; fromBottom < 18; ++fromBottom) {
        SCOPED_TRACE(fromBottom);
        EXPECT_EQ(rows.at(199 - fromBottom), (fromBottom / 3) % 2 == 0);
    }
}

TEST_F(SeparatorViewTest, AutoHideFadesInOnEntryAndOutOnExit)
{
    // The delegate still gets enter and exit without auto-hide; the expected list below begins
    // with that pair.
    enter();
    EXPECT_EQ(separator->alphaValue(), 0); // without auto-hide the owner decides
    leave();
    separator->setAutoHide(true);
    enter();
    EXPECT_EQ(separator->alphaValue(), 1);
    EXPECT_TRUE(separator->mouseOver());
    EXPECT_EQ(separator->cursor().shape(), Qt::SplitHCursor);
    leave();
    EXPECT_EQ(separator->alphaValue(), 0);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit", "enter", "exit"}));
}

TEST_F(SeparatorViewTest, ADragReportsTheNewLeftEdgeByTheGrabOffset)
{
    // Parent x 102 is local x 2, which becomes the grab offset.
    mouse(QEvent::MouseButtonPress, QPointF(102, 50)); // 2 points right of the left edge
    EXPECT_TRUE(separator->dragging());
    EXPECT_DOUBLE_EQ(separator->resultSeparatorMouseDraggingXOffset(), 2);
    mouse(QEvent::MouseMove, QPointF(300, 80));
    ASSERT_EQ(delegate.points.size(), 1);
    // The report is the new left edge, the mouse x of 300 minus the offset of 2. Its y is 0
    // although the mouse is at y 80.
    EXPECT_EQ(delegate.points.first(), QPointF(298, 0));
    mouse(QEvent::MouseButtonRelease, QPointF(300, 80));
    EXPECT_FALSE(separator->dragging());
    // The release at parent x 300 lies outside the separator's 100 to 110 span, so an exit follows
    // the end of the drag.
    EXPECT_EQ(delegate.events, (QStringList{"start", "drag", "end", "exit"}));
}

TEST_F(SeparatorViewTest, LeavingDuringADragNeitherFadesNorReports)
{
    separator->setAutoHide(true);
    enter();
    mouse(QEvent::MouseButtonPress, QPointF(105, 50));
    mouse(QEvent::MouseMove, QPointF(200, 50));
    leave();
    // While dragging, leaving clears `mouseOver` but keeps the separator visible and sends no
    // exit.
    EXPECT_EQ(separator->alphaValue(), 1);
    EXPECT_FALSE(separator->mouseOver());
    EXPECT_EQ(delegate.events, (QStringList{"enter", "start", "drag"}));

    // Released outside: the end of the drag, then the exit and the fade.
    mouse(QEvent::MouseButtonRelease, QPointF(200, 50));
    EXPECT_EQ(delegate.events, (QStringList{"enter", "start", "drag", "end", "exit"}));
    EXPECT_EQ(separator->alphaValue(), 0);
    EXPECT_EQ(separator->cursor().shape(), Qt::SplitHCursor);
}

TEST_F(SeparatorViewTest, ReleasingInsideLeavesItHovered)
{
    separator->setAutoHide(true);
    enter();
    mouse(QEvent::MouseButtonPress, QPointF(105, 50));
    // Parent x 106 is local x 6, inside the separator, so the release sends no exit and the line
    // stays visible.
    mouse(QEvent::MouseButtonRelease, QPointF(106, 50));
    EXPECT_TRUE(separator->mouseOver());
    EXPECT_EQ(separator->alphaValue(), 1);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "start", "end"}));
}

TEST_F(SeparatorViewTest, WhenDisabledItTracksAndReportsNothing)
{
    separator->setTrackingEnabled(false);
    // The attribute only changes when `updateTrackingAreas` runs after the setter, here and when
    // tracking is turned back on below.
    separator->updateTrackingAreas();
    EXPECT_TRUE(separator->testAttribute(Qt::WA_TransparentForMouseEvents));
    separator->setAutoHide(true);
    // `sendEvent` still delivers events to a widget that is transparent for mouse events. The
    // separator marks itself hovered, yet it reports nothing and starts no drag.
    enter();
    EXPECT_TRUE(separator->mouseOver());
    mouse(QEvent::MouseButtonPress, QPointF(105, 50));
    mouse(QEvent::MouseMove, QPointF(200, 50));
    mouse(QEvent::MouseButtonRelease, QPointF(200, 50));
    leave();
    EXPECT_TRUE(delegate.events.isEmpty());
    EXPECT_EQ(separator->alphaValue(), 0);
    EXPECT_FALSE(separator->dragging());

    separator->setTrackingEnabled(true);
    separator->updateTrackingAreas();
    EXPECT_FALSE(separator->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(SeparatorViewTest, AFadeRunsToItsTarget)
{
    separator->setFadeDuration(40);
    // The target is set at once, while `alphaValue` climbs over 40 ms. `qWaitFor` runs the event
    // loop for up to 5000 ms until the value reaches 1.
    separator->animateAlphaValue(1);
    EXPECT_EQ(separator->targetAlphaValue(), 1);
    EXPECT_LT(separator->alphaValue(), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return separator->alphaValue() == 1; }, 5000));
}
