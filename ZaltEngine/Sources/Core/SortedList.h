#pragma once

#include "ZaltEngine/StringUtilities.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zalt {

// How readers see an item: a copy, or the object itself for an item the list owns alone.
template <typename T> struct SortedListItem {
    using View = T;
    static const T &view(const T &item) { return item; }
};
template <typename U> struct SortedListItem<std::unique_ptr<U>> {
    using View = U *;
    static U *view(const std::unique_ptr<U> &item) { return item.get(); }
};

// One registration: an item with its sort key and an optional name.
template <typename T> struct SortedListEntry {
    std::optional<QString> name;
    qint64 order = 0;
    T item;
};

// The engine's ordered registry (extractors, evaluators, formatters, the candidate operations
// of an operator). Entries keep their insertion order; readers take them either in that order
// or stably sorted by `order` (smaller first, ties in insertion order). Nothing is ever removed
// or de-duplicated. A list of unique_ptr owns its items and hands out plain pointers to them.
//
// No lock: the owner fills it during set-up and reads it from one thread at a time.
template <typename T> class SortedList {
public:
    using View = typename SortedListItem<T>::View;

    SortedList() = default;

    const std::vector<SortedListEntry<T>> &entries() const { return m_entries; }

    // Appends an entry; the same item or name may be added any number of times.
    void add(T item, qint64 order, std::optional<QString> name = std::nullopt)
    {
        m_entries.push_back({std::move(name), order, std::move(item)});
    }

    // Whether some entry carries `name` (canonical equivalence); unnamed entries never match.
    bool has(const QString &name) const
    {
        const QString wanted = canonicalForm(name);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const SortedListEntry<T> &entry) {
            return entry.name && canonicalForm(*entry.name) == wanted;
        });
    }

    // The items by ascending order, stably; the entries themselves stay as they are.
    std::vector<View> itemsSorted() const
    {
        std::vector<const SortedListEntry<T> *> sorted;
        sorted.reserve(m_entries.size());
        for (const SortedListEntry<T> &entry : m_entries)
            sorted.push_back(&entry);
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const SortedListEntry<T> *a, const SortedListEntry<T> *b) { return a->order < b->order; });
        std::vector<View> items;
        items.reserve(sorted.size());
        for (const SortedListEntry<T> *entry : sorted)
            items.push_back(SortedListItem<T>::view(entry->item));
        return items;
    }

    // The items in insertion order.
    std::vector<View> itemsUnsorted() const
    {
        std::vector<View> items;
        items.reserve(m_entries.size());
        for (const SortedListEntry<T> &entry : m_entries)
            items.push_back(SortedListItem<T>::view(entry.item));
        return items;
    }

private:
    std::vector<SortedListEntry<T>> m_entries;
};

} // namespace zalt
