/*
 * Checks the main window's building blocks one at a time: the rounded content view's painting, the
 * text fields that let clicks through or drag their window, the container that fades when the
 * pointer leaves it, the alpha helpers, and the tinted image buttons. Each test builds its widgets
 * by hand. Tests that need real pointer events show them with showAndActivate first. Results are
 * read back from painted pixels, alpha values, focus or counted clicks. Most containers get a zero
 * fade duration, so waitUntil only waits for queued events and not for a running animation.
 */
#include "AppImages.h"
#include "AppWindowContentView.h"
#include "DisappearingContainer.h"
#include "DraggableTextField.h"
#include "ImageButton.h"
#include "MainWindowTestSupport.h"
#include "UnclickableTextField.h"
#include "ViewAlpha.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

using namespace apptest;
using zaltapp::alphaValue;
using zaltapp::targetAlphaValue;

// Fixture that makes sure the shared application object exists before any widget is built;
// ImageButtons derives from it for the same reason.
class WindowContentViews : public ::testing::Test {
protected:
    void SetUp() override { application(); }
};

// What the widget itself paints (no window background, no children) over a transparent image.
QImage paintedAlone(QWidget &view)
{
    // Premultiplied ARGB filled with transparent, so every pixel the view does not paint reads
    // back with alpha 0.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out DrawWindowBackground and DrawChildren, so only the widget's own
    // painting reaches the image; with the default flags a palette background would fill the
    // corners that must stay clear.
    view.render(&image, QPoint(), QRegion(), {});
    return image;
}

TEST_F(WindowContentViews, ContentViewPaintsARoundedRectangleAndLeavesTheCornersAlone)
{
    // A 100 x 60 view with radius 5: the four corner pixels, and even (1,0) and (0,1), lie outside
    // the arcs, while edge midpoints such as (50,0) are fully covered.
    zaltapp::AppWindowContentView view(QRect(0, 0, 100, 60), 5);
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::red)) << "a placeholder until the owner sets the colour";
    view.setBackgroundColor(QColor(0x21, 0x22, 0x26));
    const QImage image = paintedAlone(view);

    for (const QPoint corner :
         {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59), QPoint(1, 0), QPoint(0, 1)}) {
        // Folds the point into one number for the failure message, e.g. (99, 59) becomes 99059.
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    }
    // (94,59) is on the bottom row just before the right-hand arc, which starts 5 pixels in from
    // the edge, so the fill must reach the last row between the corners.
    for (const QPoint inside : {QPoint(50, 30), QPoint(5, 30), QPoint(50, 0), QPoint(94, 59)})
        EXPECT_EQ(image.pixelColor(inside), QColor(0x21, 0x22, 0x26));
}

