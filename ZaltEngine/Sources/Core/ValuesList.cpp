/*
 * Keeps an append-only list of Values whose copies share one Store: a Store is a run of pieces,
 * each a slice (offset, count) of a shared block of at most kBlock values, and `starts` holds each
 * piece's first index so a lookup is a binary search. A ValuesList is a store plus its own count,
 * so it sees only the store's first m_count values. Appending extends the shared store in place
 * while the store's size still equals the list's count; otherwise the list's pieces are copied
 * into a new store that shares the same blocks. Each store's mutex guards every read and append,
 * and compactIfScattered rebuilds a store whose pieces have grown too many.
 */
#include "ZaltEngine/ValuesList.h"

#include "ZaltEngine/IsEquatable.h"

#include <algorithm>
#include <utility>

namespace zalt {

const Value &ValuesList::Store::at(qsizetype index) const
{
    // upper_bound finds the first start greater than `index`, and one before it is the piece that
    // holds it: with starts {0, 5, 9} and index 6 this gives piece 1 and block slot offset + 1.
    // `index` must lie in [0, size).
    const size_t piece =
        static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
    const Piece &p = pieces[piece];
    return p.block->values[static_cast<size_t>(p.offset + index - starts[piece])];
}

void ValuesList::Store::addPiece(Piece piece)
{
    // The start is the size before the piece is added, so `starts` stays ascending with starts[i]
    // + pieces[i].count == starts[i + 1].
    starts.push_back(size);
    size += piece.count;
    pieces.push_back(std::move(piece));
}

void ValuesList::Store::push(const Value &value)
{
    // ownsLast is set only after a push made the last block; after append the last piece points
    // into another store's block and is never written to.
    if (ownsLast) {
        Piece &last = pieces.back();
        std::vector<Value> &values = last.block->values;
        // Room is reserved in every block made: appending moves none of the values others read.
        if (static_cast<qsizetype>(values.size()) == last.offset + last.count &&
            static_cast<qsizetype>(values.size()) < kBlock) {
            values.push_back(value);
            ++last.count;
            ++size;
            return;
        }
    }
    // No room at the end of an owned block: a new block with room for kBlock values starts a new
    // piece.
    auto block = std::make_shared<Block>();
    block->values.reserve(static_cast<size_t>(kBlock));
    block->values.push_back(value);
    addPiece({std::move(block), 0, 1});
    ownsLast = true;
}

void ValuesList::Store::append(const Store &from, qsizetype first, qsizetype last)
{
    // An empty or reversed range adds nothing and leaves ownsLast as it was.
    if (first >= last)
        return;
    // Gathered first: `from` may be this store.
    std::vector<Piece> taken;
    size_t piece = static_cast<size_t>(std::upper_bound(from.starts.begin(), from.starts.end(), first) -
                                       from.starts.begin()) -
                   1;
    // Walks from the piece holding `first`, clipping the last one at `last`: with pieces of 4 and
    // 4 values and range [2, 6), it takes offset + 2 for 2 values, then offset 0 for 2 values.
    for (qsizetype position = first; position < last; ++piece) {
        const Piece &p = from.pieces[piece];
        const qsizetype start = from.starts[piece];
        const qsizetype count = std::min(last, start + p.count) - position;
        taken.push_back({p.block, p.offset + position - start, count});
        position += count;
    }
    for (Piece &p : taken)
        addPiece(std::move(p));
    // The last piece now shares a block with `from`, so the next push must start a block of its
    // own.
    ownsLast = false;
    compactIfScattered();
}

void ValuesList::Store::compactIfScattered()
{
    // Pieces allowed grow with the number of full blocks: a store of fewer than kBlock values
    // keeps up to 16 pieces.
    if (static_cast<qsizetype>(pieces.size()) <= 2 * (size / kBlock) + 16)
        return;
    // Pushing every value again in order keeps each index's value unchanged for lists sharing this
    // store, while the new pieces fill whole owned blocks.
    std::vector<Piece> scattered = std::move(pieces);
    pieces.clear();
    starts.clear();
    size = 0;
    ownsLast = false;
    for (const Piece &p : scattered) {
        for (qsizetype i = 0; i < p.count; ++i)
            push(p.block->values[static_cast<size_t>(p.offset + i)]);
    }
}

std::shared_ptr<ValuesList::Store> ValuesList::Store::copyOf(const Store &from, qsizetype count,
                                                             qsizetype room)
{
    auto store = std::make_shared<Store>();
    // The copy takes pieces that share the blocks of `from` rather than copying values, unless it
    // turns out scattered enough to be compacted; `room` only sizes the piece vector for the
    // values to come.
    store->pieces.reserve(from.pieces.size() + static_cast<size_t>(room / kBlock) + 2);
    store->append(from, 0, count);
    return store;
}

// An empty list has no store; the first append makes one.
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
    // Needs a store, so only a non-empty list with index below m_count.
    std::lock_guard lock(m_store->mutex);
    return m_store->at(index);
}

QList<Value> ValuesList::values() const
{
    if (!m_store)
        return {};
    QList<Value> values;
    values.reserve(m_count);
    // One lock for all the reads, so no append can land between them.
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
        // Another list already appended past this one's count: for example a list of 2 whose store
        // reached 3 through another append copies its first 2 values' pieces and pushes into a new
        // block.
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
    // The same store on both sides is locked once; append gathers the pieces before adding them,
    // so reading and extending the same store is allowed.
    if (m_store && m_store == other.m_store) {
        std::lock_guard lock(m_store->mutex);
        if (m_store->size == m_count) {
            m_store->append(*m_store, first, last);
            return ValuesList(m_store, m_count + added);
        }
        std::shared_ptr<Store> store = Store::copyOf(*m_store, m_count, added);
        store->append(*m_store, first, last);
        return ValuesList(std::move(store), m_count + added);
    }
    if (m_store) {
        // scoped_lock takes both mutexes without deadlocking against a call that locks them in the
        // other order.
        std::scoped_lock lock(m_store->mutex, other.m_store->mutex);
        // Nobody has appended past this list yet: extend the shared store in place.
        if (m_store->size == m_count) {
            m_store->append(*other.m_store, first, last);
            return ValuesList(m_store, m_count + added);
        }
        std::shared_ptr<Store> store = Store::copyOf(*m_store, m_count, added);
        store->append(*other.m_store, first, last);
        return ValuesList(std::move(store), m_count + added);
    }
    // An empty list takes only the range of `other`, in a new store.
    auto store = std::make_shared<Store>();
    std::lock_guard lock(other.m_store->mutex);
    store->append(*other.m_store, first, last);
    return ValuesList(std::move(store), added);
}

bool ValuesList::isEqual(const ValuesList &other) const
{
    if (m_count != other.m_count)
        return false;
    // Equal counts over one store mean the same prefix, so the values need no comparing.
    if (m_store == other.m_store)
        return true;
    // Each values() call locks its own store alone, so two stores are never held at once here.
    const QList<Value> mine = values();
    const QList<Value> theirs = other.values();
    for (qsizetype i = 0; i < m_count; ++i) {
        if (!(mine.at(i) == theirs.at(i)))
            return false;
    }
    return true;
}

} // namespace zalt
