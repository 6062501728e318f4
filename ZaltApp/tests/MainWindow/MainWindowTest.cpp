/*
 * Tests MainWindow on its own, with a RecordingWindowDelegate taking the controller's place. The
 * tests check where the bars, buttons, calculator, message and total line sit at the default,
 * minimum and a larger size, and what a new window starts with. They also cover the hints shown in
 * place of the total, which sender each click reports, closing, dragging and edge resizing, and
 * the colours of both themes read back and rendered to pixels. Pointer tests send QTest mouse
 * events to the window handle and step onto the background first, so that each hover is a real
 * move.
 */
#include "AppWindowContentView.h"
#include "DisappearingContainer.h"
#include "DraggableTextField.h"
#include "ImageButton.h"
#include "MainWindowTestSupport.h"
#include "UnclickableTextField.h"
#include "ViewAlpha.h"

#include "ZaltView/CalculatorView.h"
#include "ZaltView/ResultView.h"

#include <QImage>

namespace {

using namespace apptest;
using zaltapp::MainWindow;
using zaltapp::targetAlphaValue;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before the window is made, so that an application object exists for its
        // widgets.
        application();
        window = makeMainWindow();
        window->setCustomDelegate(&delegate);
    }

    // The frame of `widget` in the window's coordinates.
    QRect frameInWindow(const QWidget *widget) const
    {
        // The origin is mapped and the size is kept, which works for widgets nested at any depth.
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    // The pointer is moved to the widget's centre, in window coordinates.
    void hover(const QWidget *widget) { QTest::mouseMove(window->windowHandle(), centerInWindow(widget)); }
    // The pointer onto an empty spot of the background. Two steps: a move to where the pointer already
    // is (as the previous test may have left it) would be no move at all.
    void hoverBackground()
    {
        // Both points lie on the background, left of the calculator view, which starts at x 26.
        QTest::mouseMove(window->windowHandle(), QPoint(14, 149));
        QTest::mouseMove(window->windowHandle(), QPoint(15, 150));
    }

    RecordingWindowDelegate delegate;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, LaysOutBarsButtonsAndCalculatorAtTheirPlaces)
{
    ASSERT_TRUE(showAndActivate(*window));
    // 370 by 360 is the size a new window gets; the layout numbers below assume it.
    ASSERT_EQ(window->size(), QSize(370, 360));

    EXPECT_EQ(frameInWindow(window->contentView()), QRect(0, 0, 370, 360));
    // The three window buttons are 16 by 16 and start 20 pixels apart, at x 13, 33 and 53.
    EXPECT_EQ(frameInWindow(window->closeButton()), QRect(13, 12, 16, 16));
    EXPECT_EQ(frameInWindow(window->hideButton()), QRect(33, 12, 16, 16));
    EXPECT_EQ(frameInWindow(window->expandButton()), QRect(53, 12, 16, 16));
    EXPECT_EQ(frameInWindow(window->topContainer()), QRect(0, 0, 370, 30));
    // The calculator is 26 from the left and 14 from the right (370 - 40 = 330). It runs from y 36
    // to 321, which leaves 4 pixels above the bottom bar at 325.
    EXPECT_EQ(frameInWindow(window->calculatorView()), QRect(26, 36, 330, 285));
    EXPECT_EQ(frameInWindow(window->bottomContainer()), QRect(0, 325, 370, 35));
    // QRect's right() is inclusive, so a right edge 11 pixels from the window's edge is at 370 -
    // 11 - 1.
    EXPECT_EQ(frameInWindow(window->listButton()).topRight(),
              QPoint(370 - 11 - 1, frameInWindow(window->listButton()).top()));
    EXPECT_EQ(frameInWindow(window->listButton()).size(), QSize(22, 22));
    // The add button sits directly left of the list button, with no gap.
    EXPECT_EQ(frameInWindow(window->addButton()).right() + 1, frameInWindow(window->listButton()).left());
    EXPECT_EQ(frameInWindow(window->settingsButton()), QRect(11, 325 + 1, 26, 26));
    // 370 - 11 - 26 = 333 puts the export button's right edge 11 pixels in, mirroring the settings
    // button at x 11.
    EXPECT_EQ(frameInWindow(window->exportButton()), QRect(370 - 11 - 26, 325 + 1, 26, 26));

    // The title sits 6 down, centred one pixel right of the middle; the top buttons' middles lie 2.5
    // below the title's.
    const QRect title = frameInWindow(window->titleTextField());
    // The check on x 186 is half of 370 plus one pixel.
    EXPECT_EQ(title.top(), 6);
    EXPECT_NEAR(title.left() + title.width() / 2.0, 186, 1);
    // QRect::center() rounds down for an even height, so 0.5 is added to get the true middle
    // before the comparison.
    EXPECT_NEAR(frameInWindow(window->addButton()).center().y() + 0.5,
                title.top() + title.height() / 2.0 + 2.5, 1);
    EXPECT_EQ(frameInWindow(window->addButton()).top(), frameInWindow(window->listButton()).top());

    // Message 11 and total line 6 above the bottom edge, both centred.
    window->showMessage(QStringLiteral("All calculations"));
    // The total line is given text so that it has a real size hint to be laid out with.
    window->totalResultView()->setText(QStringLiteral("Total: 1,250"));
    processEvents();
    const QRect message = frameInWindow(window->messageTextField());
    const QRect total = frameInWindow(window->totalResultView());
    // bottom() is inclusive, so bottom() + 1 is the lower edge: 349 for the message and 354 for
    // the total.
    EXPECT_EQ(message.bottom() + 1, 360 - 11);
    EXPECT_EQ(total.bottom() + 1, 360 - 6);
    EXPECT_NEAR(message.left() + message.width() / 2.0, 185, 1);
    EXPECT_NEAR(total.left() + total.width() / 2.0, 185, 1);
    // At this width the total line gets exactly its size hint, so it is not compressed.
    EXPECT_EQ(total.size(), window->totalResultView()->sizeHint());
}

