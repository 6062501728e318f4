#pragma once

#include "Core/SortedList.h"
#include "Operations/Operation.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zalt {

// For each operator identifier, its candidate operations in order, owned by the collection.
// Filled during set-up.
class OperationCollection {
public:
    void add(std::unique_ptr<Operation> operation, const QString &id, qint64 order)
    {
        SortedList<std::unique_ptr<Operation>> &list = m_operations[id];
        list.add(std::move(operation), order);
        std::vector<Operation *> &sorted = m_sorted[id];
        sorted = list.itemsSorted();
        // A map's entries stay where they are as it grows: the table may point at them.
        if (id.size() == 1 && static_cast<size_t>(id.front().unicode()) < m_asciiSorted.size())
            m_asciiSorted[id.front().unicode()] = &sorted;
    }
    // The candidates by ascending order (ties in order of addition); empty when none.
    const std::vector<Operation *> &operations(const QString &id) const
    {
        static const std::vector<Operation *> none;
        if (id.size() == 1 && static_cast<size_t>(id.front().unicode()) < m_asciiSorted.size()) {
            const std::vector<Operation *> *sorted = m_asciiSorted[id.front().unicode()];
            return sorted ? *sorted : none;
        }
        const auto found = m_sorted.find(id);
        return found == m_sorted.cend() ? none : found->second;
    }

private:
    std::unordered_map<QString, SortedList<std::unique_ptr<Operation>>> m_operations;
    // The sorted candidates, kept because every operator application reads them.
    std::unordered_map<QString, std::vector<Operation *>> m_sorted;
    // The candidates of the one-character ASCII identifiers (most operators), found without
    // hashing the identifier.
    std::array<const std::vector<Operation *> *, 128> m_asciiSorted{};
};

} // namespace zalt
