// The widget controller with a real engine and calculator view: its set-up, the text kept in its
// own settings across runs, the buttons, and the host's margins.
#include "TodayViewController.h"

#include "Button.h"
#include "WidgetEngineDelegate.h"
#include "WidgetTestSupport.h"

#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/HexColor.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "ZaltView/TextView.h"
#include "support/Contrast.h"
#include "support/TempFolder.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRect>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using zaltextension::Button;
using zaltextension::TodayViewController;
using zaltview::CalculatorTheme;

namespace {

// Each test gets a fresh temporary folder holding widget.conf, so saved text never leaks between
// tests.
class TodayViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        settings =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    }

    void TearDown() override
    {
        // The widget is destroyed before `settings` and `folder`, because it keeps a raw pointer
        // to the settings. Events are then processed while both still exist.
        widget.reset();
        zalttest::processEvents();
    }

    // The widget as its host shows it; its calculator is built at once.
    TodayViewController &makeWidget()
    {
        // "main_thread" builds the engine's calculator at once, so results come without a
        // background build.
        widget = std::make_unique<TodayViewController>(
            settings.get(), QStringList{QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
        widget->resize(360, 220);
        widget->show();
        zalttest::processEvents();
        return *widget;
    }

    // It runs one host update. The completion must have run before widgetPerformUpdate returns; if
    // it never runs, Failed is returned so the test fails.
    TodayViewController::UpdateResult update()
    {
        std::optional<TodayViewController::UpdateResult> result;
        widget->widgetPerformUpdate([&](TodayViewController::UpdateResult value) { result = value; });
        EXPECT_TRUE(result.has_value()) << "the completion runs before the update returns";
        return result.value_or(TodayViewController::UpdateResult::Failed);
    }

    QVariant saved() const
    {
        // sync() makes the read reflect the file as well as this object. Returning the QVariant
        // lets tests check the stored type.
        settings->sync();
        return settings->value(TodayViewController::textKey);
    }

    bool resultsAre(const QStringList &results)
    {
        // Results arrive later than the edit, so this polls until the column holds exactly
        // `results`.
        return zalttest::waitUntil([&] { return widget->calculatorView()->results() == results; });
    }

    zalttest::TempFolder folder;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<TodayViewController> widget;
};

} // namespace

TEST_F(TodayViewControllerTest, SetsUpTheCalculatorViewForTheWidget)
{
    TodayViewController &today = makeWidget();
    const zaltview::CalculatorView &view = *today.calculatorView();
    EXPECT_FALSE(view.drawsBackground());
    EXPECT_EQ(view.paragraphSpacing(), 0);
    EXPECT_EQ(view.lineSpacing(), 11);
    EXPECT_EQ(view.textContainerInset(), QSizeF(0, 4));
    EXPECT_FALSE(view.autohideSeparator());
    EXPECT_FALSE(view.separatorBoundsCheckEnabled());
    EXPECT_EQ(view.resultPanelWidth(), 105);
    EXPECT_FALSE(view.resultsSeparatorEnabled());
    EXPECT_TRUE(view.resultsSeparatorHidden());
    EXPECT_FALSE(view.fontMetricsAdjusted());
    EXPECT_EQ(view.overrideCaretHeight(), 16);
    // Ruled lines under the rows' text, one row apart (18.5 and 26 for lines of 15 pixels).
    const qreal row = view.textView()->rowHeight();
    zaltview::LinesDrawingInfo lines;
    lines.showLines = true;
    lines.color = CalculatorTheme::extensionTheme().separatorColor;
    // The ruled line's start follows the row height and the 11 px line spacing, and is not fixed.
    // For 15 px text lines the row is 26, so the line starts at 4 + 26 - 11 - 0.5 = 18.5.
    lines.yStart = 4 + row - 11 - 0.5;
    lines.yOffset = row;
    EXPECT_EQ(view.lineDrawingInfo(), lines);
    EXPECT_TRUE(view.showsWholeRows());
    EXPECT_TRUE(view.extensionMode());
    EXPECT_EQ(view.textFont().pixelSize(), 13);
    EXPECT_EQ(view.theme(), CalculatorTheme::extensionTheme());
    EXPECT_EQ(view.resultViewPadding(), QSizeF(4, 1));
    EXPECT_EQ(view.resultViewOverBackgroundPadding(), QSizeF(4, 1));
    EXPECT_EQ(view.resultViewOverBackgroundRadius(), 4);
    EXPECT_EQ(view.resultRightMargin(), 0);

    // Bridged to an engine of its own, which reports to the widget; precision 2, no delegate.
    zaltbridge::ZaltViewController &controller = today.zaltViewController();
    EXPECT_EQ(controller.calculatorView(), today.calculatorView());
    EXPECT_EQ(view.delegate(), &controller);
    ASSERT_NE(controller.zaltEngine(), nullptr);
    // The engine holds its delegate weakly. lock() must yield the same object the widget keeps
    // alive.
    EXPECT_EQ(controller.zaltEngine()->delegate().lock(), today.engineDelegate());
    EXPECT_EQ(controller.precision(), 2);
    EXPECT_EQ(controller.delegate(), nullptr);
}