TEST_F(MainWindowTest, AtTheMinimumSizeTheBarsKeepTheirHeightAndALongTotalIsCompressed)
{
    // This test expects the window to keep the size it is given, 310 by 116.
    window->resize(310, 116);
    ASSERT_TRUE(showAndActivate(*window));
    // 200 nines make the total far wider than the window.
    window->totalResultView()->setText(QStringLiteral("Total: ") + QString(200, QLatin1Char('9')));
    processEvents();

    EXPECT_EQ(window->size(), QSize(310, 116));
    EXPECT_EQ(frameInWindow(window->topContainer()).height(), 30);
    EXPECT_EQ(frameInWindow(window->bottomContainer()), QRect(0, 116 - 35, 310, 35));
    // The calculator height is 116 - 30 - 6 - 4 - 35 = 41: top bar, gap below it, gap above the
    // bottom bar, and bottom bar. Its width is 310 less 26 on the left and 14 on the right.
    EXPECT_EQ(frameInWindow(window->calculatorView()), QRect(26, 36, 310 - 40, 116 - 30 - 6 - 4 - 35));
    // The long total is held 40 pixels from each side, 310 - 80 = 230 wide, while it keeps its
    // hinted height and sits 6 above the bottom edge.
    EXPECT_EQ(frameInWindow(window->totalResultView()),
              QRect(40, 116 - 6 - window->totalResultView()->sizeHint().height(), 310 - 80,
                    window->totalResultView()->sizeHint().height()));
}

TEST_F(MainWindowTest, FollowsResizesOfTheWindow)
{
    ASSERT_TRUE(showAndActivate(*window));
    window->resize(500, 420);
    // The calculator's size follows the window: 500 - 40 = 460 wide and 420 - 75 = 345 high. The
    // resize may land later, so it is polled.
    EXPECT_TRUE(waitUntil([&] { return frameInWindow(window->calculatorView()) == QRect(26, 36, 460, 345); }))
        << frameInWindow(window->calculatorView()).width();
    EXPECT_EQ(frameInWindow(window->exportButton()).left(), 500 - 11 - 26);
    EXPECT_EQ(frameInWindow(window->bottomContainer()).top(), 420 - 35);
}

