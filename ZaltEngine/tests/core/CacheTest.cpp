#include "Core/Cache.h"

#include "support/TextPrinters.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <random>
#include <thread>
#include <utility>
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
    cache.set(QStringLiteral("a"), std::nullopt);
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("a")));
}

TEST(Cache, DisabledStoresAndFindsNothing)
{
    TextCache cache;
    cache.set(QStringLiteral("a"), 1);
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
    cache.enablePersistentCache();
    EXPECT_TRUE(cache.persistentCacheEnabled());
    EXPECT_TRUE(cache.persistentCache().isEmpty()); // the store is not copied in

    cache.set(QStringLiteral("a"), 1);
    cache.add({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
    cache.remove(QStringLiteral("c"));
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
    restored.add(cache.persistentCache());
    EXPECT_EQ(restored.get(QStringLiteral("b")), 2);

    cache.disablePersistentCache();
    EXPECT_FALSE(cache.persistentCacheEnabled());
    EXPECT_TRUE(cache.persistentCache().isEmpty());
    cache.set(QStringLiteral("d"), 4);
    EXPECT_TRUE(cache.persistentCache().isEmpty());
}

TEST(Cache, EvictsLeastRecentlyUsedBeyondItsLimit)
{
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

// Many writes, reads, removals, rooms made and rounds over keys that crowd the same buckets,
// against a plain list in order of use: every read, every count and what ageing drops agree.
TEST(Cache, AgreesWithAListInOrderOfUse)
{
    constexpr qsizetype kLimit = 40;
    constexpr int kIdle = 3;
    Cache<int, int> cache(kLimit);
    cache.setMaxIdleGenerations(kIdle);
    struct Entry {
        int key;
        int value;
        int generation;
    };
    std::list<Entry> model; // most recently used first
    int generation = 0;
    const auto use = [&](int key) {
        const auto found =
            std::find_if(model.begin(), model.end(), [&](const Entry &e) { return e.key == key; });
        if (found != model.end())
            model.splice(model.begin(), model, found);
        return found;
    };
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        SCOPED_TRACE(step);
        // Half the keys differ only above the low bits that pick a bucket.
        const int draw = static_cast<int>(random() % 120);
        const int key = draw < 60 ? draw << 10 : draw;
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            // A value put whole, or made from the one there in the same look-up.
            const bool fromOlder = step % 2 == 0;
            int value = step;
            if (fromOlder)
                cache.update(key, [&](const int *older) { return older ? *older + 1 : step; });
            else
                cache.set(key, value);
            const auto found = use(key);
            if (found != model.end()) {
                if (fromOlder)
                    value = found->value + 1;
                found->value = value;
                found->generation = generation;
            } else {
                model.push_front({key, value, generation});
                if (static_cast<qsizetype>(model.size()) > kLimit)
                    model.pop_back();
            }
            break;
        }
        case 3:
            cache.remove(key);
            model.remove_if([&](const Entry &e) { return e.key == key; });
            break;
        case 4:
            // Room made ahead changes nothing a caller sees.
            if (step % 3 == 0)
                cache.reserve(static_cast<qsizetype>(random() % 90));
            if (step % 5 == 0) {
                cache.newGeneration();
                ++generation;
                while (!model.empty() && generation - model.back().generation > kIdle)
                    model.pop_back();
            }
            break;
        default: {
            // Read as a copy, or in place.
            const std::optional<int> got =
                step % 2 == 0 ? cache.get(key)
                              : cache.read(key, [](const int &value) { return std::optional<int>(value); });
            const auto found = use(key);
            if (found != model.end())
                found->generation = generation;
            ASSERT_EQ(got, found != model.end() ? std::optional<int>(found->value) : std::nullopt);
        }
        }
        ASSERT_EQ(cache.count(), static_cast<qsizetype>(model.size()));
    }
}

TEST(Cache, ConcurrentUse)
{
    Cache<int, QList<int>> cache(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 5000; ++i) {
                const int key = (i * 7 + t) % 100;
                cache.set(key, QList<int>{key, key});
                if (const auto value = cache.get(key)) {
                    ASSERT_EQ(value->front(), key);
                }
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

    cache.setMaxIdleGenerations(2);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        cache.newGeneration();
        EXPECT_EQ(cache.get(QStringLiteral("kept")), 1); // read in every round
    }
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("idle")));

    // Written in one round, it lasts that round and the next two.
    cache.set(QStringLiteral("written"), 3);
    cache.newGeneration();
    cache.newGeneration();
    EXPECT_EQ(cache.get(QStringLiteral("written")), 3);
    cache.newGeneration();
    cache.newGeneration();
    cache.newGeneration();
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("written")));
    EXPECT_FALSE(cache.hasEntry(QStringLiteral("kept")));
}

// What a reader kept from a key stays good while writes() reads the same: every put or removal
// by a caller changes it; fill() (which never replaces an entry) and drops for room or age do not.
TEST(Cache, WritesCountWhatCallersPutOrTakeOut)
{
    TextCache cache(2);
    cache.setMaxIdleGenerations(1);
    const struct {
        const char *step;
        std::function<void()> run;
        bool write;
    } steps[] = {
        {"fill a new key", [&] { cache.fill(QStringLiteral("a"), 1); }, false},
        {"fill over an entry", [&] { cache.fill(QStringLiteral("a"), 9); }, false},
        {"fill beyond the limit",
         [&] { cache.fill(QStringLiteral("b"), 2), cache.fill(QStringLiteral("c"), 3); }, false},
        {"age", [&] { cache.newGeneration(), cache.newGeneration(); }, false},
        {"set", [&] { cache.set(QStringLiteral("a"), 4); }, true},
        {"set over an entry", [&] { cache.set(QStringLiteral("a"), 5); }, true},
        {"remove", [&] { cache.remove(QStringLiteral("a")); }, true},
        {"clear", [&] { cache.clearCache(); }, true},
        {"switch off", [&] { cache.setEnabled(false); }, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        const quint64 before = cache.writes();
        step.run();
        EXPECT_EQ(cache.writes() != before, step.write);
    }
    cache.setEnabled(true);
    cache.set(QStringLiteral("a"), 1);
    cache.fill(QStringLiteral("a"), 2);
    EXPECT_EQ(cache.get(QStringLiteral("a")), 1);
}
