#pragma once

#include <QHash>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zalt {

// The engine's in-memory cache from K (hashable with qHash) to V.
//
// Bounded: it holds at most `countLimit()` entries and, when full, drops the least recently
// used one (a read or a write counts as a use). Like any cache it may therefore lose an entry
// at any time, and every user treats a miss as normal.
//
// Ageing, for caches whose keys go stale (the texts of lines edited away): with
// maxIdleGenerations() n > 0, the owner calls newGeneration() at the start of every round of
// use (a document run), and the entries not used during the last n rounds are dropped then.
// Off (0) unless set.
//
// While `enabled()` is false it stores and finds nothing; switching it off empties the store.
// The optional persistent mirror, while on, receives every write (a value put, a removal), so
// that a client can save the entries and restore them later with add(); nothing else reads it.
//
// Thread-safe: every operation may be called from any thread.
//
// An entry is one slot: its key, its value, its last use and its neighbours in the order of
// use, found through an open-addressing table of slot numbers. A long document keeps an entry
// per line in some caches, so an entry costs no allocation of its own and no second key.
template <typename K, typename V> class Cache {
public:
    // Enough for the pattern results of a document of a few thousand lines.
    static constexpr qsizetype kDefaultCountLimit = 100000;

    explicit Cache(qsizetype countLimit = kDefaultCountLimit) : m_countLimit(qMax<qsizetype>(1, countLimit))
    {
    }
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;

    qsizetype countLimit() const { return m_countLimit; }
    qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

    bool enabled() const { return m_enabled.load(std::memory_order_relaxed); }
    // Switching off also empties the store (not the mirror); switching on restores nothing.
    void setEnabled(bool enabled)
    {
        std::lock_guard lock(m_mutex);
        m_enabled.store(enabled, std::memory_order_relaxed);
        bumpWritesLocked();
        if (!enabled)
            clearStoreLocked();
    }

    bool persistentCacheEnabled() const
    {
        std::lock_guard lock(m_mutex);
        return m_persistentCacheEnabled;
    }
    QHash<K, V> persistentCache() const
    {
        std::lock_guard lock(m_mutex);
        return m_persistentCache;
    }
    // Starts mirroring writes; entries already in the store are not copied.
    void enablePersistentCache()
    {
        std::lock_guard lock(m_mutex);
        m_persistentCacheEnabled = true;
    }
    // Stops mirroring and empties the mirror.
    void disablePersistentCache()
    {
        std::lock_guard lock(m_mutex);
        m_persistentCacheEnabled = false;
        m_persistentCache.clear();
    }

    int maxIdleGenerations() const
    {
        std::lock_guard lock(m_mutex);
        return m_maxIdleGenerations;
    }
    void setMaxIdleGenerations(int generations)
    {
        std::lock_guard lock(m_mutex);
        m_maxIdleGenerations = qMax(0, generations);
    }
    // Starts a new round of use; with ageing on, drops the entries idle for the last
    // maxIdleGenerations() rounds.
    void newGeneration()
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        if (m_maxIdleGenerations <= 0)
            return;
        // Least recently used last, so the idle entries form the tail of the order.
        while (m_oldest != kNone &&
               m_generation - m_slots[m_oldest].generation > quint32(m_maxIdleGenerations)) {
            removeSlotLocked(m_oldest);
        }
    }

    // The value under `key`; empty when disabled, never stored, evicted or removed.
    std::optional<V> get(const K &key) const
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return std::nullopt;
        const qint32 found = findLocked(key, hashOf(key));
        if (found == kNone)
            return std::nullopt;
        const qint32 slot = m_buckets[static_cast<size_t>(found)];
        makeNewestLocked(slot);
        m_slots[slot].generation = m_generation;
        return m_slots[slot].value;
    }

    // What `read` returns for the value under `key`, read in place (a use, as with get()); a
    // default-made result when there is none. `read` runs under the cache's lock: it must not
    // call the cache.
    template <typename Read>
    auto read(const K &key, Read &&read) const -> decltype(read(std::declval<const V &>()))
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return {};
        const qint32 found = findLocked(key, hashOf(key));
        if (found == kNone)
            return {};
        const qint32 slot = m_buckets[static_cast<size_t>(found)];
        makeNewestLocked(slot);
        m_slots[slot].generation = m_generation;
        return read(std::as_const(m_slots[slot].value));
    }

    // Puts `value` under `key`, replacing any entry (and mirrors it). Ignored while disabled.
    void set(const K &key, V value)
    {
        update(key, [&](const V *) { return std::move(value); });
    }

    // set() of `make(older)`, where `older` is the value under `key` or nullptr, with one look-up.
    // `make` runs under the cache's lock: it must not call the cache.
    template <typename Make> void update(const K &key, Make &&make)
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return;
        bumpWritesLocked();
        const quint32 hash = hashOf(key);
        const qint32 found = findLocked(key, hash);
        qint32 slot;
        if (found != kNone) {
            slot = m_buckets[static_cast<size_t>(found)];
            m_slots[slot].value = make(static_cast<const V *>(&m_slots[slot].value));
            makeNewestLocked(slot);
        } else {
            slot = addSlotLocked(key, make(static_cast<const V *>(nullptr)), hash);
        }
        m_slots[slot].generation = m_generation;
        if (m_persistentCacheEnabled)
            m_persistentCache.insert(key, m_slots[slot].value);
        if (found == kNone) {
            while (m_count > m_countLimit)
                removeSlotLocked(m_oldest);
        }
    }

    // Room for `more` entries besides those held (up to the limit), so that a caller about to
    // add many rebuilds the table of slot numbers once, now, rather than at every doubling.
    void reserve(qsizetype more)
    {
        std::lock_guard lock(m_mutex);
        const qsizetype wanted = std::min(m_count + std::max<qsizetype>(more, 0), m_countLimit);
        size_t size = std::max<size_t>(16, m_buckets.size());
        while (static_cast<qsizetype>(size) * 3 < wanted * 4)
            size *= 2;
        if (size == m_buckets.size())
            return;
        rebuildLocked(size);
    }

    // Setting "none": removes the entry (and from the mirror). Ignored while disabled.
    void remove(const K &key)
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return;
        bumpWritesLocked();
        const qint32 found = findLocked(key, hashOf(key));
        if (found != kNone)
            removeSlotLocked(m_buckets[static_cast<size_t>(found)]);
        if (m_persistentCacheEnabled)
            m_persistentCache.remove(key);
    }

    // Puts `value` under `key` unless an entry is there (which then counts as used): for a value
    // that follows from the key alone, which any caller would put alike. Not a write (see
    // writes()). Ignored while disabled.
    void fill(const K &key, V value)
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return;
        const quint32 hash = hashOf(key);
        const qint32 found = findLocked(key, hash);
        if (found != kNone) {
            const qint32 slot = m_buckets[static_cast<size_t>(found)];
            makeNewestLocked(slot);
            m_slots[slot].generation = m_generation;
            return;
        }
        const qint32 slot = addSlotLocked(key, std::move(value), hash);
        m_slots[slot].generation = m_generation;
        if (m_persistentCacheEnabled)
            m_persistentCache.insert(key, m_slots[slot].value);
        while (m_count > m_countLimit)
            removeSlotLocked(m_oldest);
    }

    void set(const K &key, std::optional<V> value)
    {
        if (value)
            set(key, std::move(*value));
        else
            remove(key);
    }

    bool hasEntry(const K &key) const
    {
        return read(key, [](const V &) { return true; });
    }

    // Changes whenever a value is put with set() or taken out by a caller (a removal, a clearing,
    // a switch on or off). Entries that fill() adds, and those dropped for room or age, leave it
    // alone: what a client read or filled under a key while this reads the same is still what
    // the key would give.
    quint64 writes() const { return m_writes.load(std::memory_order_acquire); }

    // Changes whenever the store is emptied at once (a clearing, a switch off): a client that
    // keeps results alongside the cache drops them when it reads another count.
    quint64 clears() const { return m_clears.load(std::memory_order_acquire); }

    // set() for every pair.
    void add(const QHash<K, V> &data)
    {
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            set(it.key(), it.value());
    }

    // Both empty the store; the mirror keeps its entries.
    void clearCache()
    {
        std::lock_guard lock(m_mutex);
        clearStoreLocked();
    }
    void clear() { clearCache(); }

