// The application controller with a real engine, calculator view, view controller and document
// store on temporary folders: the start sequence, the first launch, loading and autosaving
// documents, the extensions folder and the engine's reports.
#include "AppController.h"

#include "DocumentListController.h"
#include "ExtensionsFolderMonitor.h"
#include "Settings.h"
#include "StorageController.h"

#include "Docstash/Docstash.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/TextView.h"
#include "ZaltView/ZaltListWindowController.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace zaltapp;
using zalt::ZaltEngine;
using zaltview::CalculatorView;

namespace {

using zalttest::waitUntil;

// These are fixed document ids. A document's file is "<id>.txt" in the store folder, which is how
// the helpers below find it.
const QString kIdA = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kIdB = QStringLiteral("1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D");

// Counts the calculations that reached the view.
class CountingDelegate final : public zaltbridge::ZaltViewControllerDelegate {
public:
    // This runs once per calculation the view controller delivers. settle() and the recalculation
    // test watch the count.
    void zaltViewControllerDidCalculate(zaltbridge::ZaltViewController *, const zalt::ContextPtr &) override
    {
        ++count;
    }
    int count = 0;
};

// Counts script reloads.
class CountingAppController final : public AppController {
public:
    using AppController::AppController;
    // It counts, then calls the real setup, so seeding and loading the scripts still happen. The
    // burst test compares the count before and after.
    void setupExtensions() override
    {
        ++setups;
        AppController::setupExtensions();
    }
    int setups = 0;
};

// The fixture wires a real engine, view, view controller, store and storage controller by hand.
// The application controller gets only these, with no window.
class AppControllerTest : public ::testing::Test {
protected:
    // Before the fixture's widgets are made.
    static void SetUpTestSuite() { zalttest::application(); }

    void SetUp() override
    {
        // mkpath also creates the missing parents, so this makes the store folder too.
        ASSERT_TRUE(QDir().mkpath(extensionsFolder()));

        view.setFontMetricsAdjusted(false);
        view.resize(500, 400);
        // The view and the engine are given to the view controller before the application
        // controller is built over it.
        viewController.setCalculatorView(&view);
        viewController.setZaltEngine(engine);
        viewController.setDelegate(&calculations);

        // The store works in the store folder and gets the fixture's clock, fixed at 800000000
        // seconds from the reference date in UTC.
        store = std::make_shared<docstash::Docstash>(docstash::Docstash::Options{storeFolder(), clock});
        storageController.setDocstash(store);
        // The storage controller owns the store through a shared pointer, and the store reports
        // back to it.
        store->setDelegate(&storageController);
        documentList.setPopupListController(&listController);
        documentList.setStorageController(&storageController);

        // The documents, the engine and the calculator alone: no window or peripherals.
        controller = std::make_shared<CountingAppController>(
            AppController::Services{
                .zaltEngine = *engine,
                .settings = settings,
                .calculatorViewController = viewController,
                .storageController = storageController,
                .popupListController = listController,
                .documentListController = documentList,
                .extensionsUrl = extensionsFolder(),
                .storeFolder = storeFolder(),
                .stateFolder = {},
            },
            std::nullopt);
        // The demo item is handed in so the demo test can check its visibility after start().
        controller->setDemoMenuItem(&demoItem);
        // The autosave interval is kept short so the autosave tests finish within waitUntil's
        // wait.
        controller->setAutosaveInterval(0.05);
        // Each launch-argument list in these tests keeps "main_thread". Tests that change the
        // arguments add it back.
        controller->setLaunchArguments(QStringList{QStringLiteral("Zalt"), QStringLiteral("main_thread")});
        storageController.setDelegate(controller.get());
        // The engine takes the controller's shared pointer, which is why the controller is held by
        // a std::shared_ptr.
        engine->setDelegate(controller);
    }

    // The storage controller is unhooked before the controller is destroyed, so no report reaches
    // a deleted delegate. processEvents then delivers queued calls and deferred deletes while the
    // other fixture members still exist, since they are destroyed only after TearDown.
    void TearDown() override
    {
        storageController.setDelegate(nullptr);
        controller.reset();
        zalttest::processEvents();
    }

