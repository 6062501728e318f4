// The document list fed from a real store in a temporary folder: rows newest first with their
// titles, the search, opening and deleting.
#include "DocumentListController.h"

#include "StorageController.h"
#include "StorageControllerDelegate.h"

#include "Docstash/Docstash.h"
#include "Platform/Clock.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListWindow.h"
#include "ZaltView/ZaltListWindowController.h"
#include "support/DataHome.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

// Records each StorageController callback as a short string in events, in call order, so a test
// can compare the exact sequence. It also ends SetUp's wait once the store is ready and answers
// the delete-for-good question with deleteForGood, which no test here changes from false.
class RecordingStorageDelegate final : public StorageControllerDelegate {
public:
    void storageControllerContainerChanged(StorageController &) override { events.append("container"); }
    void storageControllerReady(StorageController &) override
    {
        events.append("ready");
        // loop is set only while SetUp waits, so a later "ready" just gets recorded.
        if (loop)
            loop->quit();
    }
    void storageControllerCurrentEntryDeleted(StorageController &controller) override
    {
        events.append("deleted current");
        // Clearing the current entry here is what leaves storage.currentEntryID() empty once the
        // current document is deleted.
        controller.setCurrentEntryID(std::nullopt);
    }
    bool storageControllerShouldDeleteForGood(StorageController &, const QString &id) override
    {
        events.append("asked to delete for good " + id);
        return deleteForGood;
    }
    void storageControllerWillOpenEntry(StorageController &) override { events.append("will open"); }
    void storageControllerDidOpenEntry(StorageController &, const QString &id) override
    {
        events.append("opened " + id);
    }
    void storageControllerCurrentEntryChangedElsewhere(StorageController &, const QString &id,
                                                       const QString &) override
    {
        events.append("changed elsewhere " + id);
    }
    void storageControllerCurrentEntryDeletedElsewhere(StorageController &) override
    {
        events.append("deleted elsewhere");
    }
    void storageControllerEntryUnreadable(StorageController &, const QString &path, const QString &,
                                          bool) override
    {
        events.append("unreadable " + path);
    }

    QStringList events;
    // Not owned. It points at SetUp's local loop only while that loop runs.
    QEventLoop *loop = nullptr;
    bool deleteForGood = false;
};

// Gives each test a Docstash on an empty temporary folder with a fixed clock. The store reports to
// storage, storage reports to the recorder, list reads rows through storage, and the popup's
// filterable view sends its actions to list.
class DocumentListControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any widget, so the popup controller is made only after
        // this call.
        zalttest::application();
        popupController = std::make_unique<zaltview::ZaltListWindowController>();
        // The clock starts at Unix time 1700000000 UTC and moves only through add(), so document
        // times and the list order are known.
        clock = std::make_shared<platform::FixedClock>(platform::Date::fromUnixTime(1700000000),
                                                       QTimeZone::utc());
        store = std::make_shared<docstash::Docstash>(docstash::Docstash::Options{folder.path(), clock});
        storage.setDocstash(store);
        store->setDelegate(&storage);
        storage.setDelegate(&storageEvents);
        list.setStorageController(&storage);
        list.setPopupListController(popupController.get());
        view()->setDelegate(&list);

        // SetUp blocks until storageControllerReady quits the loop, or until the 20-second timer
        // does. The assertion below tells the two apart.
        QEventLoop loop;
        storageEvents.loop = &loop;
        store->start(true);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        storageEvents.loop = nullptr;
        ASSERT_TRUE(store->initialIndexingCompleted());
        // Startup events such as "container" and "ready" are dropped, so each test sees only its
        // own events.
        storageEvents.events.clear();
    }

    void TearDown() override
    {
        // Returns early when SetUp never made the popup controller, because view() would then
        // dereference null.
        if (!popupController)
            return;
        // Members are destroyed in reverse order, so list goes before popupController and storage
        // before store. Clearing these delegates first keeps the view and the store from calling
        // objects that are already gone.
        view()->setDelegate(nullptr);
        store->setDelegate(nullptr);
    }

    zaltview::FilterableListView *view() const { return popupController->filterableListView(); }

    // Stores a document one minute after the previous one, so that the order is known.
    QString add(const QString &content)
    {
        // The first document lands at 1700000060, the next at 1700000120, and so on, so a later
        // add is always newer.
        clock->advance(60);
        return store->addEntryContents(content);
    }

    // Reads the titles through the controller, so the result follows the presenter's row order and
    // not the widget.
    QStringList titles()
    {
        QStringList result;
        for (int i = 0; i < list.filterableListItemsCount(); ++i)
            result.append(list.filterableListItem(i).title);
        return result;
    }

    // Declared first, so it is destroyed after the store that writes into it.
    zalttest::TempFolder folder;
    // Deleted documents go into a trash of the test's own.
    zalttest::TempFolder home;
    // Built from home.path(), which works only because home is declared just above.
    zalttest::TemporaryDataHome dataHome{home.path()};
    std::shared_ptr<platform::FixedClock> clock;
    std::shared_ptr<docstash::Docstash> store;
    StorageController storage;
    RecordingStorageDelegate storageEvents;
    std::unique_ptr<zaltview::ZaltListWindowController> popupController; // made once the application exists
    // Declared last, so it is destroyed first, while storage and the popup it points at still
    // exist.
    DocumentListController list;
};

