#include "ZaltEngine/ValuesList.h"

#include "ZaltEngine/IsEquatable.h"

#include <utility>

namespace zalt {

ValuesList::ValuesList(const QList<Value> &values) : m_count(values.size())
{
    if (values.isEmpty())
        return;
    m_store = std::make_shared<Store>();
    m_store->values.assign(values.begin(), values.end());
}

Value ValuesList::at(qsizetype index) const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->values[static_cast<size_t>(index)];
}

QList<Value> ValuesList::values() const
{
    if (!m_store)
        return {};
    std::lock_guard lock(m_store->mutex);
    return QList<Value>(m_store->values.begin(), m_store->values.begin() + m_count);
}

ValuesList ValuesList::appending(const Value &value) const
{
    if (m_store) {
        std::lock_guard lock(m_store->mutex);
        // Nobody has appended past this list yet: extend the shared store in place; lists
        // that share it keep seeing only their own first `count` values.
        if (static_cast<qsizetype>(m_store->values.size()) == m_count) {
            m_store->values.push_back(value);
            return ValuesList(m_store, m_count + 1);
        }
    }
    auto store = std::make_shared<Store>();
    store->values.reserve(static_cast<size_t>(m_count) + 1);
    if (m_store) {
        std::lock_guard lock(m_store->mutex);
        store->values.assign(m_store->values.begin(), m_store->values.begin() + m_count);
    }
    store->values.push_back(value);
    return ValuesList(std::move(store), m_count + 1);
}

ValuesList ValuesList::appending(const ValuesList &other, qsizetype first, qsizetype last) const
{
    if (first >= last)
        return *this;
    const qsizetype added = last - first;
    const auto range = [&] {
        const auto from = other.m_store->values.begin();
        return std::pair(from + first, from + last);
    };
    if (m_store == other.m_store) {
        std::lock_guard lock(m_store->mutex);
        std::vector<Value> &values = m_store->values;
        if (static_cast<qsizetype>(values.size()) == m_count) {
            // Its own values: room first, so that reading them survives the growth.
            values.reserve(values.size() + static_cast<size_t>(added));
            for (qsizetype i = first; i < last; ++i)
                values.push_back(values[static_cast<size_t>(i)]);
            return ValuesList(m_store, m_count + added);
        }
        auto store = std::make_shared<Store>();
        store->values.reserve(static_cast<size_t>(m_count + added));
        store->values.assign(values.begin(), values.begin() + m_count);
        const auto [from, to] = range();
        store->values.insert(store->values.end(), from, to);
        return ValuesList(std::move(store), m_count + added);
    }
    auto store = std::make_shared<Store>();
    if (m_store) {
        std::scoped_lock lock(m_store->mutex, other.m_store->mutex);
        const auto [from, to] = range();
        // Nobody has appended past this list yet: extend the shared store in place.
        if (static_cast<qsizetype>(m_store->values.size()) == m_count) {
            m_store->values.insert(m_store->values.end(), from, to);
            return ValuesList(m_store, m_count + added);
        }
        store->values.reserve(static_cast<size_t>(m_count + added));
        store->values.assign(m_store->values.begin(), m_store->values.begin() + m_count);
        store->values.insert(store->values.end(), from, to);
    } else {
        std::lock_guard lock(other.m_store->mutex);
        const auto [from, to] = range();
        store->values.assign(from, to);
    }
    return ValuesList(std::move(store), m_count + added);
}

bool ValuesList::isEqual(const ValuesList &other) const
{
    if (m_count != other.m_count)
        return false;
    if (m_store == other.m_store)
        return true;
    const QList<Value> mine = values();
    const QList<Value> theirs = other.values();
    for (qsizetype i = 0; i < m_count; ++i) {
        if (!(mine.at(i) == theirs.at(i)))
            return false;
    }
    return true;
}

} // namespace zalt
