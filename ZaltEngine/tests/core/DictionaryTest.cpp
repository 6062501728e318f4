#include "ZaltEngine/Dictionary.h"

#include "Core/KeyTable.h"
#include "ZaltEngine/Context.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zalt;

namespace {

// Every entry of `dictionary` equals the model's, both ways, through each way of reading.
void expectSameAs(const Dictionary &dictionary, const QHash<QString, IsEquatable> &model)
{
    ASSERT_EQ(dictionary.size(), model.size());
    for (auto it = model.cbegin(); it != model.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const IsEquatable *found = dictionary.find(it.key());
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->isEqual(it.value()));
        EXPECT_TRUE(found->isSameKind(it.value()));
        EXPECT_TRUE(dictionary.value(it.key()).isEqual(it.value()));
        const auto at = dictionary.constFind(it.key());
        ASSERT_NE(at, dictionary.cend());
        EXPECT_EQ(at.key(), it.key());
    }
    qsizetype walked = 0;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it, ++walked) {
        ASSERT_TRUE(model.contains(it.key()));
        EXPECT_TRUE(it.value().isEqual(model.value(it.key())));
        EXPECT_TRUE((*it).isEqual(model.value(it.key())));
    }
    EXPECT_EQ(walked, model.size());
}

} // namespace

// Inserts, replacements and removals in random order, through the sizes where searches switch
// from comparing keys one by one to the hash index and back, against QHash as the model. Values
// are integers and empty Values (kept apart from the others), so that a removal or a replacement
// moves either kind.
TEST(DictionaryTest, AgreesWithAHashAcrossItsIndexThreshold)
{
    QRandomGenerator random(20240301);
    Dictionary dictionary;
    QHash<QString, IsEquatable> model;
    for (int step = 0; step < 4000; ++step) {
        // Few keys early on, so that the dictionary shrinks below the threshold again.
        const int keys = step < 2000 ? 24 : 300;
        const QString key = QStringLiteral("var_%1").arg(random.bounded(keys));
        if (random.bounded(3) == 0) {
            EXPECT_EQ(dictionary.remove(key), model.remove(key));
        } else {
            const IsEquatable value =
                random.bounded(2) == 0 ? IsEquatable(Value()) : IsEquatable(qint64{step});
            dictionary.insert(key, value);
            model.insert(key, value);
        }
        if (step % 89 == 0) {
            // Squeezed alone and while a copy shares it; writes go on as before.
            const Dictionary copy = step % 178 == 0 ? dictionary : Dictionary();
            dictionary.squeeze();
            expectSameAs(copy.isEmpty() ? dictionary : copy, model);
        }
        if (step % 97 == 0) {
            SCOPED_TRACE(step);
            expectSameAs(dictionary, model);
        }
    }
    expectSameAs(dictionary, model);
    EXPECT_FALSE(dictionary.contains(QStringLiteral("var_")));
    EXPECT_TRUE(dictionary.value(QStringLiteral("absent")).isNone());
}

TEST(DictionaryTest, CopiesShareUntilEitherSideWrites)
{
    Dictionary original{{"a", IsEquatable(qint64{1})}};
    for (int i = 0; i < 40; ++i)
        original.insert(QStringLiteral("k%1").arg(i), IsEquatable(qint64{i}));
    Dictionary copy = original;
    EXPECT_TRUE(copy.isSharedWith(original));

    copy.insert("a", IsEquatable(qint64{2}));
    copy.remove("k7");
    EXPECT_FALSE(copy.isSharedWith(original));
    EXPECT_TRUE(original.value("a").isEqual(IsEquatable(qint64{1})));
    EXPECT_TRUE(original.contains("k7"));
    EXPECT_TRUE(copy.value("a").isEqual(IsEquatable(qint64{2})));
    EXPECT_FALSE(copy.contains("k7"));
    EXPECT_TRUE(equalDictionaries(original, Dictionary(original)));
    EXPECT_FALSE(equalDictionaries(original, copy));
}

