#include "ZaltView/ZaltListWindow.h"

#include "ListTestSupport.h"

#include "Controls/ClickableTextField.h"
#include "Controls/MomentaryImageButton.h"
#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/FilterView.h"
#include "List/ZaltListCellView.h"
#include "List/ZaltListSelectedMarkView.h"
#include "ZaltView/CleanFrameView.h"
#include "ZaltView/ZaltListWindowController.h"
#include "support/Contrast.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>

using namespace zaltview;
using namespace zaltview::testing;

class ZaltListWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZaltListWindowController> controller;
    std::unique_ptr<FakeListOwner> owner;

    ZaltListWindow *window() const { return controller->zaltListWindow(); }
    TextFieldWithCustomizableCaret *field() const
    {
        return controller->filterableListView()->filterView()->textField();
    }

    void makeController(int documents)
    {
        owner = std::make_unique<FakeListOwner>();
        owner->documents = numberedItems(documents);
        controller = std::make_unique<ZaltListWindowController>();
        controller->filterableListView()->setDelegate(owner.get());
    }

    // Keys go where the application sends them: to the focused widget, or to the active window.
    static void type(const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
    }
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    void showCentered()
    {
        controller->showWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

private slots:
    void cleanup()
    {
        controller.reset();
        owner.reset();
    }

    void heightFollowsTheRowCountWithinLimits()
    {
        const QList<std::pair<int, int>> rows = {{0, 120}, {1, 120}, {2, 122}, {3, 155},
                                                 {7, 287}, {8, 300}, {20, 300}};
        for (const auto &[count, height] : rows) {
            QCOMPARE(ZaltListWindowController::heightForRowCount(count), height);
        }
    }

    void opensEmptyWithTheMessage()
    {
        makeController(0);
        showCentered();
        QCOMPARE(window()->contentGeometry().size(), QSize(230, 120));
        QVERIFY(controller->filterableListView()->emptyDataLabel()->isVisible());
        QVERIFY(!field()->isEnabled());
    }

    void sizesForTheRowsAtTheMomentItOpens()
    {
        makeController(3);
        showCentered();
        QCOMPARE(window()->contentGeometry().size(), QSize(230, 155));
        // Three rows fit without scrolling.
        const auto *list = controller->filterableListView()->listView();
        QCOMPARE(list->visibleRows().size(), std::size_t(3));

        // Rows added while it is open do not resize it; the next showing does.
        owner->documents = numberedItems(20);
        controller->filterableListView()->reloadData();
        QCOMPARE(window()->contentGeometry().size(), QSize(230, 155));
        controller->close();
        showCentered();
        QCOMPARE(window()->contentGeometry().size(), QSize(230, 300));
        QVERIFY(list->rowCount() == 20 && list->visibleRows().size() < 20);
    }

    void hangsUnderTheControlThatOpenedIt()
    {
        makeController(2);
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 400, 300);
        auto *button = new QPushButton(QStringLiteral("List"), &mainWindow);
        button->setGeometry(300, 10, 22, 22);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

        controller->showWindow(button);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        const QRect senderRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect frame = window()->contentGeometry();
        QCOMPARE(frame.top(), senderRect.bottom() + 1);
        QCOMPARE(frame.left(), senderRect.left() - 40);
        QCOMPARE(frame.size(), QSize(230, 122));
    }

    void opensInTheMiddleOfTheScreenWithoutASender()
    {
        makeController(3);
        QObject notAView;
        QWidget hiddenWindow;
        auto *hiddenButton = new QPushButton(&hiddenWindow);
        for (QObject *sender :
             {static_cast<QObject *>(nullptr), &notAView, static_cast<QObject *>(hiddenButton)}) {
            controller->showWindow(sender);
            QVERIFY(QTest::qWaitForWindowExposed(window()));
            const QRect screen = window()->screen()->geometry();
            const QRect frame = window()->contentGeometry();
            QCOMPARE(frame.left(), screen.x() + screen.width() / 2 - 115);
            QCOMPARE(frame.top(), screen.y() + screen.height() / 2 - 155 / 2);
            controller->close();
        }
    }

    void anotherActiveWindowHidesIt()
    {
        makeController(3);
        QWidget mainWindow;
        mainWindow.resize(300, 200);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        showCentered();
        QVERIFY(window()->isVisible());

        controller->filterableListView()->setSelectedID(QStringLiteral("doc-1"));
        controller->filterableListView()->setFilterText(QStringLiteral("Title"));
        mainWindow.activateWindow();
        QTRY_VERIFY(!window()->isVisible());

        // Shown again with the same search text and selection.
        showCentered();
        QCOMPARE(controller->filterableListView()->filterText(), QStringLiteral("Title"));
        QCOMPARE(controller->filterableListView()->selectedID(), QStringLiteral("doc-1"));
    }

    // Put away from the keyboard (a pick closes it, or Escape), the list hands the keyboard back to the
    // window it was opened from; opened from nowhere, or put away by another window's activation, it
    // activates none.
    void theKeyboardGoesBackToTheWindowThatOpenedIt()
    {
        makeController(3);
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 400, 300);
        auto *button = new QPushButton(QStringLiteral("List"), &mainWindow);
        QWidget elsewhere;
        elsewhere.setGeometry(600, 80, 200, 200);
        mainWindow.show();
        elsewhere.show();
        const struct {
            const char *how;
            QObject *sender;
            std::function<void()> putAway;
            QWidget *activeAfter;
        } rows[] = {
            {"picked", button, [&] { controller->close(); }, &mainWindow},
            {"Escape", button, [] { press(Qt::Key_Escape); }, &mainWindow},
            {"another window activated", button, [&] { elsewhere.activateWindow(); }, &elsewhere},
            {"opened from nowhere", nullptr, [&] { controller->close(); }, nullptr},
        };
        for (const auto &row : rows) {
            controller->showWindow(row.sender);
            QVERIFY2(QTest::qWaitForWindowActive(window()), row.how);
            row.putAway();
            QTRY_VERIFY2(!window()->isVisible(), row.how);
            if (row.activeAfter)
                QVERIFY2(QTest::qWaitForWindowActive(row.activeAfter), row.how);
            if (row.activeAfter != &mainWindow)
                QVERIFY2(!QTest::qWaitFor([&] { return mainWindow.isActiveWindow(); }, 200), row.how);
        }
    }

    void closeHidesAndClearsTheFocus()
    {
        makeController(3);
        showCentered();
        field()->setFocus();
        QTRY_VERIFY(field()->hasFocus());
        controller->close();
        QVERIFY(!window()->isVisible());
        QVERIFY(!field()->hasFocus());
    }

    // The search field has the keys from the start, and its ring shows it; with nothing to search
    // the window takes them.
    void opensWithTheSearchFieldFocusedAndShowingIt()
    {
        makeController(5);
        showCentered();
        QVERIFY(field()->hasFocus());
        QVERIFY(field()->isCaretShown());
        FilterView *searchRow = controller->filterableListView()->filterView();
        const auto searchRowEdge = [searchRow] {
            return searchRow->grab().toImage().pixelColor(searchRow->width() / 2, 0);
        };
        const QColor focused = searchRowEdge();
        field()->clearFocus();
        QVERIFY(searchRowEdge() != focused);
        field()->setFocus();

        type(QStringLiteral("3"));
        QCOMPARE(field()->text(), QStringLiteral("3"));
        QCOMPARE(owner->filterChanges, QStringList({"3"}));
        QCOMPARE(controller->filterableListView()->listView()->rowCount(), 1);
        controller->close();

        makeController(0);
        showCentered();
        QCOMPARE(QApplication::focusWidget(), window());
    }

    // Tab goes from the search field to the list and back; each shows that it has the focus with a
    // ring (the field's round the search row, the list's round the rows), and only while it has it.
    void tabGoesRoundTheFieldAndTheListEachShowingItsFocus()
    {
        makeController(3);
        showCentered();
        ZaltListView *list = controller->filterableListView()->listView();
        FilterView *searchRow = controller->filterableListView()->filterView();
        // The middle of the row's top edge: where the ring runs, away from the caret and the images.
        const auto searchRowEdge = [searchRow] {
            return searchRow->grab().toImage().pixelColor(searchRow->width() / 2, 0);
        };
        QVERIFY(field()->hasFocus());
        const QColor searchRowFocused = searchRowEdge();
        const QImage listUnfocused = list->grab().toImage();
        press(Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QVERIFY(list->grab().toImage() != listUnfocused);
        QVERIFY(searchRowEdge() != searchRowFocused);
        // Keys the list does not use still reach the window: typing goes to the search.
        type(QStringLiteral("2"));
        QVERIFY(field()->hasFocus());
        QCOMPARE(field()->text(), QStringLiteral("2"));
        QCOMPARE(searchRowEdge(), searchRowFocused);
        press(Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        press(Qt::Key_Tab);
        QVERIFY(field()->hasFocus());
    }

    // Delete asks to delete the highlighted row, as its × does, and the highlight goes on to the row
    // that took its place; not while a search is being typed, where Delete deletes typed text.
    void deleteTakesTheHighlightedRowButNotWhileTypingASearch()
    {
        makeController(4);
        ZaltListView *list = controller->filterableListView()->listView();
        controller->filterableListView()->setSelectedID(QStringLiteral("doc-1"));
        showCentered();
        // In the list (Tab leads there), nothing moved yet: the selected row.
        press(Qt::Key_Delete);
        QVERIFY(owner->deleteRequests.isEmpty());
        press(Qt::Key_Tab);
        press(Qt::Key_Delete);
        QCOMPARE(owner->deleteRequests, QList<int>({1}));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-2"));
        press(Qt::Key_End);
        press(Qt::Key_Delete);
        QCOMPARE(owner->deleteRequests, QList<int>({1, 2}));
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-2"));

        // A refused deletion keeps the row and its highlight.
        owner->followUp = false;
        press(Qt::Key_Delete);
        QCOMPARE(owner->deleteRequests, QList<int>({1, 2, 1}));
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-2"));
        owner->followUp = true;

        // In the search field Delete edits the text; Tab to the list, and it deletes the row found.
        type(QStringLiteral("Title 0"));
        QCOMPARE(list->rowCount(), 1);
        press(Qt::Key_Home);
        press(Qt::Key_Delete);
        QCOMPARE(field()->text(), QStringLiteral("itle 0"));
        QCOMPARE(owner->deleteRequests, QList<int>({1, 2, 1}));
        press(Qt::Key_Down);
        QVERIFY(list->hasFocus());
        press(Qt::Key_Delete);
        QCOMPARE(owner->deleteRequests, QList<int>({1, 2, 1, 0}));
        QCOMPARE(list->rowCount(), 0);
        // With no row left, Delete does nothing.
        press(Qt::Key_Delete);
        QCOMPARE(owner->deleteRequests.size(), 4);
    }

    void arrowsAndReturnPickARowWithoutTheMouse()
    {
        makeController(5);
        controller->filterableListView()->setSelectedID(QStringLiteral("doc-0"));
        showCentered();
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        QCOMPARE(controller->filterableListView()->listView()->keyboardRowID(), QStringLiteral("doc-1"));
        press(Qt::Key_End);
        QCOMPARE(controller->filterableListView()->listView()->keyboardRowID(), QStringLiteral("doc-4"));
        press(Qt::Key_Home);
        press(Qt::Key_PageDown);
        QVERIFY(controller->filterableListView()->listView()->keyboardRowID() != QStringLiteral("doc-0"));
        press(Qt::Key_Home);
        press(Qt::Key_Return);
        QCOMPARE(owner->selectRequests, QList<int>({0}));
        // Space types in the search field; Down leads from there into the list, where Space and
        // Return pick as a click does; so does Tab.
        const struct {
            const char *name;
            std::function<void()> intoTheList;
            Qt::Key pick;
        } ways[] = {
            {"Down, then Space", [] { press(Qt::Key_Down); }, Qt::Key_Space},
            {"Down, then Return", [] { press(Qt::Key_Down); }, Qt::Key_Return},
            {"Tab, then Space",
             [] {
                 press(Qt::Key_Tab);
                 press(Qt::Key_Down);
             },
             Qt::Key_Space},
        };
        for (const auto &way : ways) {
            owner->selectRequests.clear();
            controller->filterableListView()->filterView()->clearSearch();
            field()->setFocus();
            QTRY_VERIFY(field()->hasFocus());
            type(QStringLiteral("e 3"));
            QCOMPARE(field()->text(), QStringLiteral("e 3"));
            QVERIFY(owner->selectRequests.isEmpty());
            way.intoTheList();
            QVERIFY2(controller->filterableListView()->listView()->hasFocus(), way.name);
            press(way.pick);
            QCOMPARE(owner->selectRequests, QList<int>({0}));
            QCOMPARE(owner->shown().value(0).id, QStringLiteral("doc-3"));
        }

        // The next showing starts from the selection again.
        controller->close();
        showCentered();
        QVERIFY(!controller->filterableListView()->listView()->keyboardRowID());
    }

    // From the opening the keys alone pick a row, and show where they stand: the field's ring at once,
    // Down into the list (its ring) moves the chosen row, and Space or Return picks it wherever the
    // focus stands (Space but in the search field, where it is typed).
    void theFocusShowsFromTheFirstKeyAndSpaceOrReturnPickTheChosenRow()
    {
        const struct {
            const char *name;
            std::function<void()> before;
            Qt::Key pick;
        } rows[] = {
            {"Down, then Space", [] { press(Qt::Key_Down); }, Qt::Key_Space},
            {"Down, then Return", [] { press(Qt::Key_Down); }, Qt::Key_Return},
            {"Down, back to the field by Tab, then Return",
             [] {
                 press(Qt::Key_Down);
                 press(Qt::Key_Tab);
             },
             Qt::Key_Return},
            {"Down, then the window itself focused, then Space",
             [this] {
                 press(Qt::Key_Down);
                 window()->setFocus();
             },
             Qt::Key_Space},
        };
        for (const auto &row : rows) {
            makeController(5);
            ZaltListView *list = controller->filterableListView()->listView();
            controller->filterableListView()->setSelectedID(QStringLiteral("doc-0"));
            showCentered();
            QVERIFY2(field()->hasFocus(), row.name);
            QVERIFY2(list->chosenID() == QStringLiteral("doc-0"), row.name);
            row.before();
            QVERIFY2(list->chosenID() == QStringLiteral("doc-1"), row.name);
            press(row.pick);
            QVERIFY2(owner->selectRequests == QList<int>({1}), row.name);
            QVERIFY2(field()->text().isEmpty(), row.name);
        }
        // Down leads into the list, and the list shows it has the focus.
        makeController(5);
        ZaltListView *list = controller->filterableListView()->listView();
        showCentered();
        const QImage unfocused = list->grab().toImage();
        press(Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QVERIFY(list->grab().toImage() != unfocused);
    }

    void escapeEmptiesTheSearchThenHides()
    {
        makeController(5);
        showCentered();
        type(QStringLiteral("Title 2"));
        QCOMPARE(controller->filterableListView()->listView()->rowCount(), 1);
        press(Qt::Key_Escape);
        QVERIFY(window()->isVisible());
        QVERIFY(field()->text().isEmpty());
        QCOMPARE(owner->filterChanges.last(), QString());
        QCOMPARE(controller->filterableListView()->listView()->rowCount(), 5);
        press(Qt::Key_Escape);
        QVERIFY(!window()->isVisible());

        showCentered();
        press(Qt::Key_Escape);
        QVERIFY(!window()->isVisible());
    }

    void themeColorsTheFrameAndTheList()
    {
        makeController(2);
        CleanFrameView *frame = window()->frameView();
        QCOMPARE(window()->theme(), ZaltListWindow::Theme::light);
        QVERIFY(!frame->resizable());
        QCOMPARE(frame->strokeColor(), QColor(0xE7, 0xE7, 0xE7));
        QCOMPARE(frame->backgroundColor(), QColor(Qt::white));
        QCOMPARE(frame->shadowColor(), QColor::fromRgbF(0, 0, 0, 0.05f));
        QCOMPARE(frame->shadowBlurRadius(), 4.0);

        window()->setTheme(ZaltListWindow::Theme::dark);
        QCOMPARE(frame->strokeColor().alpha(), 0);
        QCOMPARE(frame->backgroundColor(), QColor(0x18, 0x19, 0x1C));
        QCOMPARE(frame->shadowColor(), QColor::fromRgbF(0, 0, 0, 0.02f));
        QCOMPARE(frame->shadowBlurRadius(), 4.0);
        QCOMPARE(controller->filterableListView()->theme(), ZaltListWindow::Theme::dark);
        QCOMPARE(controller->filterableListView()->listView()->theme(), ZaltListWindow::Theme::dark);

        // What the user sees: the dark frame and list.
        showCentered();
        const QImage shot = window()->grab().toImage();
        const QPoint inside =
            window()->mapFromGlobal(window()->contentGeometry().bottomLeft()) + QPoint(2, -2);
        QCOMPARE(shot.pixelColor(inside), QColor(0x18, 0x19, 0x1C));
    }

    // In both themes the titles, the search text and its placeholder read at 4.5:1 or better on what
    // they are drawn on, and the images (delete, clear, magnifier) at 3:1.
    void textsReadAtFourAndAHalfAndImagesAtThreeInBothThemes()
    {
        makeController(2);
        // The image's most contrasting pixel, drawn on `background`.
        const auto imageContrast = [](const QImage &image, const QColor &background) {
            QImage drawn(image.size(), QImage::Format_ARGB32);
            drawn.fill(background);
            QPainter(&drawn).drawImage(0, 0, image);
            double most = 1;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    most = std::max(most, zalttest::contrastRatio(drawn.pixelColor(x, y), background));
            return most;
        };
        for (const bool dark : {false, true}) {
            window()->setTheme(dark ? ZaltListWindow::Theme::dark : ZaltListWindow::Theme::light);
            showCentered();
            const QColor rows = dark ? QColor(0x18, 0x19, 0x1C) : QColor(Qt::white);
            const QColor search = dark ? QColor(Qt::black) : QColor(0xF8, 0xF9, 0xFA);
            const FilterView *filter = controller->filterableListView()->filterView();
            const ZaltListCellView *row = controller->filterableListView()->listView()->rowAt(0);
            QVERIFY(row);
            const struct {
                const char *what;
                double ratio;
                double least;
            } checks[] = {
                {"a title", zalttest::contrastRatio(row->label()->defaultTextColor(), rows), 4.5},
                {"the search text", zalttest::contrastRatio(field()->textColor(), search), 4.5},
                {"the placeholder", zalttest::contrastRatio(field()->placeholderColor(), search), 4.5},
                {"the delete mark", imageContrast(row->deleteButton()->inactiveImage(), rows), 3},
                {"the current document's mark",
                 zalttest::contrastRatio(row->selectedMarkView()->color(), rows), 3},
                {"the clear mark", imageContrast(filter->clearSearchButton()->inactiveImage(), search), 3},
                {"the magnifier", imageContrast(filter->searchImageView()->pixmap().toImage(), search), 3},
            };
            // The message of an empty list, on the list.
            const QColor empty =
                controller->filterableListView()->emptyDataLabel()->palette().color(QPalette::WindowText);
            if (zalttest::contrastRatio(empty, rows) < 4.5)
                QFAIL(qPrintable(QStringLiteral("the empty list's message: %1").arg(empty.name())));
            for (const auto &check : checks) {
                if (check.ratio < check.least)
                    QFAIL(qPrintable(QStringLiteral("%1 theme, %2: %3:1")
                                         .arg(dark ? "dark" : "light", check.what)
                                         .arg(check.ratio, 0, 'f', 2)));
            }
            // And as the window draws it: the placeholder's inkiest pixel on the search row.
            const QImage shot = window()->grab().toImage();
            const QRect placeholder(field()->mapTo(window(), QPoint()), field()->size());
            double inkiest = 1;
            for (int y = placeholder.top(); y <= placeholder.bottom(); ++y)
                for (int x = placeholder.left(); x <= placeholder.right(); ++x)
                    inkiest = std::max(inkiest, zalttest::contrastRatio(shot.pixelColor(x, y), search));
            if (inkiest < 4.5)
                QFAIL(qPrintable(QStringLiteral("%1 theme, the placeholder as drawn: %2:1")
                                     .arg(dark ? "dark" : "light")
                                     .arg(inkiest, 0, 'f', 2)));
            controller->close();
        }
    }

    void floatsAboveOrdinaryWindowsWithoutAFrame()
    {
        makeController(0);
        const Qt::WindowFlags flags = window()->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::Tool));
    }
};

QTEST_MAIN(ZaltListWindowTest)
#include "ZaltListWindowTest.moc"
