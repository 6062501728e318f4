/*
 * Tests MainWindowController against a real MainWindow. SetUp builds a window and an export menu
 * and links the controller, the window and its calculator view to one another. Each test then
 * drives the controller in one of two ways: directly through its delegate methods, or through a
 * ZaltViewController whose engine calculates on a worker. Results are read from what the window
 * shows (the total line, the bottom-bar message and their target alphas), from the system
 * clipboard, and from the events a RecordingControllerDelegate records. Engine answers and timed
 * messages arrive through the event loop, so many checks poll with waitUntil.
 */
#include "MainWindowController.h"

#include "ImageButton.h"
#include "MainWindowTestSupport.h"
#include "UnclickableTextField.h"
#include "ViewAlpha.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/FormattedValue.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "support/TempFolder.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>

namespace {

using namespace apptest;
using zaltapp::MainWindowController;
using zaltapp::targetAlphaValue;

// The members are destroyed in reverse order of declaration: the window goes first, then the
// controller, then the menu and the delegate. So the controller outlives the window that points at
// it, and the menu and delegate outlive the controller that points at them.
class MainWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before anything else so that an application object exists before the first
        // widget or QMenu is created.
        application();
        exportMenu = std::make_unique<QMenu>();
        window = makeMainWindow();
        // Wired as the composition root wires it.
        controller.setWindow(window.get());
        // The links run both ways. The controller writes into the window, the menu and the
        // delegate, while the window and its calculator view call back into the controller about
        // clicks, pointer moves and results.
        controller.setExportMenu(exportMenu.get());
        controller.setDelegate(&delegate);
        window->setCustomDelegate(&controller);
        window->calculatorView()->setResultDelegate(&controller);
        // The entries give the export menu something to show when the export button pops it up.
        exportMenu->setTitle(QStringLiteral("Export Menu"));
        exportMenu->addAction(QStringLiteral("Export"));
        exportMenu->addAction(QStringLiteral("Copy to Clipboard"));
        exportMenu->addAction(QStringLiteral("Print"));
    }

    void TearDown() override
    {
        // A popup left open by a test would otherwise still be on screen when the next test
        // starts.
        exportMenu->hide();
        // The view and the window are unhooked from the controller so that no callback reaches it
        // while the fixture is being taken down.
        window->calculatorView()->setResultDelegate(nullptr);
        window->setCustomDelegate(nullptr);
    }

    // The window's calculator calculated as the program's is: by an engine on its worker, through
    // `viewController`, which reports to this controller.
    zaltview::CalculatorView *calculateThrough(zaltbridge::ZaltViewController &viewController)
    {
        // Each call makes its own engine, which viewController shares. Tests that use this detach
        // the calculator view from viewController before that local goes out of scope.
        auto engine = std::make_shared<zalt::ZaltEngine>();
        engine->buildZaltWorker(true, std::nullopt);
        viewController.setZaltEngine(engine);
        viewController.setCalculatorView(window->calculatorView());
        viewController.setDelegate(&controller);
        return window->calculatorView();
    }

    // A nullopt argument gives a grand total that has no display string, which is different from a
    // context with no grand total at all.
    static zalt::ContextPtr contextWithTotal(const std::optional<QString> &regular)
    {
        auto context = std::make_shared<zalt::Context>();
        context->setGrandTotalFormatted(zalt::FormattedValue(regular));
        return context;
    }

    // The available geometry leaves out the space the system reserves, so the placement
    // expectations are measured against the part a window may use.
    QRect visibleArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    RecordingControllerDelegate delegate;
    std::unique_ptr<QMenu> exportMenu;
    MainWindowController controller;
    std::unique_ptr<zaltapp::MainWindow> window;
};

