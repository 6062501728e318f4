#include "Docstash/Docstash.h"

#include "DocstashTestSupport.h"

#include "Docstash/StorageFolder.h"
#include "support/DataHome.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

using docstash::Docstash;
using docstash::DocstashPresenter;
using docstash::EntryData;
using docstash::FileError;
using docstashtest::dateAt;
using docstashtest::FaultyFileAccess;
using docstashtest::presenterIds;
using docstashtest::PresenterRecorder;
using docstashtest::RecordingDelegate;
using zalttest::LogCapture;
using DeleteResult = docstash::Docstash::DeleteResult;

namespace {

const QString kIdA = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kIdB = QStringLiteral("1b2c3d4e-5f60-4a7b-8c9d-0e1f2a3b4c5d");
const QString kIdC = QStringLiteral("2C3D4E5F-6071-4B8C-9DAE-1F2A3B4C5D6E");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QDateTime modificationTime(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

bool setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::Append) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

const QDateTime kLongAgo = QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7), QTimeZone::utc());

class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docstashtest::coreApplication(); }

    QString storeFolder() const { return temp.filePath(QStringLiteral("store")); }
    QString documentPath(const QString &id) const
    {
        return storeFolder() + u'/' + id + QStringLiteral(".txt");
    }

    std::unique_ptr<Docstash> makeStore() const
    {
        return std::make_unique<Docstash>(Docstash::Options{storeFolder(), clock, files});
    }

    // Starts the store and runs the event loop until it has indexed its folder.
    static void startAndWait(Docstash &store, RecordingDelegate &delegate)
    {
        QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
        store.setDelegate(&delegate);
        store.start(false);
        ASSERT_TRUE(completed.wait(10000));
    }

    void startStore()
    {
        store = makeStore();
        startAndWait(*store, delegate);
        delegate.events.clear();
    }

    zalttest::TempFolder temp;
    // Deleted documents go into a trash of the test's own.
    zalttest::TemporaryDataHome dataHome{temp.path()};
    std::shared_ptr<platform::FixedClock> clock =
        std::make_shared<platform::FixedClock>(dateAt(700000000), QTimeZone::utc());
    std::shared_ptr<FaultyFileAccess> files = std::make_shared<FaultyFileAccess>();
    RecordingDelegate delegate;
    std::unique_ptr<Docstash> store;
};

TEST_F(StoreTest, StartReportsDocumentsOfTheFolderOnlyAfterReturning)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "first"));
    ASSERT_TRUE(setModificationTime(documentPath(kIdA), kLongAgo));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", "second"));
    ASSERT_TRUE(setModificationTime(documentPath(kIdB), kLongAgo.addDays(1)));
    // None of these is a document.
    ASSERT_TRUE(temp.write("store/notes.txt", "not named by an identifier"));
    ASSERT_TRUE(temp.write("store/report.final.txt", "neither"));
    ASSERT_TRUE(temp.write("store/" + kIdC + ".TXT", "other extension case"));
    ASSERT_TRUE(temp.write("store/" + kIdC + ".md", "other extension"));
    ASSERT_TRUE(temp.write("store/sub/" + kIdC + ".txt", "in a sub-folder"));
    ASSERT_TRUE(temp.write("store/extensions/" + kIdC + ".txt", "in the extensions folder"));
    ASSERT_TRUE(QDir().mkpath(storeFolder() + "/extensions/" + kIdC.toLower() + ".txt"));
    ASSERT_TRUE(QDir().mkpath(documentPath("3D4E5F60-7182-4C9D-AEBF-2A3B4C5D6E7F")));
    ASSERT_TRUE(temp.write("outside.txt", "outside the folder"));
    ASSERT_TRUE(
        QFile::link(temp.filePath("outside.txt"), documentPath("4E5F6071-8293-4DAE-BFC0-3B4C5D6E7F80")));

    store = makeStore();
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);
    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
    store->setDelegate(&delegate);
    store->start(false);
    EXPECT_TRUE(delegate.events.isEmpty());
    EXPECT_FALSE(store->initialIndexingCompleted());

    ASSERT_TRUE(completed.wait(10000));
    EXPECT_TRUE(store->initialIndexingCompleted());
    EXPECT_FALSE(delegate.calledOffMainThread);
    ASSERT_EQ(delegate.events.size(), 3);
    EXPECT_EQ(delegate.events.last(), "initialIndexingCompleted");
    EXPECT_TRUE(delegate.events.contains("added " + kIdA + " first"));
    EXPECT_TRUE(delegate.events.contains("added " + kIdB + " second"));

    EXPECT_EQ(store->getContentsFor(kIdA), QString("first"));
    EXPECT_EQ(store->getUpdateTimeFor(kIdA), platform::Date::fromDateTime(kLongAgo));
    EXPECT_EQ(store->allEntries().size(), 2);
    EXPECT_EQ(presenterIds(*presenter), QStringList({kIdB, kIdA}));

    // The completion comes once.
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.size(), 1);
}

