// A sequence with a gap where it was last changed, so that typing into a long text costs little.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace zaltview {

// A sequence with a gap of free room where it was last changed, so that a change near the one
// before moves only the items between the two, not every item after it: typing into a long text
// costs the same as typing into a short one. Items are read by index as if there were no gap.
template <typename T> class GapBuffer {
public:
    qsizetype size() const { return qsizetype(m_items.size()) - m_gapLength; }
    const T &at(qsizetype index) const
    {
        Q_ASSERT_X(index >= 0 && index < size(), "GapBuffer::at", "index out of range");
        return m_items[size_t(index < m_gapStart ? index : index + m_gapLength)];
    }

    // Copies the items in order to `out`, which has room for size() of them.
    void copyTo(T *out) const { copyTo(0, size(), out); }
    // Copies items [from, to) in order to `out`, which has room for them; 0 <= from <= to <= size().
    void copyTo(qsizetype from, qsizetype to, T *out) const
    {
        Q_ASSERT_X(from >= 0 && from <= to && to <= size(), "GapBuffer::copyTo", "range out of bounds");
        const auto items = m_items.begin();
        const qsizetype beforeGap = std::clamp(m_gapStart, from, to);
        out = std::copy(items + from, items + beforeGap, out);
        std::copy(items + beforeGap + m_gapLength, items + to + m_gapLength, out);
    }
    // Whether the items are the `count` of `items`, in order.
    bool equals(const T *items, qsizetype count) const
    {
        if (count != size())
            return false;
        const T *afterGap = m_items.data() + m_gapStart + m_gapLength;
        return std::equal(m_items.data(), m_items.data() + m_gapStart, items) &&
               std::equal(afterGap, m_items.data() + m_items.size(), items + m_gapStart);
    }
    // Makes room for `count` items in all.
    void reserve(qsizetype count) { m_items.reserve(size_t(count)); }
    // `count` copies of `value`, nothing else.
    void assign(qsizetype count, const T &value)
    {
        m_items.assign(size_t(count), value);
        m_gapStart = count;
        m_gapLength = 0;
    }
    // Puts `count` items in place of the `removed` ones at `at`, each made by `make(i)` for
    // i = 0 .. count - 1. `at` and `removed` lie within the sequence.
    template <typename Make> void replace(qsizetype at, qsizetype removed, qsizetype count, Make make)
    {
        moveGap(at + removed);
        // The removed items join the gap.
        m_gapStart = at;
        m_gapLength += removed;
        makeRoom(count);
        for (qsizetype i = 0; i < count; ++i)
            m_items[size_t(m_gapStart + i)] = make(i);
        m_gapStart += count;
        m_gapLength -= count;
    }
    // Sets the items in [from, to) to `value`.
    void fill(qsizetype from, qsizetype to, const T &value)
    {
        const qsizetype beforeGap = std::min(to, m_gapStart);
        for (qsizetype i = from; i < beforeGap; ++i)
            m_items[size_t(i)] = value;
        for (qsizetype i = std::max(from, m_gapStart); i < to; ++i)
            m_items[size_t(i + m_gapLength)] = value;
    }

private:
    // Puts the gap before the item at `index`.
    void moveGap(qsizetype index)
    {
        // An empty gap moves for nothing (a text just filled in has one at its end).
        if (m_gapLength == 0) {
            m_gapStart = index;
            return;
        }
        const auto items = m_items.begin();
        if (index < m_gapStart)
            std::move_backward(items + index, items + m_gapStart, items + m_gapStart + m_gapLength);
        else if (index > m_gapStart)
            std::move(items + m_gapStart + m_gapLength, items + index + m_gapLength, items + m_gapStart);
        m_gapStart = index;
    }
    // Makes the gap at least `count` long; a new gap is made generous, so that this is rare, yet
    // within the room reserved where that suffices (a text arriving in parts fills its reserve).
    void makeRoom(qsizetype count)
    {
        if (m_gapLength >= count)
            return;
        const qsizetype needed = count - m_gapLength;
        const auto reserved = qsizetype(m_items.capacity() - m_items.size());
        qsizetype grow = needed + std::max<qsizetype>(size() / 8, 64);
        if (grow > reserved && needed <= reserved)
            grow = reserved;
        const qsizetype after = qsizetype(m_items.size()) - m_gapStart - m_gapLength;
        m_items.resize(m_items.size() + size_t(grow));
        const auto items = m_items.begin();
        std::move_backward(items + m_gapStart + m_gapLength, items + m_gapStart + m_gapLength + after,
                           m_items.end());
        m_gapLength += grow;
    }

    std::vector<T> m_items;
    qsizetype m_gapStart = 0;
    qsizetype m_gapLength = 0;
};

} // namespace zaltview
