// One result label and the results column: hover and press states, clicks, sizes, placement,
// clipping, the shared size cache and the clipboard item a click writes.
#include "ZaltView/ResultView.h"

#include "ViewTestSupport.h"

#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/ResultViewController.h"

#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace zaltview;

namespace {

// Each delegate call is recorded by name in the order it arrives, so a test can compare the whole
// sequence of enter, click and exit.
class RecordingResultDelegate final : public ResultViewDelegate {
public:
    void resultViewClicked(ResultView *) override { events.append(QStringLiteral("click")); }
    void resultViewMouseEnter(ResultView *) override { events.append(QStringLiteral("enter")); }
    void resultViewMouseExit(ResultView *) override { events.append(QStringLiteral("exit")); }
    QStringList events;
};

// A button is shown as held only on a press. A release and a move both report no buttons held, and
// a move is sent with no button.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF position, Qt::MouseButton button = Qt::NoButton)
{
    // Qt reports the buttons held after the event, which is why a release lists none.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The same point is given as both the local and the scene position. Only the global position is
// mapped through the widget.
void sendEnter(QWidget *widget, QPointF position)
{
    QEnterEvent event(position, position, widget->mapToGlobal(position));
    QCoreApplication::sendEvent(widget, &event);
}

// A bare leave event carries no position.
void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The fixture gives one view in a 300 by 100 window, placed at (50, 10) and sized to its size
// hint, with its baseline at 20 and a delegate that records events.
class ResultViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        window.resize(300, 100);
        view = new ResultView(&window);
        view->setDelegate(&delegate);
        view->setText(QStringLiteral("12,345"));
        view->setBaselineY(20);
        view->setGeometry(QRect(QPoint(50, 10), view->sizeHint()));
        window.show();
        // Events are processed after the window is shown, so that the show and the geometry take
        // effect before a test sends its events.
        zalttest::processEvents();
    }

    // The text box with zero padding is the area that hover and clicks are judged against; the
    // padding around it does not count.
    QPointF textCenter() const { return view->rectAroundTextWithPadding({0, 0}).center(); }
    bool over() const { return view->mouseState().testFlag(ResultViewMouseStateFlag::Over); }
    bool clicked() const { return view->mouseState().testFlag(ResultViewMouseStateFlag::Clicked); }

    // Members are built in the order they are declared, so the application exists before the
    // QWidget below is constructed.
    QApplication *app = zalttest::application(); // before any widget
    QWidget window;
    ResultView *view = nullptr;
    RecordingResultDelegate delegate;
};

} // namespace

// The whole sequence: the enter sets Over and shows the pointing hand, the press adds Clicked, the
// release inside the text clears Clicked and reports the click, and the leave clears everything
// and reports the exit.
TEST_F(ResultViewTest, HoverPressAndReleaseReportAClick)
{
    sendEnter(view, textCenter());
    EXPECT_TRUE(over());
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    sendMouse(view, QEvent::MouseButtonPress, textCenter(), Qt::LeftButton);
    EXPECT_TRUE(over() && clicked());
    sendMouse(view, QEvent::MouseButtonRelease, textCenter(), Qt::LeftButton);
    EXPECT_TRUE(over());
    EXPECT_FALSE(clicked());
    sendLeave(view);
    EXPECT_EQ(view->mouseState(), ResultViewMouseState());
    EXPECT_EQ(delegate.events, (QStringList{"enter", "click", "exit"}));
}