TEST_F(StoreTest, EmptyFolderIsCreatedAndCompletesOnce)
{
    startStore();
    EXPECT_TRUE(QFileInfo(storeFolder()).isDir());
    EXPECT_EQ(store->storageFolder(), QDir::cleanPath(storeFolder()));
    EXPECT_TRUE(store->allEntries().isEmpty());
}

TEST_F(StoreTest, NewEntryIsAnUpperCaseUuidFileHoldingExactlyTheText)
{
    startStore();
    const QString text = QStringLiteral("Preis: 5 € × 3\nzweite Zeile 😀\n");
    const QString id = store->addEntryContents(text);

    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(fileBytes(documentPath(id)), text.toUtf8());
    EXPECT_EQ(store->getContentsFor(id), text);
    EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
    EXPECT_EQ((*store)[id], (EntryData{text, clock->now()}));
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(StoreTest, SavingAnUnchangedTextTouchesNoFile)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("café 12 €"));
    const platform::Date savedAt = clock->now();
    ASSERT_TRUE(setModificationTime(documentPath(id), kLongAgo));
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);
    PresenterRecorder recorder;
    presenter->setDelegate(&recorder);
    clock->advance(60);

    struct Case {
        const char *name;
        QString text;
    };
    const Case unchanged[] = {
        {"same text", QStringLiteral("café 12 €")},
        {"canonically equivalent text", QStringLiteral("cafe\u0301 12 €")},
    };
    for (const Case &row : unchanged) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(store->setEntryContent(row.text, id, false));
        EXPECT_EQ(modificationTime(documentPath(id)), kLongAgo);
        EXPECT_EQ(store->getUpdateTimeFor(id), savedAt);
        EXPECT_TRUE(recorder.events.isEmpty());
    }

    // Forced, the same text is written again, re-placed and dated anew.
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("café 12 €"), id, true));
    EXPECT_NE(modificationTime(documentPath(id)), kLongAgo);
    EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
    EXPECT_EQ(recorder.events, QStringList({"placed " + id + " at 0 from 0"}));
}

TEST_F(StoreTest, SavingAChangedTextReplacesTheFile)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("1 + 1"));
    clock->advance(5);
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("1 + 2"), id, false));
    EXPECT_EQ(fileBytes(documentPath(id)), "1 + 2");
    EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
    EXPECT_TRUE(delegate.events.isEmpty());
}

