// The store follows its folder while other programs (a sync tool, another copy of the program) write
// into it. Every test has a second writer working on the folder directly and waits for the store's
// reports as conditions of the event loop.

#include "DocstashTestSupport.h"

#include "Docstash/Docstash.h"
#include "support/DataHome.h"
#include "support/HeldReadFileAccess.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

using docstash::Docstash;
using docstash::DocstashPresenter;
using docstashtest::dateAt;
using docstashtest::presenterIds;
using docstashtest::RecordingDelegate;
using zalttest::LogCapture;
using DeleteResult = docstash::Docstash::DeleteResult;

namespace {

const QString kIdA = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kIdB = QStringLiteral("1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D");
const QString kMarker = QStringLiteral("FFFFFFFF-0000-4000-8000-000000000001");

constexpr int kPatience = 10000;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Another program writing the folder, in the ways editors and sync tools do.
struct SecondWriter {
    QString folder;

    QString path(const QString &name) const { return folder + u'/' + name; }
    // Rewrites the file itself (a shell redirection, a simple editor).
    bool writeInPlace(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // Writes a hidden temporary file and renames it over the document (most sync tools).
    bool replace(const QString &name, const QByteArray &bytes) const
    {
        const QString temporary = path(QStringLiteral(".syncing.") + name + QStringLiteral(".tmp"));
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return ::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(path(name)).constData()) == 0;
    }
    bool remove(const QString &name) const { return QFile::remove(path(name)); }
};

class TrackingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docstashtest::coreApplication(); }

    QString folder(const QString &name = QStringLiteral("store")) const { return temp.filePath(name); }
    QString documentPath(const QString &id, const QString &in = QStringLiteral("store")) const
    {
        return folder(in) + u'/' + id + QStringLiteral(".txt");
    }

    std::unique_ptr<Docstash> startedStore(RecordingDelegate &recorder,
                                           const QString &in = QStringLiteral("store"))
    {
        auto started = std::make_unique<Docstash>(Docstash::Options{folder(in), clock});
        QSignalSpy completed(&recorder, &RecordingDelegate::indexingCompleted);
        started->setDelegate(&recorder);
        started->start(false);
        EXPECT_TRUE(completed.wait(kPatience));
        recorder.events.clear();
        return started;
    }

    bool waitForEvent(const RecordingDelegate &recorder, const QString &event) const
    {
        return QTest::qWaitFor([&] { return recorder.events.contains(event); }, kPatience);
    }

    // Reports arrive in the order the folder changed, so once a later change by the second writer
    // is reported, anything the store would have said about earlier ones has been said.
    bool settle(const RecordingDelegate &recorder, const QString &in = QStringLiteral("store"))
    {
        static int round = 0;
        const QByteArray text = "marker " + QByteArray::number(++round);
        if (!SecondWriter{folder(in)}.replace(kMarker + QStringLiteral(".txt"), text))
            return false;
        const QString added = QStringLiteral("added %1 %2").arg(kMarker, QString::fromUtf8(text));
        const QString changed = QStringLiteral("changed %1 %2").arg(kMarker, QString::fromUtf8(text));
        return QTest::qWaitFor(
            [&] {
                return std::any_of(recorder.events.begin(), recorder.events.end(), [&](const QString &event) {
                    return event == added || event.startsWith(changed + u' ');
                });
            },
            kPatience);
    }

    // A store started on the folder whose listing waits in the read of `fileName` until
    // `heldReads->open()`.
    std::unique_ptr<Docstash> storeReadingHeldAt(const QString &fileName)
    {
        heldReads->hold(fileName);
        auto started = std::make_unique<Docstash>(Docstash::Options{folder(), clock, heldReads});
        started->setDelegate(&delegate);
        started->start(false);
        EXPECT_TRUE(heldReads->waitUntilHeld());
        return started;
    }

    // A test that fails while a read is held lets it go on.
    void TearDown() override { heldReads->open(); }

    QStringList eventsWithoutMarker(const RecordingDelegate &recorder) const
    {
        QStringList events;
        for (const QString &event : recorder.events) {
            if (!event.contains(kMarker))
                events << event;
        }
        return events;
    }

    zalttest::TempFolder temp;
    // Deleted documents go into a trash of the test's own.
    zalttest::TemporaryDataHome dataHome{temp.path()};
    std::shared_ptr<platform::FixedClock> clock =
        std::make_shared<platform::FixedClock>(dateAt(700000000), QTimeZone::utc());
    RecordingDelegate delegate;
    SecondWriter writer{temp.filePath(QStringLiteral("store"))};
    std::shared_ptr<zalttest::HeldReadFileAccess> heldReads =
        std::make_shared<zalttest::HeldReadFileAccess>();
};