TEST_F(TodayViewControllerTest, ShowsWholeRowsWhereverItScrollsWithTheResultsClearOfTheScroller)
{
    TodayViewController &today = makeWidget();
    zaltview::CalculatorView *view = today.calculatorView();
    zaltview::TextView *text = view->textView();
    QScrollBar *bar = text->verticalScrollBar();
    QStringList lines;
    // 40 lines are many more than fit in 220 px, so the text view has to scroll.
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("%1 * 1234.5678").arg(i * 1111));
    view->setText(lines.join(u'\n'));
    // The last line's result (index 39) is awaited, so every row is laid out before the measuring
    // starts.
    ASSERT_TRUE(zalttest::waitUntil([&] { return !view->results().value(39).isEmpty(); }));
    const qreal row = text->rowHeight();
    const qreal inset = view->textContainerInset().height();
    // Rows taller than 20 px keep the one-pixel tolerance in the remainder checks small beside a
    // row.
    ASSERT_GT(row, 20);
    QScrollBar *scroller = nullptr;
    for (QScrollBar *candidate : text->findChildren<QScrollBar *>()) {
        // findChildren also finds scroll bars nested deeper; only the one whose direct parent is
        // the text view is taken as the scroller.
        if (candidate->parentWidget() == text)
            scroller = candidate;
    }
    ASSERT_NE(scroller, nullptr);

    struct Row {
        const char *scroll;
        std::function<void()> act;
    };
    const auto wheel = [&](int notches) {
        const QPointF at(50, 50);
        // An angle delta of -120 per notch is one wheel step down; negative notches scroll up.
        QWheelEvent event(at, text->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(text->viewport(), &event);
    };
    const Row rows[] = {
        {"none", [] {}},
        {"dragged to the middle of a row", [&] { bar->setValue(int(7.5 * row)); }},
        {"the wheel down", [&] { wheel(2); }},
        {"the wheel up", [&] { wheel(-1); }},
        {"a page down", [&] { QTest::keyClick(text, Qt::Key_PageDown); }},
        {"to the caret at the end", [&] { QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier); }},
        {"a little up", [&] { bar->setValue(bar->value() - 5); }},
        {"to the caret at the top", [&] { QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier); }},
        {"in a taller widget", [&] { today.resize(360, 251); }},
        {"to the end in a shorter one",
         [&] {
             // 251 and 203 are deliberately not whole numbers of rows, so the viewport must adjust
             // its height.
             today.resize(360, 203);
             bar->setValue(bar->maximum());
         }},
    };
    for (const Row &step : rows) {
        SCOPED_TRACE(step.scroll);
        step.act();
        zalttest::processEvents();
        const int shown = text->viewport()->height();
        // The visible area holds the top inset and whole rows, and the scroll rests at a row's edge.
        EXPECT_GE(shown, inset + 3 * row);
        // std::remainder returns a value in [-row/2, row/2], so a height a little over or under a
        // whole row count passes. With row 26 and inset 4, 186 = 4 + 7 * 26 gives 0.
        EXPECT_NEAR(std::remainder(shown - inset, row), 0, 1) << shown;
        EXPECT_NEAR(std::remainder(bar->value(), row), 0, 1) << bar->value();
        EXPECT_LE(bar->value(), bar->maximum());
        // So every result in view is whole (from the top of its capitals to the bottom of its
        // descenders), and none is under the scroller.
        const QFontMetricsF metrics(view->textFont());
        const QRect scrollerArea(text->viewport()->mapFrom(text, scroller->geometry().topLeft()),
                                 scroller->size());
        int inView = 0;
        for (zaltview::ResultView *result : view->resultViewController()->visibleResultViews()) {
            const qreal baseline = result->geometry().top() + result->baselineY();
            // Results wholly above or below the viewport are skipped; only those that overlap it
            // are counted and checked.
            if (baseline + metrics.descent() <= 0 || baseline - metrics.capHeight() >= shown)
                continue;
            ++inView;
            EXPECT_GE(baseline - metrics.capHeight(), 0) << result->text().value_or(QString()).toStdString();
            EXPECT_LE(baseline + metrics.descent(), shown)
                << result->text().value_or(QString()).toStdString();
            // The label's padding may reach a pixel beyond the text; its text stays clear.
            EXPECT_LT(result->geometry().right() - view->resultViewPadding().width(), scrollerArea.left());
        }
        // It counts whole rows rounded to nearest: (186 - 4) / 26 = 7 rows, so 7 results in view.
        EXPECT_EQ(inView, int((shown - inset) / row + 0.5));
        // The caret's row is in view whole after the keys that move it.
        const QRect caret = text->cursorRect();
        // The caret check only applies to the steps that move the caret.
        if (QByteArray(step.scroll).startsWith("to the caret")) {
            EXPECT_TRUE(text->viewport()->rect().contains(caret));
        }
    }
}