// Checks entryTitle against a table. The title is the first line with any text, with #, " and '
// removed and cut to kTitleLength. For example, "Say \"hi\" to Bob's #1" becomes "Say hi to Bobs
// 1". In the last row the leading # is dropped before the cut, so the title holds exactly
// kTitleLength / 2 copies of "ab".
TEST(DocumentListTitleTest, TheFirstNonBlankLineWithoutMarks)
{
    struct Row {
        const char *why;
        QString content;
        QString title;
    };
    const Row rows[] = {
        {"a header over a calculation", "# Budget\n2 + 2", "Budget"},
        {"blank lines, then a word in apostrophes", "\n\n  'word'  \nmore", "word"},
        {"marks only", "#\"'\n # \" \n'", ""},
        {"marks inside a line", "Say \"hi\" to Bob's #1", "Say hi to Bobs 1"},
        {"a carriage return ends a line", "\r\n  first\r\nsecond", "first"},
        {"a line separator ends a line", QString("  ") + QChar(0x2028) + "next", "next"},
        {"empty", "", ""},
        {"a line longer than a title", QString("x").repeated(5000) + "\nnext",
         QString("x").repeated(DocumentListController::kTitleLength)},
        {"spaces longer than a title before a word", QString(" ").repeated(3000) + "word", "word"},
        {"a long line cut where its marks are gone", "#" + QString("ab").repeated(3000),
         QString("ab").repeated(DocumentListController::kTitleLength / 2)},
    };
    for (const Row &row : rows) {
        // Names the failing row in gtest's output.
        SCOPED_TRACE(row.why);
        EXPECT_EQ(DocumentListController::entryTitle(row.content), row.title);
    }
}