// A document is read off the store's thread. While its read is under way the store goes on: it saves
// a new document, and refuses to write over the file it has not read yet. A change that another
// program makes meanwhile, after the read took the file's bytes, is reported after the listing, so
// that it wins over what that read saw.
TEST_F(TrackingTest, TheFirstListingReadsOffTheStoresThreadAndAChangeMadeMeanwhileWins)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "as listed"));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", "other"));
    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
    const auto store = storeReadingHeldAt(kIdA + ".txt");
    EXPECT_NE(heldReads->readingThread(), QThread::currentThread());

    QCoreApplication::processEvents();
    EXPECT_FALSE(store->initialIndexingCompleted());
    const QString typed = store->addEntryContents(QStringLiteral("typed meanwhile"));
    EXPECT_EQ(fileBytes(documentPath(typed)), "typed meanwhile");
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("mine"), kIdA, false));
    ASSERT_TRUE(writer.replace(kIdA + ".txt", "changed meanwhile"));
    EXPECT_TRUE(delegate.events.isEmpty());
    heldReads->open();

    ASSERT_TRUE(completed.wait(kPatience));
    EXPECT_EQ(delegate.events, QStringList({"added " + kIdA + " as listed", "added " + kIdB + " other",
                                            "initialIndexingCompleted"}));
    ASSERT_TRUE(waitForEvent(delegate, "changed " + kIdA + " changed meanwhile (was as listed)"));
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate).size(), 4) << delegate.events.join(u'\n').toStdString();
    EXPECT_EQ(store->getContentsFor(kIdA), QString("changed meanwhile"));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "changed meanwhile");
    EXPECT_EQ(store->getContentsFor(typed), QString("typed meanwhile"));
    EXPECT_FALSE(delegate.calledOffMainThread);
}

// What was read of a folder that was switched away from while the read was under way is dropped, and
// the rest of that folder is not read.
TEST_F(TrackingTest, AFolderSwitchedDuringItsFirstListingDropsWhatWasReadThere)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "in the first folder"));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", "listed after it"));
    ASSERT_TRUE(temp.write("synced/" + kIdB + ".txt", "in the synced folder"));
    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
    const auto store = storeReadingHeldAt(kIdA + ".txt");

    store->setStorageFolder(folder("synced"));
    // Let go before the new folder's listing is awaited: with one thread in the pool it queues behind.
    heldReads->open();
    ASSERT_TRUE(completed.wait(kPatience));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(heldReads->filesRead(), QStringList({kIdA + ".txt", kIdB + ".txt"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.events, QStringList({"containerDidChange", "added " + kIdB + " in the synced folder",
                                            "initialIndexingCompleted"}));
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
    EXPECT_EQ(completed.size(), 1);
}

TEST_F(TrackingTest, DocumentsAddedChangedAndDeletedElsewhereReachTheStoreAndTheList)
{
    auto store = startedStore(delegate);
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);

    ASSERT_TRUE(writer.writeInPlace(kIdA + ".txt", "12 kg"));
    ASSERT_TRUE(waitForEvent(delegate, "added " + kIdA + " 12 kg"));
    EXPECT_EQ(store->getContentsFor(kIdA), QString("12 kg"));
    EXPECT_EQ(store->getUpdateTimeFor(kIdA),
              platform::Date::fromDateTime(QFileInfo(documentPath(kIdA)).lastModified()));
    EXPECT_EQ(presenterIds(*presenter), QStringList({kIdA}));

    struct Change {
        const char *how;
        std::function<bool(const QByteArray &)> write;
        QByteArray text;
    };
    const Change changes[] = {
        {"in place", [&](const QByteArray &text) { return writer.writeInPlace(kIdA + ".txt", text); },
         "15 kg"},
        {"replaced", [&](const QByteArray &text) { return writer.replace(kIdA + ".txt", text); }, "15.5 kg"},
        {"in place again", [&](const QByteArray &text) { return writer.writeInPlace(kIdA + ".txt", text); },
         "16 kg in total"},
    };
    QString previous = QStringLiteral("12 kg");
    for (const Change &change : changes) {
        SCOPED_TRACE(change.how);
        const QString text = QString::fromUtf8(change.text);
        ASSERT_TRUE(change.write(change.text));
        ASSERT_TRUE(
            waitForEvent(delegate, QStringLiteral("changed %1 %2 (was %3)").arg(kIdA, text, previous)));
        EXPECT_EQ(store->getContentsFor(kIdA), text);
        EXPECT_EQ(presenter->operator[](0)->entryData.content, text);
        previous = text;
    }

    ASSERT_TRUE(writer.remove(kIdA + ".txt"));
    ASSERT_TRUE(waitForEvent(delegate, "deleted " + kIdA));
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
    EXPECT_TRUE(store->allEntries().isEmpty());
    EXPECT_EQ(presenter->entriesCount(), 0);
    EXPECT_FALSE(delegate.calledOffMainThread);
    EXPECT_EQ(delegate.events.size(), 5) << delegate.events.join(u'\n').toStdString();
}