TEST_F(MainWindowTest, ANewWindowShowsAnEmptyTotalAndNoMessage)
{
    // totalText() holds no value until a total is set, which differs from an empty string.
    EXPECT_FALSE(window->totalText());
    EXPECT_EQ(window->totalResultView()->text().value_or(QString()), QString());
    // These checks read alphaValue, the current alpha, where other tests read the target alpha.
    EXPECT_EQ(zaltapp::alphaValue(window->totalResultView()), 1.0);
    EXPECT_EQ(zaltapp::alphaValue(window->messageTextField()), 0.0);
    EXPECT_EQ(window->messageTextField()->text(), QString());
    EXPECT_EQ(window->calculatorView()->resultRightMargin(), 10);
    EXPECT_EQ(window->theme(), MainWindow::Theme::Light);
    EXPECT_EQ(window->calculatorView()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(window->topContainer()->inactiveAlpha(), 1.0);
    EXPECT_EQ(window->bottomContainer()->inactiveAlpha(), 1.0);
    EXPECT_EQ(window->totalResultView()->baselineY(), 16);
    EXPECT_EQ(window->totalResultView()->overBackgroundRadius(), 4);
    EXPECT_EQ(window->totalResultView()->overBackgroundPadding(), QSizeF(8, 1));
    EXPECT_EQ(window->totalResultView()->textFont(), window->bottomAreaFont());
    // Closing must only hide the window, as CloseHidesTheWindowAndTellsTheDelegate relies on.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(MainWindowTest, TheTitleIsTheWindowTitle)
{
    window->setTitle(QStringLiteral("Zalt"));
    EXPECT_EQ(window->title(), QStringLiteral("Zalt"));
    EXPECT_EQ(window->titleTextField()->text(), QStringLiteral("Zalt"));
    // The title field follows setWindowTitle too, not just setTitle.
    window->setWindowTitle(QStringLiteral("Budget"));
    EXPECT_EQ(window->titleTextField()->text(), QStringLiteral("Budget"));
}

TEST_F(MainWindowTest, BarButtonsShowTheirHintInPlaceOfTheTotal)
{
    ASSERT_TRUE(showAndActivate(*window));
    const struct {
        zaltapp::ImageButton *button;
        const char *hint;
    } rows[] = {
        {window->exportButton(), "Export"},
        {window->settingsButton(), "Settings"},
        {window->addButton(), "Add calculation"},
        {window->listButton(), "All calculations"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.hint);
        // Each row starts from the background, so the move onto the button is a real move even
        // after the previous row.
        hoverBackground();
        hover(row.button);
        EXPECT_TRUE(waitUntil([&] { return window->messageTextField()->text() == QLatin1String(row.hint); }))
            << window->messageTextField()->text().toStdString();
        EXPECT_EQ(targetAlphaValue(window->messageTextField()), 1.0);
        EXPECT_EQ(targetAlphaValue(window->totalResultView()), 0.0);

        hoverBackground();
        EXPECT_TRUE(waitUntil([&] { return targetAlphaValue(window->messageTextField()) == 0.0; }));
        EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);
        // Leaving the button only fades the message; its text stays until the next hint replaces
        // it.
        EXPECT_EQ(window->messageTextField()->text(), QLatin1String(row.hint))
            << "the message keeps its text";
    }
}

TEST_F(MainWindowTest, WindowButtonsShowNoHint)
{
    ASSERT_TRUE(showAndActivate(*window));
    hoverBackground();
    hover(window->closeButton());
    EXPECT_TRUE(waitUntil([&] { return window->closeButton()->mouseOver(); }))
        << "the pointer reaches it above the top bar";
    EXPECT_EQ(targetAlphaValue(window->messageTextField()), 0.0);
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);

    // A button the window does not know gives an empty hint.
    zaltapp::ImageButton stranger;
    // A button the window doesn't know still takes the bar: the hint text is empty, but the total
    // is hidden.
    window->showButtonHint(&stranger);
    EXPECT_EQ(window->messageTextField()->text(), QString());
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 0.0);
}

