#pragma once

#include "ZaltEngine/Value.h"

#include <QList>

namespace zalt {

// A plain list of values: the values of the lines evaluated so far ("prev_results").
class ValuesList {
public:
    explicit ValuesList(QList<Value> values = {}) : m_values(std::move(values)) {}

    const QList<Value> &values() const { return m_values; }
    // A new list with `value` appended; this list does not change.
    ValuesList appending(const Value &value) const;

    bool isEqual(const ValuesList &other) const;
    bool operator==(const ValuesList &other) const { return isEqual(other); }

private:
    QList<Value> m_values;
};

} // namespace zalt
