/*
 * Keeps the paragraphs' heights with a Fenwick tree over them, so the top of a paragraph and the
 * paragraph at a given y each take logarithmic time. m_heights holds each height, m_tree its
 * 1-based partial sums and m_total their sum; set() updates the tree in place, while insert(),
 * remove() and assign() change the heights and rebuild it.
 */
#include "Calculator/ParagraphHeights.h"

#include <algorithm>

namespace zaltview {

double ParagraphHeights::top(int index) const
{
    double sum = 0;
    // Drops the lowest set bit each time: for heights {10, 20, 30}, top(2) is m_tree[2], 30.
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
        // With {10, 20, 30}, y = 35 takes m_tree[2] = 30 and lands on paragraph 2; a y on a
        // boundary goes to the paragraph that starts there, and one past the end to the last.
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
    rebuild();
}

void ParagraphHeights::remove(int index, int count)
{
    if (count <= 0)
        return;
    m_heights.erase(m_heights.begin() + index, m_heights.begin() + index + count);
    rebuild();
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
    // Linear construction: every node passes its sum on to its parent once.
    m_tree.assign(m_heights.size() + 1, 0);
    m_total = 0;
    for (size_t i = 1; i < m_tree.size(); ++i) {
        m_tree[i] += m_heights[i - 1];
        m_total += m_heights[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent < m_tree.size())
            m_tree[parent] += m_tree[i];
    }
}

} // namespace zaltview
