#pragma once

#include "ZaltEngine/LineAlignment.h"

#include <QtGlobal>

#include <limits>
#include <utility>
#include <vector>

namespace zalt {

// Lines of a text as half-open ranges, in order and apart, that follow the text's changes: the lines
// an answer has still to bring, for one. A range may run to the end of the text (toEnd).
class LineRanges {
public:
    static constexpr qsizetype toEnd = std::numeric_limits<qsizetype>::max();
    using Range = std::pair<qsizetype, qsizetype>;

    // Adds lines [from, to) (nothing when empty).
    void add(qsizetype from, qsizetype to);
    void add(const LineRanges &other);
    // The same lines after `change` (see LineChange): those it reached are gone, those after it
    // moved.
    void follow(const LineChange &change);

    const std::vector<Range> &ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.empty(); }
    bool operator==(const LineRanges &) const = default;

private:
    std::vector<Range> m_ranges;
};

} // namespace zalt
