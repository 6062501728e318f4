#include "ZaltEngine/Dictionary.h"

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

uint32_t Dictionary::hashOf(QStringView key)
{
    // Keys are short identifiers ("var_total", "prev_result"): a multiply-shift over four code
    // units at a time, inline, beats a general byte hash by far. The index is private, so the
    // hash only has to be the same in every copy.
    constexpr uint64_t k1 = 0xff51afd7ed558ccdULL;
    constexpr uint64_t k2 = 0xc4ceb9fe1a85ec53ULL;
    const char16_t *units = key.utf16();
    size_t remaining = static_cast<size_t>(key.size());
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ remaining;
    for (; remaining >= 4; remaining -= 4, units += 4) {
        uint64_t word;
        std::memcpy(&word, units, sizeof word);
        h = (h ^ word) * k1;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, units, remaining * sizeof(char16_t));
    h = (h ^ tail) * k2;
    return static_cast<uint32_t>(h >> 32);
}

qsizetype Dictionary::indexOf(QStringView key, uint32_t hash) const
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
    if (size <= this->size())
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
        Entry &entry = d->entries[static_cast<size_t>(found)];
        if (!valueOf(entry, d->values.data()).isSameKind(value))
            ++d->reshapings;
        setValue(entry, value);
        return;
    }
    if constexpr (std::is_same_v<Key, QString>)
        append(key, value, hash, indexed);
    else
        append(key.toString(), value, hash, indexed);
}

void Dictionary::setValue(Entry &entry, const IsEquatable &value)
{
    if (entry.value != kEmptyValue) {
        d->values[static_cast<size_t>(entry.value)] = value;
    } else if (!isEmptyValue(value)) {
        entry.value = static_cast<int32_t>(d->values.size());
        d->values.push_back(value);
    }
}

void Dictionary::append(QString key, const IsEquatable &value, uint32_t hash, bool indexed)
{
    d->entries.push_back(Entry{std::move(key), kEmptyValue});
    setValue(d->entries.back(), value);
    const size_t count = d->entries.size();
    if (count <= kLinearLimit)
        return;
    if (!indexed || count * 2 > d->index.size())
        rebuildIndex(std::bit_ceil(count * 2));
    else
        addToIndex(hash, static_cast<int32_t>(count - 1));
}

void Dictionary::insertNew(QStringView key, const IsEquatable &value)
{
    detach();
    const bool indexed = !d->index.empty();
    append(key.toString(), value, indexed ? hashOf(key) : 0, indexed);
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
    if (const int32_t gap = entries[i].value; gap != kEmptyValue) {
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
