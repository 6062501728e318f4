#include "ZaltEngine/ValuesList.h"

#include "ZaltEngine/IsEquatable.h"

#include <utility>

namespace zalt {

void ValuesList::Store::push(const Value &value)
{
    if (size % kBlock == 0) {
        blocks.push_back(std::make_shared<Block>());
        blocks.back()->values.reserve(static_cast<size_t>(kBlock));
    }
    blocks.back()->values.push_back(value);
    ++size;
}

std::shared_ptr<ValuesList::Store> ValuesList::Store::copyOf(const Store &from, qsizetype count,
                                                             qsizetype room)
{
    auto store = std::make_shared<Store>();
    store->blocks.reserve(static_cast<size_t>((count + room) / kBlock + 1));
    const qsizetype full = count / kBlock;
    store->blocks.assign(from.blocks.begin(), from.blocks.begin() + full);
    store->size = full * kBlock;
    for (qsizetype i = store->size; i < count; ++i)
        store->push(from.at(i));
    return store;
}

ValuesList::ValuesList(const QList<Value> &values) : m_count(values.size())
{
    if (values.isEmpty())
        return;
    m_store = std::make_shared<Store>();
    for (const Value &value : values)
        m_store->push(value);
}

Value ValuesList::at(qsizetype index) const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->at(index);
}

QList<Value> ValuesList::values() const
{
    if (!m_store)
        return {};
    QList<Value> values;
    values.reserve(m_count);
    std::lock_guard lock(m_store->mutex);
    for (qsizetype i = 0; i < m_count; ++i)
        values.append(m_store->at(i));
    return values;
}

ValuesList ValuesList::appending(const Value &value) const
{
    if (m_store) {
        std::lock_guard lock(m_store->mutex);
        // Nobody has appended past this list yet: extend the shared store in place; lists
        // that share it keep seeing only their own first `count` values.
        if (m_store->size == m_count) {
            m_store->push(value);
            return ValuesList(m_store, m_count + 1);
        }
        std::shared_ptr<Store> store = Store::copyOf(*m_store, m_count, 1);
        store->push(value);
        return ValuesList(std::move(store), m_count + 1);
    }
    auto store = std::make_shared<Store>();
    store->push(value);
    return ValuesList(std::move(store), 1);
}

ValuesList ValuesList::appending(const ValuesList &other, qsizetype first, qsizetype last) const
{
    if (first >= last)
        return *this;
    const qsizetype added = last - first;
    // Appends other's values to `store` (which has `count` values): whole blocks where both
    // stand at the start of one and the other's is full.
    const auto append = [&](Store &store, const Store &from) {
        for (qsizetype i = first; i < last;) {
            if (store.size % kBlock == 0 && i % kBlock == 0 && i + kBlock <= from.size) {
                const std::shared_ptr<Block> block = from.blocks[static_cast<size_t>(i / kBlock)];
                if (i + kBlock <= last) {
                    store.blocks.push_back(block);
                    store.size += kBlock;
                    i += kBlock;
                    continue;
                }
            }
            // A value of the store itself is copied before the store grows.
            const Value value = from.at(i);
            store.push(value);
            ++i;
        }
    };
    if (m_store && m_store == other.m_store) {
        std::lock_guard lock(m_store->mutex);
        if (m_store->size == m_count) {
            append(*m_store, *m_store);
            return ValuesList(m_store, m_count + added);
        }
        std::shared_ptr<Store> store = Store::copyOf(*m_store, m_count, added);
        append(*store, *m_store);
        return ValuesList(std::move(store), m_count + added);
    }
    if (m_store) {
        std::scoped_lock lock(m_store->mutex, other.m_store->mutex);
        // Nobody has appended past this list yet: extend the shared store in place.
        if (m_store->size == m_count) {
            append(*m_store, *other.m_store);
            return ValuesList(m_store, m_count + added);
        }
        std::shared_ptr<Store> store = Store::copyOf(*m_store, m_count, added);
        append(*store, *other.m_store);
        return ValuesList(std::move(store), m_count + added);
    }
    auto store = std::make_shared<Store>();
    std::lock_guard lock(other.m_store->mutex);
    append(*store, *other.m_store);
    return ValuesList(std::move(store), added);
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