TEST_F(MainWindowControllerTest, TheTotalLineShowsTheGrandTotalWithItsLabel)
{
    // No view controller is passed, so the total line depends only on the context. The shown text
    // is the display string with "Total: " put in front.
    controller.zaltViewControllerDidCalculate(nullptr, contextWithTotal(QStringLiteral("1,250")));
    EXPECT_EQ(window->totalText(), QStringLiteral("Total: 1,250"));
    EXPECT_EQ(window->totalResultView()->text(), QStringLiteral("Total: 1,250"));

    const struct {
        const char *name;
        zalt::ContextPtr context;
    } empties[] = {
        {"no grand total", std::make_shared<zalt::Context>()},
        {"a grand total without a display string", contextWithTotal(std::nullopt)},
        {"an empty display string", contextWithTotal(QString())},
    };
    for (const auto &row : empties) {
        SCOPED_TRACE(row.name);
        // Each row first puts up a total, so an empty case has to clear a line that is showing
        // something rather than leave an empty line as it was.
        controller.updateTotal(*contextWithTotal(QStringLiteral("7")));
        controller.updateTotal(*row.context);
        EXPECT_EQ(window->totalText(), QString());
        EXPECT_EQ(window->totalResultView()->text(), QString());
    }
}

TEST_F(MainWindowControllerTest, EveryCalculationOfTheEditorWritesTheTotalLine)
{
    zaltbridge::ZaltViewController viewController;
    calculateThrough(viewController);
    controller.setZaltViewController(&viewController);

    // The engine calculates on its worker, so the line is polled. 1000 plus 250 gives 1,250 with a
    // group separator.
    window->calculatorView()->setText(QStringLiteral("1000\n250"));
    EXPECT_TRUE(waitUntil([&] { return window->totalText() == QLatin1String("Total: 1,250"); }))
        << window->totalText().value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_EQ(window->totalResultView()->text(), window->totalText());

    // Text that yields no grand total must clear the line, not leave "Total: 1,250" standing.
    window->calculatorView()->setText(QStringLiteral("# notes only"));
    EXPECT_TRUE(waitUntil([&] { return window->totalText() == QString(); }));
    // The calculator view is detached before the local viewController is destroyed at the end of
    // the test.
    viewController.setCalculatorView(nullptr);
}

TEST_F(MainWindowControllerTest, ClickingTheTotalLineCopiesTheWholeLineInBothFlavours)
{
    ASSERT_TRUE(showAndActivate(*window));
    controller.updateTotal(*contextWithTotal(QStringLiteral("1,250")));
    processEvents();
    // The clipboard is seeded with other text, so the checks below prove that the click wrote to
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    const QPoint center = centerInWindow(window->totalResultView());
    // The pointer goes to the background first, so the move onto the total is a real move even if
    // the pointer already rests there.
    QTest::mouseMove(window->windowHandle(), QPoint(15, 150));
    QTest::mouseMove(window->windowHandle(), center);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, center);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("Total: 1,250"));
    // The app's own pasteboard type carries the same whole line, label included.
    EXPECT_EQ(QString::fromUtf8(data->data(zaltview::unitValuePasteboardType)),
              QStringLiteral("Total: 1,250"));

    // Pasting the copied line into the editor inserts it as it was shown.
    window->calculatorView()->setText(QString());
    // The paste goes to the text view that has focus, which is why focus is set first.
    window->calculatorView()->setFocus();
    window->calculatorView()->textView()->paste();
    EXPECT_EQ(window->calculatorView()->text(), QStringLiteral("Total: 1,250"));
}

TEST_F(MainWindowControllerTest, ResultsShowClickToCopyThenResultCopied)
{
    controller.calculatorViewResultViewEntered(window->calculatorView());
    EXPECT_EQ(window->messageTextField()->text(), QStringLiteral("Click to copy"));
    // The hint and the total share the bottom bar: entering a result drives the message to full
    // alpha and the total to zero.
    EXPECT_EQ(targetAlphaValue(window->messageTextField()), 1.0);
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 0.0);

    controller.calculatorViewResultViewClicked(window->calculatorView());
    EXPECT_EQ(window->messageTextField()->text(), QStringLiteral("Result copied"));
    // Only the exit ends the hint: after a click the hint stays until the pointer leaves.
    EXPECT_EQ(targetAlphaValue(window->messageTextField()), 1.0) << "no timer ends the hint";

    controller.calculatorViewResultViewExited(window->calculatorView());
    EXPECT_EQ(targetAlphaValue(window->messageTextField()), 0.0);
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);
}

