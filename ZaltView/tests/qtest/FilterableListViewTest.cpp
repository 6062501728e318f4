/*
 * Qt Test cases for FilterableListView, driven through FakeListOwner. Each case builds a fresh
 * view and owner, types into the search field, and clicks rows, the clear button or delete
 * buttons. It then checks both what the owner was told and which rows the list shows. The owner
 * reloads the view on every filter change, and it carries out selections and deletions unless
 * followUp is off. So the expected rows follow from its case-insensitive title filter. cleanup
 * destroys the view before the owner that serves as its delegate.
 */
#include "ListTestSupport.h"

#include "Controls/ClickableTextField.h"
#include "Controls/MomentaryImageButton.h"
#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/FilterView.h"
#include "List/ZaltListCellView.h"

#include <QLabel>
#include <QtTest>

using namespace zaltview;
using namespace zaltview::testing;

namespace {

// Four documents: "bills" matches A and C case-insensitively, "trip" only B, and "unit" only D.
QList<ZaltListView::Item> documents()
{
    return {{QStringLiteral("A"), QStringLiteral("Rent and bills")},
            {QStringLiteral("B"), QStringLiteral("Trip to Lisbon")},
            {QStringLiteral("C"), QStringLiteral("Bills 2024")},
            {QStringLiteral("D"), QStringLiteral("Unit conversions")}};
}

// The ids of the rows the list currently shows, in order; a row without an id contributes an empty
// string.
QStringList shownIds(const FilterableListView &view)
{
    QStringList ids;
    for (const auto &[index, row] : view.listView()->visibleRows())
        ids.append(row->itemID().value_or(QString()));
    return ids;
}

} // namespace

class FilterableListViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FilterableListView> view;
    std::unique_ptr<FakeListOwner> owner;

    // The owner is made the delegate before the view is shown. Waiting for the window to become
    // active lets key clicks reach the field. reloadData then asks the owner for its rows.
    void makeView(QList<ZaltListView::Item> items)
    {
        owner = std::make_unique<FakeListOwner>();
        owner->documents = std::move(items);
        view = std::make_unique<FilterableListView>();
        view->setDelegate(owner.get());
        view->resize(224, 250);
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->reloadData();
    }

    TextFieldWithCustomizableCaret *field() const { return view->filterView()->textField(); }
    MomentaryImageButton *clearButton() const { return view->filterView()->clearSearchButton(); }

