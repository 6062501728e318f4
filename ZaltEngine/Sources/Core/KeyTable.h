#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

namespace zalt {

// Ids for keys, so that what records a key often (a line's dependencies, a dozen per line) hashes
// its text once, and what reads the keys again (the result cache, the kept document) compares
// ids. A key's text is kept once and shared by every dictionary entry under it. Cleared, the
// table starts a new series of ids, and dictionaries holding ids of an earlier one are read by
// their keys' texts again.
//
// Used by one thread at a time: the calculator's, under the engine-wide lock.
class KeyTable {
public:
    KeyTable();
    KeyTable(const KeyTable &) = delete;
    KeyTable &operator=(const KeyTable &) = delete;

    // Unique among tables and clearings: what a dictionary's ids are from.
    quint64 serial() const { return m_serial; }
    // The ids given so far.
    qsizetype size() const { return static_cast<qsizetype>(m_keys.size()); }

    // The id of `key`, given on first sight (from 0 up). The QString's text is shared.
    int32_t intern(QStringView key);
    int32_t intern(const QString &key);
    // The same with the key's hash (Dictionary::hashOf()) known.
    int32_t intern(QStringView key, uint32_t hash);
    // Of an id interned; stays where it is until clear().
    const QString &text(int32_t id) const { return m_keys[static_cast<size_t>(id)].text; }
    uint32_t hash(int32_t id) const { return m_keys[static_cast<size_t>(id)].hash; }

    // Forgets every key: the ids start again from 0, under a new serial.
    void clear();

private:
    struct Key {
        QString text;
        uint32_t hash = 0;
    };
    template <typename Text> int32_t internText(const Text &key, uint32_t hash);
    void place(int32_t id);

    quint64 m_serial;
    // By id; a deque, so that a key stays where it is as others are added.
    std::deque<Key> m_keys;
    // Open addressing over the ids, a power of two at least twice their number; -1 for none.
    std::vector<int32_t> m_index;
};

} // namespace zalt