TEST_F(MainWindowControllerTest, PointingAtAResultOfTheEditorShowsTheHint)
{
    ASSERT_TRUE(showAndActivate(*window));
    zaltview::CalculatorView *calculator = window->calculatorView();
    calculator->setText(QStringLiteral("2 + 2"));
    // Results are set directly, with no engine, so the result views exist as soon as events are
    // processed.
    calculator->setResults({QStringLiteral("4")});
    processEvents();
    const QList<zaltview::ResultView *> results = calculator->findChildren<zaltview::ResultView *>();
    ASSERT_FALSE(results.isEmpty());
    zaltview::ResultView *result = results.first();
    ASSERT_TRUE(waitUntil([&] { return result->isVisible() && result->width() > 0; }));

    // QTest takes points in the window's coordinates, so the centre of the result is mapped up to
    // the window.
    const QPoint center = result->mapTo(window.get(), result->rect().center());
    QTest::mouseMove(window->windowHandle(), QPoint(15, 150));
    QTest::mouseMove(window->windowHandle(), center);
    EXPECT_TRUE(
        waitUntil([&] { return window->messageTextField()->text() == QLatin1String("Click to copy"); }));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, center);
    EXPECT_EQ(window->messageTextField()->text(), QStringLiteral("Result copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
}

// The check below shows that the click copied the result itself, "4", with no label added.
TEST_F(MainWindowControllerTest, CopyResultThatCopiesNothingSaysWhyInTheBottomBarForAWhile)
{
    zaltbridge::ZaltViewController viewController;
    zaltview::CalculatorView *calculator = calculateThrough(viewController);
    // A short duration lets the test wait only briefly for the message to end on its own.
    controller.setMessageDuration(std::chrono::milliseconds(50));
    calculator->setText(QStringLiteral("2 + 2"));
    ASSERT_TRUE(waitUntil([&] { return calculator->results() == QStringList{QStringLiteral("4")}; }));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // The engine answers when the event loop turns: the line changes again before its answer.
    calculator->setCursorLocation(5);
    // "2 + 2" has 5 characters, so location 5 is the end of the line. Inserting "0" gives "2 +
    // 20", and the copy is asked for before the engine answers. The "1" that follows makes "2 +
    // 201", so the answer no longer matches the line.
    calculator->insertText(QStringLiteral("0"));
    calculator->copyResult();
    calculator->insertText(QStringLiteral("1"));
    const QString message = QStringLiteral("Nothing copied: the line changed before its result was in");
    ASSERT_TRUE(waitUntil([&] { return window->messageTextField()->text() == message; }));
    EXPECT_EQ(targetAlphaValue(window->messageTextField()), 1.0);
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 0.0);
    // Nothing copied means the clipboard keeps what was there before.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // After the 50 ms message duration the message fades and the total comes back without any
    // pointer move.
    EXPECT_TRUE(waitUntil([&] { return targetAlphaValue(window->messageTextField()) == 0.0; }));
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);
    viewController.setCalculatorView(nullptr);
}

