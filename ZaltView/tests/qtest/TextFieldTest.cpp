/*
 * Qt Test suite for two text controls. ClickableTextField reports left-button clicks to a delegate
 * and changes its text colour while the pointer is over it; TextFieldWithCustomizableCaret is an
 * editor whose caret, selection and placeholder colours are set by the caller. Drawing is checked
 * by grabbing a widget and counting pixels of one exact colour with pixelsOf, so a check passes
 * only when at least one pixel matches exactly. Tests that depend on focus, layout or blinking
 * show a real window and wait until it is exposed or active before acting.
 */
#include "ListTestSupport.h"

#include "Controls/ClickableTextField.h"
#include "Controls/TextFieldWithCustomizableCaret.h"

#include <QStyleHints>
#include <QVBoxLayout>
#include <QtTest>

using namespace zaltview;
using namespace zaltview::testing;

namespace {

// Counts clickableTextFieldClicked calls and keeps the field last passed.
class ClickCounter final : public ClickableTextFieldDelegate {
public:
    int clicks = 0;
    ClickableTextField *last = nullptr;
    void clickableTextFieldClicked(ClickableTextField &field) override
    {
        ++clicks;
        last = &field;
    }
};

// Counts exact colour matches, alpha included, over every pixel; 0 means the colour is not drawn
// anywhere.
int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                ++count;
        }
    }
    return count;
}

} // namespace

class TextFieldTest : public QObject {
    Q_OBJECT

private slots:
    void clickIsReportedOnReleaseOncePerClick()
    {
        ClickableTextField field(QStringLiteral("Groceries"));
        field.resize(120, 20);
        ClickCounter counter;
        field.setClickableTextFieldDelegate(&counter);

        // The press alone reports nothing; the click is counted on release.
        QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(counter.clicks, 0);
        // Released away from the field: still a click.
        QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(400, 5));
        QCOMPARE(counter.clicks, 1);
        QCOMPARE(counter.last, &field);
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(counter.clicks, 2);
        // A right-button click is ignored, so the count stays at 2.
        QTest::mouseClick(&field, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(counter.clicks, 2);
    }