// The point (2, 2) is inside the view but outside the bare text box.
TEST_F(ResultViewTest, PressingOnThePaddingShowsNothingAndReportsNoClick)
{
    const QPointF padding(2, 2); // inside the view, outside the bare text box
    sendEnter(view, padding);
    EXPECT_FALSE(over());
    sendMouse(view, QEvent::MouseButtonPress, padding, Qt::LeftButton);
    // A press there still sets Clicked by itself, without Over.
    EXPECT_EQ(view->mouseState(), ResultViewMouseState(ResultViewMouseStateFlag::Clicked));
    sendMouse(view, QEvent::MouseButtonRelease, padding, Qt::LeftButton);
    // Without a hover, neither the enter nor the click is reported.
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(ResultViewTest, AReleaseAfterLeavingTheTextIsNoClickUnlessThePointerCameBack)
{
    sendEnter(view, textCenter());
    sendMouse(view, QEvent::MouseButtonPress, textCenter(), Qt::LeftButton);
    // The button is held: moves come to the view wherever the pointer is.
    sendMouse(view, QEvent::MouseMove, QPointF(-20, -20));
    // Moving off the text clears Over but keeps Clicked while the button is down, and the delegate
    // hears an exit.
    EXPECT_EQ(view->mouseState(), ResultViewMouseState(ResultViewMouseStateFlag::Clicked));
    // A release away from the text reports no click.
    sendMouse(view, QEvent::MouseButtonRelease, QPointF(-20, -20), Qt::LeftButton);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit"}));

    delegate.events.clear();
    // A move onto the text, with no enter event, counts as an enter.
    sendMouse(view, QEvent::MouseMove, textCenter());
    sendMouse(view, QEvent::MouseButtonPress, textCenter(), Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPointF(-20, -20));
    // Coming back while the button is still held brings Over back, so the release that follows
    // counts as a click.
    sendMouse(view, QEvent::MouseMove, textCenter());
    EXPECT_TRUE(over() && clicked());
    sendMouse(view, QEvent::MouseButtonRelease, textCenter(), Qt::LeftButton);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit", "enter", "click"}));
}

// Every hover the delegate hears of ends with an exit it hears of too, also one that no leave ends:
// a new text, a reset once the pointer is elsewhere, the owner ending it.
TEST_F(ResultViewTest, TheSameTextKeepsTheHoverAndANewTextEndsIt)
{
    sendEnter(view, textCenter());
    // Setting the same text again keeps the hover.
    view->setText(QStringLiteral("12,345"));
    EXPECT_TRUE(over());
    // A new text ends the hover and reports the exit at once.
    view->setText(QStringLiteral("7"));
    EXPECT_EQ(view->mouseState(), ResultViewMouseState());
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit"}));
    // Ended, a leave reports nothing more.
    sendLeave(view);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit"}));
}

TEST_F(ResultViewTest, ResettingEndsAHoverThePointerHasLeftWithoutALeave)
{
    sendEnter(view, textCenter());
    // resetState checks where the real pointer is, so the pointer is moved onto the text first and
    // the hover holds.
    QCursor::setPos(view->mapToGlobal(textCenter()).toPoint());
    view->resetState();
    EXPECT_TRUE(over());

    // With the pointer moved to a point in the window away from the view, the reset ends the hover
    // and reports an exit.
    QCursor::setPos(window.mapToGlobal(QPoint(290, 90)));
    view->resetState();
    EXPECT_EQ(view->mouseState(), ResultViewMouseState());
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit"}));

    sendEnter(view, textCenter());
    // Calling endHover twice reports only one exit, because a hover that has already ended has
    // nothing left to report.
    view->endHover();
    view->endHover();
    EXPECT_FALSE(over());
    EXPECT_EQ(delegate.events, (QStringList{"enter", "exit", "enter", "exit"}));
}

TEST_F(ResultViewTest, AnAbsentTextHasNoTextBoxAndCannotBeHovered)
{
    // With no text, the text size has zero width and the content width is just the padding on both
    // sides.
    view->setText(std::nullopt);
    EXPECT_EQ(view->textSize().width(), 0);
    EXPECT_EQ(view->intrinsicContentSize().width(), 2 * view->padding().width());
    // A point in the middle of the view is not a hover, because there is no text box to be over.
    sendEnter(view, QPointF(view->width() * 0.5, 10));
    EXPECT_FALSE(over());
}

TEST_F(ResultViewTest, SizesComeFromTheTextThePaddingAndTheCache)
{
    const QSizeF text = view->textSize();
    // The content size is the text size plus 20 across and 8 down, so the padding here is 10 by 4
    // on each side.
    EXPECT_EQ(view->intrinsicContentSize(), QSizeF(text.width() + 20, text.height() + 8));
    const QSizeF before = view->intrinsicContentSize();
    // A prefix does not change the content size, because the content size comes from the text
    // alone.
    view->setPrefix(QStringLiteral("Total: "));
    EXPECT_EQ(view->intrinsicContentSize(), before);

    // The cache is keyed by text alone: a bigger font keeps the old size until the cache is emptied.
    QFont big = view->textFont();
    big.setPixelSize(30);
    view->setTextFont(big);
    EXPECT_EQ(view->textSize(), text);
    // Emptying the cache makes the view measure the text again in the bigger font.
    view->textSizeCache()->clear();
    EXPECT_GT(view->textSize().width(), text.width());
}

TEST_F(ResultViewTest, TheTextBoxIsCenteredOnTheMiddleOfTheCapitals)
{
    // With zero padding, the box is exactly the text size. It is centred across the view and, down
    // the view, half a cap height above the baseline at 20.
    const QRectF box = view->rectAroundTextWithPadding({0, 0});
    EXPECT_DOUBLE_EQ(box.center().x(), view->width() * 0.5);
    EXPECT_DOUBLE_EQ(box.center().y(), 20 - QFontMetricsF(view->textFont()).capHeight() * 0.5);
    EXPECT_EQ(box.size(), view->textSize());
    // Padding is added on both sides: {6, 1} makes the box 12 wider and 2 taller.
    EXPECT_EQ(view->rectAroundTextWithPadding({6, 1}).size(), view->textSize() + QSizeF(12, 2));
}

TEST_F(ResultViewTest, DrawsTheHoverBackgroundOnlyInsideTheClip)
{
    // Pure green marks the hover and pure red marks the press, so a single matching pixel proves
    // that the background was drawn.
    view->setOverBackgroundColor(QColor(0, 0xFF, 0));
    view->setClickedBackgroundColor(QColor(0xFF, 0, 0));
    const auto grabbed = [this] { return view->grab().toImage(); };
    // Scans the columns from fromX up to, but not including, toX, over every row of the image.
    const auto contains = [](const QImage &image, const QColor &color, int fromX, int toX) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    };
    const int w = view->width();
    EXPECT_FALSE(contains(grabbed(), QColor(0, 0xFF, 0), 0, w));
    sendEnter(view, textCenter());
    EXPECT_TRUE(contains(grabbed(), QColor(0, 0xFF, 0), 0, w));
    sendMouse(view, QEvent::MouseButtonPress, textCenter(), Qt::LeftButton);
    EXPECT_TRUE(contains(grabbed(), QColor(0xFF, 0, 0), 0, w));
    sendMouse(view, QEvent::MouseButtonRelease, textCenter(), Qt::LeftButton);

    // Only the right half is left unclipped. After the release the view is still hovered, so green
    // must show in that half and nowhere in the left half.
    view->setClipRect(QRectF(w / 2, 0, w - w / 2, view->height()));
    const QImage clipped = grabbed();
    EXPECT_FALSE(contains(clipped, QColor(0, 0xFF, 0), 0, w / 2));
    EXPECT_TRUE(contains(clipped, QColor(0, 0xFF, 0), w / 2, w));
    EXPECT_TRUE(view->isClipped());
}