// The bottom bar shows the latest state: a Copy Result that copies replaces the message of one that
// copied nothing at once, says so for a while, and then gives the total back; a hint the pointer
// brings up meanwhile wins, and one it still holds comes back when a message ends.
TEST_F(MainWindowControllerTest, TheBottomBarShowsTheLatestCopyResultAtOnce)
{
    // This test drives the bottom bar through calculator->copyResult() and the controller's
    // pointer callbacks.
    zaltbridge::ZaltViewController viewController;
    zaltview::CalculatorView *calculator = calculateThrough(viewController);
    // 300 ms is long enough for the checks made between a message and its end.
    controller.setMessageDuration(std::chrono::milliseconds(300));
    // The first line, "rent", has no result, so its result is an empty string and copying there
    // copies nothing.
    calculator->setText(QStringLiteral("rent\n2 + 2"));
    ASSERT_TRUE(waitUntil([&] {
        return calculator->results() == QStringList{QString(), QStringLiteral("4")};
    }));
    // The lambda shows the message text while the message is fully shown; otherwise the bar is
    // taken to show the total.
    const auto shown = [&] {
        return targetAlphaValue(window->messageTextField()) == 1.0 ? window->messageTextField()->text()
                                                                   : QStringLiteral("the total");
    };

    // Location 2 lies inside "rent", the line with no result.
    calculator->setCursorLocation(2);
    calculator->copyResult();
    EXPECT_EQ(shown(), QStringLiteral("Nothing copied: this line has no result"));
    // The text "rent\n2 + 2" has 10 characters, so location 10 is the end of the second line,
    // whose result is "4".
    calculator->setCursorLocation(calculator->text().size());
    calculator->copyResult();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
    // No wait is needed here: the new message replaces the "no result" one at once.
    EXPECT_EQ(shown(), QStringLiteral("Result copied"));
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 0.0);
    EXPECT_TRUE(waitUntil([&] { return shown() == QLatin1String("the total"); }));
    EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);

    // The pointer onto a result after a message: the pointer's hint; off it, the total.
    calculator->setCursorLocation(2);
    // This puts up a "no result" message again before the pointer enters a result.
    calculator->copyResult();
    controller.calculatorViewResultViewEntered(calculator);
    EXPECT_EQ(shown(), QStringLiteral("Click to copy"));
    controller.calculatorViewResultViewExited(calculator);
    EXPECT_EQ(shown(), QStringLiteral("the total"));
    // A message while the pointer rests on a result: the message, then the hint again.
    controller.calculatorViewResultViewEntered(calculator);
    // This message comes while the pointer is still on the result; when it ends, the hint that the
    // pointer holds comes back.
    calculator->copyResult();
    EXPECT_EQ(shown(), QStringLiteral("Nothing copied: this line has no result"));
    EXPECT_TRUE(waitUntil([&] { return shown() == QLatin1String("Click to copy"); }));
    controller.calculatorViewResultViewExited(calculator);
    EXPECT_EQ(shown(), QStringLiteral("the total"));
    viewController.setCalculatorView(nullptr);
}

