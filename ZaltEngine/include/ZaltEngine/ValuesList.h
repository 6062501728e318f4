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
// O(n²). A store holds its values as pieces of blocks: a block is only ever appended to, by
// the store that made it, and any store may hold any stretch of it. A list that goes on from
// a shorter one of another store, or takes a stretch of another list (an edit in a long
// document, whose lines below it moved), copies no values, only a piece per block. Safe to
// read and append from any thread.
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
    // Up to kBlock values.
    struct Block {
        std::vector<Value> values;
    };
    // Values [offset, offset + count) of a block.
    struct Piece {
        std::shared_ptr<Block> block;
        qsizetype offset = 0;
        qsizetype count = 0;
    };
    struct Store {
        mutable std::mutex mutex;
        std::vector<Piece> pieces;
        // Where each piece starts in the store.
        std::vector<qsizetype> starts;
        qsizetype size = 0;
        // Whether the last piece is of a block this store made, which it may append to.
        bool ownsLast = false;

        const Value &at(qsizetype index) const;
        void push(const Value &value);
        // Appends the values [first, last) of `from` (which may be this store) as pieces of its blocks.
        void append(const Store &from, qsizetype first, qsizetype last);
        // A store of its own with the first `count` values of `from`: the same pieces.
        static std::shared_ptr<Store> copyOf(const Store &from, qsizetype count, qsizetype room);

    private:
        void addPiece(Piece piece);
        // Once the pieces are many more than whole blocks would be, the values go into whole
        // blocks of the store's own.
        void compactIfScattered();
    };
    ValuesList(std::shared_ptr<Store> store, qsizetype count) : m_store(std::move(store)), m_count(count) {}

    std::shared_ptr<Store> m_store;
    qsizetype m_count = 0;
};

} // namespace zalt
