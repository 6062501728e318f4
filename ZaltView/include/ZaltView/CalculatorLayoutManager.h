#pragma once

#include "ZaltEngine/TextRange.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextBlock>

#include <optional>

namespace zaltview {

class CalculatorLayoutManager;
class CalculatorTextStorage;

// Told where each paragraph's last line lands. Not owned: it must outlive the layout manager or be
// cleared first. Main thread, during layout.
class CalculatorLayoutManagerDelegate {
public:
    virtual ~CalculatorLayoutManagerDelegate() = default;
    // The last line of paragraph `paragraphIndex` (from 0) was placed; `usedRect` is that line's rectangle
    // in text-container coordinates (content coordinates minus the container inset).
    virtual void calculatorLayoutManagerParagraphFrameUpdated(CalculatorLayoutManager *layoutManager,
                                                              const QRectF &usedRect, int paragraphIndex) = 0;
};

// The layout of the calculator's text document. It lays the paragraphs out one under the other in a
// text container of a given width (lines wrap at word boundaries, long words anywhere) with the
// storage's font, line spacing and paragraph spacing, colours the characters with the storage's
// colours, and draws every "*" as the multiplication sign × and every "-" as the minus sign − while
// the text keeps the ASCII characters: positions, selection and caret are those of the stored text.
//
// Whenever it places the last line of a paragraph (laid out anew, or moved by a change above it), it
// reports that line to its delegate. The empty line after a final line break is no paragraph and is
// not reported.
//
// Content coordinates: the container starts at (inset width, inset height); the document is
// `documentWidth()` wide. Layout is never lazy: every paragraph is placed after each change, and only
// paragraphs whose text or look changed are laid out again. Main thread only.
class CalculatorLayoutManager : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // `storage` (characters and display attributes of `document`) must outlive the layout manager.
    CalculatorLayoutManager(QTextDocument *document, CalculatorTextStorage *storage);
    ~CalculatorLayoutManager() override;

    CalculatorLayoutManagerDelegate *paragraphCoordinateDelegate() const { return m_delegate; }
    void setParagraphCoordinateDelegate(CalculatorLayoutManagerDelegate *delegate) { m_delegate = delegate; }

    // Width of the text container: lines wrap at it.
    qreal textContainerWidth() const { return m_containerWidth; }
    void setTextContainerWidth(qreal width);
    // Space around the container: width on the left (and right), height at the top (and bottom).
    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(QSizeF inset);
    // The width of the whole content (the text view's width).
    qreal documentWidth() const { return m_documentWidth; }
    void setDocumentWidth(qreal width);

    // The caret: its colour, and a fixed height in place of the line's.
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color);
    std::optional<qreal> overrideCaretHeight() const { return m_overrideCaretHeight; }
    void setOverrideCaretHeight(std::optional<qreal> height) { m_overrideCaretHeight = height; }

    // The text as it is shown: every "*" replaced by U+00D7 and every "-" by U+2212, one unit for
    // one, so positions match the stored text.
    static QString attributedStringWithMathSymbols(const QString &text);
    // Distance from a line's top to its baseline in the storage's font.
    qreal defaultBaselineOffset() const;

    // Marks paragraphs for a new layout; ensureLayout() then lays them out and places what moved.
    void invalidateAll();
    void invalidateBlocks(int firstBlockNumber, int lastBlockNumber);
    void ensureLayout();
    // The storage's report of a change of the characters: `editedRange` in the new text.
    void textChanged(zalt::TextRange editedRange);

    // Geometry of a laid-out paragraph in content coordinates: top and full height (spacing
    // included), and the rectangle of its last line.
    QRectF paragraphRect(const QTextBlock &block) const;
    QRectF lastLineRect(const QTextBlock &block) const;

    // QAbstractTextDocumentLayout
    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layoutBlock(const QTextBlock &block);
    QList<QTextLayout::FormatRange> formatsForBlock(const QTextBlock &block) const;
    qreal blockHeight(const QTextBlock &block) const;
    bool isParagraph(const QTextBlock &block) const;
    QTextBlock blockAtY(qreal y) const;
    void drawBlock(QPainter *painter, const QTextBlock &block, const PaintContext &context, const QRectF &clip);
    void updateSymbolSpacing();

    CalculatorTextStorage *m_storage;
    CalculatorLayoutManagerDelegate *m_delegate = nullptr;
    qreal m_containerWidth = 0;
    QSizeF m_inset{0, 0};
    qreal m_documentWidth = 0;
    qreal m_documentHeight = 0;
    QColor m_insertionPointColor = Qt::black;
    std::optional<qreal> m_overrideCaretHeight;
    // Paragraphs from m_dirtyFrom to m_dirtyTo (block numbers) may need a layout or a new place.
    int m_dirtyFrom = 0;
    int m_dirtyTo = -1;
    bool m_inLayout = false;
    QFont m_layoutFont;
    // How much wider × and − are than * and -, given to those characters as letter spacing.
    qreal m_timesExtra = 0;
    qreal m_minusExtra = 0;
};

} // namespace zaltview