TEST_F(TrackingTest, TheStoresOwnWritesAreNotReportedBack)
{
    auto store = startedStore(delegate);
    const QString id = store->addEntryContents(QStringLiteral("first"));
    clock->advance(5);
    ASSERT_TRUE(store->setEntryContent(QStringLiteral("second, longer"), id, false));
    clock->advance(5);
    ASSERT_TRUE(store->setEntryContent(QStringLiteral("third"), id, true));
    const QString gone = store->addEntryContents(QStringLiteral("to be deleted"));
    ASSERT_EQ(store->deleteEntry(gone), DeleteResult::Deleted);

    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());
    EXPECT_EQ(store->getUpdateTimeFor(id), clock->now()) << "the save time stays the update time";

    // Saving again after the folder was listed still writes and still says nothing.
    clock->advance(5);
    ASSERT_TRUE(store->setEntryContent(QStringLiteral("fourth"), id, false));
    EXPECT_EQ(fileBytes(documentPath(id)), "fourth");
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());
}

TEST_F(TrackingTest, ADeletedDocumentGoesToTheTrashAndComesBackWhenPutBack)
{
    auto store = startedStore(delegate);
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);
    const QString kept = store->addEntryContents(QStringLiteral("kept"));
    const QString gone = store->addEntryContents(QStringLiteral("# Groceries\nmilk 2.40"));

    ASSERT_EQ(store->deleteEntry(gone), DeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(documentPath(gone)));
    const QString trashed = dataHome.trashFolder() + "/files/" + gone + ".txt";
    const QString trashInfo = dataHome.trashFolder() + "/info/" + gone + ".txt.trashinfo";
    EXPECT_EQ(fileBytes(trashed), "# Groceries\nmilk 2.40");
    // Where a file manager puts it back.
    EXPECT_TRUE(fileBytes(trashInfo).contains("Path=" + QUrl::toPercentEncoding(documentPath(gone), "/")))
        << fileBytes(trashInfo).constData();
    EXPECT_EQ(presenterIds(*presenter), QStringList({kept}));
    EXPECT_EQ(store->getContentsFor(gone), std::nullopt);
    // To the folder's follower the store's own deletion is no news.
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());

    // Put back as a file manager does: the file returns to its folder, its information goes.
    ASSERT_TRUE(QFile::rename(trashed, documentPath(gone)));
    ASSERT_TRUE(QFile::remove(trashInfo));
    ASSERT_TRUE(waitForEvent(delegate, "added " + gone + " # Groceries\nmilk 2.40"));
    EXPECT_EQ(store->getContentsFor(gone), QString("# Groceries\nmilk 2.40"));
    EXPECT_TRUE(presenterIds(*presenter).contains(gone));
    EXPECT_TRUE(presenterIds(*presenter).contains(kept));
}