TEST_F(TodayViewControllerTest, SetsUpTheButtons)
{
    TodayViewController &today = makeWidget();
    const Button &open = *today.openInZaltButton();
    EXPECT_EQ(open.text(), QStringLiteral("Open Zalt"));
    EXPECT_EQ(open.padding(), QSizeF(8, 2));
    EXPECT_EQ(open.textColor(), zaltview::colorWithRGBHexString(u"FAFAFA"));
    EXPECT_EQ(open.backgroundColor(), zaltview::colorWithRGBHexString(u"1B78B7"));
    // 4.5 is the WCAG AA contrast for normal text.
    EXPECT_GE(zalttest::contrastRatio(open.textColor(), open.backgroundColor()), 4.5);
    EXPECT_EQ(open.cornerRadius(), 4);
    EXPECT_TRUE(open.actionBlock());

    const Button &clear = *today.clearButton();
    EXPECT_EQ(clear.text(), QStringLiteral("Clear"));
    EXPECT_EQ(clear.padding(), QSizeF(5, 3));
    // A grey that reads on the panel (the desktop's window colour) under its clear fill.
    EXPECT_EQ(clear.textColor().red(), clear.textColor().green());
    EXPECT_GE(zalttest::contrastRatio(clear.textColor(), today.palette().color(QPalette::Window)), 4.5);
    EXPECT_EQ(clear.backgroundColor().alpha(), 0);
    EXPECT_TRUE(clear.actionBlock());

    // Laid out below the calculator, at their natural sizes, side by side on the right.
    EXPECT_TRUE(open.isVisible());
    EXPECT_TRUE(clear.isVisible());
    EXPECT_EQ(open.size(), open.sizeHint());
    EXPECT_EQ(clear.size(), clear.sizeHint());
    // Both buttons sit below the calculator, with "Clear" left of "Open Zalt". "Open Zalt" reaches
    // the contents' right edge.
    EXPECT_GE(open.geometry().top(), today.calculatorView()->geometry().bottom());
    EXPECT_LT(clear.geometry().right(), open.geometry().left());
    EXPECT_EQ(open.geometry().right(), today.contentsRect().right());
}

TEST_F(TodayViewControllerTest, MarginInsetsIgnoreTheProposal)
{
    for (const QMargins &proposed : {QMargins(), QMargins(1, 2, 3, 4), QMargins(40, 40, 40, 40)}) {
        SCOPED_TRACE(proposed.left());
        // QMargins takes left, top, right, bottom, so this is 29 left, 9 above, none right and 13
        // below.
        EXPECT_EQ(TodayViewController::widgetMarginInsets(proposed), QMargins(29, 9, 0, 13));
    }
}

