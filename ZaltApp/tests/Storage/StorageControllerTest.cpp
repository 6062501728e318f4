/*
 * Exercises StorageController, which sits between a Docstash on a folder of <ID>.txt files and a
 * delegate that records each callback as a short line. startStore wires them in a fixed order: the
 * controller takes the store, the store takes the controller as its delegate, then the store
 * starts and the test waits for its first listing. Only after that listing does the controller
 * pick a current entry or save text. A FixedClock makes update times exact, and TemporaryDataHome
 * puts the trash inside the test's folder. Several tests call the store's report methods on the
 * controller directly, standing in for changes made elsewhere.
 */
#include "StorageController.h"

#include "StorageControllerDelegate.h"

#include "Docstash/Docstash.h"
#include "Platform/Clock.h"
#include "support/DataHome.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using docstash::Docstash;
using zaltapp::StorageController;

namespace {

// Identifiers in the form the store uses: 36 characters with no lower-case letters. Tests compare
// IDs and file names against these.
const QString kIdA = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kIdB = QStringLiteral("1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D");
const QString kIdC = QStringLiteral("2C3D4E5F-6071-4B8C-9DAE-1F2A3B4C5D6E");

// Records the events as short lines; optional reactions run inside them, as the application's would.
class RecordingDelegate final : public zaltapp::StorageControllerDelegate {
public:
    void storageControllerContainerChanged(StorageController &) override { events << "container"; }
    void storageControllerReady(StorageController &controller) override
    {
        // "-" stands for no current entry, here and in the other lines that report one.
        events << "ready " + controller.currentEntryID().value_or("-");
    }
    void storageControllerCurrentEntryDeleted(StorageController &) override { events << "deleted"; }
    bool storageControllerShouldDeleteForGood(StorageController &, const QString &id) override
    {
        events << "asked to delete for good " + id;
        // The test sets deleteForGood to decide whether a document with no trash to go to is
        // removed anyway.
        return deleteForGood;
    }
    void storageControllerWillOpenEntry(StorageController &) override
    {
        events << "willOpen";
        // Code set here runs inside the callback, before the controller opens the new entry, so a
        // test can save at the same moment the application would.
        if (onWillOpen)
            onWillOpen();
    }
    void storageControllerDidOpenEntry(StorageController &, const QString &id) override
    {
        events << "open " + id;
    }
    void storageControllerCurrentEntryChangedElsewhere(StorageController &, const QString &id,
                                                       const QString &previousContent) override
    {
        events << "changed elsewhere " + id + " from " + previousContent;
    }
    void storageControllerCurrentEntryDeletedElsewhere(StorageController &controller) override
    {
        events << "deleted elsewhere, current " + controller.currentEntryID().value_or("-");
    }
    void storageControllerEntryUnreadable(StorageController &controller, const QString &path,
                                          const QString &reason, bool wasCurrent) override
    {
        events << QStringLiteral("unreadable %1 (%2)%3, current %4")
                      .arg(QFileInfo(path).fileName(), reason, wasCurrent ? " was current" : "",
                           controller.currentEntryID().value_or("-"));
    }

    // Grows in call order; tests clear it after start-up so they look only at later events.
    QStringList events;
    std::function<void()> onWillOpen;
    bool deleteForGood = false;
};

class StorageControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        controller.setDelegate(&delegate);
    }

    QString folder() const { return temp.filePath(QStringLiteral("store")); }
    // The file the store uses for an entry is the ID plus .txt, directly inside the store folder.
    QString documentPath(const QString &id) const { return folder() + u'/' + id + QStringLiteral(".txt"); }

    void writeDocument(const QString &id, const QByteArray &text, const QDateTime &time)
    {
        ASSERT_TRUE(temp.write("store/" + id + ".txt", text));
        QFile file(documentPath(id));
        // Setting a file time needs an open file, and Append keeps the text just written from
        // being cut.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // Makes the store on the folder, as the composition root does, and lets it list the folder.
    void startStore(bool waitForIndexing = true)
    {
        store = std::make_shared<Docstash>(Docstash::Options{folder(), clock});
        // The controller takes the store before it becomes the store's delegate and before start,
        // so it already has a store when any report arrives.
        controller.setDocstash(store);
        store->setDelegate(&controller);
        store->start(true);
        // Passing false leaves indexing running, for the test of saves made before the folder is
        // listed.
        if (waitForIndexing) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return store->initialIndexingCompleted(); }, 10000));
        }
    }

    QString fileText(const QString &id) const
    {
        QFile file(documentPath(id));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }

    // Declared before dataHome, which is built from this folder's path; members are built in
    // declaration order, so this order is required.
    zalttest::TempFolder temp;
    // Deleted documents go into a trash of the test's own.
    zalttest::TemporaryDataHome dataHome{temp.path()};
    // A clock that moves only when the test advances it, so update times can be compared for exact
    // values.
    std::shared_ptr<platform::FixedClock> clock = std::make_shared<platform::FixedClock>(
        platform::Date::fromSecondsSinceReferenceDate(700000000), QTimeZone::utc());
    RecordingDelegate delegate;
    std::shared_ptr<Docstash> store;
    // Declared last, so it is destroyed first, while the store it is the delegate of still exists.
    StorageController controller;
};

