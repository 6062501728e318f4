/*
 * Tests of CacheManager, which keeps up to three calculator results per line of text and gives one
 * back only when the dependencies it recorded still match the data of a look-up. Each test builds
 * results with resultFor, stores them, then asks cachedResult or holds, and looks inside through
 * cache(), keys() and compact(). The manager's KeyTable is state shared by dictionaries that
 * intern their keys into it. Results stored before that table is cleared must still match by key
 * text.
 */
#include "Core/CacheManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zalt;

namespace {

// Sets the formatted text to the line itself. The tests then find results that were stored with
// the one-argument store() under that same text, so the text acts as the line key.
CalculatorResult resultFor(const QString &line, qint64 value, Dictionary dependencies = {})
{
    CalculatorResult result;
    result.value = Value::fromInteger(value);
    result.formattedString = AttributedText(line, std::nullopt);
    result.dependencies = std::move(dependencies);
    return result;
}

} // namespace

// Four stores under one line with k = 1..4 leave the list newest first, capped at three. That
// gives [4, 3, 2]; the result for 1 is dropped.
TEST(CacheManagerTest, KeepsTheNewestThreeResultsPerLine)
{
    CacheManager manager;
    for (qint64 i = 1; i <= 4; ++i)
        manager.store(resultFor(QStringLiteral("x\n"), i, Dictionary{{"k", IsEquatable(i)}}));
    const auto stored = manager.cache().get(QStringLiteral("x\n"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 3);
    EXPECT_EQ(*stored->at(0)->value.decimal(), Decimal(qint64{4}));
    EXPECT_EQ(*stored->at(2)->value.decimal(), Decimal(qint64{2}));
    // Only the dropped result recorded k = 1, and none of the kept ones match it. So the look-up
    // misses rather than falling back to another result.
    EXPECT_FALSE(manager.cachedResult(QStringLiteral("x\n"), Dictionary{{"k", IsEquatable(qint64{1})}}));
}

// The newest result (k = 2) fails against data k = 1. The look-up goes on to the older one, which
// holds, so the value is 1.
TEST(CacheManagerTest, ReturnsTheNewestResultWhoseDependenciesHold)
{
    CacheManager manager;
    manager.store(resultFor(QStringLiteral("a"), 1, Dictionary{{"k", IsEquatable(qint64{1})}}));
    manager.store(resultFor(QStringLiteral("a"), 2, Dictionary{{"k", IsEquatable(qint64{2})}}));
    const auto hit = manager.cachedResult(QStringLiteral("a"), Dictionary{{"k", IsEquatable(qint64{1})}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit->value.decimal(), Decimal(qint64{1}));
}

TEST(CacheManagerTest, DependencyMatchRules)
{
    struct Row {
        const char *name;
        Dictionary recorded;
        Dictionary data;
        bool hit;
    };
    // Rules traced by these rows. A key recorded as absent holds only while the data lacks it;
    // being present even with an empty Value misses. A var_ key recorded as empty needs that key
    // present and empty. A missing prev_results counts as empty. A recorded real value misses when
    // its key is removed or its value differs.
    const Row rows[] = {
        {"no dependencies match anything", {}, Dictionary{{"x", IsEquatable(qint64{5})}}, true},
        {"undefined word stays undefined", Dictionary{{"var_price", IsEquatable::absent()}}, {}, true},
        {"undefined word became a variable", Dictionary{{"var_price", IsEquatable::absent()}},
         Dictionary{{"var_price", Value::fromInteger(10)}}, false},
        {"undefined word became a variable set to nothing", Dictionary{{"var_price", IsEquatable::absent()}},
         Dictionary{{"var_price", Value()}}, false},
        {"variable set to nothing stays so", Dictionary{{"var_price", Value()}},
         Dictionary{{"var_price", Value()}}, true},
        {"variable set to nothing is gone", Dictionary{{"var_price", Value()}}, {}, false},
        {"another key read as empty stays absent", Dictionary{{"prev_results", Value()}}, {}, true},
        {"a recorded key that was removed", Dictionary{{"current_time", IsEquatable(1.0)}}, {}, false},
        {"equal value", Dictionary{{"var_a", Value::fromInteger(1)}},
         Dictionary{{"var_a", Value::fromInteger(1)}}, true},
        {"changed value", Dictionary{{"var_a", Value::fromInteger(1)}},
         Dictionary{{"var_a", Value::fromInteger(2)}}, false},
    };
    // A fresh manager per row keeps earlier rows' results out of each look-up.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheManager manager;
        manager.store(resultFor(QStringLiteral("line"), 1, row.recorded));
        EXPECT_EQ(manager.cachedResult(QStringLiteral("line"), row.data).has_value(), row.hit);
    }
}

TEST(CacheManagerTest, ClearingAndDisabling)
{
    CacheManager manager;
    manager.store(resultFor(QStringLiteral("a"), 1));
    // Clearing the underlying cache drops the stored result, so the look-up misses.
    manager.cache().clearCache();
    EXPECT_FALSE(manager.cachedResult(QStringLiteral("a"), {}));
    manager.store(resultFor(QStringLiteral("a"), 1));
    // Disabling drops what was stored. Re-enabling brings nothing back, so both look-ups miss.
    manager.cache().setEnabled(false);
    EXPECT_FALSE(manager.cachedResult(QStringLiteral("a"), {}));
    manager.cache().setEnabled(true);
    EXPECT_FALSE(manager.cachedResult(QStringLiteral("a"), {}));
}

// A long document keeps a result per line: a result compacted for the caller shares its pieces
// with the stored one, and the dependency keys of all stored results are shared, in their order
// and with their values.
TEST(CacheManagerTest, StoredResultsShareWhatTheyHoldInCommon)
{
    CacheManager manager;
    const auto key = [](const char *name) { return QStringLiteral("var_") + QString::fromUtf8(name); };
    CalculatorResult first =
        resultFor(QStringLiteral("a + b\n"), 1,
                  Dictionary{{key("a"), IsEquatable::absent()}, {key("b"), IsEquatable(qint64{2})}});
    CalculatorResult second =
        resultFor(QStringLiteral("b + c\n"), 2,
                  Dictionary{{key("b"), IsEquatable(qint64{3})}, {key("c"), IsEquatable::absent()}});
    // Each result is compacted first and then stored under its compound text. What the cache keeps
    // can then share pieces and keys with the caller's copy, as the checks below test.
    for (CalculatorResult *result : {&first, &second}) {
        manager.compact(*result);
        manager.store(*result, result->formattedString.compoundString());
    }

    const auto stored = manager.cache().get(QStringLiteral("b + c\n"));
    ASSERT_TRUE(stored);
    const CalculatorResult &kept = *stored->at(0);
    EXPECT_TRUE(kept.formattedString.sharesPiecesWith(second.formattedString));
    EXPECT_EQ(kept.dependencies.keys(), QStringList({key("b"), key("c")}));
    const IsEquatable b = kept.dependencies.value(key("b"));
    ASSERT_TRUE(b.integer());
    EXPECT_EQ(*b.integer(), 3);
    // Compares buffer addresses, not texts. First's second key and the kept result's first key
    // (both var_b) must point at one shared string.
    EXPECT_EQ(first.dependencies.keys().at(1).constData(), kept.dependencies.keys().at(0).constData());
    // The older line still holds with b = 2, because its recorded var_a is absent and the data
    // lacks it.
    EXPECT_TRUE(
        manager.cachedResult(QStringLiteral("a + b\n"), Dictionary{{key("b"), IsEquatable(qint64{2})}}));
}

// Dependencies recorded with the manager's key table are kept as recorded; others get the
// table's keys when compacted. After the table is cleared, the results stored before are still
// found, by their keys' texts.
TEST(CacheManagerTest, DependenciesRecordedWithItsKeysAreKeptAsRecorded)
{
    CacheManager manager;
    KeyTable &keys = manager.keys();
    Dictionary recorded;
    recorded.insert(keys, keys.intern(QStringLiteral("var_a")), IsEquatable::absent());
    recorded.insert(keys, keys.intern(QStringLiteral("var_b")), IsEquatable(qint64{2}));
    CalculatorResult withIds = resultFor(QStringLiteral("a b\n"), 1, recorded);
    manager.compact(withIds);
    // Dependencies interned in the manager's own table come through compaction untouched and still
    // share their data with recorded.
    EXPECT_TRUE(withIds.dependencies.isSharedWith(recorded));

    CalculatorResult byText = resultFor(QStringLiteral("b c\n"), 2,
                                        Dictionary{{QStringLiteral("var_b"), IsEquatable(qint64{2})},
                                                   {QStringLiteral("var_c"), IsEquatable::absent()}});
    manager.compact(byText);
    // A dictionary keyed by plain text gets the table's current serial after compaction. Its first
    // key then carries the id the table gives var_b.
    EXPECT_EQ(byText.dependencies.internedIn(), keys.serial());
    EXPECT_EQ(byText.dependencies.cbegin().keyId(), keys.intern(QStringLiteral("var_b")));
    manager.store(withIds, QStringLiteral("a b\n"));
    manager.store(byText, QStringLiteral("b c\n"));

    // After clearing, ids from before no longer name the same keys. The three look-ups below pass
    // only if stored results are compared by key text, and the b = 3 case shows values are still
    // checked.
    keys.clear();
    const Dictionary data{{QStringLiteral("var_b"), IsEquatable(qint64{2})}};
    EXPECT_TRUE(manager.cachedResult(QStringLiteral("a b\n"), data));
    EXPECT_TRUE(manager.cachedResult(QStringLiteral("b c\n"), data));
    EXPECT_FALSE(manager.cachedResult(QStringLiteral("b c\n"),
                                      Dictionary{{QStringLiteral("var_b"), IsEquatable(qint64{3})}}));
    // Compacting a copy after the clear moves it to the new serial and keeps its keys and their
    // order.
    CalculatorResult again = withIds;
    manager.compact(again);
    EXPECT_EQ(again.dependencies.internedIn(), keys.serial());
    EXPECT_EQ(again.dependencies.keys(), withIds.dependencies.keys());
}

// The data a run tests results against changes in place between its lines (names added, set to
// nothing, removed), or is another dictionary altogether: each test sees the keys it holds now.
TEST(CacheManagerTest, DataChangedBetweenLookUpsIsReadAsItStandsNow)
{
    CacheManager manager;
    KeyTable &keys = manager.keys();
    const QString a = QStringLiteral("var_a");
    const QString b = QStringLiteral("var_b");
    Dictionary recorded;
    recorded.insert(keys, keys.intern(a), IsEquatable::absent());
    recorded.insert(keys, keys.intern(b), IsEquatable(qint64{2}));
    manager.store(resultFor(QStringLiteral("a b\n"), 1, recorded));

    // Matches the recorded result: var_b is 2 and var_a is missing.
    Dictionary data{{b, IsEquatable(qint64{2})}};
    // Forty names the result never read. Adding or removing them must not change whether it holds.
    const auto many = [](Dictionary &d) {
        for (int i = 0; i < 40; ++i)
            d.insert(QStringLiteral("var_n%1").arg(i), IsEquatable(qint64{i}));
    };
    const struct {
        const char *name;
        std::function<void(Dictionary &)> change;
        bool hit;
    } steps[] = {
        {"as recorded", [](Dictionary &) {}, true},
        {"the absent name added", [&](Dictionary &d) { d.insert(a, Value::fromInteger(1)); }, false},
        {"and removed again", [&](Dictionary &d) { d.remove(a); }, true},
        {"many other names added", many, true},
        {"one of them removed", [](Dictionary &d) { d.remove(QStringLiteral("var_n7")); }, true},
        {"the absent name added past them", [&](Dictionary &d) { d.insert(a, Value()); }, false},
        {"a copy without it",
         [&](Dictionary &d) {
             Dictionary copy = d;
             copy.remove(a);
             d = copy;
         },
         true},
        {"a new dictionary with it",
         [&](Dictionary &d) {
             d = Dictionary{{b, IsEquatable(qint64{2})}, {a, Value()}};
         },
         false},
        {"a read name changed",
         [&](Dictionary &d) {
             d = Dictionary{{b, IsEquatable(qint64{3})}};
         },
         false},
        {"empty", [](Dictionary &d) { d = Dictionary(); }, false},
    };
    // Each step changes the same data in turn, so a step sees what the earlier ones left. For
    // example, "a copy without it" undoes the empty var_a added just before it and hits again.
    // "empty" misses because var_b is gone.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(data);
        EXPECT_EQ(manager.cachedResult(QStringLiteral("a b\n"), data).has_value(), step.hit);
    }
    // The key table cleared between look-ups of the same data: the names get other ids.
    data = Dictionary{{b, IsEquatable(qint64{2})}};
    EXPECT_TRUE(manager.cachedResult(QStringLiteral("a b\n"), data));
    // Clearing and then interning two unrelated names first gives var_a and var_b ids different
    // from the ones they had. A result recorded with the new ids must still match text-keyed data.
    keys.clear();
    keys.intern(QStringLiteral("var_unrelated"));
    keys.intern(QStringLiteral("var_other"));
    Dictionary again;
    again.insert(keys, keys.intern(a), IsEquatable::absent());
    again.insert(keys, keys.intern(b), IsEquatable(qint64{2}));
    manager.store(resultFor(QStringLiteral("b a\n"), 2, again));
    EXPECT_TRUE(manager.cachedResult(QStringLiteral("b a\n"), data));
}