// "Click to copy" stands only while the pointer is over a result: whatever takes the result from
// under a resting pointer gives the total back.
TEST_F(MainWindowControllerTest, ClickToCopyNeverOutlivesTheResultUnderThePointer)
{
    // This test moves the real pointer with QCursor::setPos rather than sending QTest events to
    // the window.
    ASSERT_TRUE(showAndActivate(*window));
    zaltview::CalculatorView *calculator = window->calculatorView();
    const QString lines = QStringLiteral("2 + 2\n3 + 3\n4 + 4");
    const QStringList results{QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")};
    // The 200 wrapping lines are far taller than the window, so pasting them scrolls the first
    // result out of view.
    QString longLines;
    for (int line = 0; line < 200; ++line)
        longLines += QStringLiteral("\n%1 * 2 and a long line of words that wraps in the window").arg(line);
    const struct {
        const char *name;
        std::function<void()> takeAway;
    } rows[] = {
        {"its result changes",
         [&] {
             calculator->setResults({QStringLiteral("5"), results[1], results[2]});
         }},
        {"a new calculation empties the text", [&] { calculator->setText(QString()); }},
        {"a long paste scrolls it away",
         [&] {
             calculator->setCursorLocation(calculator->text().size());
             calculator->insertText(longLines);
             processEvents();
         }},
        {"the window is resized", [&] { window->resize(700, 120); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same size, text and results, because the row before may have
        // resized the window or replaced the text.
        window->resize(420, 360);
        calculator->setText(lines);
        calculator->setResults(results);
        processEvents();
        // The first line's result view is kept, to tell later whether the same view is still under
        // the pointer.
        zaltview::ResultView *result = calculator->resultViewController()->resultView(0);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(waitUntil([&] { return result->isVisible() && result->width() > 0; }));
        // The pointer moves to the background first, so the move onto the result is a real move.
        QCursor::setPos(window->mapToGlobal(QPoint(15, 150)));
        // The pointer aims at the centre of the result's text area, not of the whole view.
        QCursor::setPos(result->mapToGlobal(result->rectAroundTextWithPadding({0, 0}).center().toPoint()));
        ASSERT_TRUE(waitUntil([&] { return targetAlphaValue(window->messageTextField()) == 1.0; }));
        EXPECT_EQ(window->messageTextField()->text(), QStringLiteral("Click to copy"));

        row.takeAway();
        processEvents();
        // Some changes can leave the same visible view under the pointer, for example when a
        // resize keeps the first line in place. Then the hint may rightly stay, so the total is
        // only required when the pointer is no longer over it.
        const bool stillOver = calculator->resultViewController()->resultView(0) == result &&
                               result->isVisible() &&
                               result->mouseState().testFlag(zaltview::ResultViewMouseStateFlag::Over);
        if (!stillOver) {
            EXPECT_EQ(targetAlphaValue(window->messageTextField()), 0.0);
            EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);
        }
        // Moved off, the total shows in any case.
        QCursor::setPos(window->mapToGlobal(QPoint(5, 5)));
        // Position (5, 5) is in the top-left corner, away from any result.
        processEvents();
        EXPECT_EQ(targetAlphaValue(window->messageTextField()), 0.0);
        EXPECT_EQ(targetAlphaValue(window->totalResultView()), 1.0);
    }
}

TEST_F(MainWindowControllerTest, ButtonClicksReachTheDelegate)
{
    // The window's click handlers are called directly. A close is reported to the delegate as
    // "closed".
    window->addButtonClicked();
    window->listButtonClicked();
    window->close();
    EXPECT_EQ(delegate.events, QStringList({"add", "list", "closed"}));
    // The list click passes the list button to the delegate along with the event.
    EXPECT_EQ(delegate.listButton, window->listButton());

    controller.setDelegate(nullptr);
    window->addButtonClicked();
    EXPECT_EQ(delegate.events.size(), 3) << "without a delegate the clicks are dropped";
}

TEST_F(MainWindowControllerTest, TheGearOpensTheWindowMenuAboveIt)
{
    // The window's context menu is the menu the settings button pops up.
    QMenu menu;
    menu.addAction(QStringLiteral("Preferences…"));
    window->setContextMenu(&menu);
    ASSERT_TRUE(showAndActivate(*window));
    delegate.events.clear();
    window->settingsButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    // The menu's bottom lies at or above the button's top in global coordinates, so the menu opens
    // above the gear.
    EXPECT_LE(menu.geometry().bottom(), window->settingsButton()->mapToGlobal(QPoint(0, 0)).y());
    // Opening the menu is handled by the controller and is not passed on to the delegate.
    EXPECT_TRUE(delegate.events.isEmpty());
    menu.hide();
}

TEST_F(MainWindowControllerTest, TheExportButtonPopsUpTheExportMenuAtItsFoot)
{
    ASSERT_TRUE(showAndActivate(*window));
    delegate.events.clear();
    window->exportButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return exportMenu->isVisible(); }));
    // The expected point is 14 pixels in from the button's left and 3 up from its bottom, in
    // global coordinates.
    const QPoint expected =
        window->exportButton()->mapToGlobal(QPoint(14, window->exportButton()->height() - 3));
    // The window system may shift a menu that would leave the screen; on the test screen it fits.
    EXPECT_EQ(exportMenu->pos().x(), expected.x());
    EXPECT_TRUE(delegate.events.isEmpty());

    exportMenu->hide();
    // With no export menu, an export click shows nothing.
    controller.setExportMenu(nullptr);
    window->exportButtonClicked();
    EXPECT_FALSE(exportMenu->isVisible());
}

