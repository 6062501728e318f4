// A long paragraph cut into pieces that are laid out and measured apart.
#pragma once

#include <QString>
#include <QTextBlockUserData>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

namespace zaltview {

// A long paragraph laid out in pieces: stretches of about `pieceLength` UTF-16 units, each cut after
// a space (or else after a mark that is no letter or digit) near its end, each with a QTextLayout of
// its own that is made only while the piece is on screen or asked about. A paragraph of millions of
// units then costs, where it shows, what a few thousand cost, and is never shaped whole: a layout of
// the whole paragraph takes seconds (its lines even take time growing with the square of its length
// where break opportunities are many, as in "1+1+1…"), and the document's own layout of it (which
// its cursors ask for) would be made anew at every edit. A piece's lines wrap within it, so each
// piece's end is a line end; a piece not laid out counts with an estimated height.
//
// Held by its block as the block's user data, so that it goes with the block. Positions are UTF-16
// offsets within the paragraph, without its line end. Main thread only.
class ParagraphStretches final : public QTextBlockUserData {
public:
    static constexpr qsizetype pieceLength = 4096;

    struct Piece {
        qsizetype start = 0;
        qsizetype length = 0;
        // Lines times the line step: exact once measured, else estimated.
        qreal height = 0;
        bool measured = false;
        std::unique_ptr<QTextLayout> layout;

        qsizetype end() const { return start + length; }
    };
    // Reads `length` units of the paragraph from `from`.
    using Reader = std::function<QString(qsizetype from, qsizetype length)>;

    // Cuts the paragraph's `length` units into pieces, none laid out.
    ParagraphStretches(qsizetype length, const Reader &read);

    qsizetype length() const { return m_length; }
    int count() const { return int(m_pieces.size()); }
    Piece &at(int index) { return m_pieces[size_t(index)]; }
    const Piece &at(int index) const { return m_pieces[size_t(index)]; }
    // The piece that holds `position`: the last one starting at or before it.
    int indexAt(qsizetype position) const;
    // The summed heights of pieces [0, index).
    qreal top(int index) const;
    qreal totalHeight() const;
    // The piece whose span of heights holds `y` (from the paragraph's top): 0 above, the last below.
    int indexAtY(qreal y) const;

    // Follows an edit of the paragraph that put `added` units at `at` in place of `removed`: the
    // pieces after it move, the one it reached is cut again around the new text (the layouts and
    // heights of those it reached go), the others keep theirs.
    void follow(qsizetype at, qsizetype removed, qsizetype added, const Reader &read);
    // Forgets the pieces' layouts; with `keepHeights` false their heights become estimates too.
    void forgetLayouts(bool keepHeights);
    // Gives back the layouts of pieces outside [first - margin, last + margin].
    void forgetLayoutsAwayFrom(int first, int last, int margin);
    // Estimates the height of each piece not measured: `lineStep` per line of `unitsPerLine` units.
    void estimate(qreal lineStep, qreal unitsPerLine);

private:
    // Cuts [from, to) of the paragraph into pieces appended to `into`.
    static void cutInto(std::vector<Piece> &into, qsizetype from, qsizetype to, const Reader &read);

    qsizetype m_length = 0;
    std::vector<Piece> m_pieces;
};

} // namespace zaltview