// A fixed modification time; the tests derive the other times from it by whole days.
const QDateTime kMonday(QDate(2024, 3, 4), QTime(9, 0), QTimeZone::utc());

TEST_F(StorageControllerTest, IndexingMakesTheLatestEntryCurrentAndOpensIt)
{
    writeDocument(kIdA, "older", kMonday);
    writeDocument(kIdB, "latest", kMonday.addDays(2));
    writeDocument(kIdC, "middle", kMonday.addDays(1));
    startStore();

    // B is dated two days after kMonday, later than C at one day and A at none, so B becomes
    // current. The "ready" event comes before "open".
    EXPECT_EQ(controller.currentEntryID(), kIdB);
    EXPECT_EQ(delegate.events, QStringList({"ready " + kIdB, "open " + kIdB}));
}

TEST_F(StorageControllerTest, AnEmptyStoreIsReadyWithoutACurrentEntry)
{
    startStore();
    EXPECT_FALSE(controller.currentEntryID().has_value());
    // With no documents there is nothing to open, so only the ready event is sent, with no current
    // entry.
    EXPECT_EQ(delegate.events, QStringList({"ready -"}));
}

// A file whose time says 1970 or earlier (restored from an archive, say) is still a document.
TEST_F(StorageControllerTest, AnEntryDatedBefore1970CanBeTheLatest)
{
    writeDocument(kIdA, "old archive", QDateTime(QDate(1969, 7, 20), QTime(20, 17), QTimeZone::utc()));
    startStore();
    // A time before 1970 lies below zero seconds since the Unix epoch, yet this lone entry still
    // wins.
    EXPECT_EQ(controller.currentEntryID(), kIdA);
    EXPECT_EQ(delegate.events, QStringList({"ready " + kIdA, "open " + kIdA}));
}

TEST_F(StorageControllerTest, EntriesWithTheSameLatestTimeOpenOnlyOne)
{
    writeDocument(kIdC, "one", kMonday);
    writeDocument(kIdB, "two", kMonday);
    writeDocument(kIdA, "three", kMonday.addDays(-1));
    startStore();
    // C and B share the latest time. The test expects B, and a single open event rather than one
    // per tied entry.
    EXPECT_EQ(controller.currentEntryID(), kIdB);
    EXPECT_EQ(delegate.events, QStringList({"ready " + kIdB, "open " + kIdB}));
}

TEST_F(StorageControllerTest, NothingIsSavedBeforeTheStoreHasListedItsFolder)
{
    startStore(false);
    // A forced save made before indexing is done is dropped: no entry and no event, and none
    // appears once the listing ends.
    controller.save(QStringLiteral("typed too early"), true);
    EXPECT_FALSE(controller.currentEntryID().has_value());
    EXPECT_TRUE(delegate.events.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->initialIndexingCompleted(); }, 10000));
    EXPECT_TRUE(store->allEntries().isEmpty());
}

TEST_F(StorageControllerTest, UnsavedTextBecomesANewCurrentEntry)
{
    startStore();
    delegate.events.clear();

    // Empty text with no current entry creates nothing.
    controller.save(QString(), false);
    EXPECT_FALSE(controller.currentEntryID().has_value());
    EXPECT_TRUE(delegate.events.isEmpty());
    EXPECT_TRUE(store->allEntries().isEmpty());

    // White space is text: it is stored.
    controller.save(QStringLiteral("  \n"), false);
    ASSERT_TRUE(controller.currentEntryID().has_value());
    const QString id = *controller.currentEntryID();
    // A new ID has the same shape as kIdA.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(delegate.events, QStringList({"open " + id}));
    EXPECT_EQ(fileText(id), QStringLiteral("  \n"));

    // From now on the text goes into that entry, the empty text too.
    controller.save(QStringLiteral("2 + 2"), false);
    EXPECT_EQ(fileText(id), QStringLiteral("2 + 2"));
    controller.save(QString(), false);
    EXPECT_EQ(fileText(id), QString());
    EXPECT_EQ(store->allEntries().size(), 1);
    // Only the first save, the one that made the entry, produced an event.
    EXPECT_EQ(delegate.events.size(), 1);
}