TEST_F(TrackingTest, FilesOfSyncToolsAndEditorsAreIgnored)
{
    auto store = startedStore(delegate);
    LogCapture log("zalt.store");
    const QStringList ignored = {
        "." + kIdA + ".txt",               // hidden
        ".~lock." + kIdA + ".txt#",        // office lock file
        ".syncthing." + kIdA + ".txt.tmp", // sync tool's download in progress
        "~$" + kIdA + ".txt",              // office owner file
        "~" + kIdB + ".txt",               // temporary copy
        kIdB + ".sync-conflict-20240301-101010-ABCDEF.txt",
        kIdB + ".~1~.txt",
        kIdB + ".txt~", // editor's backup
        kIdB + ".txt.part",
    };
    for (const QString &name : ignored)
        ASSERT_TRUE(writer.writeInPlace(name, "not a document")) << name.toStdString();
    ASSERT_TRUE(writer.writeInPlace(QStringLiteral("notes.txt"), "named by no identifier"));

    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());
    EXPECT_EQ(store->allEntries().keys(), QStringList({kMarker}));

    // A file that is not a document is mentioned once, not at every change.
    ASSERT_TRUE(writer.writeInPlace(QStringLiteral("notes.txt"), "named by no identifier, changed"));
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(log.lines().filter(QStringLiteral("notes.txt")).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

TEST_F(TrackingTest, AFileTouchedWithoutANewTextOnlyMovesItsTime)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "unchanged"));
    auto store = startedStore(delegate);
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    {
        QFile file(documentPath(kIdA));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());
    EXPECT_EQ(store->getUpdateTimeFor(kIdA), platform::Date::fromDateTime(later));
}

// The autosave comes before the report of a change that another program just made: the save must not
// write over that change unseen.
TEST_F(TrackingTest, ASaveNeverWritesOverAChangeItHasNotRead)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "base"));
    auto store = startedStore(delegate);

    ASSERT_TRUE(writer.writeInPlace(kIdA + ".txt", "their edit"));
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("my edit"), kIdA, false));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "their edit");
    EXPECT_EQ(store->getContentsFor(kIdA), QString("base")) << "my text is not taken";
    ASSERT_TRUE(waitForEvent(delegate, "changed " + kIdA + " their edit (was base)"));

    // Deleting is held back the same way.
    ASSERT_TRUE(writer.replace(kIdA + ".txt", "their second edit"));
    EXPECT_EQ(store->deleteEntry(kIdA), DeleteResult::Kept);
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "their second edit");
    ASSERT_TRUE(waitForEvent(delegate, "changed " + kIdA + " their second edit (was their edit)"));

    // A file removed elsewhere is not written back by a save of the text it held.
    ASSERT_TRUE(writer.remove(kIdA + ".txt"));
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("my edit"), kIdA, false));
    EXPECT_FALSE(QFileInfo::exists(documentPath(kIdA)));
    ASSERT_TRUE(waitForEvent(delegate, "deleted " + kIdA));

    // Once read, the store saves over the other program's version as usual.
    ASSERT_TRUE(writer.writeInPlace(kIdB + ".txt", "theirs"));
    ASSERT_TRUE(waitForEvent(delegate, "added " + kIdB + " theirs"));
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("mine after reading theirs"), kIdB, false));
    EXPECT_EQ(fileBytes(documentPath(kIdB)), "mine after reading theirs");
}

TEST_F(TrackingTest, ATextWaitingToBeSavedSurvivesAnOutsideChangeOrDeletion)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "base"));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", "other base"));
    auto store = startedStore(delegate);
    {
        QLockFile anotherCopy(folder() + "/.docstash.lock");
        ASSERT_TRUE(anotherCopy.tryLock(0));
        EXPECT_FALSE(store->setEntryContent(QStringLiteral("mine, not yet saved"), kIdA, false));
        EXPECT_FALSE(store->setEntryContent(QStringLiteral("also mine"), kIdB, false));
        ASSERT_TRUE(writer.writeInPlace(kIdA + ".txt", "theirs"));
        ASSERT_TRUE(writer.remove(kIdB + ".txt"));
    }
    ASSERT_TRUE(waitForEvent(delegate, "changed " + kIdA + " theirs (was mine, not yet saved)"));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "theirs");

    // My text of A went into a new document; B, deleted elsewhere, was written again with my text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileBytes(documentPath(kIdB)) == "also mine"; }, kPatience));
    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate),
              QStringList({"changed " + kIdA + " theirs (was mine, not yet saved)"}));
    QStringList keptIds;
    const auto entries = store->allEntries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it->content == QStringLiteral("mine, not yet saved"))
            keptIds << it.key();
    }
    ASSERT_EQ(keptIds.size(), 1);
    EXPECT_NE(keptIds.first(), kIdA);
    EXPECT_EQ(fileBytes(documentPath(keptIds.first())), "mine, not yet saved");
    EXPECT_EQ(store->getContentsFor(kIdB), QString("also mine"));
}

