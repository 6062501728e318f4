#pragma once

#include "ZaltEngine/TextRange.h"
#include "ZaltView/TextStorage.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zaltview {

class ParagraphLayout;
class TextStorage;
class ParagraphHeights;
class ParagraphStretches;

// Told where each paragraph's last line lands. Not owned: it must outlive the layout manager or be
// cleared first. Main thread, during layout.
class ParagraphLayoutDelegate {
public:
    virtual ~ParagraphLayoutDelegate() = default;
    // The last line of paragraph `paragraphIndex` (from 0) was placed; `usedRect` is that line's rectangle
    // in text-container coordinates (content coordinates minus the container inset).
    virtual void paragraphLayoutParagraphFrameUpdated(ParagraphLayout *layoutManager, const QRectF &usedRect,
                                                      int paragraphIndex) = 0;
};

// The layout of the calculator's text document. It lays the paragraphs out one under the other in a
// text container of a given width (lines wrap at word boundaries, long words anywhere) with the
// storage's font, line spacing and paragraph spacing, colours the characters with the storage's
// colours, and draws every "*" as the multiplication sign × and every "-" as the minus sign − while
// the text keeps the ASCII characters: positions, selection and caret are those of the stored text.
//
// Its work follows what is on screen: the owner names the visible part of the content
// (setVisibleRect()), and only the paragraphs there, and those that something asks about (the
// caret's, for instance), are laid out. Every other paragraph keeps the height it had when last laid
// out, or counts as one line until it is; the document's height is the sum. Paragraphs far from the
// screen give their layout back once many have been laid out.
//
// A paragraph longer than `longParagraph` units is laid out in pieces (ParagraphStretches) of a few
// thousand units, each wrapped on its own (a piece's end is a line end), of which only those on
// screen or asked about are laid out; the others count with estimated heights. Its block's own
// layout then has no lines: the text cursor's moves and the editor's caret rectangle, which read
// that layout, are the text view's to handle there (see caretRect(), lineRange()).
//
// It reports to its delegate the last line of each visible paragraph that was laid out, that moved
// (a paragraph above changed its height or a paragraph was inserted or removed above it), or that
// came into view. The empty line after a final line break is no paragraph and is not reported.
//
// Content coordinates: the container starts at (inset width, inset height); the document is
// as wide as setDocumentWidth() says. Main thread only.
class ParagraphLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // `storage` (characters and display attributes of `document`) must outlive the layout manager.
    ParagraphLayout(QTextDocument *document, TextStorage *storage);
    ~ParagraphLayout() override;

    void setParagraphCoordinateDelegate(ParagraphLayoutDelegate *delegate) { m_delegate = delegate; }

    // Width of the text container: lines wrap at it.
    qreal textContainerWidth() const { return m_containerWidth; }
    void setTextContainerWidth(qreal width);
    // Space around the container: width on the left (and right), height at the top (and bottom).
    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(QSizeF inset);
    // The width of the whole content (the text view's width).
    void setDocumentWidth(qreal width);

    // The part of the content on screen, in content coordinates; empty at first. Setting it lays
    // out what came into view and gives how far the first paragraph that was already laid out in
    // it moved down meanwhile (the owner scrolls by as much to keep what the reader saw in place).
    qreal setVisibleRect(const QRectF &rect);
    // The paragraphs (block numbers) in the visible rectangle, first to last; last < first for
    // none.
    int firstVisibleBlock() const { return m_visibleFirst; }
    int lastVisibleBlock() const { return m_visibleLast; }

    // The caret: its colour, and a fixed height in place of the line's.
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color);
    std::optional<qreal> overrideCaretHeight() const { return m_overrideCaretHeight; }
    void setOverrideCaretHeight(std::optional<qreal> height) { m_overrideCaretHeight = height; }
    // Where the caret is drawn, in place of where the text edit's paint asks (-1: not at all);
    // none to draw it where the paint asks.
    void setDrawnCaret(std::optional<int> position) { m_drawnCaret = position; }

    // The text as it is shown: every "*" replaced by U+00D7 and every "-" by U+2212, one unit for
    // one, so positions match the stored text.
    static QString attributedStringWithMathSymbols(const QString &text);
    // Distance from a line's top to its baseline in the storage's font.
    qreal defaultBaselineOffset() const;
    // The height of a paragraph of one line in the storage's font and paragraph style.
    qreal oneLineParagraphHeight() const;

    // Marks paragraphs for a new layout (the visible ones are laid out by ensureLayout(), the others
    // when they are next needed).
    void invalidateAll();
    // The look of `range` changed: the paragraphs it reaches are laid out again (of a paragraph laid
    // out in pieces, the pieces it reaches).
    void invalidateRange(zalt::TextRange range);
    // Lays out the visible paragraphs that need it, then reports and signals.
    void ensureLayout();
    // The storage's report of a change of the characters: `editedRange` in the new text.
    void textChanged(zalt::TextRange editedRange);

    // Geometry of a paragraph in content coordinates (laying it out first when needed): top and full
    // height (spacing included), and the rectangle of its last line.
    QRectF paragraphRect(const QTextBlock &block);
    QRectF lastLineRect(const QTextBlock &block);
    // Whether `block` is laid out in pieces (longer than longParagraph units).
    static constexpr qsizetype longParagraph = 16384;
    static bool isLaidOutInPieces(const QTextBlock &block);
    // The caret at document position `position`, in content coordinates: one unit wide, as high as
    // its line.
    QRectF caretRect(int position);
    // The line that holds document position `position` (a line of a wrapped paragraph, without its
    // line end), as document positions.
    zalt::TextRange lineRange(int position);
    // How many paragraphs hold a layout now.
    int laidOutBlockCount() const { return m_laidOutCount; }

    // QAbstractTextDocumentLayout
    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

