/*
 * Qt Test suite for ZaltListView, a scrolling list that fills ZaltListCellView rows on demand from
 * a delegate. makeList builds a fresh FakeListDelegate with numbered items and a shown list of
 * fixed size, then reloads it, so tests start from rows whose ids are "doc-N" and whose titles are
 * "Title N". The tests read the lists the fake fills (row questions, selections, deletions) to
 * check that the list asks only for rows in view and reports clicks by index. highlightedRows
 * reads which visible rows are drawn as the chosen row, and keyboard browsing, theme and hover
 * tests build on that. Geometry checks assume the 34-point row pitch given above.
 */
#include "ListTestSupport.h"

#include "Controls/ClickableTextField.h"
#include "Controls/MomentaryImageButton.h"
#include "List/ZaltListCellView.h"
#include "List/ZaltListSelectedMarkView.h"

#include <QScrollBar>
#include <QtTest>

using namespace zaltview;
using namespace zaltview::testing;

namespace {

// 34 points a row (33 plus 1 between rows): 200 points show rows 0 to 5.
constexpr int listHeight = 200;

// Title and highlight colours the rows are expected to use in the light and dark themes.
const QColor lightTitle(0x71, 0x71, 0x71);
const QColor lightHighlight(0x00, 0x00, 0x00);
const QColor darkTitle(0x84, 0x84, 0x84);
const QColor darkHighlight(0xBF, 0xBF, 0xBF);

// Lists a visible row only when it is both selected and drawn in the light highlight colour, so it
// works only under the light theme; rows out of view are never listed.
QList<int> highlightedRows(const ZaltListView &list)
{
    QList<int> rows;
    for (const auto &[index, row] : list.visibleRows()) {
        if (row->selected() && row->label()->textColor() == lightHighlight)
            rows.append(index);
    }
    return rows;
}

} // namespace

class ZaltListViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZaltListView> list;
    std::unique_ptr<FakeListDelegate> owner;

    // Replaces any earlier list and owner, then reloads once the list is exposed at 220 by
    // listHeight.
    void makeList(int rows)
    {
        owner = std::make_unique<FakeListDelegate>();
        owner->items = numberedItems(rows);
        list = std::make_unique<ZaltListView>();
        list->setDelegate(owner.get());
        list->resize(220, listHeight);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->reloadData();
    }