TEST_F(TodayViewControllerTest, TypingIsCalculatedWithTwoDecimals)
{
    TodayViewController &today = makeWidget();
    today.calculatorView()->insertText(QStringLiteral("2 * 21\n1 / 3"));
    // Precision 2 gives 1 / 3 as 0.33, and a whole 42 gets no trailing zeros.
    EXPECT_TRUE(resultsAre({QStringLiteral("42"), QStringLiteral("0.33")}));
}

// The widget's narrow column shows a wide result as the engine's short form of it (with its
// currency sign, as in the window), never its cut end, and copies the whole result.
TEST_F(TodayViewControllerTest, AResultTooWideForTheColumnShowsItsShortForm)
{
    TodayViewController &today = makeWidget();
    zaltview::CalculatorView *view = today.calculatorView();
    view->insertText(QStringLiteral("123456789 * 1000\n2 + 2\n1234567890123 USD"));
    ASSERT_TRUE(resultsAre(
        {QStringLiteral("123,456,789,000"), QStringLiteral("4"), QStringLiteral("$1,234,567,890,123")}));
    zalttest::processEvents();
    const zaltview::ResultViewController *column = view->resultViewController();
    ASSERT_NE(column->resultView(0), nullptr);
    // 123,456,789,000 does not fit the column, so it shows the short form 1.235E11 with four
    // significant digits. The dollar result keeps its sign.
    EXPECT_EQ(column->resultView(0)->shownText(), QStringLiteral("1.235E11"));
    // No shown text means the full result fits and is shown as it is.
    EXPECT_FALSE(column->resultView(1)->shownText().has_value());
    EXPECT_EQ(column->resultView(2)->shownText(), QStringLiteral("$1.235E12"));

    // Location 3 lies in the first line, so the copy takes that line's full result and not its
    // short form.
    view->setCursorLocation(3);
    view->copyResult();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123,456,789,000"));
}

TEST_F(TodayViewControllerTest, ACopyRightAfterTypingHoldsTheResultOfTheTypedText)
{
    TodayViewController &today = makeWidget();
    today.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&today));
    zaltview::CalculatorView *view = today.calculatorView();
    QWidget *keyboard = view->textView();
    keyboard->setFocus();
    view->insertText(QStringLiteral("7 * 6"));
    ASSERT_TRUE(resultsAre({QStringLiteral("42")}));
    // The clipboard is seeded with the old result, so a copy of the stale value would leave it at
    // 42 and fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("42"));

    QTest::keyClicks(keyboard, QStringLiteral("+1"));
    // Ctrl+Shift+C copies the result right after the keys, before any calculation has been
    // awaited.
    QTest::keyClick(keyboard, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The check waits until no results are pending, so a late calculation cannot change them after
    // the assertions.
    ASSERT_TRUE(zalttest::waitUntil([&] { return !today.zaltViewController().resultsPending(); }));
    zalttest::processEvents();
    EXPECT_EQ(view->results(), QStringList{QStringLiteral("43")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("43"));
}

// Tab types into the text; Ctrl+Tab leads out of it to "Clear" and on to "Open Zalt", each showing
// that it has the focus, and Space or Return presses them. A cleared text takes the next keys.
TEST_F(TodayViewControllerTest, TheButtonsAreReachedFromTheKeyboardAndShowTheirFocus)
{
    TodayViewController &today = makeWidget();
    int launches = 0;
    // A counting launcher replaces the real one, so no program is started.
    today.setApplicationLauncher([&] {
        ++launches;
        return true;
    });
    today.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&today));
    zaltview::CalculatorView *view = today.calculatorView();
    QWidget *text = view->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("1+1"));
    QTest::keyClick(text, Qt::Key_Tab);
    // Plain Tab is typed into the text as a character and does not move the focus.
    EXPECT_EQ(view->text(), QStringLiteral("1+1\t"));
    Button *clear = today.clearButton();
    Button *open = today.openInZaltButton();
    // These grabs of the unfocused buttons are compared with later ones to prove each button shows
    // its focus.
    const QImage clearUnfocused = clear->grab().toImage();
    const QImage openUnfocused = open->grab().toImage();

    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), clear);
    EXPECT_EQ(view->text(), QStringLiteral("1+1\t")) << "Ctrl+Tab typed into the text";
    EXPECT_NE(clear->grab().toImage(), clearUnfocused) << "Clear does not show the focus";
    QTest::keyClick(clear, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), open);
    EXPECT_NE(open->grab().toImage(), openUnfocused) << "Open Zalt does not show the focus";
    // Once the focus moves on, "Clear" looks as it did before.
    EXPECT_EQ(clear->grab().toImage(), clearUnfocused);
    QTest::keyClick(open, Qt::Key_Space);
    QTest::keyClick(open, Qt::Key_Return);
    // Space and Return each press the button, giving two launches.
    EXPECT_EQ(launches, 2);
    QTest::keyClick(open, Qt::Key_Tab);
    // Tab from "Open Zalt" wraps back to the text.
    EXPECT_EQ(QApplication::focusWidget(), text);

    // Back the other way, "Open Zalt" and then "Clear"; Space clears, and the keys type again.
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), open);
    QTest::keyClick(open, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), clear);
    QTest::keyClick(clear, Qt::Key_Space);
    EXPECT_TRUE(view->text().isEmpty());
    // clear() puts the caret back in the text, so the focus returns there.
    EXPECT_EQ(QApplication::focusWidget(), text);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2*3"));
    EXPECT_EQ(view->text(), QStringLiteral("2*3"));
    // A click leaves the focus in the text.
    QTest::mouseClick(open, Qt::LeftButton);
    // A mouse press runs the action without taking the focus from the text.
    EXPECT_EQ(QApplication::focusWidget(), text);
}

