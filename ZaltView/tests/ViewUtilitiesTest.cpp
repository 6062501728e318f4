// Tinting images, installing a contents view, pinning a child to its parent's edges, the small views.
#include "ZaltView/ViewUtilities.h"

#include "ViewTestSupport.h"

#include "Utilities/ColoredView.h"

#include <QPainter>

using namespace zaltview;

// The fully opaque pixel at (2,2) must become pure red.
TEST(ViewUtilities, TintingPaintsTheSilhouetteAndKeepsTheOriginal)
{
    QImage glyph(8, 8, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    glyph.setPixelColor(2, 2, Qt::black);
    // This pixel is half transparent, so its tint keeps that coverage: full red, alpha about 128.
    glyph.setPixelColor(3, 3, QColor(0, 0, 0, 128));
    const QImage red = imageTintedWithColor(glyph, Qt::red);
    EXPECT_EQ(red.size(), glyph.size());
    EXPECT_EQ(red.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(red.pixelColor(3, 3).red(), 255);
    EXPECT_NEAR(red.pixelColor(3, 3).alpha(), 128, 1);
    EXPECT_EQ(red.pixelColor(0, 0).alpha(), 0);
    // The source stays black, so tinting works on a copy.
    EXPECT_EQ(glyph.pixelColor(2, 2), QColor(Qt::black));

    zalttest::application();
    QPixmap pixmap = QPixmap::fromImage(glyph);
    // The pixmap overload must carry the ratio of 2 through to its result.
    pixmap.setDevicePixelRatio(2);
    const QPixmap tinted = imageTintedWithColor(pixmap, Qt::blue);
    EXPECT_EQ(tinted.devicePixelRatio(), 2);
    EXPECT_EQ(tinted.toImage().pixelColor(2, 2), QColor(Qt::blue));
}

TEST(ViewUtilities, ContentsFillTheirReceiverAndFollowItsSize)
{
    zalttest::application();
    ColoredView receiver;
    receiver.resize(200, 100);
    receiver.show();
    auto *contents = new QWidget;
    EXPECT_EQ(loadContentsViewFromNib(&receiver, contents), contents);
    // No name is passed, so the contents are named after the receiver's class plus "Contents".
    EXPECT_EQ(contents->objectName(), QStringLiteral("ColoredViewContents"));
    EXPECT_EQ(contents->parentWidget(), &receiver);
    EXPECT_EQ(contents->geometry(), receiver.rect());
    receiver.resize(300, 150);
    // Checked without processing events, so the contents must follow a resize of the receiver at
    // once.
    EXPECT_EQ(contents->geometry(), QRect(0, 0, 300, 150));

    auto *named = new QWidget;
    loadContentsViewFromNib(&receiver, named, QStringLiteral("Other"));
    EXPECT_EQ(named->objectName(), QStringLiteral("Other"));
    // A null contents view comes back as null.
    EXPECT_EQ(loadContentsViewFromNib(&receiver, nullptr), nullptr);
}

TEST(ViewUtilities, APinnedChildKeepsFillingItsParent)
{
    zalttest::application();
    QWidget parent;
    parent.resize(120, 80);
    parent.show();
    auto *child = new QWidget(&parent);
    pinSubviewToEdges(&parent, child);
    EXPECT_EQ(child->geometry(), parent.rect());
    // A tall, narrow size checks that both axes follow.
    parent.resize(40, 300);
    EXPECT_EQ(child->geometry(), parent.rect());
    // Pinning again replaces the earlier pin instead of adding a second one.
    pinSubviewToEdges(&parent, child);
    parent.resize(50, 50);
    EXPECT_EQ(child->geometry(), parent.rect());
}

TEST(ColoredView, FillsItselfWithItsColor)
{
    zalttest::application();
    ColoredView view;
    view.resize(10, 10);
    // A fresh ColoredView paints white before any color is set.
    EXPECT_EQ(view.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
    view.setColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(view.grab().toImage().pixelColor(5, 5), QColor(0x12, 0x34, 0x56));
}
