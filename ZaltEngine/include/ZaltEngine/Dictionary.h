#pragma once

#include "ZaltEngine/IsEquatable.h"

#include <QAtomicInt>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace zalt {

// Ids for keys and the store of their texts (Core/KeyTable.h), private to the engine.
class KeyTable;
class KeyStore;

// A keyed store of comparable values: context data, updates and dependencies. Keys compare
// exactly (their owners keep them in canonical form); an absent key reads as none.
//
// Flat: the entries lie in one array, in insertion order (a removal moves the last entry into
// the gap), searched directly while there are few and through a hash index beyond that. A long
// document keeps a dictionary or two for every line (what it read, what it wrote), so a
// dictionary is one block: a small head, then its entries, then the values they hold, then the
// keys it holds itself. An entry points at its key: a key added by its id in a KeyTable is the
// table's own text (the dictionary keeps the table's store), any other key is held in the block.
// Nearly every value recorded is the empty Value or absence, which takes no room: only other
// values are stored, apart.
//
// Copies share the block until either side writes. Reading is safe from several threads;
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
        const QString &key() const { return *m_entry->key; }
        // The id the key was added with (see insert() by id), or -1.
        int32_t keyId() const { return m_entry->id; }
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

    Dictionary(const Dictionary &other) noexcept : d(other.d)
    {
        if (d)
            d->ref.ref();
    }
    Dictionary(Dictionary &&other) noexcept : d(std::exchange(other.d, nullptr)) {}
    Dictionary &operator=(const Dictionary &other) noexcept
    {
        Dictionary copy(other);
        std::swap(d, copy.d);
        return *this;
    }
    Dictionary &operator=(Dictionary &&other) noexcept
    {
        std::swap(d, other.d);
        return *this;
    }
    ~Dictionary() { release(d); }

    qsizetype size() const { return d ? d->count : 0; }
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
    // For a caller that reads and writes a few keys over and over: the position of the entry
    // under `key` (see iteratorAt()), or -1, where `hint` is where it was last (a guess that is
    // checked, so that a right one costs no search).
    qsizetype positionOf(QStringView key, qsizetype hint = -1) const;
    // insert() with `position` such a guess, and where the entry is afterwards.
    void insert(const QString &key, const IsEquatable &value, qsizetype &position);

    // The same by a key's id in `table`: while every key of a dictionary has an id from one
    // table (internedIn()), searches by id compare no text. Entries keep the ids they were
    // added with.
    const IsEquatable *find(const KeyTable &table, int32_t id) const;
    void insert(const KeyTable &table, int32_t id, const IsEquatable &value);
    // Adds an entry under the key, which the dictionary must not hold yet (no search for it).
    void insertNew(const KeyTable &table, int32_t id, const IsEquatable &value);
    // Puts the entry `at` of `from` here (its key and value), as insert() by text does; a key that
    // `from` has from a KeyTable stays the table's text where this dictionary can point at it, so
    // that a dictionary gathered from others holds no key of its own.
    void insert(const Dictionary &from, const const_iterator &at);
    // The serial of the table every key was added by id from, or 0 (none, or several).
    quint64 internedIn() const { return d ? d->internedIn() : 0; }
    // With the key's hash (hashOf()) known.
    const IsEquatable *find(QStringView key, uint32_t hash) const;
    // Removes the entry under `key`; false when there was none.
    bool remove(const QString &key);
    void clear()
    {
        release(d);
        d = nullptr;
    }
    void reserve(qsizetype size);
    // Gives back the room reserved beyond the entries (for a dictionary kept long).
    void squeeze();
    // squeeze(), with every key given its id in `table` and sharing the table's text, in place:
    // the entries, their order and values stay as they are.
    void squeezeInterned(KeyTable &table);

    QStringList keys() const;

    // The hash a KeyTable gives a key. Keys are short identifiers ("var_total", "prev_result"): a
    // multiply-shift over four code units at a time beats a general byte hash by far. The index
    // is private, so the hash only has to be the same in every copy.
    static uint32_t hashOf(QStringView key)
    {
        const char16_t *units = key.utf16();
        const qsizetype size = key.size();
        uint64_t state = 0x9e3779b97f4a7c15ULL;
        qsizetype done = 0;
        for (; done + 4 <= size; done += 4) {
            uint64_t word;
            std::memcpy(&word, units + done, sizeof word);
            state = (state ^ word) * 0xff51afd7ed558ccdULL;
            state ^= state >> 32;
        }
        uint64_t tail = 0;
        for (qsizetype i = done; i < size; ++i)
            tail |= static_cast<uint64_t>(units[i]) << (16 * (i - done));
        return static_cast<uint32_t>(
            ((state ^ tail ^ (static_cast<uint64_t>(size) << 48)) * 0xc4ceb9fe1a85ec53ULL) >> 32);
    }

    KeysStamp keysStamp() const { return d ? KeysStamp{d->serial, d->reshapings, size()} : KeysStamp(); }
    bool extendsKeys(const KeysStamp &stamp) const
    {
        return d && stamp.store == d->serial && stamp.reshapings == d->reshapings && size() >= stamp.size;
    }
    // The iterator at the entry `position` (0 <= position <= size()).
    const_iterator iteratorAt(qsizetype position) const
    {
        return d ? const_iterator(d->entries() + position, d->values()) : const_iterator();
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
    // Most entries hold the empty Value or absence (a dependency on a word not being a variable):
    // those keep no value of their own, the others hold the position of theirs in the values.
    static constexpr int32_t kEmptyValue = -1;
    static constexpr int32_t kAbsentValue = -2;
    struct Entry {
        // In the store (an entry with an id) or among the block's own keys.
        const QString *key;
        int32_t value;
        int32_t id;
    };
    // The empty Value every entry without a value of its own reads.
    static const IsEquatable &emptyValue()
    {
        static const IsEquatable empty{Value()};
        return empty;
    }
    // The absence every entry marked so reads.
    static const IsEquatable &absentValue()
    {
        static const IsEquatable absent = IsEquatable::absent();
        return absent;
    }
    static bool isEmptyValue(const IsEquatable &value)
    {
        const Value *v = value.value();
        return v && !v->data();
    }
    static const IsEquatable &valueOf(const Entry &entry, const IsEquatable *values)
    {
        if (entry.value >= 0)
            return values[entry.value];
        return entry.value == kEmptyValue ? emptyValue() : absentValue();
    }

    struct Slot {
        uint32_t hash = 0;
        int32_t entry = -1; // -1: empty
    };
    // The head of a block. After it lie `capacity` entries, `valueCapacity` values and
    // `keyCapacity` keys; the first `count`, `valueCount` and `keyCount` of them are made.
    struct Data {
        QAtomicInt ref;
        int32_t count = 0;
        int32_t capacity = 0;
        int32_t valueCount = 0;
        int32_t valueCapacity = 0;
        int32_t keyCount = 0;
        int32_t keyCapacity = 0;
        // Open addressing over the entries, a power of two at least twice their number; none
        // while there are at most kLinearLimit entries.
        uint32_t indexSize = 0;
        Slot *index = nullptr;
        // Unique among blocks (a copy is another store); how many removals and changes of an
        // entry's kind it has seen.
        quint64 serial = 0;
        quint64 reshapings = 0;
        // The keys of the KeyTable series the entries with an id point into (held), or none;
        // whether every entry has one.
        KeyStore *store = nullptr;
        bool allInStore = true;

        Entry *entries() { return reinterpret_cast<Entry *>(this + 1); }
        const Entry *entries() const { return reinterpret_cast<const Entry *>(this + 1); }
        IsEquatable *values() { return reinterpret_cast<IsEquatable *>(entries() + capacity); }
        const IsEquatable *values() const
        {
            return reinterpret_cast<const IsEquatable *>(entries() + capacity);
        }
        QString *keys() { return reinterpret_cast<QString *>(values() + valueCapacity); }
        quint64 internedIn() const;
    };
    static quint64 nextSerial();
    friend class KeyTable;

    // Up to this many entries a search compares keys one by one.
    static constexpr int32_t kLinearLimit = 16;
    // A new block with room for so many entries, values and keys, holding none.
    static Data *allocate(int32_t capacity, int32_t valueCapacity, int32_t keyCapacity);
    // A block with `data`'s entries, values and keys (copied, or moved when `move`), with room for
    // at least so many, its own keys packed; `data` is released when moved.
    static Data *rebuild(Data *data, bool move, int32_t capacity, int32_t valueCapacity, int32_t keyCapacity);
    static void release(Data *data) noexcept;

    // The position of `key` in the entries, or -1.
    qsizetype indexOf(QStringView key, uint32_t hash) const;
    qsizetype indexOf(const KeyTable &table, int32_t id) const;
    // Makes the block this dictionary's own, with room for `extra` more entries, values and keys
    // of its own.
    void detach(int32_t extraEntries = 0, int32_t extraValues = 0, int32_t extraKeys = 0);
    template <typename Key> void insertKey(const Key &key, const IsEquatable &value);
    // Adds an entry under `key`, held in the block (the caller made room for it and its value);
    // `hash` is the key's where an index is kept.
    void appendOwnKey(QString key, const IsEquatable &value, uint32_t hash);
    // Whether an entry may point at a key of `store`: the block's keys are of that store or of
    // none.
    bool takesStoreKeys(const KeyStore *store) const;
    // Makes `store` the block's (see takesStoreKeys()).
    void adoptStore(KeyStore *store);
    // Adds an entry under `key`, the key `id` of the block's store, whose hash is `hash` (the
    // caller made room).
    void appendStoreKey(const QString &key, int32_t id, const IsEquatable &value, uint32_t hash);
    void indexAppended(uint32_t hash);
    void replaceValue(Entry &entry, const IsEquatable &value);
    void setValue(Entry &entry, const IsEquatable &value);
    void rebuildIndex(uint32_t size);
    void addToIndex(uint32_t hash, int32_t entry);
    void dropIndex();

    Data *d = nullptr;
};

// Same number of entries, every key of `a` present in `b`, and a[key].isEqual(b[key]).
bool equalDictionaries(const Dictionary &a, const Dictionary &b);

} // namespace zalt
