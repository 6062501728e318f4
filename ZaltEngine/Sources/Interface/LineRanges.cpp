#include "Interface/LineRanges.h"

#include <algorithm>

namespace zalt {

void LineRanges::add(qsizetype from, qsizetype to)
{
    if (from >= to)
        return;
    // Ranges that meet or overlap the new one become one with it.
    const auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                        [](const Range &range, qsizetype at) { return range.second < at; });
    auto last = first;
    while (last != m_ranges.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    m_ranges.insert(m_ranges.erase(first, last), {from, to});
}

void LineRanges::add(const LineRanges &other)
{
    for (const Range &range : other.m_ranges)
        add(range.first, range.second);
}

void LineRanges::follow(const LineChange &change)
{
    const qsizetype reachedEnd = change.first + change.removed;
    LineRanges moved;
    for (const auto &[from, to] : m_ranges) {
        moved.add(from, std::min(to, change.first));
        if (to > reachedEnd)
            moved.add(std::max(from, reachedEnd) + change.shift(), to == toEnd ? toEnd : to + change.shift());
    }
    m_ranges = std::move(moved.m_ranges);
}

} // namespace zalt
