// The periodic file loader against a local HTTP server: the copy of an earlier run first, the
// first download, refreshes, failed downloads that change nothing, and stopping for good.
#include "Currency/PeriodicFileLoader.h"

#include "RatesTestSupport.h"

#include "Platform/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zalt;
using namespace ratestest;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PeriodicFileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::coreApplication();
        ASSERT_TRUE(served.write(QStringLiteral("rates.json"), "new"));
        server = std::make_unique<zalttest::LocalHttpServer>(served.path());
        ASSERT_TRUE(server->isListening());
        m_feedUrl = server->url(QStringLiteral("/rates.json"));
        server->onRequest = [this](const QString &) { loop->notify(); };
        server->onReplied = [this](const QString &) { loop->notify(); };
    }
    void TearDown() override
    {
        if (loader)
            loader->stop();
        QThreadPool::globalInstance()->waitForDone();
        enginetest::MainLoop::drain();
    }

    // A download that ends before the read of the earlier copy (or of its absence) is handed over
    // overtakes that read, which is then dropped as stale: right, but not the case of tests that
    // look at the first hand-over. On a busy machine it happens, so they hold the replies until
    // that hand-over has been seen.
    [[nodiscard]] bool startWithRepliesHeldUntilTheFirstHandOver(double interval = 3600)
    {
        server->holdReplies();
        start(interval);
        return loop->runUntil([&] { return !handed.isEmpty() && requests() >= 1; });
    }

    // The feed's address, also once the server is closed.
    QUrl feedUrl() const { return m_feedUrl; }
    QString copyPath() const { return *PeriodicFileLoader::cacheUrl(feedUrl(), cache.path()); }
    int requests() const { return server->requestCount(QStringLiteral("/rates.json")); }
    int replies() const { return server->replyCount(QStringLiteral("/rates.json")); }

    void start(double interval = 3600)
    {
        loader = std::make_shared<PeriodicFileLoader>(cache.path(), http);
        loader->start(
            feedUrl(),
            [this](const std::optional<QByteArray> &data) {
                handed.append(data);
                loop->notify();
            },
            interval);
    }

    std::shared_ptr<enginetest::MainLoop> loop = std::make_shared<enginetest::MainLoop>();
    LogCapture log{"zalt.engine", [this] { wake(loop); }};
    zalttest::TempFolder served;
    zalttest::TempFolder cache;
    std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::HttpClient>();
    std::unique_ptr<zalttest::LocalHttpServer> server;
    std::shared_ptr<PeriodicFileLoader> loader;
    QList<std::optional<QByteArray>> handed;
    QUrl m_feedUrl;
};

} // namespace

TEST(PeriodicFileLoaderCacheUrl, NamesTheCopyByTheDigestOfTheAddressAndItsLastComponent)
{
    const QUrl url(QStringLiteral("https://rates.example.org/feeds/rates.json"));
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash("https://rates.example.org/feeds/rates.json", QCryptographicHash::Sha1)
            .toHex());
    EXPECT_EQ(PeriodicFileLoader::cacheUrl(url, QStringLiteral("/cache")),
              QStringLiteral("/cache/") + digest + QStringLiteral("-rates.json"));

    // Same last component, other address: another copy.
    const QUrl other(QStringLiteral("https://mirror.example.org/feeds/rates.json"));
    EXPECT_NE(PeriodicFileLoader::cacheUrl(url, QStringLiteral("/cache")),
              PeriodicFileLoader::cacheUrl(other, QStringLiteral("/cache")));

    // An encoded "/" in the last component stays encoded: the copy cannot leave the folder.
    const std::optional<QString> escaped = PeriodicFileLoader::cacheUrl(
        QUrl(QStringLiteral("https://x.example/a/..%2F..%2Fb")), QStringLiteral("/cache"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->count(u'/'), 2);

    // No caches folder, no copy.
    EXPECT_FALSE(PeriodicFileLoader::cacheUrl(url, QString()));
}

TEST_F(PeriodicFileLoaderTest, FirstRunHandsOverNothingThenTheDownloadedFile)
{
    ASSERT_TRUE(startWithRepliesHeldUntilTheFirstHandOver());
    server->releaseReplies();
    ASSERT_TRUE(loop->runUntil([&] { return handed.size() == 2; }));
    EXPECT_EQ(handed.at(0), std::nullopt);
    EXPECT_EQ(handed.at(1), QByteArray("new"));
    EXPECT_EQ(readFile(copyPath()), "new");
    // One plain GET of the address, no parameters.
    EXPECT_EQ(server->requestTargets(), QList<QUrl>{QUrl(QStringLiteral("/rates.json"))});

    const QString address = feedUrl().toString();
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("Started download")),
              QStringList{QStringLiteral("Started download ") + address});
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("Download finished")),
              QStringList{QStringLiteral("Download finished for ") + address});
    EXPECT_EQ(log.count(QStringLiteral("Processing data for ") + address), 2);
    // Exactly one hand-over per finished download.
    settle();
    EXPECT_EQ(handed.size(), 2);
}

TEST_F(PeriodicFileLoaderTest, TheCopyOfAnEarlierRunComesBeforeTheFirstDownloadEnds)
{
    ASSERT_TRUE(cache.write(QFileInfo(copyPath()).fileName(), "old"));
    ASSERT_TRUE(startWithRepliesHeldUntilTheFirstHandOver());
    EXPECT_EQ(handed.at(0), QByteArray("old"));
    EXPECT_EQ(replies(), 0);
    server->releaseReplies();
    ASSERT_TRUE(loop->runUntil([&] { return handed.size() == 2; }));
    EXPECT_EQ(handed.at(1), QByteArray("new"));
}

