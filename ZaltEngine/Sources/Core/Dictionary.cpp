#include "ZaltEngine/Dictionary.h"

#include "Core/KeyTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace zalt {

namespace {

// Room for `needed` where there is `current`: as it is while it suffices, else twice as much.
int32_t grown(qsizetype needed, int32_t current)
{
    if (needed <= current)
        return current;
    return static_cast<int32_t>(std::max<qsizetype>(needed, 2 * qsizetype(current)));
}

} // namespace

quint64 Dictionary::nextSerial()
{
    static std::atomic<quint64> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

quint64 Dictionary::Data::internedIn() const
{
    return store && allInStore ? store->serial : 0;
}

Dictionary::Data *Dictionary::allocate(int32_t capacity, int32_t valueCapacity, int32_t keyCapacity)
{
    static_assert(sizeof(Data) % alignof(Entry) == 0 && sizeof(Entry) % alignof(IsEquatable) == 0 &&
                      sizeof(IsEquatable) % alignof(QString) == 0 &&
                      alignof(Data) <= alignof(std::max_align_t),
                  "the parts of a block follow one another without padding");
    const size_t bytes = sizeof(Data) + size_t(capacity) * sizeof(Entry) +
                         size_t(valueCapacity) * sizeof(IsEquatable) + size_t(keyCapacity) * sizeof(QString);
    Data *data = new (::operator new(bytes)) Data;
    data->ref.storeRelaxed(1);
    data->capacity = capacity;
    data->valueCapacity = valueCapacity;
    data->keyCapacity = keyCapacity;
    data->serial = nextSerial();
    return data;
}

void Dictionary::release(Data *data) noexcept
{
    if (!data || data->ref.deref())
        return;
    IsEquatable *values = data->values();
    for (int32_t i = 0; i < data->valueCount; ++i)
        values[i].~IsEquatable();
    QString *keys = data->keys();
    for (int32_t i = 0; i < data->keyCount; ++i)
        keys[i].~QString();
    delete[] data->index;
    if (data->store && !data->store->ref.deref())
        delete data->store;
    data->~Data();
    ::operator delete(data);
}

Dictionary::Data *Dictionary::rebuild(Data *data, bool move, int32_t capacity, int32_t valueCapacity,
                                      int32_t keyCapacity)
{
    const Entry *entries = data->entries();
    int32_t ownKeys = 0;
    for (int32_t i = 0; i < data->count; ++i)
        ownKeys += entries[i].id < 0 ? 1 : 0;
    Data *made = allocate(std::max(capacity, data->count), std::max(valueCapacity, data->valueCount),
                          std::max(keyCapacity, ownKeys));
    // Grown or made exact, a block stays the same store; a copy is another.
    if (move)
        made->serial = data->serial;
    made->reshapings = data->reshapings;
    made->allInStore = data->allInStore;
    made->store = data->store;
    if (made->store) {
        if (move)
            data->store = nullptr;
        else
            made->store->ref.ref();
    }
    IsEquatable *values = data->values();
    for (int32_t i = 0; i < data->valueCount; ++i) {
        if (move)
            new (made->values() + i) IsEquatable(std::move(values[i]));
        else
            new (made->values() + i) IsEquatable(values[i]);
    }
    made->valueCount = data->valueCount;
    // The block's own keys packed, in the entries' order.
    Entry *madeEntries = made->entries();
    QString *madeKeys = made->keys();
    for (int32_t i = 0; i < data->count; ++i) {
        madeEntries[i] = entries[i];
        if (entries[i].id >= 0)
            continue;
        QString &key = const_cast<QString &>(*entries[i].key);
        if (move)
            new (madeKeys + made->keyCount) QString(std::move(key));
        else
            new (madeKeys + made->keyCount) QString(key);
        madeEntries[i].key = madeKeys + made->keyCount;
        ++made->keyCount;
    }
    made->count = data->count;
    if (data->index) {
        made->indexSize = data->indexSize;
        if (move) {
            made->index = std::exchange(data->index, nullptr);
        } else {
            made->index = new Slot[data->indexSize];
            std::copy(data->index, data->index + data->indexSize, made->index);
        }
    }
    if (move)
        release(data);
    return made;
}

Dictionary::Dictionary(std::initializer_list<std::pair<QString, IsEquatable>> entries)
{
    reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &[key, value] : entries)
        insert(key, value);
}

