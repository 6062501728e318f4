#include "ZaltEngine/ValuesList.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

ValuesList ValuesList::appending(const Value &value) const
{
    QList<Value> values = m_values;
    values.append(value);
    return ValuesList(std::move(values));
}

bool ValuesList::isEqual(const ValuesList &other) const
{
    if (m_values.size() != other.m_values.size())
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (!(m_values.at(i) == other.m_values.at(i)))
            return false;
    }
    return true;
}

} // namespace zalt
