// The heights of the editor's paragraphs, summed so that where each starts is found in log time.
#include "Editor/ParagraphHeights.h"

#include <algorithm>

namespace zaltview {

double ParagraphHeights::top(int index) const
{
    double sum = 0;
    for (size_t i = size_t(std::clamp(index, 0, count())); i > 0; i &= i - 1)
        sum += m_tree[i];
    return sum;
}

int ParagraphHeights::indexAt(double y) const
{
    if (m_heights.empty())
        return -1;
    // Descend the tree for the largest prefix whose sum stays at or below y.
    size_t position = 0;
    double remaining = y;
    size_t step = 1;
    while (step * 2 <= m_heights.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = position + step;
        if (next <= m_heights.size() && m_tree[next] <= remaining) {
            position = next;
            remaining -= m_tree[next];
        }
    }
    return std::min(int(position), count() - 1);
}

void ParagraphHeights::set(int index, double height)
{
    const double delta = height - m_heights[size_t(index)];
    if (delta == 0)
        return;
    m_heights[size_t(index)] = height;
    m_total += delta;
    for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

void ParagraphHeights::insert(int index, int count, double height)
{
    if (count <= 0)
        return;
    m_heights.insert(m_heights.begin() + index, size_t(count), height);
    rebuildFrom(size_t(index));
}

void ParagraphHeights::remove(int index, int count)
{
    if (count <= 0)
        return;
    m_heights.erase(m_heights.begin() + index, m_heights.begin() + index + count);
    rebuildFrom(size_t(index));
}

void ParagraphHeights::assign(int count, double height)
{
    m_heights.assign(size_t(std::max(count, 0)), height);
    rebuild();
}

void ParagraphHeights::assign(std::vector<double> heights)
{
    m_heights = std::move(heights);
    rebuild();
}

void ParagraphHeights::rebuild()
{
    rebuildFrom(0);
}

void ParagraphHeights::rebuildFrom(size_t first)
{
    // A node i covers the heights (i - lowbit(i), i]: those up to `first` cover only heights before
    // it, which stay, so appending to a long text costs what it appends. Each node from there is
    // the difference of two sums of the heights before it.
    const size_t size = m_heights.size();
    first = std::min(first, size);
    m_tree.resize(size + 1);
    std::vector<double> before(size - first + 1); // before[k - first]: the heights [0, k) summed
    before[0] = top(int(first));
    for (size_t k = first + 1; k <= size; ++k)
        before[k - first] = before[k - first - 1] + m_heights[k - 1];
    for (size_t i = first + 1; i <= size; ++i) {
        const size_t start = i - (i & (~i + 1));
        m_tree[i] = before[i - first] - (start >= first ? before[start - first] : top(int(start)));
    }
    m_total = before.back();
}

} // namespace zaltview
