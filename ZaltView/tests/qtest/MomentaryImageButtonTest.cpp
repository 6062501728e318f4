/*
 * Qt Test suite that drives MomentaryImageButton with synthetic mouse, enter and leave events and
 * checks what it reports and which image it shows. A Recorder serves as both the click delegate
 * and the mouse-tracking delegate. It appends one word per callback to a list, so a test can
 * compare the exact order of reports, including a "block" entry pushed by the button's block
 * callback. The three solid images differ in colour, and the pressed one also in size, so the
 * displayed image and the size hint can be told apart by simple equality. Every slot builds its
 * own button, so no button state carries from one test to the next.
 */
#include "Controls/MomentaryImageButton.h"

#include "ListTestSupport.h"

#include <QImage>
#include <QtTest>

using namespace zaltview;
using namespace zaltview::testing;

namespace {

// Returns an image filled with one colour, so two of these compare equal only when both colour and
// size match.
QImage solidImage(QColor color, QSize size = QSize(10, 10))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Records the order of everything the button reports.
class Recorder final : public MomentaryImageButtonDelegate, public MomentaryImageButtonMouseTrackingDelegate {
public:
    // One entry per callback, in call order; tests compare the whole list, so an extra or a
    // missing report fails.
    QStringList events;
    // Set by every callback so a test can check that the button passes itself rather than some
    // other widget.
    MomentaryImageButton *lastButton = nullptr;

    void momentaryImageButtonClicked(MomentaryImageButton &button) override
    {
        lastButton = &button;
        events.append(QStringLiteral("clicked"));
    }
    void momentaryImageButtonMouseEntered(MomentaryImageButton &button) override
    {
        lastButton = &button;
        events.append(QStringLiteral("entered"));
    }
    void momentaryImageButtonMouseExited(MomentaryImageButton &button) override
    {
        lastButton = &button;
        events.append(QStringLiteral("exited"));
    }
};

} // namespace

class MomentaryImageButtonTest : public QObject {
    Q_OBJECT

private:
    QImage normal = solidImage(Qt::red);
    // Only this image is 16x12 while the others are 10x10, which lets
    // naturalSizeComesFromTheActiveImageOnly see from sizeHint which image was measured.
    QImage pressed = solidImage(Qt::green, QSize(16, 12));
    QImage over = solidImage(Qt::blue);

private slots:
    void pressClicksAtOnceAndReleaseOnlyEndsThePress()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        Recorder recorder;
        button.setDelegate(&recorder);
        button.setBlock([&] { recorder.events.append(QStringLiteral("block")); });

        // The expected order is delegate first, then block, both on the press alone.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(recorder.events, QStringList({"clicked", "block"}));
        QCOMPARE(recorder.lastButton, &button);
        // active stays true for as long as the left button is held.
        QVERIFY(button.active());