TEST(DictionaryTest, KeysCompareExactly)
{
    // Owners keep keys canonical; the dictionary itself compares code units.
    Dictionary dictionary{{QStringLiteral("caf\u00e9"), IsEquatable(true)}};
    EXPECT_TRUE(dictionary.contains(QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("cafe\u0301")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("CAF\u00c9")));
}

// A run's context takes every line's dependencies; they are merged when first read, in the
// order they were added, so a later line's value for a key wins.
TEST(ContextDependenciesTest, LaterLinesWinWhateverIsReadFirst)
{
    const auto fill = [](Context &context) {
        context.addDependencies(Dictionary{{"var_a", Value()}, {"var_b", IsEquatable(qint64{1})}});
        context.addDependencies(Dictionary{});
        context.addDependencies(Dictionary{{"var_b", IsEquatable(qint64{2})}, {"var_c", Value()}});
    };
    const std::function<void(Context &)> reads[] = {
        [](Context &c) { EXPECT_EQ(c.dependencies().size(), 3); },
        [](Context &c) { EXPECT_TRUE(c.hasDependencyOn("var_c")); },
        [](Context &c) { EXPECT_TRUE(c.dependencyFor("var_b").isEqual(IsEquatable(qint64{2}))); },
        [](Context &c) {
            c.addDependencyOn("var_d", Value());
            EXPECT_TRUE(c.hasDependencyOn("var_a"));
        },
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE(i);
        Context context;
        fill(context);
        reads[i](context);
        EXPECT_TRUE(context.dependencyFor("var_b").isEqual(IsEquatable(qint64{2})));
        EXPECT_TRUE(context.dependencyFor("var_a").isEqual(IsEquatable(Value())));
        context.addDependencies(Dictionary{{"var_a", IsEquatable(qint64{3})}});
        EXPECT_TRUE(context.dependencyFor("var_a").isEqual(IsEquatable(qint64{3})));
    }
}

TEST(ContextDependenciesTest, ManyLinesMergeIntoOneUnion)
{
    Context context;
    for (int line = 0; line < 200; ++line)
        context.addDependencies(
            Dictionary{{QStringLiteral("var_%1").arg(line % 50), IsEquatable(qint64{line})}});
    EXPECT_EQ(context.dependencies().size(), 50);
    EXPECT_TRUE(context.dependencyFor(QStringLiteral("var_7")).isEqual(IsEquatable(qint64{157})));
}

// A stamp tells a reader whether the keys it saw are still the first keys, in their order.
TEST(DictionaryTest, KeysStampFollowsAdditionsOnly)
{
    Dictionary dictionary{{"a", IsEquatable(qint64{1})}, {"b", IsEquatable(qint64{2})}};
    const Dictionary::KeysStamp stamp = dictionary.keysStamp();
    EXPECT_TRUE(dictionary.extendsKeys(stamp));
    dictionary.insert("a", IsEquatable(qint64{5}));
    dictionary.insert("c", IsEquatable(qint64{3}));
    EXPECT_TRUE(dictionary.extendsKeys(stamp));
    EXPECT_EQ(dictionary.iteratorAt(stamp.size).key(), QStringLiteral("c"));

    // A copy written to is another store.
    Dictionary copy = dictionary;
    EXPECT_TRUE(copy.extendsKeys(stamp));
    copy.insert("d", IsEquatable(qint64{4}));
    EXPECT_FALSE(copy.extendsKeys(stamp));
    EXPECT_TRUE(dictionary.extendsKeys(stamp));

    // A value of another kind, or a removal, and the stamp no longer holds.
    const Dictionary::KeysStamp beforeKindChange = dictionary.keysStamp();
    dictionary.insert("a", IsEquatable(QStringLiteral("text")));
    EXPECT_FALSE(dictionary.extendsKeys(beforeKindChange));
    const Dictionary::KeysStamp beforeRemoval = dictionary.keysStamp();
    dictionary.remove("a");
    EXPECT_FALSE(dictionary.extendsKeys(beforeRemoval));
}