TEST_F(MainWindowTest, ClicksReachTheDelegateWithTheirSenders)
{
    ASSERT_TRUE(showAndActivate(*window));
    // Real clicks at each button's centre go through the window handle, in this order.
    for (zaltapp::ImageButton *button :
         {window->addButton(), window->listButton(), window->settingsButton(), window->exportButton()})
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centerInWindow(button));
    EXPECT_EQ(delegate.events, QStringList({"add", "list", "settings", "export"}));
    // The add and settings clicks report the window as sender; the list and export clicks report
    // their buttons.
    EXPECT_EQ(delegate.senders.value(0), window.get());
    EXPECT_EQ(delegate.senders.value(1), window->listButton());
    EXPECT_EQ(delegate.senders.value(2), window.get());
    EXPECT_EQ(delegate.senders.value(3), window->exportButton())
        << "the export click passes the button itself";
}

TEST_F(MainWindowTest, TheSettingsButtonKeepsItsHoverLookAfterAClick)
{
    ASSERT_TRUE(showAndActivate(*window));
    window->settingsButtonClicked();
    // After a click the settings button keeps its hover state and the tint of its scheme's over
    // colour.
    EXPECT_TRUE(window->settingsButton()->mouseOver());
    EXPECT_EQ(window->settingsButton()->currentTint(), window->defaultButtonColorScheme().over);
}

TEST_F(MainWindowTest, WithoutADelegateClicksAreDroppedButTheCloseButtonStillCloses)
{
    window->setCustomDelegate(nullptr);
    ASSERT_TRUE(showAndActivate(*window));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centerInWindow(window->addButton()));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centerInWindow(window->closeButton()));
    // The close button hides the window even when no delegate is set.
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(MainWindowTest, CloseHidesTheWindowAndTellsTheDelegate)
{
    ASSERT_TRUE(showAndActivate(*window));
    window->calculatorView()->setText(QStringLiteral("2 + 2"));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centerInWindow(window->closeButton()));
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(delegate.events, QStringList({"closed"}));

    ASSERT_TRUE(showAndActivate(*window));
    // The text survives a hide and a show, because closing does not delete the window.
    EXPECT_EQ(window->calculatorView()->text(), QStringLiteral("2 + 2"));
}

TEST_F(MainWindowTest, TheTotalLineReportsItsClicks)
{
    ASSERT_TRUE(showAndActivate(*window));
    window->totalResultView()->setText(QStringLiteral("Total: 1,250"));
    processEvents();
    const QPoint center = centerInWindow(window->totalResultView());
    hoverBackground();
    QTest::mouseMove(window->windowHandle(), center);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, center);
    // A click on the total line reaches the delegate as a "total" event.
    EXPECT_EQ(delegate.events, QStringList({"total"}));
}

TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindowAndItsEdgesResizeIt)
{
    ASSERT_TRUE(showAndActivate(*window));
    const QPoint start = window->pos();
    // Dragging from an empty background spot moves the window by the drag's offset.
    dragInWindow(*window, QPoint(15, 150), QPoint(30, 20));
    EXPECT_TRUE(waitUntil([&] { return window->pos() == start + QPoint(30, 20); }));

    // The right edge, dragged far inwards, stops at the minimum width.
    const QRect before = window->geometry();
    // x 368 is 2 pixels inside the right edge, where a drag resizes. 200 pixels inwards would make
    // the window 170 wide, but it stops at 310.
    dragInWindow(*window, QPoint(368, 150), QPoint(-200, 0));
    EXPECT_TRUE(waitUntil([&] { return window->width() == 310; })) << window->width();
    EXPECT_EQ(window->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(window->height(), before.height());
}

// The colours and images of one theme, as the window shows them.
struct ThemeValues {
    // The export and add buttons stand for the bottom and top bars; expectTheme checks their
    // neighbours against the same schemes.
    QColor calculatorBackground;
    zaltapp::ImageButtonColorScheme bottomScheme;
    zaltapp::ImageButtonColorScheme topScheme;
    QColor title, message, total, totalOver, totalOverBackground, totalClicked;
};

ThemeValues shownTheme(const MainWindow &window)
{
    return {window.calculatorView()->backgroundColor(),
            *window.exportButton()->colorScheme(),
            *window.addButton()->colorScheme(),
            window.titleTextField()->palette().color(QPalette::WindowText),
            window.messageTextField()->palette().color(QPalette::WindowText),
            window.totalResultView()->textColor(),
            window.totalResultView()->overTextColor(),
            window.totalResultView()->overBackgroundColor(),
            window.totalResultView()->clickedBackgroundColor()};
}

void expectTheme(const MainWindow &window, const ThemeValues &expected)
{
    const ThemeValues shown = shownTheme(window);
    EXPECT_EQ(shown.calculatorBackground, expected.calculatorBackground);
    // The content view must share the editor's background colour, or a border would show around
    // the editor.
    EXPECT_EQ(window.contentView()->backgroundColor(), expected.calculatorBackground)
        << "no seam around the editor";
    EXPECT_TRUE(shown.bottomScheme == expected.bottomScheme);
    EXPECT_TRUE(*window.settingsButton()->colorScheme() == expected.bottomScheme);
    EXPECT_TRUE(shown.topScheme == expected.topScheme);
    EXPECT_TRUE(*window.listButton()->colorScheme() == expected.topScheme);
    EXPECT_EQ(window.exportButton()->buttonSize(), MainWindow::bottomRegularButtonsSize);
    EXPECT_EQ(window.settingsButton()->buttonSize(), MainWindow::bottomRegularButtonsSize);
    EXPECT_EQ(window.addButton()->buttonSize(), MainWindow::topRegularButtonsSize);
    EXPECT_EQ(window.listButton()->buttonSize(), MainWindow::topRegularButtonsSize);
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.message, expected.message);
    EXPECT_EQ(shown.total, expected.total);
    EXPECT_EQ(shown.totalOver, expected.totalOver);
    EXPECT_EQ(shown.totalOverBackground, expected.totalOverBackground);
    EXPECT_EQ(shown.totalClicked, expected.totalClicked);
    // A null colour scheme on the close button means it keeps its own colours.
    EXPECT_FALSE(window.closeButton()->colorScheme()) << "the window buttons keep their own colours";
}

TEST_F(MainWindowTest, ThemesReplaceEveryColorOfTheOther)
{
    // The gray is the last entry of every scheme, in both themes.
    const QColor gray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    const ThemeValues light{Qt::white,
                            {QColor(0x94, 0x94, 0x94), Qt::black, Qt::black, gray},
                            {QColor(0x33, 0x33, 0x33), Qt::black, QColor(0x77, 0x77, 0x77), gray},
                            QColor(0x11, 0x11, 0x11),
                            QColor(0x75, 0x75, 0x75),
                            QColor(0x75, 0x75, 0x75),
                            QColor(0x06, 0x06, 0x06),
                            Qt::transparent,
                            QColor(0xEE, 0xEE, 0xEE)};
    // The night theme uses one scheme for the buttons of both bars.
    const zaltapp::ImageButtonColorScheme night{QColor(0x6C, 0x6C, 0x71), QColor(0xE0, 0xE0, 0xEE), Qt::white,
                                                gray};
    const ThemeValues dark{QColor(0x21, 0x22, 0x26),
                           night,
                           night,
                           QColor(0x89, 0x89, 0x8C),
                           QColor(0x8B, 0x8B, 0x85),
                           QColor(0x8B, 0x8B, 0x85),
                           QColor(0xF7, 0xF7, 0xF7),
                           Qt::transparent,
                           QColor(0x38, 0x38, 0x38)};

    {
        SCOPED_TRACE("new window");
        expectTheme(*window, light);
    }
    // Switching back and forth proves that each theme sets every colour itself, rather than
    // relying on what a new window starts with.
    window->applyNightTheme();
    window->applyLightTheme();
    window->applyNightTheme();
    {
        SCOPED_TRACE("night, light, night");
        expectTheme(*window, dark);
    }
    window->applyLightTheme();
    {
        SCOPED_TRACE("back to light");
        expectTheme(*window, light);
    }
}