signals:
    // Sent after every layout pass and its reports: the visible paragraphs now.
    void visibleBlocksChanged(int first, int last);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    enum class BlockState : quint8 {
        Estimated, // never laid out, or changed since: its height is a guess
        Measured,  // its height is exact, its layout was given back or is out of date
        LaidOut,   // its layout is current
    };

    void layoutBlock(const QTextBlock &block);
    // Breaks the text of `layout` (a paragraph's or a piece's) into lines the container's width,
    // one under the other from its top.
    void breakIntoLines(QTextLayout &layout) const;
    // The pieces of a long paragraph, cut (again) when its block has none or has changed length.
    ParagraphStretches &piecesOf(const QTextBlock &block);
    // Lays out piece `index` of `pieces` when it has no layout; true when it did. A change of its
    // height moves the paragraphs below.
    bool layoutPiece(const QTextBlock &block, ParagraphStretches &pieces, int index);
    // Lays out the pieces of long paragraph `block` that lie in [top, bottom] (content
    // coordinates); true when one was laid out.
    bool layoutPiecesIn(const QTextBlock &block, qreal top, qreal bottom);
    // The layout and its paragraph offset that holds document position `position` of `block`,
    // laid out: the block's own, or the piece's.
    std::pair<QTextLayout *, int> layoutAt(const QTextBlock &block, int position);
    qreal pieceHeight(const QTextLayout &layout) const;
    // The height of a paragraph laid out in pieces: its pieces', however they were counted, and the
    // spacing after it.
    qreal piecedHeight(const ParagraphStretches &pieces) const;
    // Laid-out paragraph `n`'s pieces changed height: it takes theirs, and a pass follows.
    void piecesMoved(int n, const ParagraphStretches &pieces);
    // Once something outside a layout pass laid out a paragraph or piece, a pass follows on the
    // next turn of the event loop (heights may have changed).
    void schedulePassAfterRequest();
    // Settles the document's notice of a change of `block`'s formats (see the source).
    void settleChangeNotice(const QTextBlock &block);
    // Lays out `block` when it needs it; true when it did.
    bool materialize(const QTextBlock &block);
    qreal estimatedHeight(int lines) const;
    qreal blockTop(int blockNumber) const;
    bool isParagraph(const QTextBlock &block) const;
    QTextBlock blockAtY(qreal y) const;
    // Lays out the paragraphs in the visible rectangle until none is left to lay out.
    void layoutVisibleBlocks();
    // Gives back the block's layout (a long paragraph's pieces' layouts, their heights kept as
    // measured unless `keepHeights` is false).
    void forgetLayout(const QTextBlock &block, bool keepHeights = true);
    void releaseDistantLayouts();
    void finishPass();
    void updateMetrics();

    TextStorage *m_storage;
    ParagraphLayoutDelegate *m_delegate = nullptr;
    qreal m_containerWidth = 0;
    QSizeF m_inset{0, 0};
    qreal m_documentWidth = 0;
    qreal m_documentHeight = 0;
    QColor m_insertionPointColor = Qt::black;
    std::optional<qreal> m_overrideCaretHeight;
    std::optional<int> m_drawnCaret;
    bool m_inLayout = false;
    bool m_passScheduled = false;
    bool m_settleScheduled = false;
    QFont m_layoutFont;
    ParagraphStyle m_layoutStyle;
    // The height of one line in the storage's font.
    qreal m_lineHeight = 0;
    // How much wider × and − are than * and -, given to those characters as letter spacing.
    qreal m_timesExtra = 0;
    qreal m_minusExtra = 0;

    // Per paragraph (block number): its height, its state and its line count when last laid out.
    std::unique_ptr<ParagraphHeights> m_heights;
    std::vector<BlockState> m_states;
    std::vector<quint32> m_lineCounts;
    int m_laidOutCount = 0;

    QRectF m_visibleRect;
    int m_visibleFirst = 0;
    int m_visibleLast = -1;
    // Paragraphs from this one down moved since the last pass; laid out in this pass.
    int m_firstMoved = 0;
    QList<int> m_laidOutInPass;
};

} // namespace zaltview