// Checks passesFilter. A document with only blanks fails even with no search. Otherwise the search
// is a case-insensitive substring test that keeps its spaces and can span a newline.
TEST(DocumentListFilterTest, BlankDocumentsNeverPassAndSearchesIgnoreCase)
{
    struct Row {
        const char *why;
        QString content;
        std::optional<QString> filter;
        bool passes;
    };
    const Row rows[] = {
        {"blank, no filter", " \n\t\n", std::nullopt, false},
        {"blank, empty filter", " \n", QString(), false},
        {"blank, a filter of spaces", "   ", QString(" "), false},
        {"any text, no filter", "x", std::nullopt, true},
        {"any text, empty filter", "x", QString(), true},
        {"capitals find lower case", "the budget", QString("BUDGET"), true},
        {"lower case finds capitals", "The BUDGET", QString("budget"), true},
        {"leading spaces are part of the search", "a  word", QString("  word"), true},
        {"leading spaces must be there", "a word", QString("  word"), false},
        {"no word matching", "budgeting", QString("budget"), true},
        {"across lines", "one\ntwo", QString("e\nt"), true},
        {"absent", "2 + 2", QString("sum"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(DocumentListController::passesFilter(row.content, row.filter), row.passes);
    }
}

TEST_F(DocumentListControllerTest, RowsAreTheNonBlankDocumentsNewestFirst)
{
    const QString older = add("# Older\n1 + 1");
    // A blank document, which gets no row.
    add("   \n\n ");
    // Marks only: this document gets a row with an empty title.
    const QString marks = add("#\"'");
    const QString newest = add("Newest\n2 * 2");
    // A null filter puts every non-blank document in the list.
    list.reload(std::nullopt);

    EXPECT_EQ(list.filterableListItemsCount(), 3);
    // Newest first follows from add's clock: Newest was stored at +240 s, the marks document at
    // +180 s, Older at +60 s.
    EXPECT_EQ(titles(), QStringList({"Newest", "", "Older"}));
    EXPECT_EQ(list.filterableListItem(0), (zaltview::ZaltListView::Item{newest, "Newest"}));
    EXPECT_EQ(list.filterableListItem(1).id, marks);
    EXPECT_EQ(list.filterableListItem(2).id, older);
    // A row the presenter does not have is an empty item.
    EXPECT_EQ(list.filterableListItem(3), zaltview::ZaltListView::Item{});
    // Negative indexes also give an empty item.
    EXPECT_EQ(list.filterableListItem(-1), zaltview::ZaltListView::Item{});
}

TEST_F(DocumentListControllerTest, EverySearchChangeInstallsANewPresenterAndReloads)
{
    add("Groceries\nmilk 3");
    add("Rent\n1200");
    add("Milk prices");
    list.reload(std::nullopt);
    view()->reloadData();
    // Taken before the search so the test can show that the search replaced it.
    const auto first = store->presenter();

    // Drives the search through the view, as typing would.
    view()->filterViewTextChanged(*view()->filterView(), "MILK");
    const auto second = store->presenter();
    EXPECT_NE(second, first);
    // The replaced presenter's delegate is cleared, so it can no longer change the list.
    EXPECT_EQ(first->delegate(), nullptr); // the old presenter reports to no one
    EXPECT_EQ(second->delegate(), &list);
    // "Milk prices" comes first as a title match, and "Groceries" follows because only its text
    // holds "milk". "Rent" is filtered out.
    EXPECT_EQ(titles(), QStringList({"Milk prices", "Groceries"}));
    // The widget has reloaded too, not just the controller.
    EXPECT_EQ(view()->listView()->rowCount(), 2);

    view()->filterViewTextChanged(*view()->filterView(), "");
    EXPECT_NE(store->presenter(), second);
    // An empty search again lists every document, newest first.
    EXPECT_EQ(titles(), QStringList({"Milk prices", "Rent", "Groceries"}));
}

// A search lists the documents whose title holds it before those where only the text does, each
// group newest first, and the row the list shows as chosen is the best match, the one Return opens,
// even while another document (a text match) is the one shown.
TEST_F(DocumentListControllerTest, ASearchPutsTitleMatchesFirstAndReturnOpensTheRowShownAsChosen)
{
    // Only the two budget documents hold "budget" in their title. The title of "# budget November"
    // loses its #. Trip matches in its text only, and Recipe does not match.
    const QString december = add("Budget December\nrent = 1,200 USD");
    add("Recipe\n2.65 oz * 2 = 5.3 oz");
    const QString trip = add("Trip to Tokyo\nbudget = 1,500 USD - hotel");
    const QString november = add("# budget November\nrent = 1,150 USD");
    // Makes Trip the document shown, which is also the row marked as selected.
    storage.open(trip);
    view()->setSelectedID(trip);
    list.reload(std::nullopt);
    popupController->showWindow();
    // Key clicks reach only an active window, so the test stops here if the popup never gets
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(popupController->zaltListWindow()));
    zaltview::ZaltListView *rows = view()->listView();
    // Without a search the document shown is the chosen row.
    EXPECT_EQ(rows->chosenID(), trip);

    // Types into whatever widget holds focus. The filterText check below shows the keys reached
    // the search field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("budget"));
    EXPECT_EQ(view()->filterText(), QStringLiteral("budget"));
    EXPECT_EQ(titles(), QStringList({"budget November", "Budget December", "Trip to Tokyo"}));
    EXPECT_EQ(rows->rowCount(), 3);
    // The best match is chosen even though Trip, a text match, is the document shown.
    EXPECT_EQ(rows->chosenID(), november);
    // Down chooses the next match; Return opens the row shown as chosen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(rows->chosenID(), december);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(storage.currentEntryID(), december);
    // Opening from the list also closes the popup.
    EXPECT_FALSE(popupController->zaltListWindow()->isVisible());

    // A title found without the marks it drops is found.
    EXPECT_TRUE(DocumentListController::passesFilter("Bob's budget", QString("bobs")));
    // Rank 0 means a title match. "Bob's budget" has the title "Bobs budget", which holds "bobs".
    EXPECT_EQ(DocumentListController::searchRank("Bob's budget", QString("bobs")), 0);
    // Rank 1 means a text-only match: the title is "Trip", and "budget" appears only on the second
    // line.
    EXPECT_EQ(DocumentListController::searchRank("Trip\nbudget", QString("BUDGET")), 1);
    // With no search every document ranks 0.
    EXPECT_EQ(DocumentListController::searchRank("Trip\nbudget", std::nullopt), 0);
}

TEST_F(DocumentListControllerTest, SelectingOpensTheDocumentMarksItAndClosesTheWindow)
{
    const QString first = add("First");
    const QString second = add("Second");
    list.reload(std::nullopt);
    popupController->showWindow();
    ASSERT_TRUE(popupController->zaltListWindow()->isVisible());

    // Row 1 is First, because Second is newer and sits in row 0.
    list.filterableListSelectItem(*view(), 1);
    EXPECT_EQ(storage.currentEntryID(), first);
    EXPECT_EQ(view()->selectedID(), first);
    // The will-open callback comes before the one that reports the opened id.
    EXPECT_EQ(storageEvents.events, QStringList({"will open", "opened " + first}));
    EXPECT_FALSE(popupController->zaltListWindow()->isVisible());

    storageEvents.events.clear();
    // An out-of-range row is ignored: no callback fires and the current document stays.
    list.filterableListSelectItem(*view(), 5); // no such row
    EXPECT_TRUE(storageEvents.events.isEmpty());
    EXPECT_EQ(storage.currentEntryID(), first);
    // second exists only so that First is not in row 0.
    Q_UNUSED(second);
}

TEST_F(DocumentListControllerTest, DeletingMovesTheDocumentToTheTrashAndRemovesItsRow)
{
    const QString first = add("First");
    const QString second = add("Second");
    list.reload(std::nullopt);
    view()->reloadData();
    storage.open(first);
    storageEvents.events.clear();

    // Row 0 holds Second, the newest document.
    list.filterableListDeleteItem(*view(), 0); // "Second", not the current one
    EXPECT_FALSE(store->getContentsFor(second).has_value());
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(second + ".txt")));
    // The trash is under the fixture's own data home, so the file moves to files/<id>.txt there.
    EXPECT_TRUE(QFile::exists(dataHome.trashFolder() + "/files/" + second + ".txt"));
    EXPECT_EQ(titles(), QStringList{"First"});
    EXPECT_EQ(view()->listView()->rowCount(), 1);
    // Deleting a document that is not open calls no storage delegate method, not even the
    // delete-for-good question.
    EXPECT_TRUE(storageEvents.events.isEmpty());

    list.filterableListDeleteItem(*view(), 0); // the current one
    // Deleting the open document reports it once, and the recorder then clears the current entry.
    EXPECT_EQ(storageEvents.events, QStringList{"deleted current"});
    EXPECT_FALSE(storage.currentEntryID().has_value());
    EXPECT_EQ(list.filterableListItemsCount(), 0);

    list.filterableListDeleteItem(*view(), 0); // nothing left: nothing happens
    // With no rows left, deleting row 0 adds no event.
    EXPECT_EQ(storageEvents.events, QStringList{"deleted current"});
}

