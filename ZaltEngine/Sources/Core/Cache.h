#pragma once

#include "ClassWrapper.h"

#include <QHash>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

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
        return m_index.size();
    }

    bool enabled() const { return m_enabled.load(std::memory_order_relaxed); }
    // Switching off also empties the store (not the mirror); switching on restores nothing.
    void setEnabled(bool enabled)
    {
        std::lock_guard lock(m_mutex);
        m_enabled.store(enabled, std::memory_order_relaxed);
        bumpVersionLocked();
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
        while (!m_order.empty() && m_generation - m_order.back().generation > quint64(m_maxIdleGenerations)) {
            m_index.remove(m_order.back().key);
            m_order.pop_back();
            bumpVersionLocked();
        }
    }

    // The value under `key`; empty when disabled, never stored, evicted or removed.
    std::optional<V> get(const K &key) const
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return std::nullopt;
        const auto found = m_index.constFind(key);
        if (found == m_index.cend())
            return std::nullopt;
        m_order.splice(m_order.begin(), m_order, found.value());
        found.value()->generation = m_generation;
        return found.value()->box.value();
    }

    // Puts `value` under `key`, replacing any entry (and mirrors it). Ignored while disabled.
    void set(const K &key, V value)
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return;
        bumpVersionLocked();
        // One hash of the key: operator[] finds the entry or makes an empty slot for it.
        const qsizetype before = m_index.size();
        typename std::list<Node>::iterator &slot = m_index[key];
        const bool added = m_index.size() != before;
        // A box never changes: a replaced value gets a new node.
        if (!added)
            m_order.erase(slot);
        m_order.push_front(Node{key, ClassWrapper<V>(std::move(value)), m_generation});
        slot = m_order.begin();
        const V &stored = m_order.front().box.value();
        if (m_persistentCacheEnabled)
            m_persistentCache.insert(key, stored);
        if (added) {
            while (m_index.size() > m_countLimit) {
                m_index.remove(m_order.back().key);
                m_order.pop_back();
            }
        }
    }

    // Setting "none": removes the entry (and from the mirror). Ignored while disabled.
    void remove(const K &key)
    {
        std::lock_guard lock(m_mutex);
        if (!m_enabled.load(std::memory_order_relaxed))
            return;
        bumpVersionLocked();
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_order.erase(found.value());
            m_index.erase(found);
        }
        if (m_persistentCacheEnabled)
            m_persistentCache.remove(key);
    }

    void set(const K &key, std::optional<V> value)
    {
        if (value)
            set(key, std::move(*value));
        else
            remove(key);
    }

    bool hasEntry(const K &key) const { return get(key).has_value(); }

    // Changes whenever the store's contents may have changed (a value put, a removal, an
    // eviction, a clearing, a switch on or off); equal readings mean the same contents, so a
    // client may keep what it read in between. Reads and reordering leave it alone.
    quint64 version() const { return m_version.load(std::memory_order_acquire); }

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
    // The box lives in its node: values are implicitly shared or small, so copying one out
    // under the lock costs less than allocating a shared box for every entry would.
    struct Node {
        K key;
        ClassWrapper<V> box;
        quint64 generation; // of the last use
    };

    void bumpVersionLocked()
    {
        m_version.store(m_version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    void clearStoreLocked()
    {
        bumpVersionLocked();
        m_clears.store(m_clears.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        m_index.clear();
        m_order.clear();
    }

    const qsizetype m_countLimit;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_enabled{true};
    std::atomic<quint64> m_version{0};
    std::atomic<quint64> m_clears{0};
    // Most recently used first; reads reorder it, hence mutable.
    mutable std::list<Node> m_order;
    QHash<K, typename std::list<Node>::iterator> m_index;
    bool m_persistentCacheEnabled = false;
    QHash<K, V> m_persistentCache;
    int m_maxIdleGenerations = 0;
    quint64 m_generation = 0;
};

} // namespace zalt
