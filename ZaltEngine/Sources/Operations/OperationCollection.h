#pragma once

#include "Operation.h"
#include "SortedList.h"

#include <QHash>
#include <QString>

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
        m_sorted[id] = list.itemsSorted();
    }
    // The candidates by ascending order (ties in order of addition); empty when none.
    const std::vector<Operation *> &operations(const QString &id) const
    {
        static const std::vector<Operation *> none;
        const auto found = m_sorted.find(id);
        return found == m_sorted.cend() ? none : found->second;
    }

private:
    std::unordered_map<QString, SortedList<std::unique_ptr<Operation>>> m_operations;
    // The sorted candidates, kept because every operator application reads them.
    std::unordered_map<QString, std::vector<Operation *>> m_sorted;
};

} // namespace zalt