TEST_F(TodayViewControllerTest, TheFirstUpdateRestoresTheSavedTextAndLaterOnesSaveIt)
{
    settings->setValue(TodayViewController::textKey, QStringLiteral("5 + 5"));
    TodayViewController &today = makeWidget();
    // Restoring waits for the host's first update; the constructor restores nothing.
    EXPECT_TRUE(today.calculatorView()->text().isEmpty()) << "nothing is restored before the host asks";
    EXPECT_FALSE(today.loaded());

    EXPECT_EQ(update(), TodayViewController::UpdateResult::NewData);
    EXPECT_TRUE(today.loaded());
    EXPECT_EQ(today.calculatorView()->text(), QStringLiteral("5 + 5"));
    // The first update only restores; it must not save the view's empty text over the stored one.
    EXPECT_EQ(saved(), QStringLiteral("5 + 5")) << "the still empty view must not overwrite the saved text";
    EXPECT_TRUE(resultsAre({QStringLiteral("10")}));

    // Typing alone saves nothing; the next update does.
    today.calculatorView()->insertText(QStringLiteral("\n7"));
    zalttest::processEvents();
    EXPECT_EQ(saved(), QStringLiteral("5 + 5"));
    EXPECT_EQ(update(), TodayViewController::UpdateResult::NewData);
    EXPECT_EQ(saved(), QStringLiteral("5 + 5\n7"));
    // Still there for the next run of the widget.
    EXPECT_EQ(QSettings(settings->fileName(), QSettings::IniFormat).value(TodayViewController::textKey),
              QStringLiteral("5 + 5\n7"));
}

TEST_F(TodayViewControllerTest, ASavedValueOfAnotherKindIsIgnoredAndThenReplaced)
{
    // A QRect is not a string, so the first update ignores it and the text stays empty.
    settings->setValue(TodayViewController::textKey, QRect(1, 2, 3, 4));
    TodayViewController &today = makeWidget();
    update();
    EXPECT_TRUE(today.loaded());
    EXPECT_TRUE(today.calculatorView()->text().isEmpty());

    today.calculatorView()->insertText(QStringLiteral("3"));
    update();
    const QVariant value = saved();
    // The next update replaces it with a QString and does not keep the old type.
    EXPECT_EQ(value.typeId(), QMetaType::QString);
    EXPECT_EQ(value.toString(), QStringLiteral("3"));
}