TEST_F(MainWindowTest, TheNightBackgroundShowsAroundTheEditor)
{
    window->applyNightTheme();
    // The image is rendered onto a transparent fill, so any part the window leaves unpainted keeps
    // alpha 0.
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window->contentView()->render(&image, QPoint(), QRegion(), {});
    // Both points lie outside the calculator view: x 10 is left of its start at 26, and y 345 is
    // inside the bottom bar, which starts at 325.
    EXPECT_EQ(image.pixelColor(10, 180), QColor(0x21, 0x22, 0x26)) << "left of the calculator view";
    EXPECT_EQ(image.pixelColor(185, 345), QColor(0x21, 0x22, 0x26)) << "in the bottom bar";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a rounded corner";
}

TEST_F(MainWindowTest, TheTotalLineLightsUpUnderThePointerAndWhileClicked)
{
    ASSERT_TRUE(showAndActivate(*window));
    zaltview::ResultView *total = window->totalResultView();
    total->setText(QStringLiteral("Total: 1,250"));
    processEvents();
    const QPoint center = centerInWindow(total);
    hoverBackground();
    QTest::mouseMove(window->windowHandle(), center);
    ASSERT_TRUE(
        waitUntil([&] { return total->mouseState().testFlag(zaltview::ResultViewMouseStateFlag::Over); }));
    QImage image(total->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The render happens while the pointer is over the total line, so it shows the hover look.
    total->render(&image, QPoint(), QRegion(), {});
    // Clear background under the pointer: only the text is painted, in the active colour.
    bool activeText = false;
    // Only fully opaque pixels are checked, so antialiased edges of the text don't count. 0x060606
    // is the light theme's text colour under the pointer.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255)
                activeText = activeText || pixel == QColor(0x06, 0x06, 0x06);
        }
    }
    EXPECT_TRUE(activeText);
    // Left of the text, inside the reach of the rounded background.
    const QPoint besideText(5, total->height() / 2);
    // x 5 lies left of the text but within the reach of the rounded background, so it stays clear
    // under the pointer.
    EXPECT_EQ(qAlpha(image.pixel(besideText)), 0);

    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, center);
    image.fill(Qt::transparent);
    total->render(&image, QPoint(), QRegion(), {});
    // While the button is pressed, the same spot shows the light theme's clicked background.
    EXPECT_EQ(image.pixelColor(besideText), QColor(0xEE, 0xEE, 0xEE));
    // The button is released, so the press doesn't carry into the next test.
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, center);
}

TEST_F(MainWindowTest, ReportsWhetherItIsVisibleOnScreen)
{
    int changes = 0;
    // Each change of visibility on screen emits occlusionStateChanged once.
    QObject::connect(window.get(), &MainWindow::occlusionStateChanged, [&] { ++changes; });
    EXPECT_FALSE(window->isVisibleOnScreen());
    ASSERT_TRUE(showAndActivate(*window));
    EXPECT_TRUE(waitUntil([&] { return window->isVisibleOnScreen(); }));
    // Showing gives 1 change, minimising 2, restoring 3 and hiding 4.
    EXPECT_EQ(changes, 1);
    window->showMinimized();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisibleOnScreen(); }));
    EXPECT_EQ(changes, 2);
    window->showNormal();
    EXPECT_TRUE(waitUntil([&] { return window->isVisibleOnScreen(); }));
    window->hide();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisibleOnScreen(); }));
    EXPECT_EQ(changes, 4);
}

} // namespace