TEST_F(PeriodicFileLoaderTest, DownloadsAgainEveryIntervalUntilStopped)
{
    ASSERT_TRUE(startWithRepliesHeldUntilTheFirstHandOver(0.05));
    server->releaseReplies();
    ASSERT_TRUE(loop->runUntil([&] { return handed.size() >= 4; }));
    EXPECT_GE(requests(), 3);
    EXPECT_EQ(handed.at(0), std::nullopt);
    for (qsizetype i = 1; i < handed.size(); ++i)
        EXPECT_EQ(handed.at(i), QByteArray("new"));

    // A refresh brings what the server has now.
    ASSERT_TRUE(served.write(QStringLiteral("rates.json"), "newer"));
    ASSERT_TRUE(loop->runUntil([&] { return handed.last() == QByteArray("newer"); }));

    loader->stop();
    EXPECT_FALSE(loader->hasTimer());
    EXPECT_FALSE(loader->url());
    EXPECT_FALSE(loader->currentCacheUrl());
    // A download that was under way may still log its outcome; nothing starts after it.
    ASSERT_TRUE(loop->runUntil([&] { return downloadsEnded(log); }));
    const int requestsAfterStop = requests();
    const qsizetype handedAfterStop = handed.size();
    settle();
    EXPECT_TRUE(downloadsEnded(log));
    EXPECT_EQ(requests(), requestsAfterStop);
    EXPECT_EQ(handed.size(), handedAfterStop);
}

TEST_F(PeriodicFileLoaderTest, AFailedDownloadIsLoggedAndChangesNothing)
{
    ASSERT_TRUE(cache.write(QFileInfo(copyPath()).fileName(), "old"));
    server->setFailure(QStringLiteral("/rates.json"), 500);
    start(0.05);
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Failed to download")) >= 2; }));
    const QString failure = log.linesStartingWith(QStringLiteral("Failed to download")).first();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Failed to download ") + feedUrl().toString() +
                                   QStringLiteral(", error:")))
        << failure.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Download finished")), 0);
    // The earlier copy is kept, and only it was handed over.
    EXPECT_EQ(readFile(copyPath()), "old");
    EXPECT_EQ(handed, (QList<std::optional<QByteArray>>{QByteArray("old")}));

    // The loader survives: the next tick after the server recovers brings the file.
    server->setFailure(QStringLiteral("/rates.json"), 0);
    ASSERT_TRUE(loop->runUntil([&] { return handed.size() >= 2; }));
    EXPECT_EQ(handed.at(1), QByteArray("new"));
    EXPECT_EQ(readFile(copyPath()), "new");
}

TEST_F(PeriodicFileLoaderTest, MissingFilesAndUnreachableServersAreFailuresToo)
{
    // A 404 page is no rates file: it must not replace the copy.
    ASSERT_TRUE(cache.write(QFileInfo(copyPath()).fileName(), "old"));
    ASSERT_TRUE(QFile::remove(served.filePath(QStringLiteral("rates.json"))));
    start();
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Failed to download")) == 1; }));
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("Failed to download"))
                    .first()
                    .contains(QStringLiteral("HTTP status 404")));
    EXPECT_EQ(readFile(copyPath()), "old");
    loader->stop();

    // Nobody listening.
    server->close();
    start();
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Failed to download")) == 2; }));
    EXPECT_EQ(readFile(copyPath()), "old");
}

TEST_F(PeriodicFileLoaderTest, StoppedRightAfterStartingItHandsNothingOverAndNeverTicks)
{
    ASSERT_TRUE(cache.write(QFileInfo(copyPath()).fileName(), "old"));
    // On the main thread start() sends the first request at once and queues the read and the
    // timer; stop() comes before either has run.
    start(0.05);
    loader->stop();
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Download finished")) == 1; }));
    settle();
    EXPECT_EQ(log.count(QStringLiteral("Started download")), 1);
    EXPECT_EQ(server->totalRequests(), 1);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(loader->hasTimer());

    // Stopped is for good.
    loader->start(
        feedUrl(), [this](const std::optional<QByteArray> &data) { handed.append(data); }, 0.05);
    settle();
    EXPECT_EQ(log.count(QStringLiteral("Started download")), 1);
    EXPECT_FALSE(loader->hasTimer());
    EXPECT_EQ(server->totalRequests(), 1);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(loader->url());
}

TEST_F(PeriodicFileLoaderTest, ADownloadUnderWayWhenStoppedIsLoggedButHandedToNobody)
{
    ASSERT_TRUE(startWithRepliesHeldUntilTheFirstHandOver());
    EXPECT_EQ(handed.size(), 1);
    loader->stop();
    server->releaseReplies();
    ASSERT_TRUE(loop->runUntil([&] { return log.count(QStringLiteral("Download finished")) == 1; }));
    settle();
    EXPECT_EQ(handed, (QList<std::optional<QByteArray>>{std::nullopt}));
}

TEST_F(PeriodicFileLoaderTest, StoppedFromAnotherThreadWhileStartingOnAnother)
{
    // The calculator's set-up starts its loaders on a pool thread; the engine may retire it from
    // the main thread at any moment after.
    loader = std::make_shared<PeriodicFileLoader>(cache.path(), http);
    const std::shared_ptr<PeriodicFileLoader> shared = loader;
    const QUrl url = feedUrl();
    QThreadPool::globalInstance()->start([shared, url] {
        shared->start(
            url, [](const std::optional<QByteArray> &) {}, 0.05);
        shared->stop();
    });
    settle();
    EXPECT_EQ(log.count(QStringLiteral("Started download")), 0);
    EXPECT_EQ(server->totalRequests(), 0);
    EXPECT_FALSE(loader->hasTimer());
}