    void aClickInAWindowComesBackToTheField()
    {
        QWidget window;
        auto *field = new ClickableTextField(QStringLiteral("Budget"), &window);
        field->setGeometry(10, 10, 100, 20);
        ClickCounter counter;
        field->setClickableTextFieldDelegate(&counter);
        window.resize(200, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Window point (20, 20) falls inside the field at 10..109 by 10..29, so the application
        // routes the click to it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(counter.clicks, 1);
    }

    void colorFollowsPointerAndAlwaysActive()
    {
        ClickableTextField field;
        // Only the default and hover colours are set; textColor is expected to switch between them
        // on enter and leave.
        field.setDefaultTextColor(Qt::darkGray);
        field.setMouseOverColor(Qt::red);
        QCOMPARE(field.textColor(), QColor(Qt::darkGray));

        sendEnter(&field);
        QVERIFY(field.mouseEntered());
        QCOMPARE(field.textColor(), QColor(Qt::red));
        sendLeave(&field);
        QCOMPARE(field.textColor(), QColor(Qt::darkGray));

        // Always active keeps the highlight when the pointer leaves...
        field.setAlwaysActive(true);
        // With alwaysActive on, the hover colour stays after the leave.
        sendEnter(&field);
        sendLeave(&field);
        QCOMPARE(field.textColor(), QColor(Qt::red));
        // ...and clearing it while the pointer is inside keeps it until the pointer leaves.
        sendEnter(&field);
        // Turning alwaysActive off while the pointer is inside keeps red until the next leave.
        field.setAlwaysActive(false);
        QCOMPARE(field.textColor(), QColor(Qt::red));
        sendLeave(&field);
        QCOMPARE(field.textColor(), QColor(Qt::darkGray));

        // The owner can drop a hover state for which no leave will come.
        sendEnter(&field);
        // setMouseEntered(false) drops the hover colour without any leave event.
        field.setMouseEntered(false);
        QCOMPARE(field.textColor(), QColor(Qt::darkGray));
    }

    void showsThePointingHandAndCutsLongTitles()
    {
        // In a narrow layout a long title takes the room it is given, not the room its text wants.
        QWidget row;
        // Two hundred 'W' characters, far wider than the 60-pixel row that will hold the field.
        auto *field = new ClickableTextField(QString(200, QLatin1Char('W')), &row);
        QCOMPARE(field->cursor().shape(), Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field);
        row.resize(60, 20);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // With zero margins the field takes the row's full 60 pixels, not the width its text asks
        // for.
        QCOMPARE(field->width(), 60);
        field->setDefaultTextColor(Qt::black);
        // Some black pixel proves that text is still drawn in the narrowed field.
        QVERIFY(pixelsOf(field->grab().toImage(), Qt::black) > 0);
    }

    void caretAndSelectionUseTheChosenColors()
    {
        QWidget window;
        auto *field = new TextFieldWithCustomizableCaret(&window);
        auto *other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        QPalette colors = field->palette();
        // A white base makes the caret and selection colours stand apart from the background in
        // the grab.
        colors.setColor(QPalette::Base, Qt::white);
        field->setPalette(colors);
        field->setTextColor(Qt::black);
        const QColor caret(0xFF, 0x00, 0xAA);
        const QColor selection(0x11, 0xCC, 0x22);
        field->setInsertionPointColor(caret);
        field->setSelectionBackgroundColor(selection);
        field->setText(QStringLiteral("abc"));
        window.show();
        // The window must be active for setFocus to give the field focus and a blinking caret.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->deselect();
        // No selection and the cursor inside the text, so the caret is expected to show.
        field->setCursorPosition(1);
        QVERIFY(field->isCaretShown());
        QVERIFY(pixelsOf(field->grab().toImage(), caret) > 0);

        field->selectAll();
        // Selecting everything hides the caret; the grab then holds selection pixels and no caret
        // pixels.
        QVERIFY(!field->isCaretShown());
        const QImage selected = field->grab().toImage();
        QVERIFY(pixelsOf(selected, selection) > 0);
        QCOMPARE(pixelsOf(selected, caret), 0);
        // Selected text keeps the text colour.
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));

        // Moving focus to the other editor hides the caret, and no caret pixel is drawn.
        other->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QVERIFY(!field->isCaretShown());
        QCOMPARE(pixelsOf(field->grab().toImage(), caret), 0);
    }

    void caretBlinks()
    {
        TextFieldWithCustomizableCaret field;
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        QTRY_VERIFY(field.hasFocus());
        QVERIFY(field.isCaretShown());
        // A flash time of zero or below means the caret never blinks, so the rest of the test
        // cannot pass.
        if (QGuiApplication::styleHints()->cursorFlashTime() <= 0)
            QSKIP("The desktop asks for a caret that does not blink");
        // Polls until the caret blinks off.
        QTRY_VERIFY(!field.isCaretShown());
        // Typing shows it again at once.
        QTest::keyClick(&field, Qt::Key_A);
        // A key press is expected to show the caret again at once.
        QVERIFY(field.isCaretShown());
    }

    void placeholderTakesTextAndColor()
    {
        TextFieldWithCustomizableCaret field;
        field.setPlaceholder(QStringLiteral("Search"), QColor(0xBB, 0xBB, 0xBB));
        QCOMPARE(field.placeholderText(), QStringLiteral("Search"));
        QCOMPARE(field.placeholderColor(), QColor(0xBB, 0xBB, 0xBB));
    }

    void defaults()
    {
        ClickableTextField label;
        // Defaults: black hover colour, mid-grey text, alwaysActive off; for the editor, a black
        // caret and a blue selection.
        QCOMPARE(label.mouseOverColor(), QColor(Qt::black));
        QCOMPARE(label.defaultTextColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        QVERIFY(!label.alwaysActive());
        TextFieldWithCustomizableCaret field;
        QCOMPARE(field.insertionPointColor(), QColor(Qt::black));
        QCOMPARE(field.selectionBackgroundColor(), QColor(Qt::blue));
    }
};

QTEST_MAIN(TextFieldTest)
#include "TextFieldTest.moc"