// A save in the background writes its file off the store's thread, which goes on meanwhile; whatever
// comes while that write is held (another save, one in the background too, the store's end) waits for
// it, and the writes reach the file whole, in the order they were asked for.
TEST_F(StoreTest, ABackgroundSaveWritesOffTheStoresThreadAndWhatComesAfterItWaitsForIt)
{
    enum class Then { Nothing, Save, BackgroundSave, StoreEnds };
    const struct {
        const char *name;
        Then then;
        QByteArray finally;
    } rows[] = {
        {"left to end", Then::Nothing, "1 + 2"},
        {"then a save", Then::Save, "1 + 3"},
        {"then another save in the background", Then::BackgroundSave, "1 + 3"},
        {"then the store ends", Then::StoreEnds, "1 + 2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        startStore();
        const QString id = store->addEntryContents(QStringLiteral("1 + 1"));
        clock->advance(5);
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::mutex mutex;
        QList<QByteArray> written;
        std::optional<std::thread::id> writer;
        files->duringWrite = [&](const QByteArray &bytes) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                writer = std::this_thread::get_id();
                written.append(bytes);
            }
            released.wait();
        };
        std::optional<bool> outcome;
        store->setEntryContentInBackground(QStringLiteral("1 + 2"), id, [&](bool saved) { outcome = saved; });
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::lock_guard<std::mutex> lock(mutex);
            return writer.has_value();
        }));
        EXPECT_NE(*writer, std::this_thread::get_id()) << "written on the store's thread";
        EXPECT_TRUE(store->isWriting());
        EXPECT_FALSE(outcome.has_value());
        EXPECT_EQ(store->getContentsFor(id), QStringLiteral("1 + 2"));
        EXPECT_EQ(fileBytes(documentPath(id)), "1 + 1");

        // Let go a moment after what comes next has begun to wait.
        std::thread releasing([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release.set_value();
        });
        std::optional<bool> laterOutcome;
        switch (row.then) {
        case Then::Nothing:
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
            break;
        case Then::Save:
            EXPECT_TRUE(store->setEntryContent(QStringLiteral("1 + 3"), id, false));
            EXPECT_TRUE(outcome.has_value()) << "the save went ahead of the one under way";
            break;
        case Then::BackgroundSave:
            store->setEntryContentInBackground(QStringLiteral("1 + 3"), id,
                                               [&](bool saved) { laterOutcome = saved; });
            EXPECT_TRUE(outcome.has_value()) << "the save went ahead of the one under way";
            ASSERT_TRUE(QTest::qWaitFor([&] { return laterOutcome.has_value(); }));
            EXPECT_EQ(laterOutcome, true);
            break;
        case Then::StoreEnds:
            store.reset();
            break;
        }
        releasing.join();
        EXPECT_EQ(outcome, true);
        EXPECT_EQ(fileBytes(documentPath(id)), row.finally);
        EXPECT_EQ(written.constLast(), row.finally);
        if (store) {
            EXPECT_FALSE(store->isWriting());
            EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
        }
        EXPECT_TRUE(delegate.events.isEmpty());
        files->duringWrite = nullptr;
        store.reset();
    }
}

TEST_F(StoreTest, PresenterListsNewestFirstFilteredAndFollowsSaves)
{
    startStore();
    const QString apples = store->addEntryContents(QStringLiteral("apples 3 kg"));
    clock->advance(10);
    const QString pears = store->addEntryContents(QStringLiteral("pears 2 kg"));
    clock->advance(10);
    const QString applePie = store->addEntryContents(QStringLiteral("apple pie 8 EUR"));

    auto all = std::make_shared<DocstashPresenter>();
    store->setPresenter(all);
    EXPECT_EQ(presenterIds(*all), QStringList({applePie, pears, apples}));
    PresenterRecorder recorder;
    all->setDelegate(&recorder);

    clock->advance(10);
    store->setEntryContent(QStringLiteral("apples 4 kg"), apples, false);
    EXPECT_EQ(presenterIds(*all), QStringList({apples, applePie, pears}));
    EXPECT_EQ(recorder.events, QStringList({"placed " + apples + " at 0 from 2"}));
    all->setDelegate(nullptr);

    // A new presenter replaces the old one and is filled at once.
    auto filtered = std::make_shared<DocstashPresenter>(
        [](const QString &content) { return content.contains(QStringLiteral("apple")); });
    store->setPresenter(filtered);
    EXPECT_EQ(presenterIds(*filtered), QStringList({apples, applePie}));
    filtered->setDelegate(&recorder);
    recorder.events.clear();

    clock->advance(10);
    store->setEntryContent(QStringLiteral("plums"), applePie, false);
    EXPECT_EQ(presenterIds(*filtered), QStringList({apples}));
    EXPECT_EQ(recorder.events, QStringList({"removed " + applePie + " at 1"}));
    EXPECT_EQ(presenterIds(*all), QStringList({apples, applePie, pears}))
        << "the dropped presenter is not fed";

    store->setPresenter(nullptr);
    EXPECT_EQ(store->presenter(), nullptr);
}