// A document that another program rewrites in another encoding is no longer one the store can
// read: it is forgotten (a text of it waiting to be saved goes into a new entry) and never written
// over; once it holds UTF-8 text again it is found again.
TEST_F(TrackingTest, ADocumentRewrittenInAnotherEncodingIsLeftAsItIsUntilItHoldsTextAgain)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "base"));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", "other base"));
    auto store = startedStore(delegate);
    store->setPresenter(std::make_shared<DocstashPresenter>());
    {
        QLockFile anotherCopy(folder() + "/.docstash.lock");
        ASSERT_TRUE(anotherCopy.tryLock(0));
        EXPECT_FALSE(store->setEntryContent(QStringLiteral("mine, not yet saved"), kIdB, false));
    }
    const QByteArray latin1("caf\xe9");
    ASSERT_TRUE(writer.replace(kIdA + ".txt", latin1));
    ASSERT_TRUE(writer.writeInPlace(kIdB + ".txt", latin1));
    ASSERT_TRUE(waitForEvent(delegate, "unreadable " + kIdA + " " + kIdA + ".txt: not UTF-8 text"));
    ASSERT_TRUE(waitForEvent(delegate, "unreadable " + kIdB + " " + kIdB + ".txt: not UTF-8 text"));
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
    EXPECT_EQ(store->getContentsFor(kIdB), std::nullopt);
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("base, edited"), kIdA, false));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), latin1);
    EXPECT_EQ(fileBytes(documentPath(kIdB)), latin1);
    const auto entries = store->allEntries();
    ASSERT_EQ(entries.size(), 1) << "the text of B waiting to be saved, in an entry of its own";
    EXPECT_EQ(entries.cbegin()->content, QStringLiteral("mine, not yet saved"));
    EXPECT_EQ(fileBytes(documentPath(entries.cbegin().key())), "mine, not yet saved");
    EXPECT_EQ(presenterIds(*store->presenter()), QStringList({entries.cbegin().key()}));

    ASSERT_TRUE(writer.replace(kIdA + ".txt", "caf\xc3\xa9"));
    ASSERT_TRUE(waitForEvent(delegate, QStringLiteral("added %1 café").arg(kIdA)));
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("café 2"), kIdA, false));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "caf\xc3\xa9 2");
    ASSERT_TRUE(writer.remove(kIdB + ".txt"));
    ASSERT_TRUE(waitForEvent(delegate, "deleted " + kIdB));
}

TEST_F(TrackingTest, ABurstOfChangesIsReportedOnceForEachFile)
{
    auto store = startedStore(delegate);
    QStringList ids;
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        ids << id;
        ASSERT_TRUE(writer.replace(id + ".txt", QByteArray::number(i) + " + 1"));
    }
    ASSERT_TRUE(settle(delegate));
    const QStringList events = eventsWithoutMarker(delegate);
    EXPECT_EQ(events.size(), ids.size()) << events.join(u'\n').toStdString();
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(events.contains(QStringLiteral("added %1 %2 + 1").arg(ids[i]).arg(i))) << i;
}

