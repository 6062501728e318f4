// Calculators and the engine fetching their rate feeds from a local server: the set-up starts the
// currency feed, the extra functionality the crypto-currency feed, a copy of an earlier run is
// used at start, and retiring a calculator stops both feeds for good.
#include "RatesTestSupport.h"

#include "Calculator/Calculator.h"
#include "Currency/CryptoRatesLoader.h"
#include "Currency/CurrencyRatesLoader.h"
#include "Currency/PeriodicFileLoader.h"
#include "Interface/ZaltEngineAccess.h"
#include "Platform/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TextPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zalt;
using namespace ratestest;

namespace {

// The paths at which the served folder holds the two feeds, relative to the server's root; the
// tests count requests by them.
const QString kRatesPath = QStringLiteral("/rates.json");
const QString kCoinsPath = QStringLiteral("/res/coins.json");

class RatesLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object must exist before the server, the HTTP client or the main loop
        // are used.
        enginetest::coreApplication();
        // An English (US) locale fixes how results are formatted, e.g. "€2.50", so the expected
        // strings do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Files are written before the server starts on `served`, so the first request already
        // finds both feeds; with EUR at 0.5, "10 USD in EUR" gives €5.
        ASSERT_TRUE(served.write(QStringLiteral("rates.json"), currencyFeed({{"USD", "1"}, {"EUR", "0.5"}})));
        ASSERT_TRUE(QDir(served.path()).mkpath(QStringLiteral("res")));
        ASSERT_TRUE(
            served.write(QStringLiteral("res/coins.json"), cryptoFeed({{"BTC", "0.1"}, {"ADA", "4"}})));
        server = std::make_unique<zalttest::LocalHttpServer>(served.path());
        ASSERT_TRUE(server->isListening());
        // Each request and each reply wakes the loop, so a runUntil that waits on request counts
        // re-checks its condition.
        server->onRequest = [this](const QString &) { loop->notify(); };
        server->onReplied = [this](const QString &) { loop->notify(); };
    }
    void TearDown() override
    {
        // Stopping every calculator first, then waiting for the thread pool and draining the main
        // loop, lets no download or install run after the fixture's folders and server are gone.
        for (const auto &calculator : calculators)
            calculator->stop();
        QThreadPool::globalInstance()->waitForDone();
        enginetest::MainLoop::drain();
        // The default locale is process-wide, so it is put back for later tests.
        QLocale::setDefault(QLocale::c());
    }

    // Both addresses point at the local server; tests that need refreshes to come quickly pass a
    // refreshInterval of 0.05 instead of 3600.
    RatesFeedSettings feeds(double refreshInterval = 3600) const
    {
        RatesFeedSettings settings;
        settings.currencyRatesUrl =
            RatesFeedSettings::feedUrl(server->url().toString(), RatesFeedSettings::currencyRatesPath);
        settings.cryptoRatesUrl =
            RatesFeedSettings::feedUrl(server->url().toString(), RatesFeedSettings::cryptoRatesPath);
        settings.refreshInterval = refreshInterval;
        return settings;
    }
    // What a program hands the engine: `settings`, the test's caches folder and HTTP client.
    ZaltEngineOptions options(const RatesFeedSettings &settings) const
    {
        ZaltEngineOptions options;
        options.httpClient = http;
        options.feeds = settings;
        options.cacheFolder = cache.path();
        return options;
    }
    // A calculator built as the engine builds one, reporting to `delegate`.
    std::shared_ptr<Calculator> build(const RatesFeedSettings &settings)
    {
        // The delegate is set under the engine lock, as the calculator's other users also take it.
        auto calculator = std::make_shared<Calculator>(options(settings));
        calculator->initialize();
        {
            std::lock_guard lock(calculator->engineLock());
            calculator->setDelegate(delegate);
        }
        // Kept so TearDown stops this calculator even when a test fails early.
        calculators.append(calculator);
        return calculator;
    }
    static QString result(Calculator &calculator, const QString &line)
    {
        std::lock_guard lock(calculator.engineLock());
        const auto run = calculator.calculate(line, std::make_shared<Context>());
        // Gives "-" when the run has no first line or that line has no regular formatted value,
        // which is how tests see that no rates are installed.
        return run.lines.value(0).formattedValue.regular().value_or(QStringLiteral("-"));
    }

    // Declared before log and delegate, which are built from it; members are built in order of
    // declaration, so moving it below them would hand them an empty pointer.
    std::shared_ptr<enginetest::MainLoop> loop = std::make_shared<enginetest::MainLoop>();
    // Each captured log line wakes the loop, so conditions that count log lines are re-checked.
    LogCapture log{"zalt.engine", [this] { wake(loop); }};
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>(loop);
    zalttest::TempFolder served;
    zalttest::TempFolder cache;
    std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::HttpClient>();
    // Made in SetUp, after the served files exist.
    std::unique_ptr<zalttest::LocalHttpServer> server;
    QList<std::shared_ptr<Calculator>> calculators;
};

} // namespace