        // Released outside the button: still only the end of the press, no second report.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!button.active());
        QCOMPARE(recorder.events, QStringList({"clicked", "block"}));
    }

    void otherMouseButtonsDoNotClick()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        Recorder recorder;
        button.setDelegate(&recorder);
        // mouseClick sends a right-button press and release; neither is expected to report
        // anything or to make the button active.
        QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(!button.active());
    }

    void everyPressOfADoubleClickIsAClick()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        Recorder recorder;
        button.setDelegate(&recorder);
        // What the window system delivers for a double click: the second press comes as a double click.
        const QPointF at(5, 5);
        const QPointF global = button.mapToGlobal(at);
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Buttons held after each event: left after the press and the double click, none after
            // a release.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, {});
            QCoreApplication::sendEvent(&button, &event);
        }
        // Two clicks: the first press and the double-click press; the final release leaves the
        // button inactive.
        QCOMPARE(recorder.events.count(QStringLiteral("clicked")), 2);
        QVERIFY(!button.active());
    }

    void imageFollowsPressAndHover()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        button.setInactiveImage(normal);
        button.setActiveImage(pressed);

        struct Row {
            const char *name;
            bool withOverImage;
            bool hovered;
            bool active;
            QImage expected;
        };
        // Hover wins over press when a hover image is set; without one, the choice falls back to
        // the active or inactive image.
        const Row rows[] = {
            {"normal", true, false, false, normal},
            {"pressed", true, false, true, pressed},
            {"hovered", true, true, false, over},
            {"hovered while pressed keeps the hover image", true, true, true, over},
            {"hovered without hover image", false, true, false, normal},
            {"hovered and pressed without hover image", false, true, true, pressed},
        };
        for (const Row &row : rows) {
            // A null QImage means no hover image for this row.
            button.setOverImage(row.withOverImage ? over : QImage());
            // reset clears the hover left over from the previous row but keeps the press, which
            // setActive then overwrites, so each row starts from a known state.
            button.reset();
            button.setActive(row.active);
            if (row.hovered)
                sendEnter(&button);
            QVERIFY2(button.displayedImage() == row.expected, row.name);
        }
    }

    void onlyTheInactiveImageShowsNothingWhilePressed()
    {
        MomentaryImageButton button;
        button.setInactiveImage(normal);
        QCOMPARE(button.displayedImage(), normal);
        // With no active image set, pressing shows a null image rather than falling back to the
        // inactive one.
        button.setActive(true);
        QVERIFY(button.displayedImage().isNull());
    }

    void naturalSizeComesFromTheActiveImageOnly()
    {
        MomentaryImageButton button;
        // (-1, -1) is expected until an active image exists, whatever inactive or hover images are
        // set.
        QCOMPARE(button.sizeHint(), QSize(-1, -1));
        button.setInactiveImage(normal);
        button.setOverImage(over);
        QCOMPARE(button.sizeHint(), QSize(-1, -1));
        button.setActiveImage(pressed);
        // 16x12 is the pressed image's size, not that of the 10x10 images set earlier.
        QCOMPARE(button.sizeHint(), QSize(16, 12));
    }

    void hoverIsReportedToTheTrackingDelegate()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        button.setOverImage(over);
        Recorder tracker;
        button.setTrackingDelegate(&tracker);

        // The tracking delegate is expected to receive exactly one entered and then one exited,
        // and isMouseInside to follow them.
        sendEnter(&button);
        QVERIFY(button.isMouseInside());
        sendLeave(&button);
        QVERIFY(!button.isMouseInside());
        QCOMPARE(tracker.events, QStringList({"entered", "exited"}));
        QCOMPARE(tracker.lastButton, &button);
    }

    void hoverWorksWithoutATrackingDelegate()
    {
        MomentaryImageButton button;
        button.setInactiveImage(normal);
        button.setOverImage(over);
        // The hover image is shown and then dropped with no tracking delegate set at all.
        sendEnter(&button);
        QCOMPARE(button.displayedImage(), over);
        sendLeave(&button);
        QCOMPARE(button.displayedImage(), normal);
    }

    void realPointerMovesReachTheTrackingDelegate()
    {
        QWidget window;
        window.resize(100, 100);
        auto *button = new MomentaryImageButton(&window);
        button->setGeometry(40, 40, 20, 20);
        Recorder tracker;
        button->setTrackingDelegate(&tracker);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Through the window, so that the application works out enter and leave itself.
        QWindow *handle = window.windowHandle();
        // The button spans 40 to 59 on both axes, so (5, 5) is outside it, (50, 50) inside, and
        // (90, 90) outside again; the first move gives the pointer a starting place in the window.
        QTest::mouseMove(handle, QPoint(5, 5));
        QTest::mouseMove(handle, QPoint(50, 50));
        // QTRY_COMPARE polls, because the enter is only generated once the window's move has been
        // processed.
        QTRY_COMPARE(tracker.events, QStringList({"entered"}));
        QTest::mouseMove(handle, QPoint(90, 90));
        QTRY_COMPARE(tracker.events, QStringList({"entered", "exited"}));
    }

    void resetDropsHoverButKeepsThePressAndTellsNobody()
    {
        MomentaryImageButton button;
        button.resize(20, 20);
        Recorder tracker;
        button.setTrackingDelegate(&tracker);
        button.setActiveImage(pressed);
        button.setOverImage(over);
        sendEnter(&button);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));

        // reset drops the hover without calling the tracking delegate but keeps the press, so the
        // pressed image shows once no hover is left.
        button.reset();
        QVERIFY(!button.isMouseInside());
        QVERIFY(button.active());
        QCOMPARE(button.displayedImage(), pressed);
        QCOMPARE(tracker.events, QStringList({"entered"}));
        // The press kept across reset still ends normally on release.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!button.active());
    }

    void drawsTheChosenImageOverTheWholeButton()
    {
        MomentaryImageButton button;
        button.resize(30, 30);
        button.setInactiveImage(normal);
        const QImage shot = button.grab().toImage();
        // Both corners of the 30x30 button are red, so the 10x10 image is expected to cover the
        // whole widget, not just its own size.
        QCOMPARE(shot.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(28, 28), QColor(Qt::red));

        // With alpha 0 the centre pixel must no longer be the image's red.
        button.setAlphaValue(0.0);
        const QImage hidden = button.grab().toImage();
        QVERIFY(hidden.pixelColor(15, 15) != QColor(Qt::red));
        // Invisible, yet it still takes the click.
        Recorder recorder;
        button.setDelegate(&recorder);
        // No block is set on this button, so only "clicked" is expected.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(recorder.events, QStringList({"clicked"}));
    }
};

QTEST_MAIN(MomentaryImageButtonTest)
#include "MomentaryImageButtonTest.moc"
