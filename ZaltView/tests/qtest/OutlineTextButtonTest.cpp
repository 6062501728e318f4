/*
 * Qt Test suite for OutlineTextButton, covering its measured size, its style value, and how hover
 * and press change its colours and click reporting. expectedSize computes the natural size
 * independently from the style's font metrics and padding, so sizeHint is checked against a
 * formula rather than fixed pixel counts that would depend on the installed fonts. A ClickCounter
 * delegate counts clicks and keeps the last button reported. Hover and press are simulated with
 * enter and leave events and QTest mouse events on an unshown button.
 */
#include "Controls/OutlineTextButton.h"

#include "ListTestSupport.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

using namespace zaltview;
using namespace zaltview::testing;

namespace {

// Counts outlineTextButtonClicked calls and keeps the button last passed, so a test can tell
// whether a press, a release or both reported.
class ClickCounter final : public OutlineTextButtonDelegate {
public:
    int clicks = 0;
    OutlineTextButton *last = nullptr;
    void outlineTextButtonClicked(OutlineTextButton &button) override
    {
        ++clicks;
        last = &button;
    }
};

// Width is the title's advance plus left and right padding, and height is the font's line height
// plus top and bottom padding, each rounded up; an advance of 60.3 with padding 1 and 1 gives
// ceil(62.3) = 63.
QSize expectedSize(const QString &title, const OutlineTextButton::Style &style)
{
    const QFontMetricsF metrics(style.font);
    return QSize(
        int(std::ceil(metrics.horizontalAdvance(title) + style.padding.left() + style.padding.right())),
        int(std::ceil(metrics.height() + style.padding.top() + style.padding.bottom())));
}

} // namespace

class OutlineTextButtonTest : public QObject {
    Q_OBJECT

private slots:
    void naturalSizeIsTheTitlePlusPadding()
    {
        OutlineTextButton button;
        QCOMPARE(button.textSize(), QSizeF(0, 0));
        // With no title the text size is zero and sizeHint is expected to be exactly 2x2.
        QCOMPARE(button.sizeHint(), QSize(2, 2));

        button.setText(QStringLiteral("Copy result"));
        QCOMPARE(button.sizeHint(), expectedSize(QStringLiteral("Copy result"), button.style()));

        // Setting the text to nullopt removes the title and brings back the empty size.
        button.setText(std::nullopt);
        QCOMPARE(button.sizeHint(), QSize(2, 2));
    }

    void changingTheStyleInPlaceMeasuresAgain()
    {
        OutlineTextButton button;
        button.setText(QStringLiteral("Export"));
        const QSize before = button.sizeHint();
        // editStyle changes the style in place; sizeHint must follow without a separate setStyle
        // call.
        button.editStyle([](OutlineTextButton::Style &style) { style.font.setPixelSize(40); });
        QCOMPARE(button.sizeHint(), expectedSize(QStringLiteral("Export"), button.style()));
        // A 40-pixel font must make the hint taller than before, so a size measured once and kept
        // would fail here.
        QVERIFY(button.sizeHint().height() > before.height());

        button.editStyle([](OutlineTextButton::Style &style) { style.padding = QMarginsF(5, 6, 7, 8); });
        QCOMPARE(button.sizeHint(), expectedSize(QStringLiteral("Export"), button.style()));
    }

    void defaultStyleIsAFreshValueEachTime()
    {
        // The copy is changed on purpose: a second defaultStyle call and a new button must still
        // see the default values.
        OutlineTextButton::Style first = OutlineTextButton::Style::defaultStyle();
        first.textColor = Qt::magenta;
        first.cornerRadius = 9;
        const OutlineTextButton::Style second = OutlineTextButton::Style::defaultStyle();
        QCOMPARE(second.textColor, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        QCOMPARE(second.cornerRadius, 3.0);
        OutlineTextButton button;
        QCOMPARE(button.style().textColor, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        QCOMPARE(second.hoverBackgroundColor, QColor(Qt::yellow));
        QCOMPARE(second.clickBackgroundColor, QColor(Qt::blue));
        QCOMPARE(second.backgroundColor.alpha(), 0);
    }

    void colorsFollowThePointer()
    {
        OutlineTextButton button;
        button.resize(80, 24);
        button.setText(QStringLiteral("OK"));
        // Held by reference; the style is not changed in this test, so the reference stays valid
        // throughout.
        const auto &style = button.style();

        QCOMPARE(button.textAttributes().foregroundColor, style.textColor);
        // Entering switches the state to Hover and the text to the hover colour.
        sendEnter(&button);
        QCOMPARE(button.mouseState(), OutlineTextButton::MouseState::Hover);
        QCOMPARE(button.textAttributes().foregroundColor, style.hoverColor);
        // The hover look is drawn: yellow fill in the middle of the button.
        QCOMPARE(button.grab().toImage().pixelColor(5, 12), QColor(Qt::yellow));

        // Pressing while hovered switches to Click, with the click colour and a blue fill.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(button.mouseState(), OutlineTextButton::MouseState::Click);
        QCOMPARE(button.textAttributes().foregroundColor, style.clickColor);
        QCOMPARE(button.grab().toImage().pixelColor(5, 12), QColor(Qt::blue));

        // Leaving while pressed returns straight to None, with the style's font kept for the text.
        sendLeave(&button);
        QCOMPARE(button.mouseState(), OutlineTextButton::MouseState::None);
        QCOMPARE(button.textAttributes().font, style.font);
    }

    void releaseIsTheClickWhereverThePointerIs()
    {
        OutlineTextButton button;
        button.resize(80, 24);
        ClickCounter counter;
        button.setDelegate(&counter);
        sendEnter(&button);
        // The press alone does not count; the click is only reported on release.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(counter.clicks, 0);
        sendLeave(&button);
        // Released far outside the 80x24 button after a leave, yet it still counts as one click.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(counter.clicks, 1);
        QCOMPARE(counter.last, &button);
        // Left in the hover look until the next leave.
        QCOMPARE(button.mouseState(), OutlineTextButton::MouseState::Hover);
        // After the release the button stays in Hover until another leave arrives.
        sendLeave(&button);
        QCOMPARE(button.mouseState(), OutlineTextButton::MouseState::None);
    }

    void pointerOverTheButtonShowsThePointingHand()
    {
        OutlineTextButton button;
        button.resize(80, 24);
        // A plain move with no buttons held is enough to show the pointing-hand cursor.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), button.mapToGlobal(QPointF(10, 10)),
                         Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&button, &move);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(OutlineTextButtonTest)
#include "OutlineTextButtonTest.moc"
