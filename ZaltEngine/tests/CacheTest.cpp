/*
 * Tests for the Cache template, keyed here by QString with int values. The tests check lookup,
 * overwrite and removal; disabling, which drops what is stored; the persistent mirror, which
 * records writes and removals but is never read back; least-recently-used eviction once a size
 * limit is given; and ageing by generations. One test hammers a shared cache from four threads and
 * checks that every value read back is whole and that the count stays within the limit.
 */
#include "Cache.h"

#include "TestPrinters.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zalt;

using TextCache = Cache<QString, int>;

TEST(Cache, GetSetRemove)
{
    TextCache cache;
    EXPECT_EQ(cache.get(QStringLiteral("a")), std::nullopt);
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
    cache.set(QStringLiteral("a"), 1);
    cache.set(QStringLiteral("a"), 2);
    EXPECT_EQ(cache.get(QStringLiteral("a")), 2);
    EXPECT_TRUE(cache.hasEntry(QStringLiteral("a")));
    // Setting std::nullopt removes the entry rather than storing an empty value.
    cache.set(QStringLiteral("a"), std::nullopt);
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
}

TEST(Cache, DisabledStoresAndFindsNothing)
{
    TextCache cache;
    cache.set(QStringLiteral("a"), 1);
    // Disabling drops the entries already stored, so "a" is gone even after re-enabling below.
    cache.setEnabled(false);
    EXPECT_EQ(cache.get(QStringLiteral("a")), std::nullopt);
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
    cache.set(QStringLiteral("b"), 2);
    cache.add({{QStringLiteral("c"), 3}});
    cache.setEnabled(true);
    // Nothing stored before or while disabled comes back.
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("b")));
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("c")));
    EXPECT_EQ(cache.count(), 0);
}

TEST(Cache, PersistentMirror)
{
    TextCache cache;
    cache.set(QStringLiteral("before"), 0);
    // The mirror records only writes made from now on; the earlier "before" never reaches it.
    cache.enablePersistentCache();
    EXPECT_TRUE(cache.persistentCacheEnabled());
    EXPECT_TRUE(cache.persistentCache().isEmpty()); // the store is not copied in

    cache.set(QStringLiteral("a"), 1);
    cache.add({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
    cache.remove(QStringLiteral("c"));
    // "c" was added and then removed, so the mirror follows removals as well as writes.
    EXPECT_EQ(cache.persistentCache(), (QHash<QString, int>{{"a", 1}, {"b", 2}}));

    // Clearing empties the store only; the mirror is never read.
    cache.clearCache();
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
    EXPECT_EQ(cache.persistentCache().size(), 2);
    cache.setEnabled(false);
    EXPECT_EQ(cache.persistentCache().size(), 2);
    cache.setEnabled(true);

    // Restoring from a saved mirror.
    TextCache restored;
    // add() takes a whole hash, so a saved mirror can seed a fresh cache.
    restored.add(cache.persistentCache());
    EXPECT_EQ(restored.get(QStringLiteral("b")), 2);

    // Turning the mirror off empties it, and later writes are not recorded.
    cache.disablePersistentCache();
    EXPECT_FALSE(cache.persistentCacheEnabled());
    EXPECT_TRUE(cache.persistentCache().isEmpty());
    cache.set(QStringLiteral("d"), 4);
    EXPECT_TRUE(cache.persistentCache().isEmpty());
}

TEST(Cache, EvictsLeastRecentlyUsedBeyondItsLimit)
{
    // The argument is the entry limit; three fit, and a fourth evicts the least recently used.
    TextCache cache(3);
    cache.set(QStringLiteral("a"), 1);
    cache.set(QStringLiteral("b"), 2);
    cache.set(QStringLiteral("c"), 3);
    EXPECT_EQ(cache.get(QStringLiteral("a")), 1); // "a" is now the most recent
    cache.set(QStringLiteral("d"), 4);            // evicts "b"
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.hasEntry(QStringLiteral("a")));
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("b")));
    EXPECT_TRUE(cache.hasEntry(QStringLiteral("c")));
    EXPECT_TRUE(cache.hasEntry(QStringLiteral("d")));
}

TEST(Cache, ConcurrentUse)
{
    // Keys run from 0 to 99 while the limit is 64, so the threads keep evicting each other's
    // entries.
    Cache<int, QList<int>> cache(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 5000; ++i) {
                // For example, t = 1 and i = 2 give key 15; each thread reaches every key.
                const int key = (i * 7 + t) % 100;
                cache.set(key, QList<int>{key, key});
                if (const auto value = cache.get(key)) {
                    // Each stored list begins with its own key, so a value read under a different
                    // key, or torn apart, fails here.
                    ASSERT_EQ(value->front(), key);
                }
                // Clears at i = 0, 1000, 2000 and so on, racing with the other threads' sets and
                // gets.
                if (i % 1000 == 0)
                    cache.clearCache();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_LE(cache.count(), 64);
}

TEST(Cache, AgeingDropsEntriesIdleForTheLastGenerations)
{
    TextCache cache;
    cache.set(QStringLiteral("kept"), 1);
    cache.set(QStringLiteral("idle"), 2);
    cache.newGeneration(); // without ageing nothing goes
    cache.newGeneration();
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.get(QStringLiteral("kept")), 1);

    // From here on, an entry not read or written in the last two generations is dropped when a new
    // generation starts.
    cache.setMaxIdleGenerations(2);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        cache.newGeneration();
        EXPECT_EQ(cache.get(QStringLiteral("kept")), 1); // read in every round
    }
    // "idle" was untouched for five generations, more than the two allowed.
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("idle")));

    // Written in one round, it lasts that round and the next two.
    cache.set(QStringLiteral("written"), 3);
    cache.newGeneration();
    cache.newGeneration();
    // Reading it here, two generations after the write, also refreshes it.
    EXPECT_EQ(cache.get(QStringLiteral("written")), 3);
    cache.newGeneration();
    cache.newGeneration();
    cache.newGeneration();
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("written")));
    // Neither entry was read during the last three generations, one more than the limit.
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("kept")));
}