TEST_F(WindowContentViews, ContentViewRepaintsInTheNewColor)
{
    zaltapp::AppWindowContentView view(QRect(0, 0, 40, 40), 5);
    view.setBackgroundColor(Qt::white);
    EXPECT_EQ(paintedAlone(view).pixelColor(20, 20), QColor(Qt::white));
    view.setBackgroundColor(Qt::blue);
    EXPECT_EQ(paintedAlone(view).pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(view.cornerRadius(), 5);
}

// A widget that counts the presses it gets.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // Accepting the press keeps it from going on to the parent, so each click adds exactly one.
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

TEST_F(WindowContentViews, UnclickableFieldLetsClicksThroughAndNeverTakesTheFocus)
{
    QWidget window;
    window.resize(200, 100);
    // Created first, so the field, a later sibling, stacks above it; a click at the field's place
    // only arrives here if the field lets it through.
    auto *behind = new PressCounter(&window);
    behind->setGeometry(0, 0, 200, 100);
    auto *field = new zaltapp::UnclickableTextField(&window);
    field->setText(QStringLiteral("All calculations"));
    field->setGeometry(20, 20, 160, 30);
    ASSERT_TRUE(showAndActivate(window));

    // (100, 35) lies inside both the field (x 20..180, y 20..50) and the widget behind it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 35));
    EXPECT_EQ(behind->presses, 1);
    EXPECT_FALSE(field->hasFocus());
    // childAt skips the field as well, so hit testing passes through it, not only the delivered
    // event.
    EXPECT_EQ(window.childAt(QPoint(100, 35)), behind);
}

TEST_F(WindowContentViews, DraggingTheDraggableFieldMovesItsWindow)
{
    QWidget window;
    // A frameless window has no title bar of its own, so any move seen below must come from the
    // field.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto *title = new zaltapp::DraggableTextField(&window);
    title->setText(QStringLiteral("Zalt"));
    title->setGeometry(100, 5, 100, 20);
    ASSERT_TRUE(showAndActivate(window));
    EXPECT_TRUE(title->mouseDownCanMoveWindow());
    const QPoint start = window.pos();

    // (150, 15) is inside the title field (x 100..200, y 5..25); a drag of 30 right and 20 down
    // must move the window by the same amount.
    dragInWindow(window, QPoint(150, 15), QPoint(30, 20));
    // The new position arrives through the window system later, hence a wait instead of a direct
    // check.
    EXPECT_TRUE(waitUntil([&] { return window.pos() == start + QPoint(30, 20); }))
        << window.pos().x() << "," << window.pos().y();
    EXPECT_FALSE(title->hasFocus());
}

TEST_F(WindowContentViews, ContainerFadesWhenThePointerLeavesAndComesBack)
{
    QWidget window;
    window.resize(300, 200);
    // A 300 x 40 strip along the top of the window; pointer positions with y below 40 are inside
    // it.
    auto *container = new zaltapp::DisappearingContainer(QRect(0, 0, 300, 40), &window);
    container->setFadeDuration(0ms);
    ASSERT_TRUE(showAndActivate(window));
    EXPECT_EQ(container->inactiveAlpha(), 0.5);
    EXPECT_EQ(alphaValue(container), 1.0) << "opaque until the pointer first leaves";

    // The pointer first enters the strip at y 20 and then leaves it at y 150, which fades it to
    // the inactive 0.5.
    QTest::mouseMove(window.windowHandle(), QPoint(150, 20));
    QTest::mouseMove(window.windowHandle(), QPoint(150, 150));
    EXPECT_TRUE(waitUntil([&] { return alphaValue(container) == 0.5; })) << alphaValue(container);
    QTest::mouseMove(window.windowHandle(), QPoint(150, 10));
    EXPECT_TRUE(waitUntil([&] { return alphaValue(container) == 1.0; })) << alphaValue(container);

    // A container that never fades, as the main window's bars are.
    container->setInactiveAlpha(1.0);
    QTest::mouseMove(window.windowHandle(), QPoint(150, 150));
    zalttest::processEvents();
    // Both the target and the current value stay 1.0, so leaving starts no fade to a lower value.
    EXPECT_EQ(targetAlphaValue(container), 1.0);
    EXPECT_EQ(alphaValue(container), 1.0);
}

TEST_F(WindowContentViews, ContainerFollowsItsNewBoundsAfterAResize)
{
    QWidget window;
    window.resize(300, 200);
    auto *container = new zaltapp::DisappearingContainer(&window);
    container->setFadeDuration(0ms);
    container->setGeometry(0, 0, 100, 40);
    ASSERT_TRUE(showAndActivate(window));
    QTest::mouseMove(window.windowHandle(), QPoint(50, 20));
    QTest::mouseMove(window.windowHandle(), QPoint(250, 150));
    ASSERT_TRUE(waitUntil([&] { return alphaValue(container) == 0.5; }));

    // Grown to cover the whole window, the container now contains (250, 160), so the next move
    // counts as entering it again.
    container->setGeometry(0, 0, 300, 200);
    QTest::mouseMove(window.windowHandle(), QPoint(250, 160));
    EXPECT_TRUE(waitUntil([&] { return alphaValue(container) == 1.0; }))
        << "the enlarged container takes the pointer where it now reaches";
}

TEST_F(WindowContentViews, FadesEndAtTheirTargetAndAnewFadeReplacesARunningOne)
{
    QWidget widget;
    EXPECT_EQ(alphaValue(&widget), 1.0);
    // Starts a 200 ms fade to 0; the target is recorded at once, while the visible alpha is still
    // 1.
    zaltapp::fadeAlphaValue(&widget, 0.0, 200ms);
    EXPECT_EQ(targetAlphaValue(&widget), 0.0);
    // A shorter fade back to 1 replaces the first; if the 200 ms fade kept running, it would pull
    // alpha toward 0 after this one ended.
    zaltapp::fadeAlphaValue(&widget, 1.0, 50ms);
    EXPECT_EQ(targetAlphaValue(&widget), 1.0);
    EXPECT_TRUE(waitUntil([&] { return alphaValue(&widget) == 1.0; }));
    // Fades run as QPropertyAnimation children of the widget, so one left running would show up in
    // this list.
    const QList<QPropertyAnimation *> fades = widget.findChildren<QPropertyAnimation *>();
    EXPECT_TRUE(std::ranges::none_of(fades, [](const QPropertyAnimation *fade) {
        return fade->state() == QAbstractAnimation::Running;
    })) << "the replaced fade must not finish later";

    zaltapp::setAlphaValue(&widget, 0.25);
    EXPECT_EQ(alphaValue(&widget), 0.25);
    // Values above 1 are clamped: 7 reads back as 1.0.
    zaltapp::setAlphaValue(&widget, 7);
    EXPECT_EQ(alphaValue(&widget), 1.0);
}

class ImageButtons : public WindowContentViews {
protected:
    // Tint colours per state; the tint test reads red as the normal tint, green under the pointer
    // and gray when disabled.
    const zaltapp::ImageButtonColorScheme scheme{Qt::red, Qt::green, Qt::blue, Qt::gray};
};

TEST_F(ImageButtons, ClickRunsTheActionAndAPressDraggedOffDoesNot)
{
    QWidget window;
    window.resize(100, 100);
    auto *button = new zaltapp::ImageButton(&window);
    button->setImages(zaltapp::appImage(QStringLiteral("Add")), scheme, QSize(22, 22));
    button->move(10, 10);
    // At (10,10) with a 22 x 22 size hint, the button spans 10..32, which covers the window point
    // (20,20) used below.
    button->resize(button->sizeHint());
    int clicks = 0;
    button->setAction([&] { ++clicks; });
    ASSERT_TRUE(showAndActivate(window));

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(button->isPressed());
    // (80,80) is outside the button, so moving there clears the pressed state and the release
    // there runs no action; clicks stays 1.
    QTest::mouseMove(window.windowHandle(), QPoint(80, 80));
    EXPECT_FALSE(button->isPressed());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtons, TintFollowsTheState)
{
    zaltapp::ImageButton button;
    EXPECT_FALSE(button.currentTint()) << "without a scheme the image keeps its colours";
    button.setImages(zaltapp::appImage(QStringLiteral("List")), scheme, QSize(22, 22));
    EXPECT_EQ(button.currentTint(), QColor(Qt::red));
    button.setMouseOver(true);
    EXPECT_EQ(button.currentTint(), QColor(Qt::green));
    // The pointer is still set as over the button, yet the tint turns gray, so the disabled state
    // takes precedence over mouse-over.
    button.setEnabled(false);
    EXPECT_EQ(button.currentTint(), QColor(Qt::gray));
}

TEST_F(ImageButtons, DrawsTheImageTintedAtItsButtonSize)
{
    zaltapp::ImageButton button;
    button.setImages(zaltapp::appImage(QStringLiteral("Add")), scheme, QSize(26, 26));
    // With no other size given, the hint equals the size passed to setImages.
    EXPECT_EQ(button.sizeHint(), QSize(26, 26));
    button.resize(button.sizeHint());
    const QImage image = paintedAlone(button);
    // The plus crosses the middle; a corner stays empty.
    EXPECT_EQ(image.pixelColor(13, 13), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);

    // std::nullopt as the scheme gives an untinted button; its hint still follows the given 16 x
    // 16.
    zaltapp::ImageButton traffic(zaltapp::appImage(QStringLiteral("Close")), QSize(16, 16), std::nullopt);
    EXPECT_EQ(traffic.sizeHint(), QSize(16, 16));
}

TEST_F(ImageButtons, EveryNamedImageShipsWithTheProgram)
{
    for (const char *name :
         {"Close", "Hide", "Expand", "Add", "List", "Export", "Settings", "Puzzle", "Menubar"}) {
        SCOPED_TRACE(name);
        const QIcon image = zaltapp::appImage(QLatin1String(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(image.availableSizes().isEmpty());
        EXPECT_FALSE(image.pixmap(QSize(32, 32)).toImage().isNull());
    }
    // An unknown name yields a null icon instead of an error, which is why the loop asserts
    // non-null for every name that ships.
    EXPECT_TRUE(zaltapp::appImage(QStringLiteral("Nothing")).isNull());
}

} // namespace
