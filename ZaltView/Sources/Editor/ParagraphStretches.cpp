// A long paragraph cut into pieces that are laid out and measured apart.
#include "Editor/ParagraphStretches.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zaltview {

namespace {

// Where a piece that may end anywhere in `window` (read from `from`) ends: after its last space,
// else after its last mark that is no letter or digit, else at the window's end (never between the
// two halves of a surrogate pair).
qsizetype cutIn(const QString &window, qsizetype from)
{
    for (qsizetype i = window.size() - 1; i >= 0; --i) {
        if (window.at(i).isSpace())
            return from + i + 1;
    }
    for (qsizetype i = window.size() - 1; i >= 0; --i) {
        const QChar c = window.at(i);
        if (!c.isLetterOrNumber() && !c.isSurrogate() && !c.isMark())
            return from + i + 1;
    }
    const bool pairEnds = !window.isEmpty() && window.back().isHighSurrogate();
    return from + window.size() - (pairEnds ? 1 : 0);
}

} // namespace

ParagraphStretches::ParagraphStretches(qsizetype length, const Reader &read) : m_length(length)
{
    cutInto(m_pieces, 0, length, read);
}

void ParagraphStretches::cutInto(std::vector<Piece> &into, qsizetype from, qsizetype to, const Reader &read)
{
    qsizetype start = from;
    while (to - start > pieceLength) {
        // A cut in the second half of the piece's room: pieces stay between half and all of it.
        const qsizetype windowStart = start + pieceLength / 2;
        const qsizetype cut = cutIn(read(windowStart, pieceLength / 2), windowStart);
        Piece piece;
        piece.start = start;
        piece.length = std::max<qsizetype>(cut - start, 1);
        start = piece.end();
        into.push_back(std::move(piece));
    }
    if (to > start || into.empty()) {
        Piece piece;
        piece.start = start;
        piece.length = to - start;
        into.push_back(std::move(piece));
    }
}

int ParagraphStretches::indexAt(qsizetype position) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                                        [](qsizetype at, const Piece &piece) { return at < piece.start; });
    return std::max(int(after - m_pieces.begin()) - 1, 0);
}

qreal ParagraphStretches::top(int index) const
{
    qreal y = 0;
    for (int i = 0; i < index && i < count(); ++i)
        y += m_pieces[size_t(i)].height;
    return y;
}

qreal ParagraphStretches::totalHeight() const
{
    return top(count());
}

int ParagraphStretches::indexAtY(qreal y) const
{
    qreal top = 0;
    for (int i = 0; i < count(); ++i) {
        top += m_pieces[size_t(i)].height;
        if (y < top)
            return i;
    }
    return std::max(count() - 1, 0);
}

void ParagraphStretches::follow(qsizetype at, qsizetype removed, qsizetype added, const Reader &read)
{
    const int first = indexAt(at);
    const int last = removed > 0 ? indexAt(at + removed - 1) : first;
    const qsizetype from = m_pieces[size_t(first)].start;
    const qsizetype delta = added - removed;
    const qsizetype to = m_pieces[size_t(last)].end() + delta;
    m_length += delta;
    std::vector<Piece> recut;
    cutInto(recut, from, std::max(to, from), read);
    // A paragraph that lost all of a piece keeps none there, unless it has no other.
    if (recut.size() == 1 && recut.front().length == 0 && m_pieces.size() > 1)
        recut.clear();
    for (auto it = m_pieces.begin() + last + 1; it != m_pieces.end(); ++it)
        it->start += delta;
    m_pieces.erase(m_pieces.begin() + first, m_pieces.begin() + last + 1);
    m_pieces.insert(m_pieces.begin() + first, std::make_move_iterator(recut.begin()),
                    std::make_move_iterator(recut.end()));
}

void ParagraphStretches::forgetLayouts(bool keepHeights)
{
    for (Piece &piece : m_pieces) {
        piece.layout.reset();
        piece.measured = piece.measured && keepHeights;
    }
}

void ParagraphStretches::forgetLayoutsAwayFrom(int first, int last, int margin)
{
    for (int i = 0; i < count(); ++i) {
        if (i < first - margin || i > last + margin)
            m_pieces[size_t(i)].layout.reset();
    }
}

void ParagraphStretches::estimate(qreal lineStep, qreal unitsPerLine)
{
    for (Piece &piece : m_pieces) {
        if (!piece.measured)
            piece.height =
                std::max(std::ceil(qreal(piece.length) / std::max<qreal>(unitsPerLine, 1)), 1.0) * lineStep;
    }
}

} // namespace zaltview