TEST_F(TodayViewControllerTest, WithoutASavedTextTheEmptyTextIsSavedNotRemoved)
{
    TodayViewController &today = makeWidget();
    update();
    EXPECT_TRUE(today.calculatorView()->text().isEmpty());
    // With nothing saved, the first update writes nothing.
    EXPECT_FALSE(settings->contains(TodayViewController::textKey));
    update();
    // The second update writes the empty string and does not remove the key.
    EXPECT_TRUE(settings->contains(TodayViewController::textKey));
    EXPECT_EQ(saved().typeId(), QMetaType::QString);
    EXPECT_EQ(saved().toString(), QString());
}

TEST_F(TodayViewControllerTest, ClearEmptiesTheTextWhichIsThenCalculatedAndSaved)
{
    settings->setValue(TodayViewController::textKey, QStringLiteral("1 + 1\n2 + 2"));
    TodayViewController &today = makeWidget();
    update();
    ASSERT_TRUE(resultsAre({QStringLiteral("2"), QStringLiteral("4")}));

    // A press alone clears, because the button runs its action on mouse down.
    QTest::mousePress(today.clearButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(today.calculatorView()->text().isEmpty());
    // The emptied text is calculated like any edit, leaving no results.
    EXPECT_TRUE(resultsAre({}));
    update();
    EXPECT_TRUE(settings->contains(TodayViewController::textKey));
    EXPECT_EQ(saved().toString(), QString());

    // Typing goes on normally afterwards.
    today.calculatorView()->insertText(QStringLiteral("6 * 7"));
    EXPECT_TRUE(resultsAre({QStringLiteral("42")}));
}

TEST_F(TodayViewControllerTest, TheOpenButtonStartsTheProgramAndIgnoresAFailure)
{
    TodayViewController &today = makeWidget();
    today.calculatorView()->insertText(QStringLiteral("1"));
    int launches = 0;
    today.setApplicationLauncher([&] {
        ++launches;
        return false;
    });
    // The launcher reports failure, and the widget ignores it: a second press launches again, and
    // the text and visibility are unchanged.
    QTest::mousePress(today.openInZaltButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(launches, 1);
    QTest::mousePress(today.openInZaltButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(today.calculatorView()->text(), QStringLiteral("1"));
    EXPECT_TRUE(today.isVisible());
}

TEST_F(TodayViewControllerTest, WithoutTheMainThreadArgumentTheCalculatorIsBuiltInTheBackground)
{
    // Without "main_thread" the calculator is built in the background, and the widget can be typed
    // into before the build ends.
    widget =
        std::make_unique<TodayViewController>(settings.get(), QStringList{QStringLiteral("zalt-widget")});
    widget->show();
    // Usable at once: what is typed during the build is calculated when it completes.
    widget->calculatorView()->insertText(QStringLiteral("3 * 3"));
    // Text typed during the build is calculated once the build completes.
    EXPECT_TRUE(resultsAre({QStringLiteral("9")}));
}

TEST_F(TodayViewControllerTest, FollowsTheDesktopPaletteSoTheTextStaysReadable)
{
    TodayViewController &today = makeWidget();
    today.calculatorView()->insertText(QStringLiteral("1 + 1"));
    ASSERT_TRUE(resultsAre({QStringLiteral("2")}));

    const QPalette light = QApplication::palette();
    QPalette dark = light;
    // Only Window and WindowText change, to a dark panel with light text.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    zalttest::processEvents();
    // The view's text colour follows the palette's WindowText.
    EXPECT_EQ(today.calculatorView()->theme()->textColor, QColor(0xee, 0xee, 0xee));
    // The view's theme still equals CalculatorTheme::extensionTheme(), so that theme also reflects
    // the new palette.
    EXPECT_EQ(today.calculatorView()->theme(), CalculatorTheme::extensionTheme());
    EXPECT_EQ(today.calculatorView()->lineDrawingInfo().color,
              CalculatorTheme::extensionTheme().separatorColor);
    EXPECT_GE(zalttest::contrastRatio(today.clearButton()->textColor(), QColor(0x20, 0x20, 0x20)), 4.5);
    // Recoloured, the text is calculated again.
    EXPECT_TRUE(resultsAre({QStringLiteral("2")}));

    // This fixture has no palette restore in TearDown, so the test puts the light palette back
    // itself.
    QApplication::setPalette(light);
    zalttest::processEvents();
    EXPECT_EQ(today.calculatorView()->theme(), CalculatorTheme::extensionTheme());
}