// A result held apart from the cache is tested as a stored one is, but one that read a key
// whose value the data may not show yet does not hold, whatever the data says.
TEST(CacheManagerTest, AResultThatReadAKeyNotSettledYetDoesNotHold)
{
    CacheManager manager;
    KeyTable &keys = manager.keys();
    // intern returns an id, which holds() takes in its list of unsettled keys.
    const int32_t prev = keys.intern(QStringLiteral("prev_result"));
    const int32_t total = keys.intern(QStringLiteral("grand_total"));
    Dictionary recorded;
    recorded.insert(keys, prev, Value::fromInteger(1));
    recorded.insert(keys, keys.intern(QStringLiteral("var_a")), IsEquatable::absent());
    const CalculatorResult result = resultFor(QStringLiteral("prev\n"), 1, recorded);
    const Dictionary data{{QStringLiteral("prev_result"), Value::fromInteger(1)}};
    const struct {
        const char *name;
        std::vector<int32_t> unsettled;
        Dictionary data;
        bool holds;
    } rows[] = {
        {"all settled", {}, data, true},
        {"another key unsettled", {total}, data, true},
        {"the key read unsettled", {total, prev}, data, false},
        {"all settled, the value changed",
         {},
         Dictionary{{QStringLiteral("prev_result"), Value::fromInteger(2)}},
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // holds() checks dependencies as a look-up does, then fails if any key the result read is
        // listed as unsettled. grand_total alone does not matter because the result never read it,
        // while prev_result being listed fails it even with matching data.
        EXPECT_EQ(manager.holds(result, row.data, row.unsettled), row.holds);
    }
}