private slots:
    // The list is reset before the owner because the list holds the owner as its delegate pointer;
    // default member destruction would run in the opposite order.
    void cleanup()
    {
        list.reset();
        owner.reset();
    }

    void noRowsMeansNoRowQuestions()
    {
        makeList(0);
        // With zero rows the list asks for the count but never for an item.
        QVERIFY(owner->countQuestions > 0);
        QVERIFY(owner->itemQuestions.isEmpty());
        QVERIFY(list->visibleRows().empty());

        // A list with no delegate at all reloads to zero rows.
        ZaltListView orphan;
        orphan.resize(220, listHeight);
        orphan.reloadData();
        QCOMPARE(orphan.rowCount(), 0);
        QVERIFY(orphan.visibleRows().empty());
    }

    void asksOnlyForTheRowsInViewAndRecyclesThem()
    {
        makeList(100);
        QCOMPARE(list->rowCount(), 100);
        // A 200-point view holds rows 0 to 5 (row 5 starts at 5 * 34 = 170), so only those six are
        // asked for.
        QCOMPARE(owner->itemQuestions, QList<int>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(list->rowAt(0)->label()->text(), QStringLiteral("Title 0"));
        QCOMPARE(list->rowAt(0)->itemID(), QStringLiteral("doc-0"));

        owner->itemQuestions.clear();
        // 34 * 50 = 1700 puts row 50 at the top, so rows 50 to 55 are asked for and row 0 has no
        // view.
        list->verticalScrollBar()->setValue(34 * 50);
        QCOMPARE(owner->itemQuestions, QList<int>({50, 51, 52, 53, 54, 55}));
        QCOMPARE(list->rowAt(50)->label()->text(), QStringLiteral("Title 50"));
        QVERIFY(!list->rowAt(0));
        // Rows out of view are reused, not multiplied.
        QVERIFY(list->findChildren<ZaltListCellView *>().size() <= 7);
    }

    void rowsAreTwoNarrowerThanTheListWithOnePointBetween()
    {
        makeList(3);
        const QRect first = list->rowAt(0)->geometry();
        const QRect second = list->rowAt(1)->geometry();
        // 218 wide is the 220 list less two; QRect::bottom is top + 32, so next top 34 minus
        // bottom 32 minus 1 gives the 1-point gap.
        QCOMPARE(first.size(), QSize(218, 33));
        QCOMPARE(second.top() - first.bottom() - 1, 1);
        // Three rows fit: no scroll bar.
        QVERIFY(list->verticalScrollBar()->isHidden());
    }

    void reloadScrollsTheFirstRowToTheTop()
    {
        makeList(30);
        // 300 points down puts row 8 at the top (300 / 34 ≈ 8.8), so row 0 has no view.
        list->verticalScrollBar()->setValue(300);
        QVERIFY(!list->rowAt(0));
        owner->items = numberedItems(30, QStringLiteral("new"));
        list->reloadData();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->rowAt(0)->itemID(), QStringLiteral("new-0"));
        QCOMPARE(list->rowAt(0)->geometry().top(), 0);
    }

    void selectionFollowsTheIdentifierThroughReloads()
    {
        makeList(5);
        list->setSelectedID(QStringLiteral("doc-2"));
        QCOMPARE(highlightedRows(*list), QList<int>({2}));

        // The document moves to the top (it was saved last): the highlight goes with it.
        owner->items.move(2, 0);
        list->reloadData();
        QCOMPARE(highlightedRows(*list), QList<int>({0}));

        // Filtered away, the first row is the chosen one (Return picks it); back, the selection again.
        const auto all = owner->items;
        // With doc-2 filtered out, row 0 (now doc-0) is chosen; restoring the items chooses doc-2
        // again at row 0.
        owner->items.removeFirst();
        list->reloadData();
        QCOMPARE(highlightedRows(*list), QList<int>({0}));
        QCOMPARE(list->chosenID(), QStringLiteral("doc-0"));
        owner->items = all;
        list->reloadData();
        QCOMPARE(highlightedRows(*list), QList<int>({0}));
        QCOMPARE(list->chosenID(), QStringLiteral("doc-2"));

        // A selection the rows do not hold, or none: the first row, and only it.
        for (const std::optional<QString> &selected :
             {std::optional<QString>(QStringLiteral("no such document")), std::optional<QString>()}) {
            // An unknown id and no id both fall back to the first row, which here is doc-2; every
            // other visible row keeps the plain title colour.
            list->setSelectedID(selected);
            QCOMPARE(highlightedRows(*list), QList<int>({0}));
            QCOMPARE(list->chosenID(), QStringLiteral("doc-2"));
            QCOMPARE(list->keyboardRowIndex(), 0);
            for (const auto &[index, row] : list->visibleRows()) {
                if (index != 0)
                    QCOMPARE(row->label()->textColor(), lightTitle);
            }
        }
    }

    void aSelectedRowScrolledIntoViewLaterIsHighlighted()
    {
        makeList(40);
        // Row 30 starts at 1020, far below the 200-point view, so nothing is highlighted until it
        // is scrolled in.
        list->setSelectedID(QStringLiteral("doc-30"));
        QVERIFY(highlightedRows(*list).isEmpty());
        list->scrollToRow(30);
        QCOMPARE(highlightedRows(*list), QList<int>({30}));
    }

    void clickingATitleAsksToSelectThatRow()
    {
        makeList(5);
        list->setSelectedID(QStringLiteral("doc-1"));
        // A title click only asks the owner to select; it does not change selectedID.
        QTest::mouseClick(list->rowAt(3)->label(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(owner->selected, QList<int>({3}));
        // Also the selected row itself.
        QTest::mouseClick(list->rowAt(1)->label(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(owner->selected, QList<int>({3, 1}));
        // Asking is all: the selection stays until the owner sets it.
        QCOMPARE(list->selectedID(), QStringLiteral("doc-1"));
    }

    void deleteIsAskedAtThePressAndTheRowStaysUntilRemoved()
    {
        makeList(5);
        ZaltListCellView *row = list->rowAt(2);
        // Deletion is asked for on the press; the release adds nothing and the row view stays put.
        QTest::mousePress(row->deleteButton(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(owner->deleted, QList<int>({2}));
        QTest::mouseRelease(row->deleteButton(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(owner->deleted, QList<int>({2}));
        QCOMPARE(list->rowAt(2), row);
        QCOMPARE(list->rowCount(), 5);

        // The owner deletes the document and tells the list: the rows below move up, keeping their
        // views; only the row that came into view at the bottom is asked for.
        ZaltListCellView *third = list->rowAt(3);
        // The owner's items change first and the list is told afterwards, matching the order the
        // list expects.
        owner->items.removeAt(2);
        owner->itemQuestions.clear();
        list->removeItemAt(2);
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(list->rowAt(2), third);
        QCOMPARE(list->rowAt(2)->itemID(), QStringLiteral("doc-3"));
        // All five rows fit in view, so after the removal no new row needs filling and nothing is
        // asked.
        QVERIFY(owner->itemQuestions.isEmpty());
        // Clicks on the moved row report its new index, also while it slides into place.
        QTest::mouseClick(third->label(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(owner->selected, QList<int>({2}));
        // The moved row is expected to slide to 2 * 34 = 68; QTRY_COMPARE waits for the slide to
        // finish.
        QTRY_COMPARE(third->geometry().top(), 2 * 34);
    }

    void insertionsAndMovesKeepTheRowsInStep()
    {
        makeList(4);
        owner->items.insert(1, {QStringLiteral("fresh"), QStringLiteral("Fresh")});
        list->insertItemAt(1, false);
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->rowAt(1)->itemID(), QStringLiteral("fresh"));
        QCOMPARE(list->rowAt(2)->itemID(), QStringLiteral("doc-1"));

        // After the insert the items are doc-0, fresh, doc-1, doc-2, doc-3; moving index 4 to 0
        // gives doc-3, doc-0, fresh, doc-1, doc-2.
        owner->items.move(4, 0);
        list->moveItem(4, 0);
        QStringList ids;
        for (const auto &[index, row] : list->visibleRows())
            ids.append(*row->itemID());
        QCOMPARE(ids, QStringList({"doc-3", "doc-0", "fresh", "doc-1", "doc-2"}));
    }

    void aChangeTheListCannotFollowMakesItReadTheRowsAgain()
    {
        makeList(4);
        // The owner lost two rows but reports one removal.
        owner->items = numberedItems(2, QStringLiteral("left"));
        // The list expected 3 rows after one removal but the owner has 2; it is expected to reload
        // and end with 2 rows from the owner.
        list->removeItemAt(0);
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->rowAt(0)->itemID(), QStringLiteral("left-0"));
        QVERIFY(!list->rowAt(2));
        // Index 7 is beyond the 2 rows; the count must stay 2.
        list->removeItemAt(7);
        QCOMPARE(list->rowCount(), 2);
    }

    void updatesReachOnlyRowsInViewAndKeepTheHighlight()
    {
        makeList(40);
        list->setSelectedID(QStringLiteral("doc-1"));
        owner->items[1] = {QStringLiteral("doc-1"), QStringLiteral("Renamed")};
        owner->items[30] = {QStringLiteral("doc-30"), QStringLiteral("Far away")};
        owner->itemQuestions.clear();
        list->updateItemAt(1);
        list->updateItemAt(30);
        // Row 30 lies outside the view, so only row 1 is asked again.
        QCOMPARE(owner->itemQuestions, QList<int>({1}));
        QCOMPARE(list->rowAt(1)->label()->text(), QStringLiteral("Renamed"));
        QCOMPARE(highlightedRows(*list), QList<int>({1}));

        // An update that changes the chosen row's id chooses again: the selected document is no
        // longer listed, so the first row.
        owner->items[1] = {QStringLiteral("other"), QStringLiteral("Other")};
        // The chosen row's id becomes "other", so the selected doc-1 is no longer listed and row 0
        // is chosen instead.
        list->updateItemAt(1);
        QCOMPARE(list->rowAt(1)->itemID(), QStringLiteral("other"));
        QCOMPARE(highlightedRows(*list), QList<int>({0}));
        list->setSelectedID(QStringLiteral("other"));
        QCOMPARE(highlightedRows(*list), QList<int>({1}));
    }

    void theDeleteButtonShowsWhileThePointerIsInTheRow()
    {
        makeList(3);
        ZaltListCellView *row = list->rowAt(1);
        QCOMPARE(row->deleteButton()->alphaValue(), 0.0);
        QVERIFY(row->selectedMarkView()->isHidden());

        // Through the window, as a real pointer: into the row, onto its title, out of the list.
        QWindow *window = list->windowHandle();
        const QPoint title = row->label()->mapTo(list.get(), QPoint(4, 10));
        // Three rows end at 100, so (5, 195) is inside the list but below every row, giving the
        // pointer a neutral starting point.
        QTest::mouseMove(window, QPoint(5, listHeight - 5));
        QTest::mouseMove(window, title);
        QTRY_COMPARE(row->deleteButton()->alphaValue(), 1.0);
        QTRY_COMPARE(row->label()->textColor(), lightHighlight);
        const QPoint button = row->deleteButton()->mapTo(list.get(), QPoint(7, 7));
        QTest::mouseMove(window, button);
        QTRY_VERIFY(row->deleteButton()->isMouseInside());
        // Over the delete button, the title loses its highlight colour while the button stays
        // fully shown.
        QCOMPARE(row->label()->textColor(), lightTitle);
        QCOMPARE(row->deleteButton()->alphaValue(), 1.0);
        QTest::mouseMove(window, QPoint(5, listHeight - 5));
        // Back below the rows, the button is expected to fade out; QTRY polls until alpha reaches
        // 0.
        QTRY_COMPARE(row->deleteButton()->alphaValue(), 0.0);
        QVERIFY(!row->deleteButton()->isMouseInside());
    }

    void aLeaveWithThePointerStillInsideKeepsTheDeleteButton()
    {
        makeList(3);
        ZaltListCellView *row = list->rowAt(0);
        sendEnter(row);
        // (20, 10) lies inside the 33-tall row, so a leave that arrives with the cursor there
        // keeps the button shown.
        QCursor::setPos(row->mapToGlobal(QPoint(20, 10)));
        sendLeave(row);
        QCOMPARE(row->deleteButton()->alphaValue(), 1.0);
        // (20, 100) lies outside the row, so this leave hides the button.
        QCursor::setPos(row->mapToGlobal(QPoint(20, 100)));
        sendLeave(row);
        QCOMPARE(row->deleteButton()->alphaValue(), 0.0);
    }

    void scrollingDropsHoverButKeepsTheSelection()
    {
        makeList(30);
        list->setSelectedID(QStringLiteral("doc-3"));
        ZaltListCellView *hovered = list->rowAt(1);
        sendEnter(hovered);
        sendEnter(hovered->label());
        sendEnter(hovered->deleteButton());
        // A 10-point scroll keeps row 3 in view; hover goes from every row while the selection
        // highlight stays.
        list->verticalScrollBar()->setValue(10);
        for (const auto &[index, row] : list->visibleRows()) {
            QCOMPARE(row->deleteButton()->alphaValue(), 0.0);
            QVERIFY(!row->deleteButton()->isMouseInside());
            QVERIFY(!row->label()->mouseEntered());
        }
        QCOMPARE(highlightedRows(*list), QList<int>({3}));
    }

    void theWheelScrollsTheList()
    {
        // The wheel scrolls the rows.
        makeList(30);
        const QPointF at(20, 80);
        // An angleDelta of -120 is one wheel notch downward.
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list.get(), &wheel);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        // Row 0 has either left the view or moved partly above its top.
        QVERIFY(!list->rowAt(0) || list->rowAt(0)->geometry().top() < 0);

        // A list whose rows all fit does not move.
        makeList(3);
        // The same wheel event sent to a fresh three-row list, which has nothing to scroll.
        QCoreApplication::sendEvent(list.get(), &wheel);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
    }

    void themeRecolorsTheRowsAndFlipsTheKnob()
    {
        makeList(3);
        list->setSelectedID(QStringLiteral("doc-0"));
        // The dark knob belongs to the light theme and flips to the light knob under the dark
        // theme.
        QCOMPARE(list->scrollerKnobStyle(), ZaltListView::ScrollerKnobStyle::dark);
        const QImage lightDelete = list->rowAt(1)->deleteButton()->inactiveImage();

        list->setTheme(ZaltListWindow::Theme::dark);
        QCOMPARE(list->scrollerKnobStyle(), ZaltListView::ScrollerKnobStyle::light);
        // highlightedRows only recognises light colours, so dark-theme colours are compared
        // directly.
        QCOMPARE(list->rowAt(0)->label()->textColor(), darkHighlight);
        QCOMPARE(list->rowAt(1)->label()->textColor(), darkTitle);
        QCOMPARE(list->rowAt(1)->theme(), ZaltListWindow::Theme::dark);
        QVERIFY(list->rowAt(1)->deleteButton()->inactiveImage() != lightDelete);

        // Rows made later take the theme too.
        owner->items = numberedItems(4, QStringLiteral("later"));
        list->reloadData();
        QCOMPARE(list->rowAt(3)->theme(), ZaltListWindow::Theme::dark);
        QCOMPARE(list->rowAt(3)->label()->textColor(), darkTitle);
    }

    void deleteImagesPerTheme()
    {
        makeList(1);
        // Returns the first fully opaque pixel scanning row by row, or an invalid QColor if there
        // is none.
        const auto opaqueColor = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor color = image.pixelColor(x, y);
                    if (color.alpha() == 255)
                        return color;
                }
            }
            return QColor();
        };
        MomentaryImageButton *button = list->rowAt(0)->deleteButton();
        QCOMPARE(opaqueColor(button->inactiveImage()), QColor(0x94, 0x94, 0x94));
        // The active image equals the inactive one, so pressing the delete button does not change
        // its look.
        QCOMPARE(button->activeImage(), button->inactiveImage());
        QCOMPARE(opaqueColor(button->overImage()), QColor(0xFB, 0x36, 0x36));
        list->setTheme(ZaltListWindow::Theme::dark);
        QCOMPARE(opaqueColor(button->inactiveImage()), QColor(0x67, 0x65, 0x65));
        QCOMPARE(opaqueColor(button->overImage()), QColor(0xFB, 0x36, 0x36));
    }

    void keyboardBrowsingMovesAHighlightOfItsOwn()
    {
        makeList(20);
        list->setSelectedID(QStringLiteral("doc-2"));
        // Moves from the chosen row 2 to row 3; the owner's selection stays doc-2.
        list->moveKeyboardRow(1);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-3"));
        QCOMPARE(highlightedRows(*list), QList<int>({3}));
        QCOMPARE(list->selectedID(), QStringLiteral("doc-2"));

        // Down to the last row scrolls it into view; the ends stop the highlight.
        list->moveKeyboardRow(100);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-19"));
        QVERIFY(list->rowAt(19));
        QCOMPARE(highlightedRows(*list), QList<int>({19}));
        QVERIFY(list->rowAt(19)->geometry().bottom() < listHeight);

        // Returns true and asks the owner to select row 19.
        QVERIFY(list->selectKeyboardRow());
        QCOMPARE(owner->selected, QList<int>({19}));

        // The owner's selection ends the browsing.
        list->setSelectedID(QStringLiteral("doc-19"));
        QVERIFY(!list->keyboardRowID());
        // Moving to row 0 scrolls back to the top.
        list->moveKeyboardRowTo(0);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(highlightedRows(*list), QList<int>({0}));
        // Reload scrolls to the top, so the chosen row 19 is out of view and nothing is
        // highlighted.
        list->reloadData();
        QVERIFY(!list->keyboardRowID());
        // The selected row, out of view.
        QCOMPARE(list->chosenID(), QStringLiteral("doc-19"));
        QVERIFY(highlightedRows(*list).isEmpty());
    }

    // One row is always shown as chosen, and it is the one Return picks and the keys move from: the
    // keyboard's, else the selected one, where the rows hold them, else the first.
    void theChosenRowIsTheKeyboardsTheSelectedOneOrTheFirst()
    {
        // Rows run in order on one list; each setSelectedID clears the keyboard row left by the
        // row before.
        makeList(5);
        const struct {
            const char *name;
            std::optional<QString> selected;
            std::optional<int> keyboard;
            int chosen;
        } rows[] = {
            {"nothing selected", std::nullopt, std::nullopt, 0},
            {"a selected row", QStringLiteral("doc-3"), std::nullopt, 3},
            {"a selection the rows do not hold", QStringLiteral("gone"), std::nullopt, 0},
            {"the keyboard's row over the selected one", QStringLiteral("doc-3"), 1, 1},
        };
        for (const auto &row : rows) {
            list->setSelectedID(row.selected);
            if (row.keyboard)
                list->moveKeyboardRowTo(*row.keyboard);
            QVERIFY2(highlightedRows(*list) == QList<int>({row.chosen}), row.name);
            QVERIFY2(list->keyboardRowIndex() == row.chosen, row.name);
            QVERIFY2(list->chosenID() == QStringLiteral("doc-%1").arg(row.chosen), row.name);
        }
        // The keys move from the chosen row and stop at the ends.
        list->setSelectedID(std::nullopt);
        // With nothing selected, the chosen row is 0, so one step goes to doc-1.
        list->moveKeyboardRow(1);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-1"));
        list->clearKeyboardRow();
        // After clearing, a step back from row 0 stays at doc-0.
        list->moveKeyboardRow(-1);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-0"));
        list->setSelectedID(QStringLiteral("doc-3"));
        // From the selected row 3, ten steps stop at the last row, doc-4.
        list->moveKeyboardRow(10);
        QCOMPARE(list->keyboardRowID(), QStringLiteral("doc-4"));
        QVERIFY(list->selectKeyboardRow());
        QCOMPARE(owner->selected, QList<int>({4}));
        // The chosen row removed: the rows choose again.
        owner->items.removeAt(4);
        // With the chosen row removed, the choice falls back to the selected doc-3.
        list->removeItemAt(4);
        QCOMPARE(list->chosenID(), QStringLiteral("doc-3"));
        QCOMPARE(highlightedRows(*list), QList<int>({3}));

        // On an empty list, moves do nothing and selectKeyboardRow returns false without asking
        // the owner.
        makeList(0);
        list->moveKeyboardRow(1);
        QVERIFY(!list->keyboardRowID());
        QVERIFY(!list->selectKeyboardRow());
        QVERIFY(owner->selected.isEmpty());
    }
};

QTEST_MAIN(ZaltListViewTest)
#include "ZaltListViewTest.moc"