TEST_F(StoreTest, DeletingRemovesTheFileAndTheEntryWithoutTellingTheDelegate)
{
    startStore();
    const QString keep = store->addEntryContents(QStringLiteral("keep"));
    const QString gone = store->addEntryContents(QStringLiteral("gone"));
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);

    EXPECT_EQ(store->deleteEntry(gone), DeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(documentPath(gone)));
    EXPECT_EQ(store->getContentsFor(gone), std::nullopt);
    EXPECT_EQ(store->getUpdateTimeFor(gone), std::nullopt);
    EXPECT_FALSE((*store)[gone].has_value());
    EXPECT_EQ(presenterIds(*presenter), QStringList({keep}));
    EXPECT_EQ(store->allEntries().keys(), QStringList({keep}));
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(StoreTest, EntryWhoseFileVanishedCanStillBeDeleted)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("soon gone"));
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);
    ASSERT_TRUE(QFile::remove(documentPath(id)));

    EXPECT_EQ(store->deleteEntry(id), DeleteResult::Deleted);
    EXPECT_EQ(store->getContentsFor(id), std::nullopt);
    EXPECT_TRUE(store->allEntries().isEmpty());
    EXPECT_EQ(presenter->entriesCount(), 0);
}

TEST_F(StoreTest, EntryWhoseFileCannotBeRemovedStaysListed)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("guarded"));
    QLockFile otherWriter(storeFolder() + "/.docstash.lock");
    ASSERT_TRUE(otherWriter.tryLock(0));
    LogCapture log("zalt.store");

    EXPECT_EQ(store->deleteEntry(id), DeleteResult::Kept);
    EXPECT_TRUE(QFileInfo::exists(documentPath(id)));
    EXPECT_EQ(store->getContentsFor(id), QString("guarded"));
    EXPECT_TRUE(log.contains("Failed to delete entry " + id));

    otherWriter.unlock();
    EXPECT_EQ(store->deleteEntry(id), DeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(documentPath(id)));
}

