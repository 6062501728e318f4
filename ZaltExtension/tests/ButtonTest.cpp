// The widget's flat button: defaults, natural size, drawing, and the action on mouse down.
#include "Button.h"

#include "WidgetTestSupport.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using zaltextension::Button;

namespace {

// Counts paints, and the presses that reach it from its children.
class Surface final : public QWidget {
public:
    // A press the button does not accept goes on to its parent, so this counts only presses the
    // button passed on.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Installed on the button, it counts the Paint events the button receives after a change.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint go on to the button, so counting never stops it from
        // drawing.
        return false;
    }
};

// The button alone, drawn onto a transparent image of its size.
QImage render(Button &button)
{
    // Premultiplied ARGB keeps the alpha channel. The transparent fill leaves every pixel the
    // button does not paint at alpha 0, which the drawing tests read.
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty flags leave out the window background and the children, so only the button's own
    // painting lands in the image.
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Whether some pixel in columns [fromX, toX) is close to `color`.
bool hasInk(const QImage &image, int fromX, int toX, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(fromX, 0); x < std::min(toX, image.width()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fairly opaque pixels within 60 of `color` in each channel count, so faint
            // anti-aliased glyph edges and the fill colour are not taken for ink.
            if (pixel.alpha() > 128 && std::abs(pixel.red() - color.red()) < 60 &&
                std::abs(pixel.green() - color.green()) < 60 && std::abs(pixel.blue() - color.blue()) < 60)
                return true;
        }
    return false;
}

class ButtonTest : public ::testing::Test {
protected:
    // Each test calls zalttest::application() before it makes any widget.
    void SetUp() override { zalttest::application(); }
};

} // namespace

TEST_F(ButtonTest, Defaults)
{
    const Button button;
    // The font is Button::defaultFont(), checked below as 13 px Medium. The title is white on
    // black, with a 4 px corner radius, 5 by 3 padding and no action.
    EXPECT_EQ(button.text(), QStringLiteral("Button"));
    EXPECT_EQ(button.font(), Button::defaultFont());
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    EXPECT_EQ(button.textColor(), QColor(Qt::white));
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(button.cornerRadius(), 4);
    EXPECT_EQ(button.padding(), QSizeF(5, 3));
    EXPECT_FALSE(button.actionBlock());
}