// ---- The results column ---------------------------------------------------------------------------

namespace {

// The clipboard is read inside the click callback, so the test sees what was on the clipboard at
// the moment the delegate heard of the click.
class RecordingControllerDelegate final : public ResultViewControllerDelegate {
public:
    void resultViewControllerResultClicked(ResultViewController *) override
    {
        events.append(QStringLiteral("click"));
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData()) {
            clipboardText = data->text();
            clipboardUnitValue = QString::fromUtf8(data->data(unitValuePasteboardType));
        }
    }
    void resultViewControllerResultMouseEnter(ResultViewController *) override
    {
        events.append(QStringLiteral("enter"));
    }
    void resultViewControllerResultMouseExited(ResultViewController *) override
    {
        events.append(QStringLiteral("exit"));
    }
    QStringList events;
    QString clipboardText;
    QString clipboardUnitValue;
};

// The fixture gives a controller over a shown 600 by 400 container, starting with three rows, with
// a delegate that records events.
class ResultViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        container.resize(600, 400);
        container.show();
        controller = std::make_unique<ResultViewController>(&container);
        controller->setDelegate(&delegate);
        controller->setResultViewCount(3);
    }

    // Gives the view of row i, which is null when that row has no view.
    ResultView *label(int i) const { return controller->resultView(i); }
    // Counts the ResultView children that would be visible in the container, adding one for each
    // true.
    int shownViews() const
    {
        int shown = 0;
        for (const ResultView *view : container.findChildren<ResultView *>())
            shown += view->isVisibleTo(&container);
        return shown;
    }

    QApplication *app = zalttest::application(); // before any widget
    QWidget container;
    std::unique_ptr<ResultViewController> controller;
    RecordingControllerDelegate delegate;
};

} // namespace