// Both searches are inlined where a line's dependencies and data are searched, for each word it
// records: nearly always in vain, among a few keys with ids or in an index.
inline qsizetype Dictionary::indexOf(QStringView key, uint32_t hash) const
{
    const Entry *entries = d->entries();
    if (!d->index) {
        for (int32_t i = 0; i < d->count; ++i) {
            const QString &candidate = *entries[i].key;
            if (candidate.size() == key.size() && QStringView(candidate) == key)
                return i;
        }
        return -1;
    }
    const Slot *index = d->index;
    const size_t mask = d->indexSize - 1;
    for (size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot &slot = index[position];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == hash && QStringView(*entries[slot.entry].key) == key)
            return slot.entry;
    }
}

inline qsizetype Dictionary::indexOf(const KeyTable &table, int32_t id) const
{
    if (d->internedIn() != table.serial())
        return indexOf(table.text(id), d->index ? table.hash(id) : 0);
    const Entry *entries = d->entries();
    if (!d->index) {
        for (int32_t i = 0; i < d->count; ++i) {
            if (entries[i].id == id)
                return i;
        }
        return -1;
    }
    const Slot *index = d->index;
    const size_t mask = d->indexSize - 1;
    const uint32_t hash = table.hash(id);
    for (size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot &slot = index[position];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == hash && entries[slot.entry].id == id)
            return slot.entry;
    }
}

const IsEquatable *Dictionary::find(const KeyTable &table, int32_t id) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(table, id);
    return i < 0 ? nullptr : &valueOf(d->entries()[i], d->values());
}

const IsEquatable *Dictionary::find(QStringView key, uint32_t hash) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(key, hash);
    return i < 0 ? nullptr : &valueOf(d->entries()[i], d->values());
}

const IsEquatable *Dictionary::find(QStringView key) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(key, d->index ? hashOf(key) : 0);
    return i < 0 ? nullptr : &valueOf(d->entries()[i], d->values());
}

IsEquatable Dictionary::value(const QString &key) const
{
    const IsEquatable *found = find(key);
    return found ? *found : IsEquatable();
}

Dictionary::const_iterator Dictionary::constFind(const QString &key) const
{
    if (!d)
        return cend();
    const qsizetype i = indexOf(key, d->index ? hashOf(key) : 0);
    return i < 0 ? cend() : iteratorAt(i);
}

void Dictionary::detach(int32_t extraEntries, int32_t extraValues, int32_t extraKeys)
{
    if (!d) {
        d = allocate(extraEntries, extraValues, extraKeys);
        return;
    }
    const bool shared = d->ref.loadRelaxed() != 1;
    const qsizetype entries = qsizetype(d->count) + extraEntries;
    const qsizetype values = qsizetype(d->valueCount) + extraValues;
    const qsizetype keys = qsizetype(d->keyCount) + extraKeys;
    if (!shared && entries <= d->capacity && values <= d->valueCapacity && keys <= d->keyCapacity)
        return;
    // A key slot freed by a removal is taken back when the block is made again: the keys are
    // counted anew there.
    Data *old = d;
    d = rebuild(old, !shared, grown(entries, old->capacity), grown(values, old->valueCapacity),
                keys <= old->keyCapacity ? old->keyCapacity : grown(keys, old->keyCapacity));
    if (shared)
        release(old);
}

void Dictionary::reserve(qsizetype size)
{
    if (size <= this->size() || (d && d->ref.loadRelaxed() == 1 && d->capacity >= size))
        return;
    detach(static_cast<int32_t>(size - this->size()));
}

void Dictionary::squeeze()
{
    if (!d || (d->capacity == d->count && d->valueCapacity == d->valueCount &&
               d->keyCapacity == d->keyCount && !d->index))
        return;
    // A dictionary kept long is walked, not searched: the index goes too, and a search compares
    // keys one by one until an insertion builds it again.
    Data *old = d;
    const bool shared = old->ref.loadRelaxed() != 1;
    d = rebuild(old, !shared, 0, 0, 0);
    if (shared)
        release(old);
    dropIndex();
}

void Dictionary::squeezeInterned(KeyTable &table)
{
    if (!d)
        return;
    if (d->internedIn() == table.serial()) {
        squeeze();
        return;
    }
    detach();
    KeyStore *store = table.store();
    Entry *entries = d->entries();
    for (int32_t i = 0; i < d->count; ++i) {
        const int32_t id = table.intern(*entries[i].key);
        if (entries[i].id < 0)
            const_cast<QString &>(*entries[i].key) = QString();
        entries[i].key = &table.text(id);
        entries[i].id = id;
    }
    // Every entry is the table's now: the keys held in the block and the store before go.
    store->ref.ref();
    if (d->store && !d->store->ref.deref())
        delete d->store;
    d->store = store;
    d->allInStore = true;
    QString *keys = d->keys();
    for (int32_t i = 0; i < d->keyCount; ++i)
        keys[i].~QString();
    d->keyCount = 0;
    d = rebuild(d, true, 0, 0, 0);
    dropIndex();
}

