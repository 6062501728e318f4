// The place-name manager: the cache and its states, the half-second batches of which only the
// newest proceeds, one search per place, and failures that are survived.
#include "Places/GeoNamesManager.h"

#include "GeoTestSupport.h"

#include <gtest/gtest.h>

using namespace zalt;
using namespace geotest;
using enginetest::MainLoop;

namespace {

class GeoNamesManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::coreApplication();
        server = startFakeGeoNames(loop);
        manager = std::make_shared<GeoNamesManager>(serviceAt(server->url(), loop));
    }

    void TearDown() override { finishLookUps(loop, *manager); }

    // A completion that records each answer ("-" for nothing).
    GeoNamesManager::Completion recorder(QStringList &answers)
    {
        return [this, &answers](const std::optional<QString> &identifier) {
            answers.append(identifier.value_or(QStringLiteral("-")));
            loop.notify();
        };
    }

    // Runs the loop until `answers` holds `count` entries, then a little longer (the fixture
    // server's replies and any late look-up arrive within it).
    void settle(const QStringList &answers, qsizetype count)
    {
        loop.runUntil([&] { return answers.size() >= count; });
        waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    }

    MainLoop loop;
    std::unique_ptr<LocalHttpServer> server;
    std::shared_ptr<GeoNamesManager> manager;
};

} // namespace

TEST_F(GeoNamesManagerTest, FoundPlaceIsPendingThenResolved)
{
    QStringList answers;
    // What the cache held for the place at each answer ("<none>" for no entry).
    QStringList cachedAtAnswer;
    manager->beginBatch();
    manager->resolve(QStringLiteral("London"), [&](const std::optional<QString> &identifier) {
        answers.append(identifier.value_or(QStringLiteral("-")));
        cachedAtAnswer.append(
            manager->cache().get(QStringLiteral("London")).value_or(QStringLiteral("<none>")));
        loop.notify();
    });
    // Nothing happens before the wait is over.
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(manager->cache().hasEntry(QStringLiteral("London")));

    ASSERT_TRUE(loop.runUntil([&] { return answers.size() == 2; }));
    // First pending (the time-zone request runs; the cache holds the empty text), then found.
    EXPECT_EQ(answers, QStringList({"-", "Europe/London"}));
    EXPECT_EQ(cachedAtAnswer, QStringList({"", "Europe/London"}));
    EXPECT_EQ(pathsOf(*server), QStringList({"/searchJSON", "/timezoneJSON"}));
    EXPECT_EQ(requestsOf(*server).at(1).parameter(QStringLiteral("lat")), QStringLiteral("51.50853"));
    EXPECT_EQ(requestsOf(*server).at(1).parameter(QStringLiteral("lng")), QStringLiteral("-0.12574"));

    // From now on the cache answers at once, on the calling thread.
    QStringList cached;
    manager->resolve(QStringLiteral("London"), recorder(cached));
    EXPECT_EQ(cached, QStringList({"Europe/London"}));
    EXPECT_EQ(server->totalRequests(), 2);
}

TEST_F(GeoNamesManagerTest, PlaceNotFoundIsNotLookedUpAgain)
{
    QStringList answers;
    manager->beginBatch();
    manager->resolve(QStringLiteral("Atlantis"), recorder(answers));
    settle(answers, 1);
    EXPECT_EQ(answers, QStringList({"-"}));
    EXPECT_EQ(manager->cache().get(QStringLiteral("Atlantis")), QString());

    manager->beginBatch();
    QStringList again;
    manager->resolve(QStringLiteral("Atlantis"), recorder(again));
    settle(again, 1);
    EXPECT_EQ(again, QStringList({"-"}));
    EXPECT_EQ(pathsOf(*server), QStringList({"/searchJSON"}));
}

TEST_F(GeoNamesManagerTest, OnlyTheNewestBatchProceeds)
{
    // A place typed letter by letter, each state of the line calculated in a batch of its own
    // within the half second: only the last one is looked up.
    QStringList answers;
    for (const QString &typed :
         {QStringLiteral("L"), QStringLiteral("Lon"), QStringLiteral("Londo"), QStringLiteral("London")}) {
        manager->beginBatch();
        manager->resolve(typed, recorder(answers));
    }
    settle(answers, 2);
    EXPECT_EQ(answers, QStringList({"-", "Europe/London"}));
    ASSERT_EQ(server->totalRequests(), 2);
    EXPECT_EQ(requestsOf(*server).at(0).parameter(QStringLiteral("q")), QStringLiteral("London"));
    EXPECT_FALSE(manager->cache().hasEntry(QStringLiteral("Londo")));

    // A batch begun after the wait does not drop a look-up that already proceeded.
    QStringList paris;
    manager->beginBatch();
    manager->resolve(QStringLiteral("Paris"), recorder(paris));
    ASSERT_TRUE(loop.runUntil([&] { return server->totalRequests() == 3; }));
    manager->beginBatch();
    settle(paris, 2);
    EXPECT_EQ(paris, QStringList({"-", "Europe/Paris"}));
}