private:
    static constexpr qint32 kNone = -1;

    struct Slot {
        K key;
        V value;
        quint32 generation = 0; // of the last use
        quint32 hash = 0;
        // Toward the most and the least recently used; `older` links the free slots.
        qint32 newer = kNone;
        qint32 older = kNone;
    };

    static quint32 hashOf(const K &key) { return static_cast<quint32>(qHash(key, QHashSeed::globalSeed())); }
    size_t mask() const { return m_buckets.size() - 1; }

    // The bucket holding `key`'s slot, or kNone.
    qint32 findLocked(const K &key, quint32 hash) const
    {
        if (m_count == 0)
            return kNone;
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            const qint32 slot = m_buckets[at];
            if (slot == kNone)
                return kNone;
            const Slot &s = m_slots[slot];
            if (s.hash == hash && s.key == key)
                return static_cast<qint32>(at);
        }
    }

    void placeLocked(qint32 slot)
    {
        size_t at = m_slots[slot].hash & mask();
        while (m_buckets[at] != kNone)
            at = (at + 1) & mask();
        m_buckets[at] = slot;
    }

    qint32 addSlotLocked(const K &key, V &&value, quint32 hash)
    {
        // At most three quarters of the buckets in use, so that probes stay short.
        if ((m_count + 1) * 4 > static_cast<qsizetype>(m_buckets.size()) * 3)
            rebuildLocked(std::max<size_t>(16, m_buckets.size() * 2));
        qint32 slot = m_free;
        if (slot != kNone) {
            m_free = m_slots[slot].older;
            m_slots[slot].key = key;
            m_slots[slot].value = std::move(value);
        } else {
            slot = static_cast<qint32>(m_slots.size());
            m_slots.push_back(Slot{key, std::move(value)});
        }
        m_slots[slot].hash = hash;
        m_slots[slot].newer = kNone;
        m_slots[slot].older = kNone;
        linkNewestLocked(slot);
        placeLocked(slot);
        ++m_count;
        return slot;
    }

    void rebuildLocked(size_t size)
    {
        m_buckets.assign(size, kNone);
        for (qint32 live = m_newest; live != kNone; live = m_slots[live].older)
            placeLocked(live);
    }

    void removeSlotLocked(qint32 slot)
    {
        // Linear probing without markers: the entries after the emptied bucket that would no
        // longer be reached from their home bucket move back into it.
        size_t hole = static_cast<size_t>(findLocked(m_slots[slot].key, m_slots[slot].hash));
        for (size_t at = (hole + 1) & mask(); m_buckets[at] != kNone; at = (at + 1) & mask()) {
            const size_t home = m_slots[m_buckets[at]].hash & mask();
            const bool reachable = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (!reachable) {
                m_buckets[hole] = m_buckets[at];
                hole = at;
            }
        }
        m_buckets[hole] = kNone;
        unlinkLocked(slot);
        Slot &s = m_slots[slot];
        s.key = K();
        s.value = V();
        s.older = m_free;
        m_free = slot;
        --m_count;
    }

    void unlinkLocked(qint32 slot) const
    {
        Slot &s = m_slots[slot];
        (s.newer == kNone ? m_newest : m_slots[s.newer].older) = s.older;
        (s.older == kNone ? m_oldest : m_slots[s.older].newer) = s.newer;
        s.newer = kNone;
        s.older = kNone;
    }

    void linkNewestLocked(qint32 slot) const
    {
        Slot &s = m_slots[slot];
        s.older = m_newest;
        s.newer = kNone;
        (m_newest == kNone ? m_oldest : m_slots[m_newest].newer) = slot;
        m_newest = slot;
    }

    void makeNewestLocked(qint32 slot) const
    {
        if (slot == m_newest)
            return;
        unlinkLocked(slot);
        linkNewestLocked(slot);
    }

    void bumpWritesLocked()
    {
        m_writes.store(m_writes.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    void clearStoreLocked()
    {
        bumpWritesLocked();
        m_clears.store(m_clears.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        m_slots.clear();
        m_buckets.clear();
        m_newest = kNone;
        m_oldest = kNone;
        m_free = kNone;
        m_count = 0;
    }

    const qsizetype m_countLimit;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_enabled{true};
    std::atomic<quint64> m_writes{0};
    std::atomic<quint64> m_clears{0};
    // Reads reorder the entries by use, hence mutable. A deque, so that growing moves no slot.
    mutable std::deque<Slot> m_slots;
    std::vector<qint32> m_buckets; // slot numbers; a power of two of them, or none
    mutable qint32 m_newest = kNone;
    mutable qint32 m_oldest = kNone;
    qint32 m_free = kNone;
    qsizetype m_count = 0;
    bool m_persistentCacheEnabled = false;
    QHash<K, V> m_persistentCache;
    int m_maxIdleGenerations = 0;
    quint32 m_generation = 0;
};

} // namespace zalt