void Dictionary::dropIndex()
{
    delete[] std::exchange(d->index, nullptr);
    d->indexSize = 0;
}

void Dictionary::addToIndex(uint32_t hash, int32_t entry)
{
    Slot *index = d->index;
    const size_t mask = d->indexSize - 1;
    size_t position = hash & mask;
    while (index[position].entry >= 0)
        position = (position + 1) & mask;
    index[position] = Slot{hash, entry};
}

void Dictionary::rebuildIndex(uint32_t size)
{
    delete[] d->index;
    d->index = new Slot[size];
    d->indexSize = size;
    const Entry *entries = d->entries();
    for (int32_t i = 0; i < d->count; ++i)
        addToIndex(hashOf(*entries[i].key), i);
}

// Where an index is kept, `hash` is the new entry's.
void Dictionary::indexAppended(uint32_t hash)
{
    const uint32_t count = static_cast<uint32_t>(d->count);
    if (count <= uint32_t(kLinearLimit))
        return;
    if (!d->index || count * 2 > d->indexSize)
        rebuildIndex(std::bit_ceil(count * 2));
    else
        addToIndex(hash, static_cast<int32_t>(count - 1));
}

// A value of another kind changes the dictionary's shape, which readers that kept a stamp see.
void Dictionary::replaceValue(Entry &entry, const IsEquatable &value)
{
    if (!valueOf(entry, d->values()).isSameKind(value))
        ++d->reshapings;
    setValue(entry, value);
}

void Dictionary::setValue(Entry &entry, const IsEquatable &value)
{
    if (entry.value >= 0) {
        d->values()[entry.value] = value;
    } else if (isEmptyValue(value)) {
        entry.value = kEmptyValue;
    } else if (value.isAbsent()) {
        entry.value = kAbsentValue;
    } else {
        // The caller made room.
        entry.value = d->valueCount;
        new (d->values() + d->valueCount) IsEquatable(value);
        ++d->valueCount;
    }
}

void Dictionary::appendOwnKey(QString key, const IsEquatable &value, uint32_t hash)
{
    // An entry added by its text: the keys are no longer all the store's.
    d->allInStore = false;
    QString *held = new (d->keys() + d->keyCount) QString(std::move(key));
    ++d->keyCount;
    Entry &entry = d->entries()[d->count];
    entry = Entry{held, kEmptyValue, -1};
    ++d->count;
    setValue(entry, value);
    indexAppended(hash);
}

void Dictionary::appendStoreKey(const QString &key, int32_t id, const IsEquatable &value, uint32_t hash)
{
    Entry &entry = d->entries()[d->count];
    entry = Entry{&key, kEmptyValue, id};
    ++d->count;
    setValue(entry, value);
    indexAppended(hash);
}

namespace {

// Whether storing `value` takes a place among the values.
bool takesAPlace(const IsEquatable &value)
{
    const Value *v = value.value();
    return !(v && !v->data()) && !value.isAbsent();
}

} // namespace

void Dictionary::insert(const KeyTable &table, int32_t id, const IsEquatable &value)
{
    const qsizetype found = d ? indexOf(table, id) : -1;
    if (found >= 0) {
        detach(0, takesAPlace(value) ? 1 : 0, 0);
        replaceValue(d->entries()[found], value);
        return;
    }
    insertNew(table, id, value);
}

bool Dictionary::takesStoreKeys(const KeyStore *store) const
{
    return !d || d->count == 0 || !d->store || d->store == store;
}

void Dictionary::adoptStore(KeyStore *store)
{
    if (d->store != store) {
        // The first entry, or the first with a store: the block's keys are the store's from now on.
        store->ref.ref();
        if (d->store && !d->store->ref.deref())
            delete d->store;
        d->store = store;
        d->allInStore = d->count == 0;
    } else if (d->count == 0) {
        d->allInStore = true;
    }
}

void Dictionary::insertNew(const KeyTable &table, int32_t id, const IsEquatable &value)
{
    // Every word a line records comes here: the key is the table's own text, hashed only for an
    // index. An entry whose key is of another store than the block's is added by its text.
    KeyStore *store = table.store();
    const bool ownKey = !takesStoreKeys(store);
    detach(1, takesAPlace(value) ? 1 : 0, ownKey ? 1 : 0);
    if (ownKey) {
        appendOwnKey(table.text(id), value, table.hash(id));
        return;
    }
    adoptStore(store);
    appendStoreKey(table.text(id), id, value, table.hash(id));
}