TEST_F(GeoNamesManagerTest, APlaceAskedForTwiceIsSearchedOnce)
{
    QStringList first;
    QStringList second;
    manager->beginBatch();
    manager->resolve(QStringLiteral("Paris"), recorder(first));
    manager->resolve(QStringLiteral("Paris"), recorder(second));
    settle(second, 2);
    EXPECT_EQ(first, QStringList({"-", "Europe/Paris"}));
    EXPECT_EQ(second, QStringList({"-", "Europe/Paris"}));
    EXPECT_EQ(pathsOf(*server), QStringList({"/searchJSON", "/timezoneJSON"}));
}

TEST_F(GeoNamesManagerTest, AFailedLookUpIsNotCachedAndIsTriedAgainUntilAnswered)
{
    // The service fails twice (an HTTP error, then a reply that is no JSON), then answers.
    int failures = 0;
    const std::unique_ptr<LocalHttpServer> flaky = startServer([&failures](const QUrl &target) {
        ++failures;
        if (failures == 1)
            return Reply{500, {}};
        if (failures == 2)
            return Reply{200, "<html>busy</html>"};
        return fakeGeoNames(target);
    });
    flaky->onRequest = [this](const QString &) { loop.notify(); };
    auto flakyManager = std::make_shared<GeoNamesManager>(serviceAt(flaky->url(), loop));
    // Long enough to look at the state between the tries.
    flakyManager->setRetryDelays(std::chrono::milliseconds(1500), std::chrono::milliseconds(2000));
    LogCapture log("zalt.engine");
    QStringList answers;
    flakyManager->beginBatch();
    flakyManager->resolve(QStringLiteral("London"), recorder(answers));
    ASSERT_TRUE(loop.runUntil([&] { return flaky->totalRequests() == 1 && flakyManager->idle(); }));
    // Nothing is known: not cached, nobody told, and a line asking again sends nothing yet.
    EXPECT_FALSE(flakyManager->cache().hasEntry(QStringLiteral("London")));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Request failed with error:")));
    flakyManager->beginBatch();
    flakyManager->resolve(QStringLiteral("London"), recorder(answers));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_EQ(flaky->totalRequests(), 1);

    // Tried again by itself: the second failure, then the answer, which reaches the one waiting.
    ASSERT_TRUE(loop.runUntil([&] { return answers.contains(QStringLiteral("Europe/London")); }));
    EXPECT_EQ(pathsOf(*flaky), QStringList({"/searchJSON", "/searchJSON", "/searchJSON", "/timezoneJSON"}));
    EXPECT_EQ(flakyManager->cache().get(QStringLiteral("London")), QStringLiteral("Europe/London"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Looking up \"London\" failed")).size(), 2);
    finishLookUps(loop, *flakyManager);

    // A time zone the platform does not know counts as none.
    QStringList nowhere;
    manager->beginBatch();
    manager->resolve(QStringLiteral("Nowhere"), recorder(nowhere));
    settle(nowhere, 2);
    EXPECT_EQ(nowhere, QStringList({"-", "-"}));
    EXPECT_EQ(manager->cache().get(QStringLiteral("Nowhere")), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("unknown time zone \"Pacific/Nowhere_Island\"")));
}

TEST_F(GeoNamesManagerTest, NothingIsSentWithoutAnAccountOrAfterStop)
{
    auto withoutAccount =
        std::make_shared<GeoNamesManager>(std::make_shared<GeoNamesService>(GeoNamesSettings(), nullptr));
    LogCapture log("zalt.engine");
    QStringList answers;
    withoutAccount->beginBatch();
    withoutAccount->resolve(QStringLiteral("London"), recorder(answers));
    withoutAccount->resolve(QStringLiteral("Paris"), recorder(answers));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(withoutAccount->cache().hasEntry(QStringLiteral("London")));
    // Said once, not per place.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Place names are not looked up")).size(), 1);

    manager->beginBatch();
    manager->resolve(QStringLiteral("London"), recorder(answers));
    manager->stop();
    manager->resolve(QStringLiteral("Paris"), recorder(answers));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE((server->totalRequests() == 0));
}
