#include "ZaltEngine/Dictionary.h"

#include "Core/KeyTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>

namespace zalt {

quint64 Dictionary::nextSerial()
{
    static std::atomic<quint64> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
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
    const std::vector<Entry> &entries = d->entries;
    if (d->index.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString &candidate = entries[i].key;
            if (candidate.size() == key.size() && QStringView(candidate) == key)
                return static_cast<qsizetype>(i);
        }
        return -1;
    }
    const std::vector<Slot> &index = d->index;
    const size_t mask = index.size() - 1;
    for (size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot &slot = index[position];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == hash && QStringView(entries[static_cast<size_t>(slot.entry)].key) == key)
            return slot.entry;
    }
}

inline qsizetype Dictionary::indexOf(const KeyTable &table, int32_t id) const
{
    if (d->keyTable != table.serial())
        return indexOf(table.text(id), d->index.empty() ? 0 : table.hash(id));
    const std::vector<Entry> &entries = d->entries;
    if (d->index.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].id == id)
                return static_cast<qsizetype>(i);
        }
        return -1;
    }
    const std::vector<Slot> &index = d->index;
    const size_t mask = index.size() - 1;
    const uint32_t hash = table.hash(id);
    for (size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot &slot = index[position];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == hash && entries[static_cast<size_t>(slot.entry)].id == id)
            return slot.entry;
    }
}

const IsEquatable *Dictionary::find(const KeyTable &table, int32_t id) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(table, id);
    return i < 0 ? nullptr : &valueOf(d->entries[static_cast<size_t>(i)], d->values.data());
}

const IsEquatable *Dictionary::find(QStringView key, uint32_t hash) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(key, hash);
    return i < 0 ? nullptr : &valueOf(d->entries[static_cast<size_t>(i)], d->values.data());
}

void Dictionary::insert(const KeyTable &table, int32_t id, const IsEquatable &value)
{
    detach();
    if (d->entries.empty())
        d->keyTable = table.serial();
    const qsizetype found = indexOf(table, id);
    if (found >= 0) {
        replaceValue(d->entries[static_cast<size_t>(found)], value);
        return;
    }
    const quint64 keyTable = d->keyTable == table.serial() ? d->keyTable : 0;
    append(table.text(id), value, table.hash(id), !d->index.empty());
    d->entries.back().id = id;
    d->keyTable = keyTable;
}

void Dictionary::insertNew(const KeyTable &table, int32_t id, const IsEquatable &value)
{
    // What append() does for a key with an id, the text shared with the table's and hashed only
    // for an index: every word a line records comes here.
    detach();
    Data &data = *d;
    const quint64 serial = table.serial();
    const quint64 keyTable = data.entries.empty() || data.keyTable == serial ? serial : 0;
    data.entries.push_back(Entry{table.text(id), kEmptyValue, id});
    setValue(data.entries.back(), value);
    data.keyTable = keyTable;
    const size_t count = data.entries.size();
    if (count <= kLinearLimit)
        return;
    if (data.index.empty() || count * 2 > data.index.size())
        rebuildIndex(std::bit_ceil(count * 2));
    else
        addToIndex(table.hash(id), static_cast<int32_t>(count - 1));
}

const IsEquatable *Dictionary::find(QStringView key) const
{
    if (!d)
        return nullptr;
    const qsizetype i = indexOf(key, d->index.empty() ? 0 : hashOf(key));
    return i < 0 ? nullptr : &valueOf(d->entries[static_cast<size_t>(i)], d->values.data());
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
    const qsizetype i = indexOf(key, d->index.empty() ? 0 : hashOf(key));
    return i < 0 ? cend() : iteratorAt(i);
}

void Dictionary::detach()
{
    if (!d)
        d = new Data;
    else if (d->ref.loadRelaxed() != 1)
        d.detach();
}

void Dictionary::reserve(qsizetype size)
{
    if (size <= this->size() ||
        (d && d->ref.loadRelaxed() == 1 && d->entries.capacity() >= static_cast<size_t>(size)))
        return;
    detach();
    d->entries.reserve(static_cast<size_t>(size));
}

void Dictionary::squeeze()
{
    if (!d || (d->entries.capacity() == d->entries.size() && d->values.capacity() == d->values.size() &&
               d->index.empty()))
        return;
    detach();
    d->entries.shrink_to_fit();
    d->values.shrink_to_fit();
    // A dictionary kept long is walked, not searched: the index goes too, and a search compares
    // keys one by one until an insertion builds it again.
    std::vector<Slot>().swap(d->index);
}

void Dictionary::squeezeInterned(KeyTable &table)
{
    if (!d)
        return;
    if (d->keyTable == table.serial()) {
        squeeze();
        return;
    }
    detach();
    for (Entry &entry : d->entries) {
        const int32_t id = table.intern(entry.key);
        const QString &text = table.text(id);
        if (!text.isSharedWith(entry.key))
            entry.key = text;
        entry.id = id;
    }
    d->keyTable = table.serial();
    d->entries.shrink_to_fit();
    d->values.shrink_to_fit();
    std::vector<Slot>().swap(d->index);
}