TEST_F(StoreTest, WithoutATrashNothingIsDeletedUnlessItIsErased)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("no trash for me"));
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);
    // A data folder that cannot be: no trash can be had (the test's data home is put back after).
    ASSERT_TRUE(temp.write("blocked", "a file, not a folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("blocked/data"))));
    // Where a trash that cannot be found might still end up.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("working"))));
    ASSERT_TRUE(QDir::setCurrent(temp.filePath(QStringLiteral("working"))));
    LogCapture log("zalt.store");

    const DeleteResult result = store->deleteEntry(id);
    const QStringList strayed = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QDir::setCurrent(working);
    EXPECT_EQ(result, DeleteResult::NoTrash);
    EXPECT_EQ(strayed, QStringList());
    EXPECT_EQ(fileBytes(documentPath(id)), "no trash for me");
    EXPECT_EQ(store->getContentsFor(id), QString("no trash for me"));
    EXPECT_EQ(presenterIds(*presenter), QStringList({id}));
    EXPECT_TRUE(log.contains("Entry " + id + " cannot be moved to the trash"));

    EXPECT_EQ(store->deleteEntry(id, Docstash::Disposal::Erase), DeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(documentPath(id)));
    EXPECT_EQ(presenter->entriesCount(), 0);
}

// A save that cannot reach the disk is logged with its reason, leaves the old file as it was and is
// not dated; once the obstacle is gone, the next save of the same, unchanged text writes it.
class FailedSaveTest : public StoreTest {
protected:
    // `full`: the reason given is a full folder, whatever step the disk refused and in whatever words.
    void expectFailedSaveIsRetried(const std::function<void()> &block, const std::function<void()> &unblock,
                                   bool full = false)
    {
        startStore();
        const QString id = store->addEntryContents(QStringLiteral("v1"));
        const platform::Date firstSave = clock->now();
        auto presenter = std::make_shared<DocstashPresenter>();
        store->setPresenter(presenter);

        block();
        clock->advance(5);
        {
            LogCapture log("zalt.store");
            EXPECT_FALSE(store->setEntryContent(QStringLiteral("v2"), id, false));
            const QStringList failed = log.lines().filter("Failed to save entry " + id);
            ASSERT_EQ(failed.size(), 1) << log.lines().join(u'\n').toStdString();
            if (full) {
                EXPECT_TRUE(failed[0].contains("the storage folder is full")) << failed[0].toStdString();
                EXPECT_FALSE(failed[0].contains("Unknown error") || failed[0].contains("cannot be locked"));
            }
        }
        ASSERT_TRUE(store->lastSaveFailure().has_value());
        EXPECT_EQ(store->lastSaveFailure()->folderFull, full);
        EXPECT_EQ(fileBytes(documentPath(id)), "v1");
        EXPECT_EQ(store->getUpdateTimeFor(id), firstSave);
        EXPECT_EQ(store->getContentsFor(id), QString("v2")) << "the text stays in memory";
        EXPECT_EQ(presenter->operator[](0)->entryData, (EntryData{"v2", firstSave}));

        unblock();
        clock->advance(5);
        EXPECT_TRUE(store->setEntryContent(QStringLiteral("v2"), id, false));
        EXPECT_EQ(fileBytes(documentPath(id)), "v2");
        EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
        EXPECT_EQ(presenter->operator[](0)->entryData, (EntryData{"v2", clock->now()}));
        EXPECT_EQ(store->lastSaveFailure(), std::nullopt);
    }
};

TEST_F(FailedSaveTest, ReadOnlyFolder)
{
    auto setWritable = [this](bool writable) {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner;
        if (writable)
            permissions |= QFile::WriteOwner;
        ASSERT_TRUE(QFile::setPermissions(storeFolder(), permissions));
    };
    startStore();
    setWritable(false);
    const bool privileged = temp.write("store/probe", "x");
    setWritable(true);
    if (privileged)
        GTEST_SKIP() << "this user writes into read-only folders";
    store.reset();
    expectFailedSaveIsRetried([&] { setWritable(false); }, [&] { setWritable(true); });
}

TEST_F(FailedSaveTest, AnotherWriterHoldsTheFolderLock)
{
    QLockFile otherWriter(storeFolder() + "/.docstash.lock");
    expectFailedSaveIsRetried([&] { ASSERT_TRUE(otherWriter.tryLock(0)); }, [&] { otherWriter.unlock(); });
}

// A full disk refuses the text itself; Qt's words for it are "Unknown error".
TEST_F(FailedSaveTest, TheDiskIsFullWhenTheTextIsWritten)
{
    expectFailedSaveIsRetried(
        [&] {
            files->writeFailure = FileError{ENOSPC, QStringLiteral("Unknown error")};
        },
        [&] { files->writeFailure.reset(); }, true);
}

// Or already the lock file, which the lock reports as a lock it cannot take.
TEST_F(FailedSaveTest, TheDiskIsFullWhenTheLockIsTaken)
{
    expectFailedSaveIsRetried(
        [&] {
            files->lockFailure = FileError{ENOSPC, QStringLiteral("the storage folder cannot be locked")};
        },
        [&] { files->lockFailure.reset(); }, true);
}

// The system's own file access, on a device that is always full.
TEST(FileAccessTest, AFullDiskIsToldAsSuch)
{
    for (const qsizetype size : {qsizetype(10), qsizetype(1) << 20}) {
        SCOPED_TRACE(size);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            GTEST_SKIP() << "no /dev/full here";
        const std::optional<FileError> error = docstash::FileAccess().writeAll(full, QByteArray(size, 'x'));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->isNoSpace()) << error->code << ' ' << error->text.toStdString();
    }
}

