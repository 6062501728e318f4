// A long paragraph's pieces (ParagraphStretches): cut, counted, laid out where they are asked for,
// and the paragraph's height kept as theirs. The rest of the layout is in ParagraphLayout.cpp.
#include "Editor/ParagraphHeights.h"
#include "Editor/ParagraphPainter.h"
#include "Editor/ParagraphStretches.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace zaltview {

namespace {

// Pieces of a long paragraph laid out on either side of those on screen.
constexpr int keptPieceLayouts = 8;

} // namespace

bool ParagraphLayout::isLaidOutInPieces(const QTextBlock &block)
{
    return block.length() - 1 > longParagraph;
}

ParagraphStretches &ParagraphLayout::piecesOf(const QTextBlock &block)
{
    auto *pieces = static_cast<ParagraphStretches *>(block.userData());
    const qsizetype length = block.length() - 1;
    if (!pieces || pieces->length() != length) {
        pieces = new ParagraphStretches(length, [&](qsizetype from, qsizetype count) {
            return m_storage->characters({block.position() + from, count});
        });
        QTextBlock(block).setUserData(pieces);
    }
    // Pieces not laid out count as lines of as many units as the laid-out ones hold, or as the
    // container holds of the font's average character.
    qsizetype measuredUnits = 0;
    qreal measuredLines = 0;
    const qreal lineStep = m_lineHeight + m_storage->paragraphStyle().lineSpacing;
    for (int i = 0; i < pieces->count(); ++i) {
        if (pieces->at(i).measured) {
            measuredUnits += pieces->at(i).length;
            measuredLines += pieces->at(i).height / std::max<qreal>(lineStep, 1);
        }
    }
    const qreal unitsPerLine =
        measuredLines > 0
            ? qreal(measuredUnits) / measuredLines
            : m_containerWidth / std::max<qreal>(QFontMetricsF(m_storage->font()).averageCharWidth(), 1);
    pieces->estimate(lineStep, unitsPerLine);
    // The paragraph is as high as its pieces, however they were counted.
    const int n = block.blockNumber();
    if (n >= 0 && n < m_heights->count() && m_states[size_t(n)] == BlockState::LaidOut)
        piecesMoved(n, *pieces);
    return *pieces;
}

qreal ParagraphLayout::piecedHeight(const ParagraphStretches &pieces) const
{
    return pieces.totalHeight() + m_storage->paragraphStyle().paragraphSpacing;
}

void ParagraphLayout::piecesMoved(int n, const ParagraphStretches &pieces)
{
    const qreal height = piecedHeight(pieces);
    if (height == m_heights->height(n))
        return;
    // Those below it move, and its last line moved with it.
    m_heights->set(n, height);
    m_firstMoved = std::min(m_firstMoved, n + 1);
    m_laidOutInPass.append(n);
    schedulePassAfterRequest();
}

qreal ParagraphLayout::pieceHeight(const QTextLayout &layout) const
{
    const int lines = layout.lineCount();
    if (lines == 0)
        return m_lineHeight + m_storage->paragraphStyle().lineSpacing;
    const QTextLine last = layout.lineAt(lines - 1);
    return last.y() + last.height() + m_storage->paragraphStyle().lineSpacing;
}

bool ParagraphLayout::layoutPiece(const QTextBlock &block, ParagraphStretches &pieces, int index)
{
    ParagraphStretches::Piece &piece = pieces.at(index);
    if (piece.layout)
        return false;
    const QString text = m_storage->characters({block.position() + piece.start, piece.length});
    piece.layout = std::make_unique<QTextLayout>(text, m_storage->font());
    QTextLayout *layout = piece.layout.get();
    layout->setFormats(ParagraphPainter::formats(*m_storage, text, block.position() + piece.start,
                                                 m_timesExtra, m_minusExtra));
    layout->setCacheEnabled(true);
    breakIntoLines(*layout);
    const qreal height = pieceHeight(*layout);
    piece.measured = true;
    if (height != piece.height) {
        piece.height = height;
        const int n = block.blockNumber();
        if (n >= 0 && n < m_heights->count())
            piecesMoved(n, pieces);
    }
    return true;
}

bool ParagraphLayout::layoutPiecesIn(const QTextBlock &block, qreal top, qreal bottom)
{
    ParagraphStretches &pieces = piecesOf(block);
    const qreal blockStart = blockTop(block.blockNumber());
    const int first = pieces.indexAtY(top - blockStart);
    bool laidOut = false;
    int last = first;
    // Pieces measured on the way change the tops of those after them: read each top afresh.
    for (int i = first; i < pieces.count() && blockStart + pieces.top(i) <= bottom; ++i) {
        laidOut |= layoutPiece(block, pieces, i);
        last = i;
    }
    pieces.forgetLayoutsAwayFrom(first, last, keptPieceLayouts);
    return laidOut;
}

std::pair<QTextLayout *, int> ParagraphLayout::layoutAt(const QTextBlock &block, int position)
{
    materialize(block);
    if (!isLaidOutInPieces(block)) {
        block.layout()->setPosition(QPointF(0, blockTop(block.blockNumber())));
        return {block.layout(), 0};
    }
    ParagraphStretches &pieces = piecesOf(block);
    const int index = pieces.indexAt(position - block.position());
    // The pieces not laid out are counted by those that are: a piece measured now moves them, and
    // the piece's top is read as the rest of the layout (a hit test) reads it.
    if (layoutPiece(block, pieces, index))
        piecesOf(block);
    ParagraphStretches::Piece &piece = pieces.at(index);
    piece.layout->setPosition(QPointF(0, blockTop(block.blockNumber()) + pieces.top(index)));
    return {piece.layout.get(), int(piece.start)};
}

} // namespace zaltview