TEST(RatesFeedSettings, BaseAddressesFromTheSettings)
{
    // feedUrl joins the base and the feed path, with or without a trailing slash on the base.
    EXPECT_EQ(RatesFeedSettings::feedUrl(QStringLiteral("https://rates.example.org"),
                                         RatesFeedSettings::currencyRatesPath),
              QUrl(QStringLiteral("https://rates.example.org/rates.json")));
    EXPECT_EQ(RatesFeedSettings::feedUrl(QStringLiteral("http://127.0.0.1:8080/mirror/"),
                                         RatesFeedSettings::cryptoRatesPath),
              QUrl(QStringLiteral("http://127.0.0.1:8080/mirror/res/coins.json")));
    // Each of these gives no address: empty text, no scheme, a file or ftp scheme, a query, or a
    // URL with no host.
    for (const char *unusable : {"", "rates.example.org", "file:///etc/passwd", "ftp://example.org",
                                 "https://example.org/?q=1", "https:///rates"}) {
        SCOPED_TRACE(unusable);
        EXPECT_FALSE(
            RatesFeedSettings::feedUrl(QString::fromLatin1(unusable), RatesFeedSettings::currencyRatesPath));
    }

    zalttest::TempFolder folder;
    QSettings settings(folder.filePath(QStringLiteral("zalt.ini")), QSettings::IniFormat);
    // With neither key set, neither feed has an address.
    EXPECT_FALSE(RatesFeedSettings::fromSettings(settings).currencyRatesUrl);
    EXPECT_FALSE(RatesFeedSettings::fromSettings(settings).cryptoRatesUrl);
    settings.setValue(RatesFeedSettings::currencyRatesUrlKey, QStringLiteral("https://rates.example.org"));
    // A key whose value is no web address disables only its own feed: the currency address is
    // still read.
    settings.setValue(RatesFeedSettings::cryptoRatesUrlKey, QStringLiteral("javascript:alert(1)"));
    const RatesFeedSettings read = RatesFeedSettings::fromSettings(settings);
    EXPECT_EQ(read.currencyRatesUrl, QUrl(QStringLiteral("https://rates.example.org/rates.json")));
    EXPECT_FALSE(read.cryptoRatesUrl);
    // The interval defaults to 3600 when the settings name none.
    EXPECT_EQ(read.refreshInterval, 3600);

    // "none" turns a feed off without a word; an address that is no web address is warned about.
    settings.setValue(RatesFeedSettings::currencyRatesUrlKey, QStringLiteral("none"));
    {
        zalttest::LogCapture log("zalt.engine");
        const RatesFeedSettings off = RatesFeedSettings::fromSettings(settings);
        EXPECT_FALSE(off.currencyRatesUrl);
        EXPECT_FALSE(off.cryptoRatesUrl);
        // The single warning concerns the crypto key, still holding the javascript value; the
        // "none" currency key logs nothing.
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().value(0).contains(RatesFeedSettings::cryptoRatesUrlKey))
            << log.lines().value(0).toStdString();
    }
}

TEST_F(RatesLoadingTest, TheSetUpStartsTheCurrencyFeedAndInstallsWhatArrives)
{
    const std::shared_ptr<Calculator> calculator = build(feeds());
    // The first context update signals that the currency rates arrived and were installed.
    ASSERT_TRUE(loop->runUntil([&] { return delegate->contextUpdates.load() >= 1; }));
    EXPECT_EQ(server->requestCount(kRatesPath), 1);
    EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in EUR")), QStringLiteral("€5"));
    // Nothing of the crypto-currency feed before the engine turns it on.
    EXPECT_EQ(server->requestCount(kCoinsPath), 0);
    EXPECT_FALSE(calculator->cryptoInitialized());
}