    QString storeFolder() const { return temp.filePath(QStringLiteral("store")); }
    QString extensionsFolder() const { return temp.filePath(QStringLiteral("store/extensions")); }
    QString defaultScript() const { return extensionsFolder() + QStringLiteral("/Default.js"); }

    // The file's modification time is set to daysAgo days back, which decides which document is
    // the latest. Opening with Append keeps the text just written, where a plain WriteOnly open
    // would truncate it.
    void writeDocument(const QString &id, const QByteArray &text, int daysAgo)
    {
        ASSERT_TRUE(temp.write("store/" + id + ".txt", text));
        QFile file(storeFolder() + u'/' + id + QStringLiteral(".txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-daysAgo),
                                     QFileDevice::FileModificationTime));
    }

    // Waits until no calculation has arrived for a while: requests made by the start are done.
    void settle()
    {
        // seen starts at -1, so the loop runs at least once. It returns after a 300 ms wait in
        // which the count did not change.
        int seen = -1;
        while (seen != calculations.count) {
            seen = calculations.count;
            QTest::qWait(300);
        }
    }

    // The marker text stands for a file that cannot be opened, which lets the parameterised test
    // check that kIdA was never written.
    QByteArray documentBytes(const QString &id) const
    {
        QFile file(storeFolder() + u'/' + id + QStringLiteral(".txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Another program rewrites a document of the folder in place.
    bool writeElsewhere(const QString &id, const QByteArray &text) const
    {
        QFile file(storeFolder() + u'/' + id + QStringLiteral(".txt"));
        // The rewrite goes straight to the file, not through the store. The tests then wait for
        // the calculator to show the new text.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

    // start() returns before the store is ready. The autosave timer exists only once the store is
    // ready, as the container-change test shows, so its appearance marks readiness.
    void startAndWaitUntilReady()
    {
        controller->start();
        ASSERT_TRUE(waitUntil([this] { return controller->autosaveTimer() != nullptr; }));
    }

    // Members are built top to bottom: the folder, then the settings file inside it, then Settings
    // over that store. The view and view controller come before the controller that uses them.
    zalttest::TempFolder temp;
    QSettings store_{temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    Settings settings{store_, QSize(1920, 1080)};
    std::shared_ptr<platform::FixedClock> clock = std::make_shared<platform::FixedClock>(
        platform::Date::fromSecondsSinceReferenceDate(800000000), QTimeZone::utc());
    std::shared_ptr<ZaltEngine> engine = std::make_shared<ZaltEngine>();
    CalculatorView view;
    CountingDelegate calculations;
    zaltbridge::ZaltViewController viewController;
    std::shared_ptr<docstash::Docstash> store;
    StorageController storageController;
    zaltview::ZaltListWindowController listController;
    DocumentListController documentList;
    QAction demoItem;
    std::shared_ptr<CountingAppController> controller;
};

// A first launch shows the welcome sample, but it belongs to no document until the first autosave
// makes one.
TEST_F(AppControllerTest, AFirstLaunchShowsTheWelcomeSampleAndStoresItAtTheFirstAutosave)
{
    startAndWaitUntilReady();
    EXPECT_EQ(view.text(), ZaltEngine::welcomeSample());
    // On its first empty line, where a person would type.
    EXPECT_EQ(view.cursorLocation(), ZaltEngine::welcomeSample().indexOf(QStringLiteral("\n\n")) + 1);
    EXPECT_TRUE(settings.hasLaunchedBefore());
    EXPECT_FALSE(storageController.currentEntryID().has_value());

    // Calculated like typed text (a calculation of the empty editor may come first).
    EXPECT_TRUE(
        waitUntil([this] { return calculations.count > 0 && !view.results().join(QString()).isEmpty(); }));

    // With the short interval, the first autosave creates a new entry whose contents are the
    // sample.
    ASSERT_TRUE(waitUntil([this] { return storageController.currentEntryID().has_value(); }));
    EXPECT_EQ(store->getContentsFor(*storageController.currentEntryID()), ZaltEngine::welcomeSample());
}

TEST_F(AppControllerTest, ALaterLaunchWithAnEmptyStoreStaysEmpty)
{
    settings.setHasLaunchedBefore(true);
    startAndWaitUntilReady();
    EXPECT_TRUE(view.text().isEmpty());
    // The wait gives an autosave the chance to run; empty text with no prior launch still leaves
    // the store without entries.
    QTest::qWait(200);
    EXPECT_TRUE(store->allEntries().isEmpty());
}

TEST_F(AppControllerTest, TheLatestDocumentIsLoadedCalculatedAndSelectedInTheList)
{
    // kIdA is three days old and kIdB one day old, so kIdB is the latest and is loaded.
    writeDocument(kIdA, "1 + 1", 3);
    writeDocument(kIdB, "2 + 3\n4 * 5", 1);
    QStringList textWhenReady;
    // The slot records the view's text at the moment storeReady is emitted, which shows the
    // document is already in the calculator by then.
    QObject::connect(controller.get(), &AppController::storeReady, controller.get(),
                     [&] { textWhenReady << view.text(); });
    startAndWaitUntilReady();
    ASSERT_TRUE(waitUntil([&] { return !textWhenReady.isEmpty(); }));

    // "Ready" is announced once the document is in the calculator.
    EXPECT_EQ(textWhenReady, QStringList({"2 + 3\n4 * 5"}));
    EXPECT_EQ(view.text(), QStringLiteral("2 + 3\n4 * 5"));
    EXPECT_EQ(listController.filterableListView()->selectedID(), kIdB);
    // There is one result per line: 2 + 3 = 5 and 4 * 5 = 20.
    ASSERT_TRUE(waitUntil([this] { return view.results() == QStringList({"5", "20"}); }));
    // Not a first launch: there were documents.
    EXPECT_TRUE(settings.hasLaunchedBefore());
}

TEST_F(AppControllerTest, EditsAreAutosavedIntoTheCurrentDocument)
{
    writeDocument(kIdA, "1 + 1", 1);
    startAndWaitUntilReady();
    view.setText(QStringLiteral("7 * 6"));
    // The wait covers both the stored contents and the end of the save, so the file read below
    // sees a finished write.
    ASSERT_TRUE(waitUntil([this] {
        return store->getContentsFor(kIdA) == QStringLiteral("7 * 6") && !controller->saveUnderWay();
    }));
    QFile file(storeFolder() + u'/' + kIdA + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("7 * 6"));
}

TEST_F(AppControllerTest, TheStartAppliesThePrecisionAndTheResultPaneWidth)
{
    settings.setPrecision(4);
    settings.setResultPaneWidth(177);
    settings.setFontSize(CalculatorView::FontSize::Large);
    // These settings are applied inside start() itself: they are checked right after it with no
    // wait.
    controller->start();
    EXPECT_EQ(viewController.precision(), 4);
    EXPECT_EQ(view.resultPanelWidth(), 177);
    EXPECT_EQ(view.fontSize(), CalculatorView::FontSize::Large);
}

TEST_F(AppControllerTest, TheEndOfTheStartClearsActivationOnUpdate)
{
    settings.setActivationOnUpdate(true);
    controller->start();
    // The flag is cleared in memory, and a fresh QSettings on the same file still finds the key on
    // disk, so it was written rather than removed.
    EXPECT_FALSE(settings.activationOnUpdate());
    EXPECT_TRUE(QSettings(temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
                    .contains(QStringLiteral("activationOnUpdate")));
    EXPECT_TRUE(controller->activeTime().has_value());
}

TEST_F(AppControllerTest, TheDemoItemShowsOnlyWithTheDemoWord)
{
    controller->start();
    EXPECT_FALSE(demoItem.isVisible());

    // start() runs a second time on the same controller; with "demo" among the words the item
    // shows.
    controller->setLaunchArguments(
        QStringList{QStringLiteral("Zalt"), QStringLiteral("demo"), QStringLiteral("main_thread")});
    controller->start();
    EXPECT_TRUE(demoItem.isVisible());
}

TEST_F(AppControllerTest, AFreshStartDeletesDocumentsAndSettingsBeforeTheStoreStarts)
{
    writeDocument(kIdA, "1 + 1", 1);
    settings.setHasLaunchedBefore(true);
    settings.setPrecision(6);
    controller->setLaunchArguments(
        QStringList{QStringLiteral("Zalt"), QStringLiteral("fresh"), QStringLiteral("main_thread")});
    startAndWaitUntilReady();

    // With "fresh", the document file is gone and the precision is back at 2, the value a cleared
    // store gives. The welcome sample appears, because "hasLaunchedBefore" went with the settings.
    EXPECT_FALSE(QFileInfo::exists(storeFolder() + u'/' + kIdA + QStringLiteral(".txt")));
    EXPECT_EQ(viewController.precision(), 2);
    // Both the documents and "hasLaunchedBefore" are gone: a first launch.
    EXPECT_EQ(view.text(), ZaltEngine::welcomeSample());
    // The extensions folder went with the store folder and is not seeded again in this run.
    EXPECT_FALSE(QFileInfo::exists(defaultScript()));
}

TEST_F(AppControllerTest, TheStartSeedsTheDefaultScriptAndKeepsAnEditedOne)
{
    // The seeded Default.js must equal the bundled :/Sample.js byte for byte. A second
    // setupExtensions then leaves an edited file as it is.
    controller->start();
    QFile script(defaultScript());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray seeded = script.readAll();
    QFile sample(QStringLiteral(":/Sample.js"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(seeded, sample.readAll());

    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "// mine"));
    controller->setupExtensions();
    QFile again(defaultScript());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("// mine"));
}

TEST_F(AppControllerTest, ABurstOfChangesInTheExtensionsFolderReloadsTheScriptsOnce)
{
    // A longer quiet time than the 0.3 s the program uses keeps the test steady on a busy machine.
    controller->setExtensionsReloadDelay(1.0);
    startAndWaitUntilReady();
    ASSERT_NE(controller->extensionFileSystemMonitor(), nullptr);
    const int setupsAtStart = controller->setups;

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/file%1.js").arg(i), "// x"));
        QTest::qWait(60);
    }
    ASSERT_TRUE(waitUntil([&] { return controller->setups > setupsAtStart; }));
    QTest::qWait(1500);
    EXPECT_EQ(controller->setups, setupsAtStart + 1);
}

TEST_F(AppControllerTest, ADeletedDefaultScriptComesBack)
{
    startAndWaitUntilReady();
    ASSERT_TRUE(QFile::remove(defaultScript()));
    // The 5000 ms allowance gives the folder watch time to notice the removal and seed the script
    // again.
    EXPECT_TRUE(waitUntil([this] { return QFileInfo::exists(defaultScript()); }, 5000));
}

TEST_F(AppControllerTest, ScriptsAreLoadedAndReloadedIntoTheEngine)
{
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/Default.js"), "// mine"));
    // The script defines answer as 42, so "answer + 1" gives 43. Rewriting it to 9 must reload it
    // into the engine and recalculate to 10.
    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/answer.js"), "zalt.setVariable('answer', 42);"));
    startAndWaitUntilReady();
    view.setText(QStringLiteral("answer + 1"));
    ASSERT_TRUE(waitUntil([this] { return view.results() == QStringList({"43"}); }));

    ASSERT_TRUE(temp.write(QStringLiteral("store/extensions/answer.js"), "zalt.setVariable('answer', 9);"));
    EXPECT_TRUE(waitUntil([this] { return view.results() == QStringList({"10"}); }));
}

TEST_F(AppControllerTest, TheCurrentDocumentChangedElsewhereIsShownWithTheCaretInPlace)
{
    writeDocument(kIdA, "rent 800\nfood 300", 1);
    startAndWaitUntilReady();
    ASSERT_EQ(view.text(), QStringLiteral("rent 800\nfood 300"));
    // The caret at 4 is inside "rent". Adding "tax 20\n", 7 units above, moves it to 11, as in the
    // caret-placement table.
    view.setCursorLocation(4);

    // Another program adds a line above.
    ASSERT_TRUE(writeElsewhere(kIdA, "tax 20\nrent 800\nfood 300"));
    ASSERT_TRUE(waitUntil([this] { return view.text() == QStringLiteral("tax 20\nrent 800\nfood 300"); }));
    EXPECT_EQ(view.cursorLocation(), 11);
    EXPECT_EQ(storageController.currentEntryID(), kIdA);
    EXPECT_TRUE(waitUntil([this] { return view.results() == QStringList({"20", "800", "300"}); }));
    // Only one entry remains, so no copy of the calculator's text was made when the calculator had
    // no edits of its own.
    EXPECT_EQ(store->allEntries().size(), 1) << "nothing to keep: the calculator had no edits of its own";
    EXPECT_EQ(documentBytes(kIdA), "tax 20\nrent 800\nfood 300");
}

// Opening a document and a change of it on disk hand the engine its text once, however long. The
// engine's request ids count the requests: a probe's id before and after.
TEST_F(AppControllerTest, ALongDocumentOpenedOrChangedElsewhereIsCalculatedOnce)
{
    // Line i holds "(i % 7) + 1". The last line, i = 99999, is "4 + 1", since 99999 = 7 * 14285 +
    // 4, so the last result is "5".
    QByteArray longText;
    for (int i = 0; i < 100000; ++i)
        longText += QByteArray::number(i % 7) + " + 1\n";
    writeDocument(kIdA, longText, 2);
    writeDocument(kIdB, "2 + 2", 1);
    startAndWaitUntilReady();
    ASSERT_TRUE(waitUntil([this] { return view.results() == QStringList({"4"}); }));
    settle();
    // A probe starts a request and cancels it at once. Request ids count up, so two probes around
    // exactly one real request differ by 2.
    const auto probe = [this] {
        // The view's own text, as the last request had it: the view's next edit still fits.
        const quint64 id = engine->calculate(view.text(), zalt::Context(), {});
        engine->cancel(id);
        return id;
    };
    // Every line's result is shown, the last one's "5".
    const auto showsAll = [&](int lines) {
        return waitUntil(
            [&] {
                const QStringList results = view.results();
                return !viewController.resultsPending() && results.size() == lines &&
                       results.last() == QStringLiteral("5");
            },
            20000);
    };

    quint64 before = probe();
    storageController.open(kIdA);
    ASSERT_TRUE(showsAll(100000));
    EXPECT_EQ(probe() - before, 2u) << "opening: one request between the probes";

    before = probe();
    // Prepending "5 + 5\n" makes 100001 lines, whose first result is 10.
    ASSERT_TRUE(writeElsewhere(kIdA, "5 + 5\n" + longText));
    ASSERT_TRUE(showsAll(100001));
    EXPECT_EQ(view.results().first(), QStringLiteral("10"));
    EXPECT_EQ(probe() - before, 2u) << "a change on disk: one request between the probes";
}

TEST_F(AppControllerTest, TheCurrentDocumentChangedElsewhereWhileEditedKeepsBothVersions)
{
    writeDocument(kIdA, "1 + 1", 1);
    startAndWaitUntilReady();
    // The timer is stopped so no autosave runs between the local edit and the outside change.
    controller->autosaveTimer()->stop();
    view.setText(QStringLiteral("1 + 1\n2 + 2"));

    ASSERT_TRUE(writeElsewhere(kIdA, "9 + 9"));
    ASSERT_TRUE(waitUntil([this] { return view.text() == QStringLiteral("9 + 9"); }));
    EXPECT_EQ(storageController.currentEntryID(), kIdA);
    EXPECT_EQ(documentBytes(kIdA), "9 + 9");
    QStringList kept;
    const auto entries = store->allEntries();
    // The edited version must survive as exactly one other entry with the calculator's text, while
    // kIdA keeps the other program's text.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it->content == QStringLiteral("1 + 1\n2 + 2"))
            kept << it.key();
    }
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(documentBytes(kept.first()), "1 + 1\n2 + 2");

    // The autosave has nothing to write over the other program's version.
    controller->autosaveTimerDing();
    ASSERT_TRUE(waitUntil([this] { return !controller->saveUnderWay(); }));
    EXPECT_EQ(documentBytes(kIdA), "9 + 9");
    EXPECT_TRUE(waitUntil([this] { return view.results() == QStringList({"18"}); }));
}

// The autosave comes before the report of another program's change: it must not write over that
// change, and the calculator's version is kept once the change is read.
TEST_F(AppControllerTest, AnAutosaveRacingAnOutsideChangeLosesNeitherVersion)
{
    writeDocument(kIdA, "1 + 1", 1);
    startAndWaitUntilReady();
    controller->autosaveTimer()->stop();
    view.setText(QStringLiteral("mine"));

    ASSERT_TRUE(writeElsewhere(kIdA, "theirs"));
    // The file is changed before this autosave runs, and the autosave must not overwrite it. The
    // calculator then shows "theirs", and "mine" survives as some entry.
    controller->autosaveTimerDing();
    ASSERT_TRUE(waitUntil([this] { return !controller->saveUnderWay(); }));
    EXPECT_EQ(documentBytes(kIdA), "theirs");
    ASSERT_TRUE(waitUntil([this] { return view.text() == QStringLiteral("theirs"); }));
    const auto entries = store->allEntries();
    EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(),
                            [](const docstash::EntryData &entry) { return entry.content == "mine"; }));
}

TEST_F(AppControllerTest, TheCurrentDocumentDeletedElsewhereKeepsItsTextAsANewDocument)
{
    writeDocument(kIdA, "1 + 1", 1);
    startAndWaitUntilReady();
    ASSERT_EQ(view.text(), QStringLiteral("1 + 1"));

    // The file is removed outside the store. The controller then moves to a new entry id holding
    // the same text, and the old file is not recreated.
    ASSERT_TRUE(QFile::remove(storeFolder() + u'/' + kIdA + QStringLiteral(".txt")));
    ASSERT_TRUE(waitUntil([this] {
        return storageController.currentEntryID().has_value() && *storageController.currentEntryID() != kIdA;
    }));
    EXPECT_EQ(view.text(), QStringLiteral("1 + 1"));
    EXPECT_EQ(documentBytes(*storageController.currentEntryID()), "1 + 1");
    EXPECT_FALSE(QFileInfo::exists(storeFolder() + u'/' + kIdA + QStringLiteral(".txt")));
}

TEST_F(AppControllerTest, AnotherDocumentsFolderIsListedAndNothingIsMoved)
{
    const QString synced = temp.filePath(QStringLiteral("Sync/Zalt"));
    ASSERT_TRUE(temp.write("Sync/Zalt/" + kIdB + ".txt", "synced 2 + 2"));
    writeDocument(kIdA, "1 + 1", 1);
    startAndWaitUntilReady();
    view.setText(QStringLiteral("1 + 1 edited"));

    // Switching folders first saves the edit into kIdA in the old folder, then opens the latest
    // document of the new one. No file is copied into it.
    controller->generalPreferencesDocumentsFolderChanged(synced);
    EXPECT_EQ(settings.documentsFolder(), synced);
    EXPECT_EQ(documentBytes(kIdA), "1 + 1 edited") << "the text shown was saved where it belongs";
    ASSERT_TRUE(waitUntil([this] { return storageController.currentEntryID() == kIdB; }));
    EXPECT_EQ(view.text(), QStringLiteral("synced 2 + 2"));
    EXPECT_EQ(store->storageFolder(), QDir::cleanPath(synced));
    EXPECT_FALSE(QFileInfo::exists(synced + u'/' + kIdA + QStringLiteral(".txt")));

    // Back to the default folder, which was left as it was.
    controller->generalPreferencesDocumentsFolderChanged(QString());
    EXPECT_FALSE(settings.documentsFolder().has_value());
    ASSERT_TRUE(waitUntil([this] { return storageController.currentEntryID() == kIdA; }));
    EXPECT_EQ(view.text(), QStringLiteral("1 + 1 edited"));
    EXPECT_EQ(QDir(synced).entryList(QDir::Files), QStringList({kIdB + ".txt"}));
}

// Text typed before the store has listed its folder is in no document yet. When the store is ready
// it stays in the calculator and the next save makes it a new document: neither the latest document
// nor the welcome sample replaces it, and the latest document stays in the list as it was.
struct TypedBeforeReady {
    // This is the test name suffix used by typedBeforeReadyName.
    const char *name;
    bool firstLaunch;
    // The documents folder is switched right after the typing, before the store was ready: the text
    // goes into the new folder.
    bool folderSwitched;
};

class TypedBeforeReadyTest : public AppControllerTest,
                             public ::testing::WithParamInterface<TypedBeforeReady> {};

TEST_P(TypedBeforeReadyTest, TheTypedTextStaysAndBecomesANewDocument)
{
    const TypedBeforeReady &row = GetParam();
    const QString synced = temp.filePath(QStringLiteral("Sync/Zalt"));
    ASSERT_TRUE(temp.write("Sync/Zalt/" + kIdB + ".txt", "synced 2 + 2"));
    if (!row.firstLaunch)
        writeDocument(kIdA, "1 + 1", 1);
    settings.setHasLaunchedBefore(!row.firstLaunch);
    // The store reports its folder through the event loop, so the keys come first.
    controller->start();
    QTest::keyClicks(view.textView(), QStringLiteral("12 * 3"));
    if (row.folderSwitched)
        controller->generalPreferencesDocumentsFolderChanged(synced);
    ASSERT_FALSE(store->initialIndexingCompleted());
    const QString folder = row.folderSwitched ? synced : storeFolder();
    const QString latest = row.folderSwitched ? kIdB : kIdA;

    ASSERT_TRUE(waitUntil([this] { return storageController.currentEntryID().has_value(); }));
    EXPECT_EQ(view.text(), QStringLiteral("12 * 3"));
    const QString typed = *storageController.currentEntryID();
    EXPECT_NE(typed, latest);
    EXPECT_EQ(store->storageFolder(), QDir::cleanPath(folder));
    QFile saved(folder + u'/' + typed + QStringLiteral(".txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("12 * 3"));
    if (!row.firstLaunch) {
        EXPECT_EQ(store->getContentsFor(latest), row.folderSwitched ? "synced 2 + 2" : "1 + 1");
        EXPECT_EQ(store->allEntries().size(), 2);
    }
    // On a first launch kIdA was never written, so documentBytes returns its marker.
    EXPECT_EQ(documentBytes(kIdA), row.firstLaunch ? "<unreadable>" : "1 + 1");
    EXPECT_TRUE(settings.hasLaunchedBefore());
}

const TypedBeforeReady kTypedBeforeReady[] = {
    {"LatestDocumentNotOpenedOverIt", false, false},
    {"WelcomeSampleNotShownOverIt", true, false},
    {"FolderChosenBeforeTheStoreWasReady", false, true},
};

// Each instantiated test is named after its row's name field.
std::string typedBeforeReadyName(const ::testing::TestParamInfo<TypedBeforeReady> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(AppControllerTest, TypedBeforeReadyTest, ::testing::ValuesIn(kTypedBeforeReady),
                         typedBeforeReadyName);

TEST_F(AppControllerTest, TheStartUsesTheChosenDocumentsFolder)
{
    ASSERT_TRUE(temp.write("Sync/Zalt/" + kIdB + ".txt", "synced 2 + 2"));
    writeDocument(kIdA, "1 + 1", 1);
    settings.setDocumentsFolder(temp.filePath(QStringLiteral("Sync/Zalt")));
    startAndWaitUntilReady();
    EXPECT_EQ(storageController.currentEntryID(), kIdB);
    // kIdA lives only in the default folder, so the store opened on the chosen folder has no
    // contents for it.
    EXPECT_EQ(store->getContentsFor(kIdA), std::nullopt);
}

TEST_F(AppControllerTest, AContainerChangeStopsTheAutosaveAndEmptiesTheListFilter)
{
    startAndWaitUntilReady();
    listController.filterableListView()->setFilterText(QStringLiteral("rent"));
    // Calling the storage controller's callbacks directly plays the store's events without
    // touching the disk.
    storageController.containerDidChange(*store);
    EXPECT_EQ(controller->autosaveTimer(), nullptr);
    EXPECT_TRUE(listController.filterableListView()->filterText().isEmpty());
    // Ready again: a new timer.
    storageController.initialIndexingCompleted(*store);
    ASSERT_NE(controller->autosaveTimer(), nullptr);
    EXPECT_TRUE(controller->autosaveTimer()->isActive());
}

TEST_F(AppControllerTest, AGlobalContextChangeRecalculatesOnlyWhatDependsOnIt)
{
    startAndWaitUntilReady();
    view.setText(QStringLiteral("2 + 2"));
    ASSERT_TRUE(waitUntil([this] { return view.results() == QStringList({"4"}); }));
    settle();
    // The view controller now records a dependency on var_x = 3. A context with only var_y must
    // not recalculate; a new var_x must.
    viewController.setDependencies({{QStringLiteral("var_x"), zalt::IsEquatable(qint64(3))}});
    const int before = calculations.count;

    auto unrelated = std::make_shared<zalt::Context>();
    unrelated->setValue(QStringLiteral("var_y"), zalt::IsEquatable(qint64(5)));
    controller->zaltEngineGlobalContextUpdated(unrelated);
    // The 200 ms wait gives any recalculation the chance to arrive before the count is compared.
    QTest::qWait(200);
    EXPECT_EQ(calculations.count, before);

    auto related = std::make_shared<zalt::Context>();
    related->setValue(QStringLiteral("var_x"), zalt::IsEquatable(qint64(4)));
    controller->zaltEngineGlobalContextUpdated(related);
    EXPECT_TRUE(waitUntil([&] { return calculations.count > before; }));
}

TEST_F(AppControllerTest, ExtensionLogTextFromAnyThreadArrivesOnTheMainThread)
{
    QStringList received;
    QList<QThread *> threads;
    QObject::connect(controller.get(), &AppController::extensionLogAppended, controller.get(),
                     [&](const QString &message) {
                         received << message;
                         threads << QThread::currentThread();
                     });
    // One line is logged on the main thread and one from a worker thread. Both arrive in order,
    // and the slot runs on the main thread each time.
    controller->zaltEngineLog(QStringLiteral("built\n"));
    std::unique_ptr<QThread> worker(
        QThread::create([this] { controller->zaltEngineLog(QStringLiteral("from a request\n")); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, QStringList({"built\n", "from a request\n"}));
    EXPECT_EQ(threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

TEST_F(AppControllerTest, QuittingSavesTheTextThenTheWindowFrameAndThePaneWidth)
{
    startAndWaitUntilReady();
    // The timer is stopped so only the explicit calls below save.
    controller->autosaveTimer()->stop();
    view.setGeometry(QRect(40, 50, 420, 380));
    view.setResultPanelWidth(160);
    view.setText(QStringLiteral("12 / 4"));

    // The text is saved first, then the frame and pane width. Only the frame's size is compared
    // with the view's 420x380.
    controller->saveCurrentText(false);
    controller->saveWindowFrame();
    ASSERT_TRUE(storageController.currentEntryID().has_value());
    EXPECT_EQ(store->getContentsFor(*storageController.currentEntryID()), QStringLiteral("12 / 4"));
    EXPECT_EQ(settings.windowFrame().size(), QSize(420, 380));
    EXPECT_EQ(settings.resultPaneWidth(), 160);
}

} // namespace

namespace {

TEST_F(AppControllerTest, TheStartShowsTheWindowInDockModeOnly)
{
    // The launch word "dock" overrules the menu-bar setting, and only dock mode shows the view.
    const struct {
        const char *name;
        bool menuBarMode;
        QStringList arguments;
        AppController::AppMode mode;
    } rows[] = {
        {"dock mode by default", false, {}, AppController::AppMode::Dock},
        {"menu-bar mode", true, {}, AppController::AppMode::Menubar},
        {"menu-bar mode overruled by the launch word",
         true,
         {QStringLiteral("dock")},
         AppController::AppMode::Dock},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The view is hidden before each start, so its visibility reflects that start alone.
        view.hide();
        settings.setMenuBarMode(row.menuBarMode);
        controller->setLaunchArguments(QStringList{QStringLiteral("Zalt"), QStringLiteral("main_thread")} +
                                       row.arguments);
        controller->start();
        EXPECT_EQ(controller->mode(), row.mode);
        EXPECT_EQ(view.isVisible(), row.mode == AppController::AppMode::Dock);
    }
}

} // namespace