// While the list is open it follows the folder, row by row: a document put back from the trash
// comes in, one changed by another program moves up with its new title, one deleted elsewhere goes.
TEST_F(DocumentListControllerTest, TheOpenListFollowsTheFolder)
{
    const QString kept = add("Kept");
    const QString trashed = add("Trashed");
    list.reload(std::nullopt);
    popupController->showWindow();
    ASSERT_EQ(view()->listView()->rowCount(), 2);
    // A document's file is <id>.txt in the store folder.
    const auto filePath = [&](const QString &id) { return QDir(folder.path()).filePath(id + ".txt"); };
    // The titles the list shows, top to bottom, once its rows have slid into place.
    const auto shown = [&] {
        // QMap keeps its keys sorted, so keying each visible label by its y position lists the
        // titles from top to bottom. Hidden labels are left out.
        QMap<int, QString> rows;
        for (const QLabel *label : view()->listView()->findChildren<QLabel *>()) {
            if (label->isVisibleTo(view()->listView()))
                rows.insert(label->mapTo(view()->listView(), QPoint()).y(), label->text());
        }
        return QStringList(rows.values());
    };
    // Gives the rows up to 2000 ms to slide into place until the screen matches the controller.
    const auto showsItsRows = [&] { return zalttest::waitUntil([&] { return shown() == titles(); }, 2000); };

    // Row 0 is Trashed, the newer of the two.
    list.filterableListDeleteItem(*view(), 0);
    ASSERT_EQ(titles(), QStringList{"Kept"});
    EXPECT_TRUE(showsItsRows()) << shown().join(", ").toStdString();

    // A file manager puts it back where it was.
    ASSERT_TRUE(QFile::rename(dataHome.trashFolder() + "/files/" + trashed + ".txt", filePath(trashed)));
    ASSERT_TRUE(zalttest::waitUntil([&] { return list.filterableListItemsCount() == 2; }));
    // Checks membership and not position, because the restored file's place in the order is not
    // fixed here.
    EXPECT_TRUE(titles().contains("Trashed"));
    EXPECT_TRUE(showsItsRows()) << shown().join(", ").toStdString();

    // Another program writes a new first line into the other one.
    ASSERT_TRUE(folder.write(kept + ".txt", "Kept and changed\n1 + 1"));
    ASSERT_TRUE(zalttest::waitUntil([&] { return titles().contains("Kept and changed"); }));
    // The changed document moves to the top and shows its new first line as its title.
    EXPECT_EQ(list.filterableListItem(0).title, "Kept and changed");
    EXPECT_TRUE(showsItsRows()) << shown().join(", ").toStdString();

    // And deletes it.
    ASSERT_TRUE(QFile::remove(filePath(kept)));
    ASSERT_TRUE(zalttest::waitUntil([&] { return list.filterableListItemsCount() == 1; }));
    EXPECT_EQ(titles(), QStringList{"Trashed"});
    EXPECT_TRUE(showsItsRows()) << shown().join(", ").toStdString();
    popupController->close();
}