TEST_F(ResultViewControllerTest, ViewsAreAddedAndRemovedAtTheEndOnly)
{
    // Until the owner names the visible rows, every row has a view.
    const QList<ResultView *> first = controller->visibleResultViews();
    ASSERT_EQ(first.size(), 3);
    // Growing to five rows keeps the first three views and appends the new ones after them.
    controller->setResultViewCount(5);
    ASSERT_EQ(controller->resultViewCount(), 5);
    EXPECT_EQ(controller->visibleResultViews().mid(0, 3), first);
    // Every view belongs to the container, sends its events to the controller and shares the
    // controller's size cache.
    for (ResultView *view : controller->visibleResultViews()) {
        EXPECT_EQ(view->parentWidget(), &container);
        EXPECT_EQ(view->delegate(), controller.get());
        EXPECT_EQ(view->textSizeCache(), controller->textSizeCache());
    }
    // Shrinking removes views from the end and deletes them, leaving three children.
    controller->setResultViewCount(3);
    EXPECT_EQ(controller->visibleResultViews(), first);
    EXPECT_EQ(container.findChildren<ResultView *>().size(), 3);
    // A negative count is treated as zero, and no view is shown.
    controller->setResultViewCount(-1);
    EXPECT_EQ(controller->resultViewCount(), 0);
    EXPECT_EQ(shownViews(), 0);
}

TEST_F(ResultViewControllerTest, OnlyTheVisibleRowsOfAManyRowColumnHaveViews)
{
    // Named before the rows grow, so that the rows off screen never get a view.
    controller->setVisibleRange(10, 19);
    // The range is inclusive, 10 through 19, so ten views exist while all 100000 results are
    // stored.
    controller->setResultViewCount(100000);
    controller->setResult(QStringLiteral("last"), 99999);
    EXPECT_EQ(controller->visibleResultViews().size(), 10);
    EXPECT_EQ(controller->resultView(9), nullptr);
    EXPECT_EQ(controller->resultView(20), nullptr);
    ASSERT_NE(controller->resultView(10), nullptr);
    // A row with no view still keeps its result.
    EXPECT_EQ(controller->result(99999), QStringLiteral("last"));
    EXPECT_EQ(controller->results().size(), 100000);

    // A row keeps its view while it stays in view, and a result reaches the view of its row.
    ResultView *kept = controller->resultView(15);
    controller->setVisibleRange(12, 21);
    EXPECT_EQ(controller->resultView(15), kept);
    controller->setResult(QStringLiteral("21"), 21);
    EXPECT_EQ(controller->resultView(21)->text(), QStringLiteral("21"));

    // Scrolling through many rows reuses a handful of views.
    for (int top = 0; top < 5000; top += 3)
        controller->setVisibleRange(top, top + 9);
    EXPECT_LE(container.findChildren<ResultView *>().size(), 32);
    EXPECT_EQ(shownViews(), 10);
    // A range past the last row is cut at row 99999, leaving the five rows 99995 to 99999.
    controller->setVisibleRange(99995, 100010);
    EXPECT_EQ(controller->visibleResultViews().size(), 5);
    EXPECT_EQ(controller->resultView(99999)->text(), QStringLiteral("last"));
}