TEST_F(TrackingTest, SwitchingTheFolderReindexesTheNewOneAndLeavesTheOldOneAlone)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "in the first folder"));
    ASSERT_TRUE(temp.write("synced/" + kIdB + ".txt", "in the synced folder"));
    auto store = startedStore(delegate);
    store->setPresenter(std::make_shared<DocstashPresenter>());
    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);

    store->setStorageFolder(folder("synced"));
    EXPECT_EQ(delegate.events, QStringList({"containerDidChange"}));
    EXPECT_EQ(store->presenter(), nullptr);
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
    EXPECT_FALSE(store->initialIndexingCompleted());
    ASSERT_TRUE(completed.wait(kPatience));
    EXPECT_EQ(delegate.events, QStringList({"containerDidChange", "added " + kIdB + " in the synced folder",
                                            "initialIndexingCompleted"}));
    EXPECT_EQ(store->storageFolder(), QDir::cleanPath(folder("synced")));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "in the first folder") << "nothing is moved or deleted";

    // Saves go to the new folder, and only the new folder is followed.
    delegate.events.clear();
    const QString id = store->addEntryContents(QStringLiteral("new"));
    EXPECT_EQ(fileBytes(documentPath(id, "synced")), "new");
    EXPECT_FALSE(QFileInfo::exists(documentPath(id)));
    ASSERT_TRUE(writer.writeInPlace(kIdA + ".txt", "changed in the first folder"));
    ASSERT_TRUE(settle(delegate, "synced"));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList());

    // The same folder again changes nothing; the empty folder goes back to the default one.
    delegate.events.clear();
    store->setStorageFolder(folder("synced") + "/.");
    EXPECT_TRUE(delegate.events.isEmpty());
    store->setStorageFolder(QString());
    ASSERT_TRUE(completed.wait(kPatience));
    EXPECT_EQ(delegate.events,
              QStringList({"containerDidChange", "added " + kIdA + " changed in the first folder",
                           "initialIndexingCompleted"}));
}

TEST_F(TrackingTest, TextsWaitingToBeSavedMoveWithTheFolder)
{
    auto store = startedStore(delegate);
    QLockFile anotherCopy(folder() + "/.docstash.lock");
    ASSERT_TRUE(anotherCopy.tryLock(0));
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("not saved yet"), kIdA, false));

    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
    store->setStorageFolder(folder("elsewhere"));
    ASSERT_TRUE(completed.wait(kPatience));
    EXPECT_EQ(fileBytes(documentPath(kIdA, "elsewhere")), "not saved yet");
    EXPECT_EQ(store->getContentsFor(kIdA), QString("not saved yet"));
    EXPECT_TRUE(store->operator[](kIdA).has_value());
}

// A folder that disappears (a sync tool replacing it, an unmounted share) does not delete the
// documents; once it is back, its files are compared again.
TEST_F(TrackingTest, AFolderThatIsGoneForAWhileLosesNothing)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "kept"));
    auto store = startedStore(delegate);
    LogCapture log("zalt.store");
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("Can't read storage folder")); },
                                kPatience));
    EXPECT_EQ(store->getContentsFor(kIdA), QString("kept"));

    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writer.writeInPlace(kIdA + ".txt", "kept, and changed"));
    ASSERT_TRUE(waitForEvent(delegate, "changed " + kIdA + " kept, and changed (was kept)"));
    EXPECT_EQ(eventsWithoutMarker(delegate),
              QStringList({"changed " + kIdA + " kept, and changed (was kept)"}));
}

// Two copies of the program on one folder, each with its own store.
TEST_F(TrackingTest, TwoStoresOnOneFolderSeeEachOthersDocumentsAndNeverOverwriteUnseen)
{
    RecordingDelegate otherDelegate;
    auto mine = startedStore(delegate);
    auto theirs = startedStore(otherDelegate);

    const QString id = mine->addEntryContents(QStringLiteral("1 + 1"));
    ASSERT_TRUE(waitForEvent(otherDelegate, "added " + id + " 1 + 1"));
    clock->advance(5);
    ASSERT_TRUE(theirs->setEntryContent(QStringLiteral("1 + 2"), id, false));
    ASSERT_TRUE(waitForEvent(delegate, "changed " + id + " 1 + 2 (was 1 + 1)"));

    // Both edit at once: the first save wins the file, the second is refused and sees the first.
    clock->advance(5);
    ASSERT_TRUE(mine->setEntryContent(QStringLiteral("1 + 3, mine"), id, false));
    EXPECT_FALSE(theirs->setEntryContent(QStringLiteral("1 + 4, theirs"), id, false));
    EXPECT_EQ(fileBytes(documentPath(id)), "1 + 3, mine");
    ASSERT_TRUE(waitForEvent(otherDelegate, "changed " + id + " 1 + 3, mine (was 1 + 2)"));

    ASSERT_TRUE(settle(delegate));
    EXPECT_EQ(eventsWithoutMarker(delegate), QStringList({"changed " + id + " 1 + 2 (was 1 + 1)"}));
}

} // namespace
