// Rows scrolled to while results are on their way, shown faded until theirs come.
#pragma once

#include "ZaltEngine/LineAlignment.h"

#include <QSet>

#include <functional>
#include <optional>

namespace zaltview {

// The rows that came on screen while the results of the text as it is now were on their way, and
// whose results may belong to an earlier text: drawn as outdated until theirs come. The rows on
// screen when the text changed are not among them while they stay there, since the calculation
// hands those over first.
// Rows are numbered like the paragraphs. Main thread only.
class OutdatedRows final {
public:
    // Whether a row shows the result of the text as it is now.
    using Current = std::function<bool(int row)>;

    // The text changed by `lines` (none: all of it) while rows `shown` were on screen: the outdated
    // rows move with their paragraphs, and those the change reached are no longer counted.
    void textChanged(const std::optional<zalt::LineChange> &lines, zalt::LineSpan shown);
    // Rows [first, last] are on screen while results are on their way: those that have not been on
    // screen since the last change and are not current become outdated.
    void shown(int first, int last, const Current &current);
    // Results came: the rows they made current are outdated no longer; none is once `allCurrent`.
    void resultsCame(bool allCurrent, const Current &current);
    bool contains(int row) const { return m_rows.contains(row); }

private:
    QSet<int> m_rows;
    zalt::LineSpan m_shownAtChange;
};

} // namespace zaltview