// A view reused for another row must not carry over the hover of the row it served before.
TEST_F(ResultViewControllerTest, AViewServingAnotherRowComesWithoutTheOldRowsHover)
{
    controller->setResultViewCount(40);
    for (int i = 0; i < 40; ++i)
        controller->setResult(QStringLiteral("7"), i);
    controller->setVisibleRange(0, 4);
    ResultView *view = label(2);
    const QPointF center = view->rectAroundTextWithPadding({0, 0}).center();
    sendEnter(view, center);
    ASSERT_TRUE(view->mouseState().testFlag(ResultViewMouseStateFlag::Over));
    // Rows 20 to 24 share no row with 0 to 4, so every view shown here serves a new row.
    controller->setVisibleRange(20, 24);
    for (const ResultView *shown : controller->visibleResultViews())
        EXPECT_EQ(shown->mouseState(), ResultViewMouseState());
}

// The view stands at the right margin of 10, rounded: x = round(600 - 10 - width) and y =
// round(57.3 - height/2 - capHeight/2). Its baselineY takes up the rounding, so y plus baselineY
// lands exactly on 57.3.
TEST_F(ResultViewControllerTest, PlacesAViewOnItsBaselineAtTheRightMargin)
{
    controller->setBaseline(1, 57.3);
    controller->setResult(QStringLiteral("42 kg"), 1);
    const ResultView *view = label(1);
    const QSizeF size = view->intrinsicContentSize();
    const qreal capHeight = QFontMetricsF(controller->font()).capHeight();
    EXPECT_EQ(view->x(), std::round(600 - 10 - size.width()));
    EXPECT_EQ(view->y(), std::round(57.3 - size.height() * 0.5 - capHeight * 0.5));
    EXPECT_DOUBLE_EQ(view->y() + view->baselineY(), 57.3);
    EXPECT_FALSE(view->isClipped());

    // Without a recorded baseline a view stands as if the baseline were at 0.
    controller->setResult(QStringLiteral("1"), 2);
    EXPECT_DOUBLE_EQ(label(2)->y() + label(2)->baselineY(), 0);
}

// A result too wide for the pane is never cut where the pane ends, which would read as another
// number: it shows its short form, or, where even that is too wide, as much as fits with "…" where
// the rest is missing. It is still the whole result that a click copies.
TEST_F(ResultViewControllerTest, AResultWiderThanThePaneShowsItsShortFormOrAnElidedText)
{
    // A regular form with its short form, and a longer text that has no short form. The ellipsis
    // character is the "…" mark that shows where text was cut.
    const QString wide = QStringLiteral("511,111,111,111,111,111,111");
    const QString wideShort = QStringLiteral("5.111E20");
    const QString plain = QStringLiteral("123,456,789,012,345,678,901,234,567,890");
    const QChar ellipsis(0x2026);
    enum class Shown { whole, shortForm, elided, nothing };
    const struct {
        const char *name;
        qreal paneWidth;
        RowResult result;
        Shown shown;
    } rows[] = {
        {"fits", 200, {QStringLiteral("1,234"), QStringLiteral("1,234")}, Shown::whole},
        {"too wide, with a short form", 200, {wide, wideShort}, Shown::shortForm},
        {"too wide, without a short form", 200, {plain, QString()}, Shown::elided},
        {"its short form too wide as well", 60, {wide, wideShort}, Shown::elided},
        {"a pane too narrow for anything", 12, {wide, wideShort}, Shown::nothing},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Setting "0" first changes the result, so each row is laid out again; setting the same
        // text again would not do that.
        controller->setResultPaneWidth(row.paneWidth);
        controller->setResultRightMargin(10);
        controller->setResult(QStringLiteral("0"), 0);
        controller->setResult(row.result, 0);
        const ResultView *view = label(0);
        // The view and the controller keep the whole regular text, and no clip rectangle is used
        // for this: shortening is done by the shown text alone.
        EXPECT_EQ(view->text(), row.result.regular);
        EXPECT_EQ(controller->result(0), row.result.regular);
        EXPECT_EQ(view->clipRect(), QRectF());
        // No shown text means the whole regular text is drawn.
        const QString drawn = view->shownText().value_or(row.result.regular);
        // The text that was cut: the short form if there is one, otherwise the regular text.
        const QString &form = row.result.shortForm.isEmpty() ? row.result.regular : row.result.shortForm;
        switch (row.shown) {
        case Shown::whole:
            EXPECT_FALSE(view->shownText().has_value());
            break;
        case Shown::shortForm:
            EXPECT_EQ(drawn, wideShort);
            break;
        case Shown::elided:
            // Cut at its start and marked there; what stays is the form's own end.
            ASSERT_TRUE(drawn.startsWith(ellipsis)) << drawn.toStdString();
            EXPECT_GT(drawn.size(), 1);
            EXPECT_TRUE(form.endsWith(drawn.mid(1))) << drawn.toStdString();
            break;
        case Shown::nothing:
            // Not even "…" fits: nothing rather than a part.
            EXPECT_TRUE(drawn.isEmpty()) << drawn.toStdString();
            break;
        }
        // Any row that is not shown whole is reported as clipped, and its tooltip gives the whole
        // result.
        EXPECT_EQ(controller->hasClippedResults(), row.shown != Shown::whole);
        EXPECT_EQ(view->toolTip(), row.shown == Shown::whole ? QString() : row.result.regular);
        // Nothing drawn reaches left of the pane.
        if (!drawn.isEmpty()) {
            // One pixel of slack allows for the rounding of the view's position.
            EXPECT_GE(view->x() + view->padding().width(), 600 - row.paneWidth - 1);
        }
    }

    // Room again: the whole result, and nothing shortened in the column.
    controller->setResultPaneWidth(600);
    EXPECT_FALSE(label(0)->shownText().has_value());
    EXPECT_FALSE(controller->hasClippedResults());

    // A click copies the whole result, whatever is shown.
    controller->setResultPaneWidth(200);
    ASSERT_EQ(label(0)->shownText(), wideShort);
    ResultView *view = label(0);
    const QPointF center = view->rectAroundTextWithPadding({0, 0}).center();
    sendEnter(view, center);
    sendMouse(view, QEvent::MouseButtonPress, center, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, center, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), wide);
}