// A caller that writes a few keys again and again passes where each was last: a wrong guess
// (out of range, another key's place, a place the key left) must cost a search, never a write
// to another entry.
TEST(DictionaryTest, PositionGuessesAreCheckedBeforeUse)
{
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        Dictionary dictionary;
        for (int i = 0; i < count; ++i)
            dictionary.insert(QStringLiteral("k%1").arg(i), IsEquatable(qint64{i}));
        const QString key = QStringLiteral("k1");
        for (const qsizetype guess :
             {qsizetype(-1), qsizetype(0), qsizetype(1), qsizetype(count), qsizetype(999)})
            EXPECT_EQ(dictionary.positionOf(key, guess), 1);
        EXPECT_EQ(dictionary.positionOf(QStringLiteral("absent"), 1), -1);

        qsizetype position = 0;
        dictionary.insert(key, IsEquatable(qint64{100}), position);
        EXPECT_EQ(position, 1);
        EXPECT_TRUE(dictionary.value(QStringLiteral("k0")).isEqual(IsEquatable(qint64{0})));
        EXPECT_TRUE(dictionary.value(key).isEqual(IsEquatable(qint64{100})));

        // Removing k0 moves the last entry into its place; k1 stays where it was.
        dictionary.remove(QStringLiteral("k0"));
        const qsizetype moved = dictionary.positionOf(QStringLiteral("k%1").arg(count - 1));
        EXPECT_EQ(moved, 0);
        qsizetype stale = moved;
        dictionary.insert(QStringLiteral("new"), IsEquatable(qint64{7}), stale);
        EXPECT_EQ(stale, dictionary.size() - 1);
        EXPECT_EQ(dictionary.iteratorAt(stale).key(), QStringLiteral("new"));
        EXPECT_TRUE(
            dictionary.value(QStringLiteral("k%1").arg(count - 1)).isEqual(IsEquatable(qint64{count - 1})));
        EXPECT_EQ(dictionary.size(), count);
    }
}

