#pragma once

#include "ZaltEngine/IsEquatable.h"

#include <QSharedData>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace zalt {

// A keyed store of comparable values: context data, updates and dependencies. Keys compare
// exactly (their owners keep them in canonical form); an absent key reads as none.
//
// Flat: the entries lie in one array, in insertion order (a removal moves the last entry into
// the gap), searched directly while there are few and through a hash index beyond that. A
// line records a dozen dependencies; kept in a hash table each would cost kilobytes in every
// cached result, and reading them would touch as many scattered nodes. Nearly all of those
// hold the empty Value, which takes no room: only other values are stored, apart.
//
// Copies share the entries until either side writes. Reading is safe from several threads;
// writing needs the only reference or a copy of one's own, as with any Qt container.
class Dictionary {
    struct Entry;

public:
    // Walks the entries in their order; *it is the value, as for QHash.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = IsEquatable;
        using pointer = const IsEquatable *;
        using reference = const IsEquatable &;

        const_iterator() = default;
        const QString &key() const { return m_entry->key; }
        const IsEquatable &value() const { return valueOf(*m_entry, m_values); }
        const IsEquatable &operator*() const { return value(); }
        const IsEquatable *operator->() const { return &value(); }
        const_iterator &operator++()
        {
            ++m_entry;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_entry;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_entry == other.m_entry; }

    private:
        friend class Dictionary;
        const_iterator(const Entry *entry, const IsEquatable *values) : m_entry(entry), m_values(values) {}
        const Entry *m_entry = nullptr;
        const IsEquatable *m_values = nullptr;
    };
    using iterator = const_iterator;

    // What identifies the keys as they stand, in their order. While a dictionary extends a
    // stamp (extendsKeys()), its first `size` keys are the stamp's, each holding a value of the
    // kind it held then, and any others were added after them. A copy that either side writes
    // to starts afresh: stamps are per store.
    struct KeysStamp {
        quint64 store = 0;
        quint64 reshapings = 0;
        qsizetype size = 0;
    };

    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<QString, IsEquatable>> entries);

    qsizetype size() const { return d ? static_cast<qsizetype>(d->entries.size()) : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    bool contains(const QString &key) const { return find(key) != nullptr; }
    // The value under `key`, or none.
    IsEquatable value(const QString &key) const;
    // The entry's value under `key`, or nullptr; valid until the next write.
    const IsEquatable *find(QStringView key) const;
    const_iterator constFind(const QString &key) const;

    // Puts `value` under `key`, replacing the value of an entry that exists (in its place).
    void insert(const QString &key, const IsEquatable &value);
    // The same; the key is copied into a string of its own only when it is added.
    void insert(QStringView key, const IsEquatable &value);
    // Adds an entry under `key`, which the dictionary must not hold yet (no search for it).
    void insertNew(QStringView key, const IsEquatable &value);
    // Removes the entry under `key`; false when there was none.
    bool remove(const QString &key);
    void clear() { d.reset(); }
    void reserve(qsizetype size);
    // Gives back the room reserved beyond the entries (for a dictionary kept long).
    void squeeze();

    QStringList keys() const;

    KeysStamp keysStamp() const { return d ? KeysStamp{d->serial, d->reshapings, size()} : KeysStamp(); }
    bool extendsKeys(const KeysStamp &stamp) const
    {
        return d && stamp.store == d->serial && stamp.reshapings == d->reshapings && size() >= stamp.size;
    }
    // The iterator at the entry `position` (0 <= position <= size()).
    const_iterator iteratorAt(qsizetype position) const
    {
        return d ? const_iterator(d->entries.data() + position, d->values.data()) : const_iterator();
    }

    const_iterator cbegin() const { return iteratorAt(0); }
    const_iterator cend() const { return iteratorAt(size()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    // Whether both share one store.
    bool isSharedWith(const Dictionary &other) const { return d == other.d; }

private:
    // Up to this many entries a search compares keys one by one.
    static constexpr size_t kLinearLimit = 16;

    // Most entries hold the empty Value (a dependency on a word not being a variable): those keep
    // no value of their own, the others hold the position of theirs in `values`.
    static constexpr int32_t kEmptyValue = -1;
    struct Entry {
        QString key;
        int32_t value = kEmptyValue;
    };
    // The empty Value every entry without a value of its own reads.
    static const IsEquatable &emptyValue()
    {
        static const IsEquatable empty{Value()};
        return empty;
    }
    static bool isEmptyValue(const IsEquatable &value)
    {
        const Value *v = value.value();
        return v && !v->data();
    }
    static const IsEquatable &valueOf(const Entry &entry, const IsEquatable *values)
    {
        return entry.value == kEmptyValue ? emptyValue() : values[entry.value];
    }

    struct Slot {
        uint32_t hash = 0;
        int32_t entry = -1; // -1: empty
    };
    struct Data : QSharedData {
        Data() : serial(nextSerial()) {}
        // A copy is another store: its own serial, the entries as they are.
        Data(const Data &other)
            : QSharedData(other), entries(other.entries), values(other.values), index(other.index),
              serial(nextSerial())
        {
        }
        std::vector<Entry> entries;
        std::vector<IsEquatable> values;
        // Open addressing over `entries`, a power of two at least twice their number; empty
        // while there are at most kLinearLimit entries.
        std::vector<Slot> index;
        // Unique among stores; how many removals and changes of an entry's kind it has seen.
        quint64 serial;
        quint64 reshapings = 0;
    };
    static quint64 nextSerial();

    static uint32_t hashOf(QStringView key);
    // The position of `key` in the entries, or -1.
    qsizetype indexOf(QStringView key, uint32_t hash) const;
    void detach();
    template <typename Key> void insertKey(const Key &key, const IsEquatable &value);
    void append(QString key, const IsEquatable &value, uint32_t hash, bool indexed);
    void setValue(Entry &entry, const IsEquatable &value);
    void rebuildIndex(size_t capacity);
    void addToIndex(uint32_t hash, int32_t entry);

    QExplicitlySharedDataPointer<Data> d;
};

// Same number of entries, every key of `a` present in `b`, and a[key].isEqual(b[key]).
bool equalDictionaries(const Dictionary &a, const Dictionary &b);

} // namespace zalt