void Dictionary::addToIndex(uint32_t hash, int32_t entry)
{
    std::vector<Slot> &index = d->index;
    const size_t mask = index.size() - 1;
    size_t position = hash & mask;
    while (index[position].entry >= 0)
        position = (position + 1) & mask;
    index[position] = Slot{hash, entry};
}

void Dictionary::rebuildIndex(size_t capacity)
{
    d->index.assign(capacity, Slot{});
    const std::vector<Entry> &entries = d->entries;
    for (size_t i = 0; i < entries.size(); ++i)
        addToIndex(hashOf(entries[i].key), static_cast<int32_t>(i));
}

template <typename Key> void Dictionary::insertKey(const Key &key, const IsEquatable &value)
{
    detach();
    const bool indexed = !d->index.empty();
    const uint32_t hash = indexed ? hashOf(key) : 0;
    const qsizetype found = indexOf(key, hash);
    if (found >= 0) {
        replaceValue(d->entries[static_cast<size_t>(found)], value);
        return;
    }
    if constexpr (std::is_same_v<Key, QString>)
        append(key, value, hash, indexed);
    else
        append(key.toString(), value, hash, indexed);
}

// A value of another kind changes the dictionary's shape, which readers that kept a stamp see.
void Dictionary::replaceValue(Entry &entry, const IsEquatable &value)
{
    if (!valueOf(entry, d->values.data()).isSameKind(value))
        ++d->reshapings;
    setValue(entry, value);
}

void Dictionary::setValue(Entry &entry, const IsEquatable &value)
{
    if (entry.value >= 0) {
        d->values[static_cast<size_t>(entry.value)] = value;
    } else if (isEmptyValue(value)) {
        entry.value = kEmptyValue;
    } else if (value.isAbsent()) {
        entry.value = kAbsentValue;
    } else {
        entry.value = static_cast<int32_t>(d->values.size());
        d->values.push_back(value);
    }
}

void Dictionary::append(QString key, const IsEquatable &value, uint32_t hash, bool indexed)
{
    // An entry added by its text has no id: the keys are no longer all from one table.
    d->keyTable = 0;
    d->entries.push_back(Entry{std::move(key), kEmptyValue, -1});
    setValue(d->entries.back(), value);
    const size_t count = d->entries.size();
    if (count <= kLinearLimit)
        return;
    if (!indexed || count * 2 > d->index.size())
        rebuildIndex(std::bit_ceil(count * 2));
    else
        addToIndex(hash, static_cast<int32_t>(count - 1));
}

qsizetype Dictionary::positionOf(QStringView key, qsizetype hint) const
{
    if (!d)
        return -1;
    if (hint >= 0 && hint < size()) {
        // A key written through a hint is mostly the very string it was added with.
        const QString &candidate = d->entries[static_cast<size_t>(hint)].key;
        if (candidate.size() == key.size() &&
            (candidate.constData() == key.data() || QStringView(candidate) == key))
            return hint;
    }
    return indexOf(key, d->index.empty() ? 0 : hashOf(key));
}

void Dictionary::insert(const QString &key, const IsEquatable &value, qsizetype &position)
{
    position = positionOf(key, position);
    detach();
    if (position >= 0) {
        replaceValue(d->entries[static_cast<size_t>(position)], value);
        return;
    }
    const bool indexed = !d->index.empty();
    append(key, value, indexed ? hashOf(key) : 0, indexed);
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
    if (!d)
        return false;
    if (indexOf(key, d->index.empty() ? 0 : hashOf(key)) < 0)
        return false;
    detach();
    ++d->reshapings;
    const size_t i = static_cast<size_t>(indexOf(key, d->index.empty() ? 0 : hashOf(key)));
    std::vector<Entry> &entries = d->entries;
    // The last value moves into the gap its entry's value leaves.
    if (const int32_t gap = entries[i].value; gap >= 0) {
        std::vector<IsEquatable> &values = d->values;
        const int32_t last = static_cast<int32_t>(values.size() - 1);
        if (gap != last) {
            values[static_cast<size_t>(gap)] = std::move(values.back());
            for (Entry &entry : entries) {
                if (entry.value == last) {
                    entry.value = gap;
                    break;
                }
            }
        }
        values.pop_back();
    }
    if (i + 1 != entries.size())
        entries[i] = std::move(entries.back());
    entries.pop_back();
    if (entries.size() <= kLinearLimit)
        d->index.clear();
    else if (!d->index.empty())
        rebuildIndex(d->index.size());
    return true;
}

QStringList Dictionary::keys() const
{
    QStringList keys;
    if (!d)
        return keys;
    keys.reserve(static_cast<qsizetype>(d->entries.size()));
    for (const Entry &entry : d->entries)
        keys.append(entry.key);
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