// Keys added by their id in a table are found by id as by text, below and above the size where
// the hash index takes over; the dictionary says its keys are all the table's only while they
// are, so that a reader may take their ids.
TEST(DictionaryTest, KeysByIdAreFoundAsKeysByText)
{
    KeyTable table;
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        Dictionary byId;
        for (int i = 0; i < count; ++i) {
            const int32_t id = table.intern(QStringLiteral("var_%1").arg(i));
            byId.insert(table, id, i % 3 == 0 ? IsEquatable(qint64{i}) : IsEquatable(Value()));
        }
        byId.insert(table, table.intern(QStringLiteral("var_1")), IsEquatable(qint64{100}));
        EXPECT_EQ(byId.size(), count);
        EXPECT_EQ(byId.internedIn(), table.serial());
        for (int i = 0; i < count; ++i) {
            const QString key = QStringLiteral("var_%1").arg(i);
            const int32_t id = table.intern(QStringView(key));
            const IsEquatable *found = byId.find(table, id);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found, byId.find(key));
            EXPECT_EQ(found, byId.find(key, Dictionary::hashOf(key)));
            EXPECT_EQ(byId.constFind(key).keyId(), id);
            EXPECT_EQ(byId.constFind(key).key().constData(), table.text(id).constData());
        }
        EXPECT_TRUE(byId.value(QStringLiteral("var_1")).isEqual(IsEquatable(qint64{100})));
        EXPECT_EQ(byId.find(table, table.intern(QStringLiteral("absent"))), nullptr);
    }

    const auto internedIn = [&](const std::function<void(Dictionary &)> &change) {
        Dictionary dictionary;
        dictionary.insert(table, table.intern(QStringLiteral("a")), IsEquatable(Value()));
        dictionary.insert(table, table.intern(QStringLiteral("b")), IsEquatable(qint64{1}));
        change(dictionary);
        return dictionary.internedIn();
    };
    KeyTable other;
    EXPECT_EQ(internedIn([](Dictionary &) {}), table.serial());
    EXPECT_EQ(internedIn([](Dictionary &d) { d.remove(QStringLiteral("a")); }), table.serial());
    EXPECT_EQ(internedIn([](Dictionary &d) { d.insert(QStringLiteral("b"), IsEquatable(qint64{2})); }),
              table.serial());
    EXPECT_EQ(internedIn([](Dictionary &d) { d.insert(QStringLiteral("c"), IsEquatable(Value())); }), 0u);
    EXPECT_EQ(internedIn([&](Dictionary &d) { d.insert(other, other.intern(QStringLiteral("c")), Value()); }),
              0u);
    EXPECT_EQ(internedIn([](Dictionary &d) { d = Dictionary(d); }), table.serial());
    EXPECT_EQ(
        internedIn([&](Dictionary &d) { d.insertNew(table, table.intern(QStringLiteral("c")), Value()); }),
        table.serial());
    EXPECT_EQ(
        internedIn([&](Dictionary &d) { d.insertNew(other, other.intern(QStringLiteral("c")), Value()); }),
        0u);
    Dictionary added;
    added.insertNew(other, other.intern(QStringLiteral("c")), IsEquatable(qint64{1}));
    EXPECT_EQ(added.internedIn(), other.serial());
    EXPECT_TRUE(added.value(QStringLiteral("c")).isEqual(IsEquatable(qint64{1})));

    // A cleared table starts its ids again under a new serial: a dictionary of the earlier one is
    // searched by text.
    Dictionary before;
    before.insert(table, table.intern(QStringLiteral("x")), IsEquatable(qint64{7}));
    const quint64 serial = table.serial();
    table.clear();
    EXPECT_NE(table.serial(), serial);
    EXPECT_EQ(table.size(), 0);
    const int32_t y = table.intern(QStringLiteral("y"));
    const int32_t x = table.intern(QStringLiteral("x"));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(before.find(table, y), nullptr);
    ASSERT_NE(before.find(table, x), nullptr);
    EXPECT_TRUE(before.find(table, x)->isEqual(IsEquatable(qint64{7})));
}

// A key added by its id is the table's own text, also in a dictionary gathered from others and
// in one that held keys of its own before, whatever they grow to; the dictionaries keep the
// table's keys readable once the table is cleared and gone. A key of another table joins by its
// text.
TEST(DictionaryTest, KeysOfATableAreHeldOnceAndOutliveIt)
{
    Dictionary recorded;
    Dictionary gathered;
    Dictionary mixed{{"own", IsEquatable(true)}};
    {
        auto table = std::make_unique<KeyTable>();
        for (int i = 0; i < 40; ++i) {
            const int32_t id = table->intern(QStringLiteral("var_%1").arg(i));
            recorded.insert(*table, id, i % 2 ? IsEquatable(qint64{i}) : IsEquatable::absent());
        }
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
            gathered.insert(recorded, it);
            mixed.insert(recorded, it);
            EXPECT_EQ(gathered.constFind(it.key()).key().constData(), it.key().constData());
            EXPECT_EQ(mixed.constFind(it.key()).key().constData(), it.key().constData());
        }
        EXPECT_EQ(gathered.internedIn(), table->serial());
        EXPECT_EQ(mixed.internedIn(), 0u);
        KeyTable other;
        gathered.insert(other, other.intern(QStringLiteral("var_other")), IsEquatable(qint64{99}));
        EXPECT_EQ(gathered.internedIn(), 0u);
        table->clear();
    }
    Dictionary copy = gathered;
    copy.remove(QStringLiteral("var_3"));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const QString key = QStringLiteral("var_%1").arg(i);
        const IsEquatable expected = i % 2 ? IsEquatable(qint64{i}) : IsEquatable::absent();
        for (const Dictionary *dictionary : {&recorded, &gathered, &mixed}) {
            const IsEquatable *found = dictionary->find(key);
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(found->isEqual(expected));
        }
        EXPECT_EQ(copy.contains(key), i != 3);
    }
    EXPECT_TRUE(gathered.value(QStringLiteral("var_other")).isEqual(IsEquatable(qint64{99})));
    EXPECT_TRUE(mixed.value(QStringLiteral("own")).isEqual(IsEquatable(true)));
    EXPECT_EQ(copy.size(), gathered.size() - 1);
}