// A result given as a text alone keeps its short form while the text is the same.
TEST_F(ResultViewControllerTest, AShortFormStaysWithItsText)
{
    controller->setResultPaneWidth(150);
    const QString wide = QStringLiteral("511,111,111,111,111,111,111");
    // A result given with its short form, then given again as text alone, keeps its short form
    // because the text is the same.
    controller->setResult({wide, QStringLiteral("5.111E20")}, 0);
    controller->setResult(wide, 0);
    EXPECT_EQ(controller->rowResults().at(0).shortForm, QStringLiteral("5.111E20"));
    EXPECT_EQ(label(0)->shownText(), QStringLiteral("5.111E20"));
    // A different text drops the short form, so the wide text is cut with the ellipsis instead.
    controller->setResult(QStringLiteral("611,111,111,111,111,111,111"), 0);
    EXPECT_TRUE(controller->rowResults().at(0).shortForm.isEmpty());
    EXPECT_TRUE(label(0)->shownText().value_or(QString()).startsWith(QChar(0x2026)));
}

TEST_F(ResultViewControllerTest, SettingTheSameTextDoesNotLayTheViewOutAgain)
{
    controller->setResult(QStringLiteral("5"), 0);
    const QPoint placed = label(0)->pos();
    // The view is moved by hand to see whether setting the result lays it out again.
    label(0)->move(placed + QPoint(4, 4));
    controller->setResult(QStringLiteral("5"), 0);
    EXPECT_EQ(label(0)->pos(), placed + QPoint(4, 4));
    controller->setResult(QStringLiteral("6"), 0);
    EXPECT_EQ(label(0)->pos(), placed);
    // Row 3 is past the three rows, so the result is dropped and the list keeps its length.
    controller->setResult(QStringLiteral("x"), 3); // no such view
    EXPECT_EQ(controller->results(), (QStringList{"6", "", ""}));
}

