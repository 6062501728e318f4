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
        m_operations[id].add(std::move(operation), order);
    }
    // The candidates by ascending order (ties in order of addition); empty when none.
    std::vector<std::shared_ptr<Operation>> operations(const QString &id) const
    {
        const auto found = m_operations.constFind(id);
        return found == m_operations.cend() ? std::vector<std::shared_ptr<Operation>>() : found->itemsSorted();
    }

private:
    QHash<QString, SortedList<std::shared_ptr<Operation>>> m_operations;
};

} // namespace zalt