// Keys added by view share their text with the table, several to a block: each reads back whole
// and null-terminated, a copy changed is changed alone, and copies outlive a clearing and the
// table itself. Keys of every length, enough of them to fill several blocks in each shard.
TEST(DictionaryTest, KeyTextsReadBackWholeAndOutliveTheirTable)
{
    std::vector<QString> keys = {QString(),          QStringLiteral("a"), QString(255, u'k'),
                                 QString(256, u'l'), QString(1000, u'm'), QStringLiteral("n\u00e4me \u20ac")};
    for (int i = 0; i < 3000; ++i)
        keys.push_back(QStringLiteral("w%1 ").arg(i).repeated(1 + i % 9));
    const auto readsBack = [](const QString &text, const QString &key) {
        return text == key && text.utf16()[text.size()] == u'\0';
    };
    std::vector<QString> copies;
    {
        KeyTable table;
        std::vector<int32_t> ids;
        for (const QString &key : keys) {
            ids.push_back(table.intern(QStringView(key)));
            copies.push_back(table.text(ids.back()));
        }
        for (size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(readsBack(table.text(ids[k]), keys[k]));
            ASSERT_EQ(table.intern(keys[k]), ids[k]);
        }
        for (const size_t k : {size_t(1), size_t(7), size_t(2000)}) {
            QString changed = table.text(ids[k]);
            changed.append(QStringLiteral("zz"));
            changed[0] = u'#';
            QString chopped = table.text(ids[k + 1]);
            chopped.chop(1);
            chopped.append(u'!');
        }
        for (size_t k = 0; k < keys.size(); ++k)
            ASSERT_TRUE(readsBack(table.text(ids[k]), keys[k])) << k;
        table.clear();
        EXPECT_EQ(table.intern(QStringView(keys[10])), 0);
        EXPECT_TRUE(readsBack(table.text(0), keys[10]));
    }
    for (size_t k = 0; k < keys.size(); ++k)
        ASSERT_TRUE(readsBack(copies[k], keys[k])) << k;
}

// Each key gets one id, by view or by string and in any order, also while the table grows past
// several indexes, and every id reads back its key.
TEST(DictionaryTest, KeysInternedInAnyOrderGetOneIdEach)
{
    constexpr int kKeys = 3000;
    KeyTable table;
    const int32_t first = table.intern(QStringLiteral("var_first"));
    const auto key = [](int k) { return QStringLiteral("w%1 %2").arg(k).arg(k % 7); };
    std::vector<int32_t> ids(kKeys, -1);
    for (int k = kKeys; k-- > 0;)
        ids[static_cast<size_t>(k)] = k % 2 ? table.intern(key(k)) : table.intern(QStringView(key(k)));
    EXPECT_EQ(table.size(), kKeys + 1);
    std::vector<char> given(kKeys + 1, 0);
    given[static_cast<size_t>(first)] = 1;
    for (int k = 0; k < kKeys; ++k) {
        SCOPED_TRACE(k);
        const int32_t id = ids[static_cast<size_t>(k)];
        ASSERT_EQ(table.intern(QStringView(key(k))), id);
        ASSERT_EQ(table.intern(key(k)), id);
        EXPECT_EQ(table.text(id), key(k));
        EXPECT_EQ(table.hash(id), Dictionary::hashOf(key(k)));
        ASSERT_GE(id, 0);
        ASSERT_LE(id, kKeys);
        EXPECT_FALSE(given[static_cast<size_t>(id)]);
        given[static_cast<size_t>(id)] = 1;
    }
    EXPECT_EQ(table.text(first), QStringLiteral("var_first"));
}