// The natural size is the title's advance width by the font's height, plus the padding on each
// side.
TEST_F(ButtonTest, NaturalSizeIsTheTitlePlusTwiceThePadding)
{
    struct Row {
        QString text;
        QSizeF padding;
        QSizeF added;
    };
    const Row rows[] = {
        {QStringLiteral("Button"), {5, 3}, {10, 6}},
        {QStringLiteral("Open Zalt"), {8, 2}, {16, 4}},
        {QString(), {0, 0}, {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        Button button;
        button.setText(row.text);
        button.setPadding(row.padding);
        const QFontMetricsF metrics(button.font());
        const QSizeF title(metrics.horizontalAdvance(row.text), metrics.height());
        // For "Open Zalt" with padding (8, 2), the title gets 16 wider and 4 taller.
        EXPECT_EQ(button.intrinsicContentSize(), title + row.added);
        // The layout's size: rounded up to whole pixels.
        EXPECT_GE(button.sizeHint().width(), button.intrinsicContentSize().width());
        EXPECT_LT(button.sizeHint().width(), button.intrinsicContentSize().width() + 1);
        EXPECT_GE(button.sizeHint().height(), button.intrinsicContentSize().height());
        EXPECT_LT(button.sizeHint().height(), button.intrinsicContentSize().height() + 1);
    }
}

// The stretch lets the layout give the button exactly its sizeHint, so each setter must announce a
// new size for the button to grow.
TEST_F(ButtonTest, TitleFontAndPaddingResizeTheButtonInItsLayout)
{
    Surface surface;
    auto *button = new Button(&surface);
    auto *layout = new QHBoxLayout(&surface);
    layout->addWidget(button);
    layout->addStretch(1);
    surface.resize(400, 60);
    surface.show();
    zalttest::processEvents();
    int width = button->width();
    EXPECT_EQ(button->size(), button->sizeHint());

    button->setText(QStringLiteral("A longer title"));
    zalttest::processEvents();
    EXPECT_GT(button->width(), width);
    width = button->width();

    QFont larger = button->font();
    larger.setPixelSize(20);
    button->setFont(larger);
    zalttest::processEvents();
    EXPECT_GT(button->width(), width);
    width = button->width();

    button->setPadding({20, 3});
    zalttest::processEvents();
    // The padding grows from 5 to 20 on each side, adding 30 in all. The fractional part of the
    // title width does not change, so the rounded width moves by exactly 30.
    EXPECT_EQ(button->width(), width + 30);
    EXPECT_EQ(button->size(), button->sizeHint());
}

TEST_F(ButtonTest, ColorsAndCornerRadiusRedraw)
{
    Surface surface;
    auto *button = new Button(&surface);
    button->setGeometry(0, 0, 80, 24);
    surface.resize(100, 40);
    surface.show();
    zalttest::processEvents();
    PaintCounter counter;
    // The filter goes in after the first show has settled, so the first paint is not counted.
    button->installEventFilter(&counter);

    const std::function<void()> changes[] = {
        [&] { button->setTextColor(Qt::red); },
        [&] { button->setBackgroundColor(Qt::blue); },
        [&] { button->setCornerRadius(10); },
    };
    for (const auto &change : changes) {
        // The count is reset before each change, so a paint caused by one change is never credited
        // to the next.
        counter.paints = 0;
        change();
        zalttest::processEvents();
        EXPECT_GT(counter.paints, 0);
    }
}

TEST_F(ButtonTest, DrawsARoundedFillWithTheTitleCentered)
{
    Button button;
    button.setText(QStringLiteral("Clear"));
    button.setBackgroundColor(QColor(0x35, 0x9c, 0xe1));
    button.setTextColor(Qt::white);
    button.resize(120, 30);
    const QImage image = render(button);
    // Rounded: the very corner stays empty, just inside it is filled.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(3, 15).rgb(), QColor(0x35, 0x9c, 0xe1).rgb());
    // The title's ink sits in the middle: none near the left or right edges.
    const qreal titleWidth = QFontMetricsF(button.font()).horizontalAdvance(button.text());
    // With a title 33 px wide, left = (120 - 33) / 2 = 43. So no white falls in columns [0, 41) or
    // [79, 120), and some white falls in [43, 77).
    const int left = int((120 - titleWidth) / 2);
    EXPECT_FALSE(hasInk(image, 0, left - 2, Qt::white));
    EXPECT_FALSE(hasInk(image, 120 - left + 2, 120, Qt::white));
    EXPECT_TRUE(hasInk(image, left, 120 - left, Qt::white));
}

TEST_F(ButtonTest, ATransparentFillDrawsOnlyTheTitle)
{
    Button button;
    button.setText(QStringLiteral("Clear"));
    button.setBackgroundColor(Qt::transparent);
    button.setTextColor(QColor(0x96, 0x96, 0x96));
    button.resize(80, 24);
    const QImage image = render(button);
    // (3, 12) and (40, 1) lie off the glyphs, so with a clear fill they stay fully transparent.
    EXPECT_EQ(image.pixelColor(3, 12).alpha(), 0);
    EXPECT_EQ(image.pixelColor(40, 1).alpha(), 0);
    EXPECT_TRUE(hasInk(image, 0, 80, QColor(0x96, 0x96, 0x96)));
}

TEST_F(ButtonTest, ATitleWiderThanTheButtonOverflowsOnBothSides)
{
    Button button;
    button.setText(QStringLiteral("MMMMMMMMMMMM"));
    button.setBackgroundColor(Qt::black);
    button.setTextColor(Qt::white);
    button.resize(30, 24);
    // A title more than twice the button's width, centred, starts left of 0 and ends right of 30.
    // This guards the next checks.
    ASSERT_GT(button.intrinsicContentSize().width(), 60);
    const QImage image = render(button);
    // The ink reaches the first and last three columns, so the title is neither clipped to the
    // padding nor cut short.
    EXPECT_TRUE(hasInk(image, 0, 3, Qt::white));
    EXPECT_TRUE(hasInk(image, 27, 30, Qt::white));
}

TEST_F(ButtonTest, TheActionRunsOnMouseDownOncePerPress)
{
    Surface surface;
    auto *button = new Button(&surface);
    button->setGeometry(10, 10, 80, 24);
    surface.resize(200, 100);
    surface.show();
    zalttest::processEvents();

    // Without an action a press does nothing (and is not passed on).
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(surface.presses, 0);

    int runs = 0;
    button->setActionBlock([&] { ++runs; });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 1) << "runs on press, before any release";
    // Released far outside: still one run.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(runs, 1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(surface.presses, 0);

    // Other buttons are no click: the press goes on to the parent.
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(surface.presses, 1);
}

TEST_F(ButtonTest, AnActionMayReplaceItselfWhileRunning)
{
    Button button;
    button.resize(80, 24);
    QStringList calls;
    button.setActionBlock([&] {
        calls.append(QStringLiteral("first"));
        // The replacement is set while the first action is still running. The expected list shows
        // that only the next press runs it.
        button.setActionBlock([&] { calls.append(QStringLiteral("second")); });
    });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}