TEST_F(StorageControllerTest, AnUnchangedTextIsWrittenAgainOnlyWhenForced)
{
    writeDocument(kIdA, "5 + 5", kMonday);
    startStore();
    ASSERT_EQ(controller.currentEntryID(), kIdA);
    const auto updateTime = [this] { return store->getUpdateTimeFor(kIdA)->secondsSinceReferenceDate(); };

    clock->advance(60);
    controller.save(QStringLiteral("5 + 6"), false);
    const double firstSave = updateTime();
    // Changed text is written with the clock's current time, 60 seconds after the start.
    EXPECT_EQ(firstSave, clock->now().secondsSinceReferenceDate());

    clock->advance(60);
    controller.save(QStringLiteral("5 + 6"), false);
    // The same text saved without force is not written, so the time stays at firstSave although
    // the clock has moved on 60 seconds.
    EXPECT_EQ(updateTime(), firstSave);

    controller.save(QStringLiteral("5 + 6"), true);
    // Forcing writes the text again at the clock's time, which is already firstSave + 60 from the
    // unforced step; one more advance gives firstSave + 120.
    EXPECT_EQ(updateTime(), firstSave + 60);
    clock->advance(60);
    controller.save(QStringLiteral("5 + 6"), true);
    EXPECT_EQ(updateTime(), firstSave + 120);
}

TEST_F(StorageControllerTest, OpeningAnEntrySavesTheOldTextFirst)
{
    writeDocument(kIdA, "a", kMonday);
    writeDocument(kIdB, "b", kMonday.addDays(1));
    startStore();
    delegate.events.clear();

    // The current entry again: nothing at all.
    controller.open(kIdB);
    // Opening the current entry neither asks the delegate to save nor reopens the entry.
    EXPECT_TRUE(delegate.events.isEmpty());

    controller.open(kIdA);
    EXPECT_EQ(controller.currentEntryID(), kIdA);
    EXPECT_EQ(delegate.events, QStringList({"willOpen", "open " + kIdA}));
}

// The application saves on "will open"; text that belongs to no entry becomes one first.
TEST_F(StorageControllerTest, OpeningWhileUnsavedTextIsShownStoresThatTextAsANewEntry)
{
    writeDocument(kIdA, "a", kMonday);
    startStore();
    // Clearing the current entry stands for text on screen that belongs to no entry.
    controller.setCurrentEntryID(std::nullopt);
    delegate.events.clear();
    delegate.onWillOpen = [this] { controller.save(QStringLiteral("unsaved"), false); };

    controller.open(kIdA);
    ASSERT_EQ(delegate.events.size(), 3);
    EXPECT_EQ(delegate.events[0], "willOpen");
    // The middle event reads "open <new ID>", and mid(5) drops "open " to leave the ID of the
    // entry that the save created.
    const QString newId = delegate.events[1].mid(5);
    EXPECT_NE(newId, kIdA);
    EXPECT_EQ(store->getContentsFor(newId), QStringLiteral("unsaved"));
    EXPECT_EQ(delegate.events[2], "open " + kIdA);
    // The save inside willOpen made the new entry current for a moment; open then moves on to A.
    EXPECT_EQ(controller.currentEntryID(), kIdA);
}

TEST_F(StorageControllerTest, DeletingMovesToTheTrashAndReportsOnlyTheCurrentEntry)
{
    writeDocument(kIdA, "a", kMonday);
    writeDocument(kIdB, "b", kMonday.addDays(1));
    startStore();
    delegate.events.clear();

    EXPECT_TRUE(controller.deleteEntry(kIdA));
    // A is not current, so its deletion is reported to no one.
    EXPECT_TRUE(delegate.events.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(documentPath(kIdA)));

    EXPECT_TRUE(controller.deleteEntry(kIdB));
    EXPECT_EQ(delegate.events, QStringList({"deleted"}));
    EXPECT_FALSE(QFileInfo::exists(documentPath(kIdB)));
    // Clearing it is the delegate's business.
    EXPECT_EQ(controller.currentEntryID(), kIdB);
    // Both files end up in the files subfolder of the trash.
    EXPECT_EQ(QDir(dataHome.trashFolder() + "/files").entryList(QDir::Files),
              QStringList({kIdA + ".txt", kIdB + ".txt"}));
}