TEST_F(RatesLoadingTest, TheCopyOfAnEarlierRunServesWhenTheFeedFails)
{
    {
        // The first calculator's download leaves a copy in the shared cache folder; stopping it
        // keeps it from fetching again.
        const std::shared_ptr<Calculator> first = build(feeds());
        ASSERT_TRUE(loop->runUntil([&] { return delegate->contextUpdates.load() >= 1; }));
        first->stop();
    }
    server->setFailure(kRatesPath, 503);
    // The delegate is shared by both calculators, so its count is reset before the second is
    // built.
    delegate->contextUpdates = 0;
    const std::shared_ptr<Calculator> second = build(feeds());
    // Waiting for both the context update and the failure log lets the result be read only after
    // the copy was installed and the 503 reply had no effect on it.
    ASSERT_TRUE(loop->runUntil([&] {
        return delegate->contextUpdates.load() >= 1 && log.count(QStringLiteral("Failed to download")) >= 1;
    }));
    EXPECT_EQ(result(*second, QStringLiteral("10 USD in EUR")), QStringLiteral("€5"));
}

TEST_F(RatesLoadingTest, AFeedThatIsNoRatesFileInstallsNothing)
{
    ASSERT_TRUE(served.write(QStringLiteral("rates.json"), "<html>maintenance</html>"));
    const std::shared_ptr<Calculator> calculator = build(feeds());
    // A context update would come after the download, so the test waits for "Download finished"
    // and lets the loop settle before checking that none came.
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Download finished")) >= 1; }));
    settle();
    EXPECT_EQ(delegate->contextUpdates.load(), 0);
    EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in EUR")), QStringLiteral("-"));
}

