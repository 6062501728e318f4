// Rows scrolled to while results are on their way, shown faded until theirs come.
#include "Calculator/OutdatedRows.h"

#include <algorithm>

namespace zaltview {

void OutdatedRows::textChanged(const std::optional<zalt::LineChange> &lines, zalt::LineSpan shown)
{
    m_shownAtChange = shown;
    if (m_rows.isEmpty())
        return;
    QSet<int> moved;
    if (lines) {
        for (const int row : std::as_const(m_rows)) {
            if (const qsizetype after = lines->lineAfter(row); after >= 0)
                moved.insert(int(after));
        }
    }
    m_rows = std::move(moved);
}

void OutdatedRows::shown(int first, int last, const Current &current)
{
    // A row that leaves the screen is answered when the calculation gets to it, as any other.
    m_shownAtChange = {std::max<qsizetype>(m_shownAtChange.first, first),
                       std::min<qsizetype>(m_shownAtChange.end, qsizetype(last) + 1)};
    for (int row = first; row <= last; ++row) {
        const bool shownAtChange = row >= m_shownAtChange.first && row < m_shownAtChange.end;
        if (!shownAtChange && !m_rows.contains(row) && !current(row))
            m_rows.insert(row);
    }
}

void OutdatedRows::resultsCame(bool allCurrent, const Current &current)
{
    if (allCurrent) {
        m_rows.clear();
        return;
    }
    m_rows.removeIf([&](int row) { return current(row); });
}

} // namespace zaltview