// Where the folder has no trash, a document is deleted only when the person says so.
TEST_F(StorageControllerTest, WithoutATrashThePersonDecides)
{
    writeDocument(kIdA, "a", kMonday);
    startStore();
    delegate.events.clear();
    ASSERT_TRUE(temp.write("blocked", "a file, not a folder"));
    // Places the data home under a plain file, so no trash folder can be made and the controller
    // must ask the delegate.
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("blocked/data"))));

    delegate.deleteForGood = false;
    // Refused: false is returned, the file keeps its text and the store still holds the document.
    EXPECT_FALSE(controller.deleteEntry(kIdA));
    EXPECT_EQ(delegate.events, QStringList({"asked to delete for good " + kIdA}));
    EXPECT_EQ(fileText(kIdA), "a");
    EXPECT_EQ(store->getContentsFor(kIdA), QString("a"));

    delegate.events.clear();
    delegate.deleteForGood = true;
    EXPECT_TRUE(controller.deleteEntry(kIdA));
    // Agreed: the delegate is asked again, then the file is removed and reported as the current
    // entry's deletion.
    EXPECT_EQ(delegate.events, QStringList({"asked to delete for good " + kIdA, "deleted"}));
    EXPECT_FALSE(QFileInfo::exists(documentPath(kIdA)));
}

// A store that could not remove the file still holds the document: nothing is reported as deleted.
TEST_F(StorageControllerTest, ARefusedDeletionIsNotReported)
{
    startStore();
    // An ID naming a path outside the folder. The store removes nothing for it, so no "deleted" is
    // sent even though it is current.
    controller.setCurrentEntryID(QStringLiteral("../escape"));
    delegate.events.clear();
    controller.deleteEntry(QStringLiteral("../escape"));
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(StorageControllerTest, StoreReportsBecomeEvents)
{
    writeDocument(kIdA, "a", kMonday);
    startStore();
    delegate.events.clear();
    const platform::Date now = clock->now();

    // Reports about B, which is not current, reach the delegate as nothing.
    controller.entryAdded(*store, kIdB, now, QStringLiteral("b"));
    controller.entryChanged(*store, kIdB, now, QStringLiteral("b2"), QStringLiteral("b"));
    controller.entryDeleted(*store, kIdB);
    EXPECT_TRUE(delegate.events.isEmpty());

    controller.entryChanged(*store, kIdA, now, QStringLiteral("changed elsewhere"), QStringLiteral("a"));
    controller.entryDeleted(*store, kIdA);
    EXPECT_EQ(delegate.events,
              QStringList({"changed elsewhere " + kIdA + " from a", "deleted elsewhere, current -"}));
    EXPECT_FALSE(controller.currentEntryID().has_value());

    // A file that holds no text is told whoever's it is; the current entry's gives up being current.
    delegate.events.clear();
    controller.setCurrentEntryID(kIdA);
    // B's unreadable file is reported even though B is not current, and A stays current.
    controller.entryUnreadable(*store, kIdB, documentPath(kIdB), QStringLiteral("not UTF-8 text"));
    // A is current, so the report says so, and the current entry is already cleared when the
    // delegate is called.
    controller.entryUnreadable(*store, kIdA, documentPath(kIdA), QStringLiteral("binary data, not text"));
    EXPECT_EQ(delegate.events, QStringList({"unreadable " + kIdB + ".txt (not UTF-8 text), current " + kIdA,
                                            "unreadable " + kIdA +
                                                ".txt (binary data, not text) was current, "
                                                "current -"}));
}

TEST_F(StorageControllerTest, AKeptVersionIsANewEntryThatDoesNotBecomeCurrent)
{
    // With no store set there is nowhere to keep the text, so no ID is returned.
    EXPECT_FALSE(controller.keepAsNewEntry(QStringLiteral("too early")).has_value());
    writeDocument(kIdA, "a", kMonday);
    startStore();
    delegate.events.clear();

    const std::optional<QString> kept = controller.keepAsNewEntry(QStringLiteral("my version"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(store->getContentsFor(*kept), QStringLiteral("my version"));
    EXPECT_TRUE(QFileInfo::exists(documentPath(*kept)));
    // The kept copy gets a file and an ID of its own, A remains current and nothing is reported.
    EXPECT_EQ(controller.currentEntryID(), kIdA);
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(StorageControllerTest, AContainerChangeClearsTheCurrentEntryUntilTheNextIndexing)
{
    writeDocument(kIdA, "a", kMonday);
    startStore();
    delegate.events.clear();

    controller.containerDidChange(*store);
    EXPECT_FALSE(controller.currentEntryID().has_value());
    // Called directly to stand in for the store finishing its listing of the new container; the
    // latest entry, A, becomes current again.
    controller.initialIndexingCompleted(*store);
    EXPECT_EQ(controller.currentEntryID(), kIdA);
    EXPECT_EQ(delegate.events, QStringList({"container", "ready " + kIdA, "open " + kIdA}));
}

TEST_F(StorageControllerTest, GoingAwayClearsTheStoresDelegate)
{
    auto other = std::make_unique<StorageController>();
    startStore();
    other->setDocstash(store);
    // The other controller replaces the fixture's controller as delegate, so its own destructor is
    // what must clear the store's delegate.
    store->setDelegate(other.get());
    other.reset();
    EXPECT_EQ(store->delegate(), nullptr);
}

} // namespace