TEST_F(StoreTest, NewEntryThatCannotBeWrittenStaysPendingUntilALaterSaveWritesIt)
{
    startStore();
    const QString other = store->addEntryContents(QStringLiteral("another document"));
    // A folder standing where the file should go makes every write fail, whatever the user's rights.
    ASSERT_TRUE(QDir().mkpath(documentPath(kIdA)));
    auto presenter = std::make_shared<DocstashPresenter>();
    store->setPresenter(presenter);

    EXPECT_FALSE(store->setEntryContent(QStringLiteral("draft"), kIdA, false));
    EXPECT_EQ(store->getContentsFor(kIdA), QString("draft"));
    EXPECT_EQ(store->getUpdateTimeFor(kIdA), std::nullopt) << "not recorded as saved";
    EXPECT_EQ(store->allEntries().keys(), QStringList({other}));
    EXPECT_EQ(presenterIds(*presenter), QStringList({other}));

    // Still blocked: the periodic save of the other, unchanged document tries it again, in vain.
    clock->advance(5);
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("another document"), other, false));
    EXPECT_EQ(store->getUpdateTimeFor(kIdA), std::nullopt);

    ASSERT_TRUE(QDir(documentPath(kIdA)).removeRecursively());
    clock->advance(5);
    EXPECT_TRUE(store->setEntryContent(QStringLiteral("another document"), other, false));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "draft");
    EXPECT_EQ(store->getUpdateTimeFor(kIdA), clock->now());
    EXPECT_EQ(presenterIds(*presenter), QStringList({kIdA, other}));
}

TEST_F(StoreTest, HostileIdentifiersNeverReachOutsideTheFolder)
{
    startStore();
    ASSERT_TRUE(temp.write("victim.txt", "keep me"));
    const QStringList before =
        QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList storeBefore =
        QDir(storeFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QStringList hostile = {
        QStringLiteral("../victim"),
        QStringLiteral("../../victim"),
        temp.filePath(QStringLiteral("victim")),
        QStringLiteral("/tmp/victim"),
        QStringLiteral("victim"),
        QString(),
        QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"),
        QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G"),
        QStringLiteral("0A1B2C3D/4E5F-4A6B-8C7D-9E0F1A2B3C4D"),
        QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D/../../victim"),
        QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4"),
    };
    for (const QString &id : hostile) {
        SCOPED_TRACE(id.toStdString());
        LogCapture log("zalt.store");
        EXPECT_FALSE(store->setEntryContent(QStringLiteral("overwritten"), id, true));
        EXPECT_EQ(store->deleteEntry(id), DeleteResult::Kept);
        EXPECT_EQ(store->getContentsFor(id), std::nullopt);
        EXPECT_EQ(store->getUpdateTimeFor(id), std::nullopt);
        EXPECT_FALSE((*store)[id].has_value());
        EXPECT_TRUE(log.contains(QStringLiteral("Refusing entry id")));
    }
    EXPECT_EQ(fileBytes(temp.filePath("victim.txt")), "keep me");
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(storeFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              storeBefore);
    EXPECT_FALSE(QFileInfo::exists("/tmp/victim.txt"));
}

TEST_F(StoreTest, StaleTemporaryFileOfAnInterruptedSaveChangesNothing)
{
    // What a save cut off by a crash leaves: the complete old document and a partial temporary copy.
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "complete old text"));
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt.Xa8rTq", "complete ne"));
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt~", "complete ne"));
    startStore();

    EXPECT_EQ(store->allEntries().keys(), QStringList({kIdA}));
    EXPECT_EQ(store->getContentsFor(kIdA), QString("complete old text"));

    EXPECT_TRUE(store->setEntryContent(QStringLiteral("complete new text"), kIdA, false));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), "complete new text");

    // A later start reads the saved document and nothing else.
    RecordingDelegate again;
    auto reopened = makeStore();
    startAndWait(*reopened, again);
    EXPECT_EQ(again.events,
              QStringList({"added " + kIdA + " complete new text", "initialIndexingCompleted"}));
}

TEST_F(StoreTest, SaveReplacesTheFileWholeInsteadOfRewritingIt)
{
    startStore();
    const QString id = store->addEntryContents(QStringLiteral("old text, complete"));
    // A reader that opened the file before the save: rewriting in place would show it a mix.
    QFile reader(documentPath(id));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    EXPECT_TRUE(store->setEntryContent(QStringLiteral("new"), id, false));
    EXPECT_EQ(reader.readAll(), "old text, complete");
    EXPECT_EQ(fileBytes(documentPath(id)), "new");
    const QStringList left = QDir(storeFolder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({id + ".txt"})) << "no temporary file or lock file stays behind";
}

