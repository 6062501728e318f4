#pragma once

#include <QSharedData>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

namespace zalt {

// Ids for keys, so that what records a key often (a line's dependencies, a dozen per line) hashes
// its text once, and what reads the keys again (the result cache, the kept document) compares
// ids. A key's text is kept once, in the table's store, where every dictionary entry under it
// points (Dictionary keeps the store it points into). Cleared, the table starts a new store and
// a new series of ids; dictionaries holding ids of an earlier one keep that store and are read
// by their keys' texts again.
//
// Used by one thread at a time: the calculator's, under the engine-wide lock. A key once in a
// store stays where it is, so other threads may read the texts of keys handed to them.
// The keys of one series of a KeyTable, in the order of their ids; held by the table while it
// gives ids in that series, and by every dictionary with an entry pointing at one of its keys.
class KeyStore : public QSharedData {
public:
    struct Key {
        QString text;
        uint32_t hash = 0;
    };
    explicit KeyStore(quint64 serial) : serial(serial) {}
    const quint64 serial;
    // A deque, so that a key stays where it is as others are added.
    std::deque<Key> keys;
};

class KeyTable {
public:
    KeyTable();
    KeyTable(const KeyTable &) = delete;
    KeyTable &operator=(const KeyTable &) = delete;

    // Unique among tables and clearings: what a dictionary's ids are from.
    quint64 serial() const { return m_store->serial; }
    // The ids given so far.
    qsizetype size() const { return static_cast<qsizetype>(m_store->keys.size()); }

    // The id of `key`, given on first sight (from 0 up). The QString's text is shared.
    int32_t intern(QStringView key);
    int32_t intern(const QString &key);
    // The same with the key's hash (Dictionary::hashOf()) known.
    int32_t intern(QStringView key, uint32_t hash);
    // Of an id interned; stays where it is until clear(), and in the store after it.
    const QString &text(int32_t id) const { return m_store->keys[static_cast<size_t>(id)].text; }
    uint32_t hash(int32_t id) const { return m_store->keys[static_cast<size_t>(id)].hash; }
    // The store the texts are in.
    KeyStore *store() const { return m_store.data(); }

    // Forgets every key: the ids start again from 0, under a new serial, in a new store.
    void clear();

private:
    template <typename Text> int32_t internText(const Text &key, uint32_t hash);
    void place(int32_t id);

    QExplicitlySharedDataPointer<KeyStore> m_store;
    // Open addressing over the ids, a power of two at least twice their number; -1 for none.
    std::vector<int32_t> m_index;
};

} // namespace zalt
