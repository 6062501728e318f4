#pragma once

#include "ZaltEngine/Value.h"

#include <QList>

#include <memory>
#include <mutex>
#include <vector>

namespace zalt {

// A plain list of values: the values of the lines evaluated so far ("prev_results").
// Immutable as seen by its holders. appending() grows the list one line at a time; lists
// made by appending share one append-only store, so a document of n lines costs O(n), not
// O(n²). A store holds its values in blocks of a fixed size, and a full block is shared by
// every store made from it: a list that goes on from a shorter one of another store (an edit
// in a long document) copies a block at most. Safe to read and append from any thread.
class ValuesList {
public:
    ValuesList() = default;
    explicit ValuesList(const QList<Value> &values);

    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // 0 <= index < count().
    Value at(qsizetype index) const;
    // A copy of the values, in order.
    QList<Value> values() const;
    // A new list with `value` appended; this list does not change.
    ValuesList appending(const Value &value) const;
    // The same with `other`'s values from `first` up to `last` (0 <= first <= last <=
    // other.count()) appended, in order.
    ValuesList appending(const ValuesList &other, qsizetype first, qsizetype last) const;
    // This list's first `count` values (0 <= count <= count()), read from its store: no copy.
    ValuesList first(qsizetype count) const { return count > 0 ? ValuesList(m_store, count) : ValuesList(); }

    // Whether both read one store: then their first min(count(), other.count()) values are
    // the same values, and stay so.
    bool sharesStoreWith(const ValuesList &other) const { return m_store && m_store == other.m_store; }

    bool isEqual(const ValuesList &other) const;
    bool operator==(const ValuesList &other) const { return isEqual(other); }

private:
    static constexpr qsizetype kBlock = 256;
    // Up to kBlock values; a full block never changes.
    struct Block {
        std::vector<Value> values;
    };
    struct Store {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Block>> blocks;
        qsizetype size = 0;
        const Value &at(qsizetype index) const
        {
            return blocks[static_cast<size_t>(index / kBlock)]->values[static_cast<size_t>(index % kBlock)];
        }
        void push(const Value &value);
        // A store of its own with the first `count` values of `from`: full blocks shared.
        static std::shared_ptr<Store> copyOf(const Store &from, qsizetype count, qsizetype room);
    };
    ValuesList(std::shared_ptr<Store> store, qsizetype count) : m_store(std::move(store)), m_count(count) {}

    std::shared_ptr<Store> m_store;
    qsizetype m_count = 0;
};

} // namespace zalt