// A document file that holds no text (another encoding, damaged, binary data) is left out of the
// store, reported to the delegate with why, and never written: not even a save under its id.
TEST_F(StoreTest, FileThatHoldsNoTextIsReportedAndNeverWritten)
{
    const QByteArray latin1("caf\xe9 5 * 3");
    const QByteArray cutOff("cut off \xe2\x82");
    const QByteArray binary("1 + 1\0\0\x01", 8);
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", latin1));
    ASSERT_TRUE(temp.write("store/" + kIdB + ".txt", cutOff));
    ASSERT_TRUE(temp.write("store/" + kIdC + ".txt", binary));
    LogCapture log("zalt.store");
    store = makeStore();
    startAndWait(*store, delegate);

    QStringList events = delegate.events;
    events.sort();
    EXPECT_EQ(events, QStringList({"initialIndexingCompleted",
                                   "unreadable " + kIdA + " " + kIdA + ".txt: not UTF-8 text",
                                   "unreadable " + kIdB + " " + kIdB + ".txt: not UTF-8 text",
                                   "unreadable " + kIdC + " " + kIdC + ".txt: binary data, not text"}));
    EXPECT_TRUE(store->allEntries().isEmpty());
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
    const QString url = QUrl::fromLocalFile(QDir::cleanPath(documentPath(kIdA))).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(log.lines().contains("Can't get contents of item at " + url)) << url.toStdString();

    EXPECT_FALSE(store->setEntryContent(QStringLiteral("5 * 3"), kIdA, false));
    EXPECT_FALSE(store->setEntryContent(QStringLiteral("5 * 3"), kIdC, true));
    EXPECT_EQ(fileBytes(documentPath(kIdA)), latin1);
    EXPECT_EQ(fileBytes(documentPath(kIdB)), cutOff);
    EXPECT_EQ(fileBytes(documentPath(kIdC)), binary);
}

TEST_F(StoreTest, SavingBeforeStartStoresNothing)
{
    store = makeStore();
    const QString id = store->addEntryContents(QStringLiteral("too early"));
    EXPECT_TRUE(Docstash::isValidEntryId(id));
    EXPECT_EQ(store->getContentsFor(id), std::nullopt);
    EXPECT_EQ(store->deleteEntry(id), DeleteResult::Kept);
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
}

TEST_F(StoreTest, OwnSaveDuringTheListingIsNotReportedAsFound)
{
    store = makeStore();
    QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
    store->setDelegate(&delegate);
    store->start(false);
    const QString id = store->addEntryContents(QStringLiteral("typed at once"));
    ASSERT_TRUE(completed.wait(10000));
    EXPECT_EQ(delegate.events, QStringList({"initialIndexingCompleted"}));
    EXPECT_EQ(store->getUpdateTimeFor(id), clock->now());
}

TEST_F(StoreTest, StoreDestroyedDuringTheListingNeverReports)
{
    ASSERT_TRUE(temp.write("store/" + kIdA + ".txt", "text"));
    store = makeStore();
    store->setDelegate(&delegate);
    store->start(false);
    store.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST(StorageFolder, DefaultFolderIsTheApplicationDataLocation)
{
    docstashtest::coreApplication();
    ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
    const QString previousName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("DocstashDefaultFolder"));
    const QString folder = docstash::homeUrl();
    ASSERT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    ASSERT_TRUE(folder.contains(QStringLiteral("/.qttest/"))) << folder.toStdString();
    QDir(folder).removeRecursively();

    {
        Docstash store;
        RecordingDelegate delegate;
        QSignalSpy completed(&delegate, &RecordingDelegate::indexingCompleted);
        store.setDelegate(&delegate);
        store.start(true);
        ASSERT_TRUE(completed.wait(10000));
        EXPECT_EQ(store.storageFolder(), QDir::cleanPath(folder));
        const QString id = store.addEntryContents(QStringLiteral("in the default folder"));
        EXPECT_EQ(fileBytes(folder + u'/' + id + QStringLiteral(".txt")), "in the default folder");
    }
    QDir(folder).removeRecursively();
    QDir().rmpath(QFileInfo(folder).path()); // only the folders left empty
    QCoreApplication::setApplicationName(previousName);
}

} // namespace
