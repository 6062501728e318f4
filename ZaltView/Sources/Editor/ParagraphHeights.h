// The heights of the editor's paragraphs, summed so that where each starts is found in log time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zaltview {

// The heights of a text's paragraphs in order, with the sums that place them: where paragraph i
// starts (the heights of those before it) and which paragraph holds a given distance from the top,
// each in logarithmic time. Paragraphs are inserted and removed at any index (a memory move, and the
// sums made anew from there on: time linear in the paragraphs after the index). Not thread-safe;
// values in logical pixels.
class ParagraphHeights {
public:
    int count() const { return int(m_heights.size()); }
    double height(int index) const { return m_heights[std::size_t(index)]; }
    double total() const { return m_total; }

    // The summed heights of paragraphs [0, index).
    double top(int index) const;
    // The paragraph whose span [top, top + height) holds `y`: 0 above the first, the last below
    // the end; -1 when there are none.
    int indexAt(double y) const;

    void set(int index, double height);
    void insert(int index, int count, double height);
    void remove(int index, int count);
    void assign(int count, double height);
    void assign(std::vector<double> heights);

private:
    void rebuild();
    // Makes the sums anew where heights from `first` on changed.
    void rebuildFrom(size_t first);

    std::vector<double> m_heights;
    // A Fenwick tree over m_heights: m_tree[i] sums the heights of (i - lowbit(i), i], 1-based.
    std::vector<double> m_tree;
    double m_total = 0;
};

} // namespace zaltview
