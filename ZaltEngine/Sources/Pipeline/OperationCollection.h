#pragma once

#include "Operation.h"
#include "SortedList.h"

#include <QHash>

#include <memory>
#include <vector>

namespace zalt {

// For each operator identifier, its candidate operations in order. Filled during set-up.
class OperationCollection {
public:
    void add(std::shared_ptr<Operation> operation, const QString &id, qint64 order)
    {
        SortedList<std::shared_ptr<Operation>> &list = m_operations[id];
        list.add(std::move(operation), order);
        m_sorted.insert(id, list.itemsSorted());
    }
    // The candidates by ascending order (ties in order of addition); empty when none.
    const std::vector<std::shared_ptr<Operation>> &operations(const QString &id) const
    {
        static const std::vector<std::shared_ptr<Operation>> none;
        const auto found = m_sorted.constFind(id);
        return found == m_sorted.cend() ? none : found.value();
    }

private:
    QHash<QString, SortedList<std::shared_ptr<Operation>>> m_operations;
    // The sorted candidates, kept because every operator application reads them.
    QHash<QString, std::vector<std::shared_ptr<Operation>>> m_sorted;
};

} // namespace zalt