private slots:
    void cleanup()
    {
        // The view goes first because it points at the owner as its delegate.
        view.reset();
        owner.reset();
    }

    void noDocumentsShowsTheMessageAndDisablesTheSearch()
    {
        makeView({});
        QVERIFY(view->isInEmptyMode());
        QVERIFY(view->emptyDataLabel()->isVisible());
        // With no documents, the message shows, the list hides, the search field is disabled, and
        // the owner is never asked for an item.
        QCOMPARE(view->emptyDataLabel()->text(), QStringLiteral("All your calculations will appear here"));
        QVERIFY(!view->listView()->isVisible());
        QVERIFY(!field()->isEnabled());
        QCOMPARE(owner->itemQuestions, 0);

        // A view with no delegate at all also starts in empty mode.
        FilterableListView orphan;
        QVERIFY(orphan.isInEmptyMode());
    }

    void aSearchThatMatchesNothingShowsAnEmptyList()
    {
        makeView(documents());
        QVERIFY(!view->isInEmptyMode());
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral("zz"));
        // Each keystroke reports the whole text typed so far.
        QCOMPARE(owner->filterChanges, QStringList({"z", "zz"}));
        // No shown rows is not empty mode: while search text exists, the list and the field stay
        // active.
        QVERIFY(!view->isInEmptyMode());
        QVERIFY(view->emptyDataLabel()->isHidden());
        QVERIFY(view->listView()->isVisible());
        QVERIFY(field()->isEnabled());
        QVERIFY(shownIds(*view).isEmpty());
    }

    void everyEditReportsTheWholeUntrimmedText()
    {
        makeView(documents());
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral(" bi"));
        QTest::keyClick(field(), Qt::Key_Backspace);
        // The leading space is reported untrimmed, and Backspace reports the shortened " b".
        QCOMPARE(owner->filterChanges, QStringList({" ", " b", " bi", " b"}));
        QCOMPARE(owner->sender, view.get());
        QCOMPARE(view->filterText(), QStringLiteral(" b"));
        QVERIFY(clearButton()->isVisible());

        owner->filterChanges.clear();
        field()->clear();
        QTest::keyClicks(field(), QStringLiteral("bills"));
        QCOMPARE(owner->filterChanges.last(), QStringLiteral("bills"));
        // "bills" matches "Rent and bills" and "Bills 2024", so A and C show.
        QCOMPARE(shownIds(*view), QStringList({"A", "C"}));
    }

    void theClearButtonEmptiesTheSearchOnce()
    {
        makeView(documents());
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral("trip"));
        QCOMPARE(shownIds(*view), QStringList({"B"}));
        owner->filterChanges.clear();

        // Clearing reports the empty text exactly once and hides the button; the owner's reload
        // brings back all four rows.
        QTest::mouseClick(clearButton(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(owner->filterChanges, QStringList({""}));
        QVERIFY(field()->text().isEmpty());
        QVERIFY(clearButton()->isHidden());
        QCOMPARE(shownIds(*view), QStringList({"A", "B", "C", "D"}));
    }

    void settingTheFilterTextTellsNobody()
    {
        makeView(documents());
        QVERIFY(clearButton()->isHidden());
        // Setting the text in code updates the clear button but sends no filter change, so the
        // owner does not reload.
        view->setFilterText(QStringLiteral("unit"));
        QVERIFY(clearButton()->isVisible());
        QVERIFY(owner->filterChanges.isEmpty());
        QCOMPARE(view->filterText(), QStringLiteral("unit"));
        view->setFilterText(QString());
        QVERIFY(clearButton()->isHidden());
        QVERIFY(owner->filterChanges.isEmpty());
    }

    void removingTheLastRowSwitchesToEmptyModeOnlyWithoutSearchText()
    {
        // Each row builds a one-document view, optionally types a search, and deletes the only
        // row. Without search text the view enters empty mode and disables the field. With "rent"
        // typed, it stays in list mode and keeps the search enabled.
        struct Row {
            const char *name;
            QString search;
            bool emptyMode;
        };
        const Row rows[] = {{"no search text", QString(), true},
                            {"a search typed", QStringLiteral("rent"), false}};
        for (const Row &row : rows) {
            makeView({{QStringLiteral("A"), QStringLiteral("Rent")}});
            if (!row.search.isEmpty()) {
                field()->setFocus();
                QTest::keyClicks(field(), row.search);
            }
            QCOMPARE(shownIds(*view), QStringList({"A"}));
            // A press alone is enough to make the delete button send its request.
            QTest::mousePress(view->listView()->rowAt(0)->deleteButton(), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY2(view->isInEmptyMode() == row.emptyMode, row.name);
            QVERIFY2(field()->isEnabled() == !row.emptyMode, row.name);
        }
    }

    void rowRequestsCarryThisViewAndTheShownIndex()
    {
        makeView(documents());
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral("bills"));
        // From here on the owner only records.
        owner->followUp = false;
        // "Bills 2024" is row 1 of the filtered rows, document C.
        QTest::mouseClick(view->listView()->rowAt(1)->label(), Qt::LeftButton, {}, QPoint(5, 5));
        // The index is the position among the filtered rows (1), not in the full list, where C
        // sits at 2.
        QCOMPARE(owner->selectRequests, QList<int>({1}));
        QCOMPARE(owner->sender, view.get());
        QTest::mousePress(view->listView()->rowAt(1)->deleteButton(), Qt::LeftButton, {}, QPoint(3, 3));
        // With followUp off, the owner records index 1 but removes nothing.
        QCOMPARE(owner->deleteRequests, QList<int>({1}));
        // The row stays: deleting is a request.
        QCOMPARE(shownIds(*view), QStringList({"A", "C"}));
    }

    // A search chooses its first row, its best match, which Return picks; the selection is kept, and
    // chosen again once the search is emptied.
    void aSearchChoosesItsFirstRowAndTheSelectionSurvives()
    {
        makeView(documents());
        // The selection is held by id, so it survives the rows being refiltered.
        view->setSelectedID(QStringLiteral("C"));
        QCOMPARE(view->selectedID(), QStringLiteral("C"));
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral("bills"));
        QCOMPARE(shownIds(*view), QStringList({"A", "C"}));
        ZaltListCellView *first = view->listView()->rowAt(0);
        // While the search runs, the first row is highlighted and its label drawn active, yet
        // selectedID still reports C. The highlight marks what Return would pick, not a new
        // selection.
        QVERIFY(first->selected());
        QVERIFY(first->label()->alwaysActive());
        QVERIFY(!view->listView()->rowAt(1)->selected());
        QCOMPARE(view->selectedID(), QStringLiteral("C"));

        QTest::mouseClick(clearButton(), Qt::LeftButton, {}, QPoint(4, 4));
        // After clearing, C is back at full-list index 2 and highlighted again.
        ZaltListCellView *selected = view->listView()->rowAt(2);
        QCOMPARE(selected->itemID(), QStringLiteral("C"));
        QVERIFY(selected->selected());
        QVERIFY(selected->label()->alwaysActive());
        QVERIFY(!view->listView()->rowAt(0)->selected());

        // Return sends filtered row 0 to the owner, whose setSelectedID makes A the selection.
        QTest::keyClicks(field(), QStringLiteral("bills"));
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(owner->selectRequests, QList<int>({0}));
        QCOMPARE(view->selectedID(), QStringLiteral("A"));
    }

    void theThemeReachesEveryPart()
    {
        makeView(documents());
        // Samples near the bottom-left corner, where the view's own background shows.
        const auto background = [&] { return view->grab().toImage().pixelColor(2, view->height() - 2); };
        QCOMPARE(background(), QColor(Qt::white));
        QCOMPARE(view->emptyDataLabel()->palette().color(QPalette::WindowText), QColor(0x76, 0x76, 0x76));
        QCOMPARE(field()->textColor(), QColor(0x44, 0x44, 0x44));
        QCOMPARE(field()->insertionPointColor(), QColor(0x82, 0x82, 0x82));
        QCOMPARE(field()->selectionBackgroundColor(), QColor(0xEB, 0xEB, 0xEB));
        QCOMPARE(field()->placeholderColor(), QColor(0x72, 0x72, 0x72));
        QCOMPARE(field()->placeholderText(), QStringLiteral("Search"));
        // The light magnifier is kept so that the dark theme can be shown to swap it.
        const QImage lightMagnifier = view->filterView()->searchImageView()->pixmap().toImage();

        view->setTheme(ZaltListWindow::Theme::dark);
        QCOMPARE(background(), QColor(0x18, 0x19, 0x1C));
        QCOMPARE(view->emptyDataLabel()->palette().color(QPalette::WindowText), QColor(0x82, 0x82, 0x82));
        QCOMPARE(field()->textColor(), QColor(0xBF, 0xBF, 0xBF));
        QCOMPARE(field()->insertionPointColor(), QColor(0x86, 0x85, 0x85));
        QCOMPARE(field()->selectionBackgroundColor(), QColor(0x3A, 0x3A, 0x3A));
        QCOMPARE(field()->placeholderColor(), QColor(0x75, 0x75, 0x75));
        QVERIFY(view->filterView()->searchImageView()->pixmap().toImage() != lightMagnifier);
        QCOMPARE(view->listView()->theme(), ZaltListWindow::Theme::dark);
        QCOMPARE(view->listView()->rowAt(0)->theme(), ZaltListWindow::Theme::dark);
        // The search row's rounded background turns black.
        const QImage searchRow = view->filterView()->grab().toImage();
        // The top middle of the search row's grab lies inside its rounded background.
        QCOMPARE(searchRow.pixelColor(searchRow.width() / 2, 2), QColor(Qt::black));
    }

    void keysFromTheSearchFieldDriveTheList()
    {
        makeView(documents());
        view->setSelectedID(QStringLiteral("A"));
        field()->setFocus();
        // Down twice from A moves the keyboard row to C, Up returns to B, and Return sends index 1
        // to the owner.
        QTest::keyClick(field(), Qt::Key_Down);
        QTest::keyClick(field(), Qt::Key_Down);
        QCOMPARE(view->listView()->keyboardRowID(), QStringLiteral("C"));
        QTest::keyClick(field(), Qt::Key_Up);
        QCOMPARE(view->listView()->keyboardRowID(), QStringLiteral("B"));
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(owner->selectRequests, QList<int>({1}));
        QCOMPARE(view->selectedID(), QStringLiteral("B"));

        // Typing narrows the rows; Return picks the first match.
        QTest::keyClicks(field(), QStringLiteral("unit"));
        // Keypad Enter acts as Return. "unit" leaves only D, at filtered index 0.
        QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(owner->selectRequests, QList<int>({1, 0}));
        QCOMPARE(view->selectedID(), QStringLiteral("D"));

        // Home and End stay the field's own.
        QTest::keyClick(field(), Qt::Key_Home);
        QCOMPARE(field()->cursorPosition(), 0);

        // Escape empties the search (and reports it) before anything else.
        owner->filterChanges.clear();
        QTest::keyClick(field(), Qt::Key_Escape);
        QCOMPARE(owner->filterChanges, QStringList({""}));
        QVERIFY(view->filterText().isEmpty());
        // All four rows return, since the owner reloads on the empty filter.
        QCOMPARE(shownIds(*view).size(), 4);
        // With no search text, Escape is left to the window.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A false result tells the window that the key was not consumed.
        QVERIFY(!view->handleNavigationKey(&escape));
    }
};

QTEST_MAIN(FilterableListViewTest)
#include "FilterableListViewTest.moc"