TEST_F(ResultViewControllerTest, AnIndexOutsideTheViewsIsLoggedAndHasNoResult)
{
    controller->setResultViewCount(5);
    controller->setResult(QStringLiteral("3"), 4);
    // Captures the messages of the zalt.view log category from here on.
    zalttest::LogCapture log("zalt.view");
    // An index out of range gives no result and logs one line; an index in range with no result
    // gives an empty string.
    EXPECT_EQ(controller->result(7), std::nullopt);
    EXPECT_EQ(controller->result(-1), std::nullopt);
    EXPECT_EQ(log.lines(),
              (QStringList{"Result view index out of bounds: 7", "Result view index out of bounds: -1"}));
    EXPECT_EQ(controller->result(4), QStringLiteral("3"));
    EXPECT_EQ(controller->result(0), QString());
}

TEST_F(ResultViewControllerTest, AClickPutsTheResultOnTheClipboardBeforeTheDelegateHears)
{
    // Earlier text shows that the click replaces what was on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    controller->setResult(QStringLiteral("1,234.5 kg"), 0);
    ResultView *view = label(0);
    const QPointF center = view->rectAroundTextWithPadding({0, 0}).center();
    sendEnter(view, center);
    sendMouse(view, QEvent::MouseButtonPress, center, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, center, Qt::LeftButton);
    sendLeave(view);
    EXPECT_EQ(delegate.events, (QStringList{"enter", "click", "exit"}));
    EXPECT_EQ(delegate.clipboardText, QStringLiteral("1,234.5 kg"));
    // The unit-value type carries the result text just as it is shown.
    EXPECT_EQ(delegate.clipboardUnitValue, QStringLiteral("1,234.5 kg"));

    // Without a delegate the click still copies.
    controller->setDelegate(nullptr);
    controller->setResult(QStringLiteral("9"), 1);
    const QPointF second = label(1)->rectAroundTextWithPadding({0, 0}).center();
    sendEnter(label(1), second);
    sendMouse(label(1), QEvent::MouseButtonPress, second, Qt::LeftButton);
    sendMouse(label(1), QEvent::MouseButtonRelease, second, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9"));
}

TEST_F(ResultViewControllerTest, OnlyADifferentFontEmptiesTheSharedCache)
{
    controller->setResult(QStringLiteral("100"), 0);
    controller->setResult(QStringLiteral("100"), 1);
    const qsizetype measured = controller->textSizeCache()->size();
    ASSERT_GT(measured, 0);
    const qreal before = label(0)->width();

    // An equal font leaves the cache as it was.
    controller->setFont(QFont(controller->font()));
    EXPECT_EQ(controller->textSizeCache()->size(), measured);

    QFont bigger = controller->font();
    bigger.setPixelSize(bigger.pixelSize() * 2);
    // A bigger font reaches every view and widens it, so the cache has been emptied and the text
    // measured again.
    controller->setFont(bigger);
    EXPECT_EQ(label(0)->textFont(), bigger);
    EXPECT_EQ(label(1)->textFont(), bigger);
    EXPECT_GT(label(0)->width(), before);
}

TEST_F(ResultViewControllerTest, StyleChangesWaitWhileUpdatesAreOff)
{
    // While updates are off, style changes are held back from the views.
    controller->setViewUpdatesEnabled(false);
    controller->setTextColor(QColor(1, 2, 3));
    controller->setResultViewOverBackgroundRadius(2);
    EXPECT_NE(label(0)->textColor(), QColor(1, 2, 3));
    EXPECT_NE(label(0)->overBackgroundRadius(), 2);
    // An update call with true applies the held style even while updates stay off.
    controller->updateResultViews(true);
    EXPECT_EQ(label(0)->textColor(), QColor(1, 2, 3));

    controller->setOverTextColor(QColor(4, 5, 6));
    EXPECT_NE(label(1)->overTextColor(), QColor(4, 5, 6));
    controller->setViewUpdatesEnabled(true);
    // Turning updates on and then updating applies the over color, and by then the radius has
    // reached the views as well.
    controller->updateResultViews(false);
    EXPECT_EQ(label(1)->overTextColor(), QColor(4, 5, 6));
    EXPECT_EQ(label(1)->overBackgroundRadius(), 2);

    // New views are styled like the others.
    controller->setResultViewPadding({3, 2});
    controller->setResultViewCount(4);
    EXPECT_EQ(label(3)->padding(), QSizeF(3, 2));
    EXPECT_EQ(label(3)->overTextColor(), QColor(4, 5, 6));
}
