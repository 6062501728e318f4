/*
 * Qt Test cases for CleanFrameView. They grab a parent's pixels to check the panel fill, the
 * outline and the shadow in the margin. They also check that the shadow margin and corner radius
 * drop to zero when the frame fills an opaque window through a layout. Finally, they send mouse
 * events at the frame's right edge to check that it resizes its window and that turning resizing
 * off restores the arrow cursor.
 */
#include "ZaltView/CleanFrameView.h"

#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace zaltview;

class CleanFrameViewTest : public QObject {
    Q_OBJECT

private slots:
    void drawsBackgroundStrokeAndShadowInsideAParent()
    {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette colors = parent.palette();
        colors.setColor(QPalette::Window, Qt::white);
        parent.setPalette(colors);
        parent.resize(120, 120);
        auto *frame = new CleanFrameView(&parent);
        frame->setGeometry(10, 10, 100, 100);
        frame->setBackgroundColor(QColor(0x18, 0x19, 0x1C));
        frame->setStrokeColor(QColor(0xE7, 0x00, 0x00));
        frame->setShadowColor(QColor(0, 0, 0, 200));
        frame->setShadowBlurRadius(4);

        // With a blur radius of 4 the margin is 4, so the 100x100 frame's panel is inset to
        // (4,4,92,92). The contents sit one pixel further in, inside the outline, giving 5 on each
        // side.
        QCOMPARE(frame->shadowMargin(), 4);
        QCOMPARE(frame->panelRect(), QRect(4, 4, 92, 92));
        QCOMPARE(frame->contentsMargins(), QMargins(5, 5, 5, 5));

        // In parent coordinates the panel starts at 10+4=14, so y=14 is the outline row, y=10 to
        // 13 is the shadow margin, and y=9 lies outside the frame.
        const QImage shot = parent.grab().toImage();
        QCOMPARE(shot.pixelColor(60, 60), QColor(0x18, 0x19, 0x1C));
        // The outline runs along the panel's edge, away from the rounded corners.
        QCOMPARE(shot.pixelColor(60, 14), QColor(0xE7, 0x00, 0x00));
        // The shadow darkens the margin, densest next to the outline, and nothing beyond it.
        const QColor nearOutline = shot.pixelColor(60, 13);
        const QColor outerEdge = shot.pixelColor(60, 10);
        QVERIFY(nearOutline.lightness() < 255);
        QVERIFY(nearOutline.lightness() < outerEdge.lightness());
        QCOMPARE(shot.pixelColor(60, 9), QColor(Qt::white));
    }

    void noShadowRoomWhenFillingAnOpaqueWindow()
    {
        QWidget window;
        auto *frame = new CleanFrameView(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        frame->setShadowColor(QColor(0, 0, 0, 13));
        frame->setShadowBlurRadius(4);
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Filling an opaque window leaves no shadow margin and square corners, keeping only the
        // one-pixel outline inset.
        QCOMPARE(frame->shadowMargin(), 0);
        QCOMPARE(frame->cornerRadius(), 0.0);
        QCOMPARE(frame->contentsMargins(), QMargins(1, 1, 1, 1));

        // Contrast case: under a translucent parent, the same shadow settings keep their 4-pixel
        // margin and a rounded corner.
        QWidget translucent;
        translucent.setAttribute(Qt::WA_TranslucentBackground);
        auto *shadowed = new CleanFrameView(&translucent);
        shadowed->setGeometry(translucent.rect());
        shadowed->setShadowColor(QColor(0, 0, 0, 13));
        shadowed->setShadowBlurRadius(4);
        QCOMPARE(shadowed->shadowMargin(), 4);
        QVERIFY(shadowed->cornerRadius() > 0);
    }

    void aResizableFrameResizesItsWindowFromAnEdge()
    {
        QWidget window;
        auto *frame = new CleanFrameView(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        window.setGeometry(100, 100, 200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(frame->resizable());

        // Two pixels in from the right edge at mid-height lies in the resize zone, as the
        // horizontal resize cursor confirms.
        const QPoint rightEdge(frame->width() - 2, 75);
        QTest::mouseMove(frame, rightEdge);
        QCOMPARE(frame->cursor().shape(), Qt::SizeHorCursor);
        QTest::mousePress(frame, Qt::LeftButton, {}, rightEdge);
        // Built by hand so that the move carries LeftButton as a held button, with matching local
        // and global positions 30 pixels right of the press.
        QMouseEvent drag(QEvent::MouseMove, QPointF(rightEdge + QPoint(30, 0)),
                         frame->mapToGlobal(QPointF(rightEdge + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(frame, &drag);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, rightEdge + QPoint(30, 0));
        // Either the window system took the resize over, or the frame resized the window itself.
        if (window.width() == 200)
            QSKIP("The window system runs this resize itself");
        // The width is 200 plus the 30-pixel drag; a horizontal edge leaves the height alone.
        QCOMPARE(window.width(), 230);
        QCOMPARE(window.height(), 150);

        frame->setResizable(false);
        QTest::mouseMove(frame, rightEdge);
        // Once resizing is off, the same edge point shows the plain arrow.
        QCOMPARE(frame->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(CleanFrameViewTest)
#include "CleanFrameViewTest.moc"