TEST_F(DocumentListControllerTest, ARefusedDeletionKeepsTheRow)
{
    const QString kept = add("Kept");
    list.reload(std::nullopt);
    view()->reloadData();
    // A folder in place of the document's file cannot be removed as a file.
    const QString path = QDir(folder.path()).filePath(kept + ".txt");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));

    list.filterableListDeleteItem(*view(), 0);
    // The failed deletion leaves both the controller's row and the widget's row in place.
    EXPECT_EQ(titles(), QStringList{"Kept"});
    EXPECT_EQ(view()->listView()->rowCount(), 1);
}

// A controller with no storage, or with storage that has no store, has no rows. Calls to it do
// nothing.
TEST_F(DocumentListControllerTest, WithoutStoreThereAreNoRows)
{
    add("Something");
    DocumentListController bare;
    EXPECT_EQ(bare.filterableListItemsCount(), 0);
    // Select and delete below also run on bare, which has no storage, so nothing can happen.
    bare.reload(QString("x")); // nothing to reload
    bare.filterableListSelectItem(*view(), 0);
    bare.filterableListDeleteItem(*view(), 0);
    EXPECT_EQ(bare.filterableListItem(0), zaltview::ZaltListView::Item{});

    StorageController storeless;
    bare.setStorageController(&storeless);
    EXPECT_EQ(bare.filterableListItemsCount(), 0);
    // bare never touched the fixture's storage, so no event was recorded.
    EXPECT_TRUE(storageEvents.events.isEmpty());

    // A store without presenter (none was installed yet) has no rows either.
    EXPECT_EQ(list.filterableListItemsCount(), 0);
}

} // namespace