// A user keeps what the last good delivery gave: a later reply that is no usable feed (or none
// at all) changes neither the installed rates nor the copy the next start reads.
TEST_F(RatesLoadingTest, AReplyAfterAGoodOneKeepsWhatAUserNeeds)
{
    // Served for every request until `good` turns false: the calculator starts from these, giving
    // €5, £2.50 and $2.50 (10 ADA at 4 per USD).
    const QByteArray goodRates = currencyFeed({{"USD", "1"}, {"EUR", "0.5"}, {"GBP", "0.25"}});
    const QByteArray goodCoins = cryptoFeed({{"BTC", "0.1"}, {"ADA", "4"}});
    const struct {
        const char *name;
        zalttest::LocalHttpServer::Reply rates;
        zalttest::LocalHttpServer::Reply coins;
        // When true, the server is closed instead of answering, so both second downloads fail to
        // connect.
        bool refused;
        // "10 USD in EUR", "10 USD in GBP", "10 ADA in USD" afterwards.
        const char *euros;
        const char *pounds;
        const char *dollars;
    } rows[] = {
        // A feed replaces the rates it names and keeps the others.
        {"good",
         {200, currencyFeed({{"EUR", "0.25"}})},
         {200, cryptoFeed({{"ADA", "5"}})},
         false,
         "€2.50",
         "£2.50",
         "$2"},
        {"200 empty object", {200, "{}"}, {200, "{}"}, false, "€5", "£2.50", "$2.50"},
        {"200 without rates",
         {200, R"({"base": "USD", "rates": {}})"},
         {200, R"({"rates": []})"},
         false,
         "€5",
         "£2.50",
         "$2.50"},
        {"200 rates of the wrong kind",
         {200, R"({"rates": "x"})"},
         {200, R"({"rates": {"ADA": 4}})"},
         false,
         "€5",
         "£2.50",
         "$2.50"},
        {"200 HTML",
         {200, "<html>maintenance</html>"},
         {200, "<html>maintenance</html>"},
         false,
         "€5",
         "£2.50",
         "$2.50"},
        {"200 empty body", {200, ""}, {200, ""}, false, "€5", "£2.50", "$2.50"},
        {"404", {404, "not found"}, {404, "not found"}, false, "€5", "£2.50", "$2.50"},
        {"500", {500, goodRates}, {500, goodCoins}, false, "€5", "£2.50", "$2.50"},
        {"connection refused", {}, {}, true, "€5", "£2.50", "$2.50"},
    };
    // Each row gets its own cache folder and server, so no row's copy or reply reaches another.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bool good = true;
        zalttest::TempFolder rowCache;
        zalttest::LocalHttpServer rowServer(served.path());
        ASSERT_TRUE(rowServer.isListening());
        // Returning the row's reply once `good` is false turns only the second download of each
        // feed into the case under test.
        rowServer.respond = [&](const QUrl &target) -> std::optional<zalttest::LocalHttpServer::Reply> {
            const bool coins = target.path() == kCoinsPath;
            if (good)
                return zalttest::LocalHttpServer::Reply{200, coins ? goodCoins : goodRates};
            return coins ? row.coins : row.rates;
        };
        RatesFeedSettings settings;
        settings.currencyRatesUrl = RatesFeedSettings::feedUrl(rowServer.url().toString(), kRatesPath);
        settings.cryptoRatesUrl = RatesFeedSettings::feedUrl(rowServer.url().toString(), kCoinsPath);
        ZaltEngineOptions rowOptions = options(settings);
        rowOptions.cacheFolder = rowCache.path();
        // Reads the copy the loader keeps for a feed; "<no copy>" stands for a file that cannot be
        // opened, so a missing copy never matches an expected body.
        const auto copyOf = [&](const std::optional<QUrl> &feed) {
            QFile file(*PeriodicFileLoader::cacheUrl(*feed, rowCache.path()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no copy>");
        };
        // Its own CountingDelegate per calculator makes counts start from zero; the crypto feed is
        // started at once, and the wait needs both a context update and the units' update.
        const auto build = [&](const ZaltEngineOptions &options) {
            auto calculator = std::make_shared<Calculator>(options);
            calculator->initialize();
            auto counting = std::make_shared<CountingDelegate>(loop);
            {
                std::lock_guard lock(calculator->engineLock());
                calculator->setDelegate(counting);
            }
            calculator->startCryptoRates();
            calculators.append(calculator);
            // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that
            // return void and this lambda returns a pair.
            EXPECT_TRUE(loop->runUntil(
                [&] { return counting->contextUpdates.load() >= 1 && counting->updates.load() >= 1; }));
            return std::pair{calculator, counting};
        };

        const auto [calculator, counting] = build(rowOptions);
        EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in EUR")), QStringLiteral("€5"));
        // From here the server sends the row's replies; if the row refuses connections it is
        // closed instead.
        good = false;
        if (row.refused)
            rowServer.close();
        PeriodicFileLoader &currencyFiles = *calculator->currencyRatesLoader().fileLoader();
        PeriodicFileLoader &cryptoFiles = *calculator->cryptoRatesLoader().fileLoader();
        // The first download of each feed must have settled before the second starts, so that the
        // count of 2 below belongs to the row's reply.
        ASSERT_TRUE(loop->runUntil(
            [&] { return currencyFiles.downloadsSettled() >= 1 && cryptoFiles.downloadsSettled() >= 1; }));
        // Each settled download now wakes the loop, so the wait below re-checks the counts.
        currencyFiles.setOnDownloadSettled([this] { loop->notify(); });
        cryptoFiles.setOnDownloadSettled([this] { loop->notify(); });
        currencyFiles.download();
        cryptoFiles.download();
        ASSERT_TRUE(loop->runUntil(
            [&] { return currencyFiles.downloadsSettled() >= 2 && cryptoFiles.downloadsSettled() >= 2; }));
        // Parsing and installing may still be running on the pool or queued on the main loop after
        // a download settles; both are flushed before results are read.
        QThreadPool::globalInstance()->waitForDone();
        enginetest::MainLoop::drain();
        // Only the "good" row changes rates: EUR 0.25 gives €2.50, ADA 5 gives 10 / 5 = $2; GBP,
        // absent from that feed, keeps 0.25 and £2.50. Every other reply, including a 500 with a
        // good body, leaves €5, £2.50 and $2.50.
        EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in EUR")), QString::fromUtf8(row.euros));
        EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in GBP")), QString::fromUtf8(row.pounds));
        EXPECT_EQ(result(*calculator, QStringLiteral("10 ADA in USD")), QString::fromUtf8(row.dollars));
        // Rows that replaced the rates must also have replaced the copy with their reply's body;
        // all others must keep the good body.
        const bool replaced = QByteArray(row.euros) != "€5";
        EXPECT_EQ(copyOf(settings.currencyRatesUrl), replaced ? row.rates.body : goodRates);
        EXPECT_EQ(copyOf(settings.cryptoRatesUrl), replaced ? row.coins.body : goodCoins);
        // No side file may be left next to the currency copy once the downloads have settled.
        EXPECT_FALSE(QFile::exists(PeriodicFileLoader::sideFile(
            *PeriodicFileLoader::cacheUrl(*settings.currencyRatesUrl, rowCache.path()))));
        calculator->stop();

        // The next start without a network reads the copy.
        ZaltEngineOptions offline = rowOptions;
        // With no HTTP client the restarted calculator cannot download, so its results can only
        // come from the copies left in rowCache.
        offline.httpClient = nullptr;
        const auto [restarted, restartedDelegate] = build(offline);
        EXPECT_EQ(result(*restarted, QStringLiteral("10 USD in EUR")), QString::fromUtf8(row.euros));
        EXPECT_EQ(result(*restarted, QStringLiteral("10 ADA in USD")), QString::fromUtf8(row.dollars));
        restarted->stop();
    }
}

TEST_F(RatesLoadingTest, RefreshedRatesReachTheLines)
{
    const std::shared_ptr<Calculator> calculator = build(feeds(0.05));
    ASSERT_TRUE(loop->runUntil([&] { return delegate->contextUpdates.load() >= 1; }));
    EXPECT_EQ(result(*calculator, QStringLiteral("10 USD in EUR")), QStringLiteral("€5"));
    // Rewriting the served file is enough: with an interval of 0.05 a later refresh fetches EUR
    // 0.25, and the wait polls until the line gives €2.50.
    ASSERT_TRUE(served.write(QStringLiteral("rates.json"), currencyFeed({{"EUR", "0.25"}})));
    ASSERT_TRUE(loop->runUntil(
        [&] { return result(*calculator, QStringLiteral("10 USD in EUR")) == QStringLiteral("€2.50"); }));
}

TEST_F(RatesLoadingTest, TheCryptoFeedMakesUnitsOnceAndAsksForARecalculation)
{
    const std::shared_ptr<Calculator> calculator = build(feeds(0.05));
    calculator->startCryptoRates();
    // `updates` counts recalculation requests; one is asked for once the crypto units are made.
    ASSERT_TRUE(loop->runUntil([&] { return delegate->updates.load() == 1; }));
    EXPECT_TRUE(calculator->cryptoInitialized());
    EXPECT_EQ(log.count(QStringLiteral("Measure CryptoRatesLoader initial load: ")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Measure Crypto units initialization: ")), 1);
    // With ADA at 4 per USD, 10 ADA is $2.50.
    EXPECT_EQ(result(*calculator, QStringLiteral("10 ADA in USD")), QStringLiteral("$2.50"));

    // Each refresh replaces the rates and reports the change; the units are not made again.
    const int before = delegate->contextUpdates.load();
    // Two more crypto requests after the first and two more context updates show refreshes
    // installing rates; the units' update and the initial-load log still count one each.
    ASSERT_TRUE(loop->runUntil([&] {
        return server->requestCount(kCoinsPath) >= 3 && delegate->contextUpdates.load() >= before + 2;
    }));
    EXPECT_EQ(delegate->updates.load(), 1);
    EXPECT_EQ(log.count(QStringLiteral("Measure CryptoRatesLoader initial load: ")), 1);
}

TEST_F(RatesLoadingTest, StoppingTheCalculatorStopsBothFeedsForGood)
{
    const std::shared_ptr<Calculator> calculator = build(feeds(0.05));
    calculator->startCryptoRates();
    // Two requests on each path prove both feeds were refreshing before the stop.
    ASSERT_TRUE(loop->runUntil(
        [&] { return server->requestCount(kRatesPath) >= 2 && server->requestCount(kCoinsPath) >= 2; }));
    calculator->stop();
    EXPECT_TRUE(calculator->currencyRatesLoader().fileLoader()->isStopped());
    EXPECT_TRUE(calculator->cryptoRatesLoader().fileLoader()->isStopped());
    // Downloads under way may still log their outcome; nothing starts after them.
    ASSERT_TRUE(loop->runUntil([&] { return downloadsEnded(log); }));
    const int requests = server->totalRequests();
    settle();
    EXPECT_TRUE(downloadsEnded(log));
    EXPECT_EQ(server->totalRequests(), requests);
    // Nor does anything start again.
    const int started = log.count(QStringLiteral("Started download"));
    // Starting the crypto feed after the stop must not start a download either.
    calculator->startCryptoRates();
    settle();
    EXPECT_EQ(log.count(QStringLiteral("Started download")), started);
    EXPECT_EQ(server->totalRequests(), requests);
}

TEST_F(RatesLoadingTest, WithoutAddressesNothingIsFetched)
{
    // Default settings name no address for either feed, so the engine reports the missing currency
    // address and fetches nothing.
    const std::shared_ptr<Calculator> calculator = build(RatesFeedSettings());
    calculator->startCryptoRates();
    settle();
    EXPECT_EQ(log.count(QStringLiteral("Started download")), 0);
    EXPECT_EQ(server->totalRequests(), 0);
    EXPECT_EQ(log.count(QStringLiteral("No address set for the currency rates feed")), 1);
}

// The engine builds every calculator with what the program handed it: the feeds of the program's
// settings, its caches folder and its HTTP client.
class EngineRatesTest : public RatesLoadingTest {
protected:
    // Both feed keys hold the bare server address; fromSettings adds each feed's path, as with
    // feedUrl, and the test's client and cache folder replace the program's.
    ZaltEngineOptions programOptions()
    {
        QSettings settings(settingsFolder.filePath(QStringLiteral("zalt.ini")), QSettings::IniFormat);
        settings.setValue(RatesFeedSettings::currencyRatesUrlKey, server->url().toString());
        settings.setValue(RatesFeedSettings::cryptoRatesUrlKey, server->url().toString());
        ZaltEngineOptions options = ZaltEngineOptions::fromSettings(settings);
        options.httpClient = http;
        options.cacheFolder = cache.path();
        return options;
    }

    zalttest::TempFolder settingsFolder;
};

TEST_F(EngineRatesTest, ExtraFunctionalityStartsTheCryptoFeedOncePerCalculator)
{
    auto recorder = std::make_shared<enginetest::RecordingDelegate>(*loop);
    enginetest::RecordingDelegate &engineDelegate = *recorder;
    ZaltEngine engine(programOptions());
    engine.setDelegate(recorder);
    // ZaltEngineAccess gives the test the calculator the engine built; it goes into `calculators`
    // so TearDown stops it.
    engine.buildZaltWorker(true, std::nullopt);
    const std::shared_ptr<Calculator> first = ZaltEngineAccess::calculator(engine);
    ASSERT_TRUE(first);
    calculators.append(first);
    // Before extra functionality is activated the currency rates arrive, but no crypto request may
    // be made.
    ASSERT_TRUE(loop->runUntil([&] { return engineDelegate.count(QStringLiteral("context")) >= 1; }));
    EXPECT_EQ(server->requestCount(kCoinsPath), 0);

    // Activating twice must still give one "updated" report and one crypto download.
    engine.activateExtraFunctionality();
    engine.activateExtraFunctionality();
    ASSERT_TRUE(loop->runUntil([&] { return engineDelegate.count(QStringLiteral("updated")) == 1; }));
    settle();
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("Started download")).filter(kCoinsPath).size(), 1);
    EXPECT_EQ(server->requestCount(kCoinsPath), 1);

    // A new worker: the old calculator's feeds stop, the new one needs its own activation.
    engine.buildZaltWorker(true, std::nullopt);
    const std::shared_ptr<Calculator> second = ZaltEngineAccess::calculator(engine);
    calculators.append(second);
    EXPECT_TRUE(first->currencyRatesLoader().fileLoader()->isStopped());
    EXPECT_TRUE(first->cryptoRatesLoader().fileLoader()->isStopped());
    engine.activateExtraFunctionality();
    // The first installation of the new calculator may well come from the copy the first left.
    ASSERT_TRUE(loop->runUntil([&] {
        return engineDelegate.count(QStringLiteral("updated")) == 2 && server->requestCount(kCoinsPath) == 2;
    }));
    // The copies went to the program's caches folder.
    EXPECT_TRUE(QFile::exists(*PeriodicFileLoader::cacheUrl(server->url(kCoinsPath), cache.path())));
}