void Dictionary::insert(const Dictionary &from, const const_iterator &at)
{
    const Entry &entry = *at.m_entry;
    KeyStore *store = entry.id >= 0 ? from.d->store : nullptr;
    if (!store || !takesStoreKeys(store)) {
        insert(*entry.key, at.value());
        return;
    }
    const uint32_t hash = hashOf(*entry.key);
    const qsizetype found = d ? indexOf(*entry.key, hash) : -1;
    if (found >= 0) {
        detach(0, takesAPlace(at.value()) ? 1 : 0, 0);
        replaceValue(d->entries()[found], at.value());
        return;
    }
    detach(1, takesAPlace(at.value()) ? 1 : 0, 0);
    adoptStore(store);
    appendStoreKey(*entry.key, entry.id, at.value(), hash);
}

template <typename Key> void Dictionary::insertKey(const Key &key, const IsEquatable &value)
{
    const uint32_t hash = d && d->index ? hashOf(key) : 0;
    const qsizetype found = d ? indexOf(key, hash) : -1;
    if (found >= 0) {
        detach(0, takesAPlace(value) ? 1 : 0, 0);
        replaceValue(d->entries()[found], value);
        return;
    }
    detach(1, takesAPlace(value) ? 1 : 0, 1);
    if constexpr (std::is_same_v<Key, QString>)
        appendOwnKey(key, value, hash);
    else
        appendOwnKey(key.toString(), value, hash);
}

qsizetype Dictionary::positionOf(QStringView key, qsizetype hint) const
{
    if (!d)
        return -1;
    if (hint >= 0 && hint < size()) {
        // A key written through a hint is mostly the very string it was added with.
        const QString &candidate = *d->entries()[hint].key;
        if (candidate.size() == key.size() &&
            (candidate.constData() == key.data() || QStringView(candidate) == key))
            return hint;
    }
    return indexOf(key, d->index ? hashOf(key) : 0);
}

void Dictionary::insert(const QString &key, const IsEquatable &value, qsizetype &position)
{
    position = positionOf(key, position);
    if (position >= 0) {
        detach(0, takesAPlace(value) ? 1 : 0, 0);
        replaceValue(d->entries()[position], value);
        return;
    }
    detach(1, takesAPlace(value) ? 1 : 0, 1);
    appendOwnKey(key, value, d->index ? hashOf(key) : 0);
    position = size() - 1;
}

void Dictionary::insert(const QString &key, const IsEquatable &value)
{
    insertKey(key, value);
}

void Dictionary::insert(QStringView key, const IsEquatable &value)
{
    insertKey(key, value);
}

bool Dictionary::remove(const QString &key)
{
    if (!d || indexOf(key, d->index ? hashOf(key) : 0) < 0)
        return false;
    detach();
    ++d->reshapings;
    const int32_t i = static_cast<int32_t>(indexOf(key, d->index ? hashOf(key) : 0));
    Entry *entries = d->entries();
    // The last value moves into the gap its entry's value leaves.
    if (const int32_t gap = entries[i].value; gap >= 0) {
        IsEquatable *values = d->values();
        const int32_t last = d->valueCount - 1;
        if (gap != last) {
            values[gap] = std::move(values[last]);
            for (int32_t e = 0; e < d->count; ++e) {
                if (entries[e].value == last) {
                    entries[e].value = gap;
                    break;
                }
            }
        }
        values[last].~IsEquatable();
        --d->valueCount;
    }
    // A key held in the block leaves its place empty until the block is made again.
    if (entries[i].id < 0)
        const_cast<QString &>(*entries[i].key) = QString();
    const int32_t last = d->count - 1;
    if (i != last)
        entries[i] = entries[last];
    --d->count;
    if (d->count <= kLinearLimit)
        dropIndex();
    else if (d->index)
        rebuildIndex(d->indexSize);
    return true;
}

QStringList Dictionary::keys() const
{
    QStringList keys;
    if (!d)
        return keys;
    keys.reserve(d->count);
    const Entry *entries = d->entries();
    for (int32_t i = 0; i < d->count; ++i)
        keys.append(*entries[i].key);
    return keys;
}

bool equalDictionaries(const Dictionary &a, const Dictionary &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const IsEquatable *found = b.find(it.key());
        if (!found || !it.value().isEqual(*found))
            return false;
    }
    return true;
}

} // namespace zalt