TEST_F(MainWindowControllerTest, PlacingTheWindowPullsItBackOntoTheScreen)
{
    // Each row gives a frame and where placeWindow should move it. Only the position changes.
    // QRect's right() and bottom() are one pixel short of the edge, so edges are computed from
    // left plus width and top plus height.
    const QRect area = visibleArea();
    const struct {
        const char *name;
        QRect frame;
        QPoint placed;
    } rows[] = {
        {"inside", QRect(area.left() + 50, area.top() + 40, 370, 360),
         QPoint(area.left() + 50, area.top() + 40)},
        {"100 left of the area", QRect(area.left() - 100, area.top() + 40, 370, 360),
         QPoint(area.left(), area.top() + 40)},
        {"beyond the right edge", QRect(area.right() - 100, area.top() + 40, 370, 360),
         QPoint(area.left() + area.width() - 370, area.top() + 40)},
        {"above the top", QRect(area.left() + 50, area.top() - 70, 370, 360),
         QPoint(area.left() + 50, area.top())},
        {"below the bottom", QRect(area.left() + 50, area.bottom() - 10, 370, 360),
         QPoint(area.left() + 50, area.top() + area.height() - 360)},
        {"taller than the area", QRect(area.left() + 50, area.top() + 30, 370, area.height() + 200),
         QPoint(area.left() + 50, area.top())},
        {"wider than the area", QRect(area.left() + 30, area.top() + 40, area.width() + 100, 360),
         QPoint(area.left() + area.width() - (area.width() + 100), area.top() + 40)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        window->setGeometry(row.frame);
        // placeWindow works from the window's current geometry, which setGeometry has just set.
        controller.placeWindow();
        EXPECT_EQ(window->geometry(), QRect(row.placed, row.frame.size()));
    }
}

TEST_F(MainWindowControllerTest, OpeningAFileLoadsItsTextWithoutResults)
{
    zalttest::TempFolder folder;
    // Each exported line carries its result after a non-breaking " = ". Opening drops that part:
    // "2 + 2 = 4" loads as "2 + 2", and a line holding only the separator loads as an empty line.
    const QString exported = QStringLiteral("2 + 2\u00A0=\u00A04\nprice = 3\n\u00A0=\u00A0");
    ASSERT_TRUE(folder.write(QStringLiteral("sum.zalt"), exported.toUtf8()));
    EXPECT_TRUE(controller.openFile(folder.filePath(QStringLiteral("sum.zalt"))));
    EXPECT_EQ(window->calculatorView()->text(), QStringLiteral("2 + 2\nprice = 3\n"));
    // Told first, so that the document shown before is kept.
    EXPECT_EQ(delegate.events, QStringList({"replace"}));
}

TEST_F(MainWindowControllerTest, AFileThatIsNotUtf8TextChangesNothing)
{
    zalttest::TempFolder folder;
    // The byte 0xE9 followed by a space is not a valid UTF-8 sequence.
    ASSERT_TRUE(folder.write(QStringLiteral("latin1.zalt"), QByteArray("caf\xE9 = 3", 8)));
    window->calculatorView()->setText(QStringLiteral("1 + 1"));

    EXPECT_FALSE(controller.openFile(folder.filePath(QStringLiteral("latin1.zalt"))));
    // A missing file and a folder path fail the same way: the text stays as it was.
    EXPECT_FALSE(controller.openFile(folder.filePath(QStringLiteral("missing.zalt"))));
    EXPECT_FALSE(controller.openFile(folder.path()));
    EXPECT_EQ(window->calculatorView()->text(), QStringLiteral("1 + 1"));
    // No "replace" event is sent, so the delegate keeps its document when opening fails.
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(MainWindowControllerTest, EveryChangeOfVisibilityReachesTheDelegate)
{
    ASSERT_TRUE(showAndActivate(*window));
    ASSERT_TRUE(waitUntil([&] { return window->isVisibleOnScreen(); }));
    // The first time the window shows, exactly one occlusion change is reported.
    EXPECT_EQ(delegate.events, QStringList({"occlusion"}));
    window->showMinimized();
    // Minimising and restoring each add one event.
    EXPECT_TRUE(waitUntil([&] { return delegate.events.size() == 2; }));
    window->showNormal();
    EXPECT_TRUE(waitUntil([&] { return delegate.events.size() == 3; }));

    // Another window takes the controller's attention.
    auto other = makeMainWindow();
    // Once the controller follows another window, hiding the first window reports nothing.
    controller.setWindow(other.get());
    window->hide();
    processEvents();
    EXPECT_EQ(delegate.events.size(), 3);
    // The controller is pointed back at the fixture's window before `other`, a local, is destroyed
    // at the end of the test.
    controller.setWindow(window.get());
}

} // namespace
