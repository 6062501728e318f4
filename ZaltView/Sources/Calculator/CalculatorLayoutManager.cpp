/*
 * Lays out and paints the calculator editor's document, a paragraph at a time and only as far as
 * edits require. textChanged(), invalidateBlocks() and invalidateAll() clear block layouts and
 * widen a dirty range of block numbers. ensureLayout() then wraps the cleared blocks and stacks
 * every block vertically, and stops once it is past that range at a block that kept its place.
 * Colours come from the storage's per-character colour indices. Each '*' and '-' is laid out
 * invisible, widened by letter spacing, and drawn over with its sign. draw(), hitTest() and
 * blockBoundingRect() each call ensureLayout() first, so they always see placed paragraphs.
 */
#include "ZaltView/CalculatorLayoutManager.h"

#include "ZaltView/CalculatorTextStorage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace zaltview {

namespace {

// The signs that '*' and '-' are shown as: the Unicode multiplication sign and minus sign.
constexpr char16_t multiplicationSign = 0x00D7;
constexpr char16_t minusSign = 0x2212;

// Only these two ASCII characters are swapped for signs; every other character is laid out and
// drawn as it is.
bool isMathSymbol(QChar c)
{
    return c == u'*' || c == u'-';
}

// Callers pass only characters for which isMathSymbol() holds; any character other than '*' gets
// the minus sign.
QChar mathSymbolFor(QChar c)
{
    return c == u'*' ? QChar(multiplicationSign) : QChar(minusSign);
}

} // namespace

CalculatorLayoutManager::CalculatorLayoutManager(QTextDocument *document, CalculatorTextStorage *storage)
    : QAbstractTextDocumentLayout(document), m_storage(storage), m_layoutFont(storage->font())
{
    // The signs' room is measured for the font the text starts with; a new font measures again.
    updateSymbolSpacing();
    // Marks every block dirty, so the first ensureLayout() lays out the whole document.
    invalidateAll();
}

CalculatorLayoutManager::~CalculatorLayoutManager() = default;

// Swaps one character for one, so the result has the same length and its positions match the
// text's.
QString CalculatorLayoutManager::attributedStringWithMathSymbols(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (isMathSymbol(c))
            c = mathSymbolFor(c);
    }
    return shown;
}

qreal CalculatorLayoutManager::defaultBaselineOffset() const
{
    // The ascent of the storage's font, which is where the first line's baseline lies below the
    // line's top.
    return QFontMetricsF(m_storage->font()).ascent();
}

void CalculatorLayoutManager::setTextContainerWidth(qreal width)
{
    // Negative widths count as zero; an unchanged width is a no-op, since layoutBlock() gives
    // every line this width and a change forces every paragraph to wrap again.
    width = std::max<qreal>(width, 0);
    if (width == m_containerWidth)
        return;
    m_containerWidth = width;
    invalidateAll();
}

void CalculatorLayoutManager::setTextContainerInset(QSizeF inset)
{
    if (inset == m_inset)
        return;
    // The horizontal inset is each line's x and the vertical one is the first block's top, so all
    // layouts are redone.
    m_inset = inset;
    invalidateAll();
}

void CalculatorLayoutManager::setDocumentWidth(qreal width)
{
    // The document width only sizes paragraphRect() and documentSize(); wrapping ignores it, so
    // only the new size is announced.
    if (width == m_documentWidth)
        return;
    m_documentWidth = width;
    emit documentSizeChanged(documentSize());
}

void CalculatorLayoutManager::setInsertionPointColor(const QColor &color)
{
    // Read only when drawBlock() fills the caret; setting it repaints nothing.
    m_insertionPointColor = color;
}

void CalculatorLayoutManager::updateSymbolSpacing()
{
    const QFontMetricsF metrics(m_storage->font());
    // The extra width each sign needs beyond its ASCII character, later used as absolute letter
    // spacing. For example, with a 6.0 '*' and an 8.2 sign, m_timesExtra is 2.2, so the laid-out
    // '*' takes 8.2.
    m_timesExtra = metrics.horizontalAdvance(QChar(multiplicationSign)) - metrics.horizontalAdvance(u'*');
    m_minusExtra = metrics.horizontalAdvance(QChar(minusSign)) - metrics.horizontalAdvance(u'-');
}

void CalculatorLayoutManager::invalidateAll()
{
    QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        block.layout()->clearLayout();
    m_dirtyFrom = 0;
    m_dirtyTo = doc->blockCount() - 1;
}

void CalculatorLayoutManager::invalidateBlocks(int firstBlockNumber, int lastBlockNumber)
{
    QTextDocument *doc = document();
    firstBlockNumber = std::max(firstBlockNumber, 0);
    lastBlockNumber = std::min(lastBlockNumber, doc->blockCount() - 1);
    // A range that is empty after clamping leaves the dirty range as it is.
    if (firstBlockNumber > lastBlockNumber)
        return;
    for (QTextBlock block = doc->findBlockByNumber(firstBlockNumber);
         block.isValid() && block.blockNumber() <= lastBlockNumber; block = block.next())
        block.layout()->clearLayout();
    // m_dirtyTo < m_dirtyFrom means nothing is dirty (ensureLayout() leaves 0 and -1), so the
    // range is replaced rather than merged. Otherwise the union is taken: a dirty range of 3–5
    // plus 8–9 gives 3–9. Blocks 6–7 keep their layouts and are only moved if needed.
    if (m_dirtyTo < m_dirtyFrom) {
        m_dirtyFrom = firstBlockNumber;
        m_dirtyTo = lastBlockNumber;
    } else {
        m_dirtyFrom = std::min(m_dirtyFrom, firstBlockNumber);
        m_dirtyTo = std::max(m_dirtyTo, lastBlockNumber);
    }
}

void CalculatorLayoutManager::textChanged(zalt::TextRange editedRange)
{
    QTextDocument *doc = document();
    // The document keeps the old lines of an edited paragraph; they must not be taken for current.
    const int first = doc->findBlock(int(editedRange.location)).blockNumber();
    // An edit that ends at the document's end finds no block there and falls back to the last one;
    // a first block of -1 becomes 0.
    const QTextBlock lastBlock = doc->findBlock(int(editedRange.end()));
    const int last = lastBlock.isValid() ? lastBlock.blockNumber() : doc->blockCount() - 1;
    invalidateBlocks(std::max(first, 0), std::max(last, first));
}

void CalculatorLayoutManager::documentChanged(int, int, int)
{
    // Changes of the characters arrive through textChanged(); what comes here besides them is the
    // document's own notice of a new page size or default font, and the notices that follow the
    // layout's own format updates.
    if (m_inLayout)
        return;
    // A new default font changes every line's metrics and the signs' spacing, so everything is
    // redone.
    if (m_layoutFont != m_storage->font())
        invalidateAll();
    ensureLayout();
}

bool CalculatorLayoutManager::isParagraph(const QTextBlock &block) const
{
    // False only for an empty final block (just its paragraph mark), the empty last line after a
    // final break, which is never reported as a paragraph.
    return !(block.length() <= 1 && !block.next().isValid());
}

qreal CalculatorLayoutManager::blockHeight(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return 0;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const ParagraphStyle &style = m_storage->paragraphStyle();
    // The last line's bottom plus the spacings. Two 15-high lines with lineSpacing 2 and
    // paragraphSpacing 6: the second sits at y = 17, so the height is 17 + 15 + 2 + 6 = 40. An
    // unlaid-out block counts 0.
    return last.y() + last.height() + style.lineSpacing + style.paragraphSpacing;
}

QList<QTextLayout::FormatRange> CalculatorLayoutManager::formatsForBlock(const QTextBlock &block) const
{
    QList<QTextLayout::FormatRange> formats;
    const QString text = block.text();
    const qsizetype base = block.position();
    const qsizetype storageLength = m_storage->length();
    const auto colourAt = [&](qsizetype i) -> quint16 {
        // Positions at or past the storage's length count as colour index 0.
        return base + i < storageLength ? m_storage->foregroundColorIndex(base + i) : quint16(0);
    };
    qsizetype i = 0;
    // Builds runs of equal colour index, broken at every sign. For "a*b" with index 3 throughout:
    // [0,1) coloured, [1,2) transparent and spaced, [2,3) coloured. Index 0 gets no range and is
    // drawn with the painter's default pen.
    while (i < text.size()) {
        if (isMathSymbol(text.at(i))) {
            // Drawn over by the symbol (see drawBlock), so it takes the symbol's width and no ink.
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = 1;
            range.format.setForeground(QColor(Qt::transparent));
            range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            range.format.setFontLetterSpacing(text.at(i) == u'*' ? m_timesExtra : m_minusExtra);
            formats.append(range);
            ++i;
            continue;
        }
        const quint16 colour = colourAt(i);
        qsizetype j = i + 1;
        while (j < text.size() && !isMathSymbol(text.at(j)) && colourAt(j) == colour)
            ++j;
        if (colour != 0) {
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = int(j - i);
            range.format.setForeground(m_storage->foregroundColor(base + i));
            formats.append(range);
        }
        i = j;
    }
    return formats;
}

void CalculatorLayoutManager::layoutBlock(const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    QTextOption option = document()->defaultTextOption();
    // Left aligned whatever the document says, and a word wider than the container is broken
    // anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    const QList<QTextLayout::FormatRange> formats = formatsForBlock(block);
    // setFormats() is skipped when nothing changed, so an unchanged paragraph leaves no notice
    // behind.
    if (formats != layout->formats()) {
        layout->setFormats(formats);
        // Settles the change notice that setFormats() leaves with the document; otherwise it would be
        // merged into the next edit's reported range.
        document()->markContentsDirty(block.position(), block.length());
    }
    const ParagraphStyle &style = m_storage->paragraphStyle();
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // Line positions are relative to the block's layout, whose own position ensureLayout()
        // sets with x = 0; the inset goes into each line's x.
        line.setLineWidth(m_containerWidth);
        line.setPosition(QPointF(m_inset.width(), y));
        y += line.height() + style.lineSpacing;
    }
    layout->endLayout();
}

void CalculatorLayoutManager::ensureLayout()
{
    // Returns when called from within itself or when the dirty range is empty.
    if (m_inLayout || m_dirtyTo < m_dirtyFrom)
        return;
    m_inLayout = true;
    QTextDocument *doc = document();
    if (m_layoutFont != m_storage->font()) {
        m_layoutFont = m_storage->font();
        updateSymbolSpacing();
    }
    QTextBlock block = doc->findBlockByNumber(std::max(m_dirtyFrom, 0));
    qreal y = m_inset.height();
    // Continues from the bottom of the block above the dirty range when that block is laid out;
    // otherwise it starts over at the document's first block, below the top inset.
    QTextBlock previous = block.previous();
    if (previous.isValid() && previous.layout()->lineCount() > 0)
        y = previous.layout()->position().y() + blockHeight(previous);
    else
        block = doc->begin();
    const int dirtyTo = m_dirtyTo;
    // The range is cleared before the loop, so invalidations made while laying out start a new
    // range.
    m_dirtyFrom = 0;
    m_dirtyTo = -1;
    QList<int> reported;
    for (; block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        // True for a block that had no lines and is laid out now.
        const bool laidOut = layout->lineCount() == 0;
        if (laidOut)
            layoutBlock(block);
        const bool moved = layout->position().y() != y || layout->position().x() != 0;
        if (moved)
            layout->setPosition(QPointF(0, y));
        if ((laidOut || moved) && isParagraph(block))
            reported.append(block.blockNumber());
        y += blockHeight(block);
        // Past the dirty range, a block that was neither laid out nor moved means that every block
        // below still has the right place, so the rest is skipped.
        if (!laidOut && !moved && block.blockNumber() > dirtyTo)
            break;
    }
    // Only a pass that reached the last block knows the total height; an early stop means no
    // height above the later blocks changed.
    if (!block.isValid())
        m_documentHeight = y + m_inset.height();
    m_inLayout = false;
    emit documentSizeChanged(documentSize());
    emit update();
    if (m_delegate) {
        const QPointF origin(m_inset.width(), m_inset.height());
        // Blocks are looked up again by number after the size and update signals, and any that no
        // longer exist are skipped. Each rectangle is given relative to the inset origin.
        for (const int number : std::as_const(reported)) {
            const QTextBlock reportedBlock = doc->findBlockByNumber(number);
            if (!reportedBlock.isValid())
                continue;
            m_delegate->calculatorLayoutManagerParagraphFrameUpdated(
                this, lastLineRect(reportedBlock).translated(-origin), number);
        }
    }
}

QRectF CalculatorLayoutManager::paragraphRect(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    // Spans the full document width, not the container width, with the block's height including
    // its spacings.
    return {layout->position(), QSizeF(m_documentWidth, blockHeight(block))};
}

QRectF CalculatorLayoutManager::lastLineRect(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return {};
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    // In document coordinates, as wide as the last line's text; empty for a block that is not laid
    // out.
    return {layout->position().x() + line.x(), layout->position().y() + line.y(), line.naturalTextWidth(),
            line.height()};
}

QTextBlock CalculatorLayoutManager::blockAtY(qreal y) const
{
    const QTextDocument *doc = document();
    int low = 0;
    int high = doc->blockCount() - 1;
    // The last block whose top is at or above y.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (doc->findBlockByNumber(middle).layout()->position().y() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return doc->findBlockByNumber(low);
}

void CalculatorLayoutManager::draw(QPainter *painter, const PaintContext &context)
{
    ensureLayout();
    // Without a clip, everything is drawn; the quarter of the maximum keeps the rectangle's bottom
    // from overflowing.
    const QRectF clip = context.clip.isValid() ? context.clip
                                                : QRectF(0, 0, std::numeric_limits<qreal>::max() / 4,
                                                         std::numeric_limits<qreal>::max() / 4);
    for (QTextBlock block = blockAtY(clip.top()); block.isValid(); block = block.next()) {
        const QRectF rect = paragraphRect(block);
        if (rect.top() > clip.bottom())
            break;
        if (rect.bottom() < clip.top())
            continue;
        drawBlock(painter, block, context, clip);
    }
}

void CalculatorLayoutManager::drawBlock(QPainter *painter, const QTextBlock &block, const PaintContext &context,
                                        const QRectF &clip)
{
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const QPointF origin = layout->position();
    const int blockStart = block.position();
    // Because lineEnd reaches the paragraph mark, a selection covering a line break counts as
    // running on past the line.
    const int blockEnd = blockStart + block.length() - 1; // the paragraph mark's position
    const ParagraphStyle &style = m_storage->paragraphStyle();

    // Selections: a background only, so the text keeps its own colour. A selection that runs on past
    // a line's end is drawn to the container's right edge.
    for (const Selection &selection : context.selections) {
        const int start = selection.cursor.selectionStart();
        const int end = selection.cursor.selectionEnd();
        if (end <= blockStart || start > blockEnd || start == end)
            continue;
        const QBrush brush = selection.format.background();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = blockStart + line.textStart();
            const int lineEnd = i + 1 < layout->lineCount() ? blockStart + layout->lineAt(i + 1).textStart()
                                                            : blockEnd;
            if (end <= lineStart || start > lineEnd)
                continue;
            const qreal x1 = line.cursorToX(std::max(start, lineStart) - blockStart);
            const bool runsOn = end > lineEnd;
            const qreal x2 = runsOn ? m_inset.width() + m_containerWidth
                                    : line.cursorToX(std::min(end, lineEnd) - blockStart);
            qreal height = line.height() + style.lineSpacing;
            // On a paragraph's last line the fill also covers paragraphSpacing, so the fills of
            // consecutive selected paragraphs join without a gap.
            if (runsOn && i + 1 == layout->lineCount())
                height += style.paragraphSpacing;
            if (x2 > x1)
                painter->fillRect(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, height), brush);
        }
    }

    // The pen colours text that formatsForBlock() left without a format (colour index 0).
    painter->setPen(m_storage->defaultForegroundColor());
    // Drawn at (0, 0) because each layout's position is already in document coordinates.
    layout->draw(painter, QPointF(0, 0), {}, clip);

    // The multiplication and minus signs, in the room their ASCII characters keep for them.
    const QString text = block.text();
    bool fontSet = false;
    for (int i = 0; i < text.size(); ++i) {
        if (!isMathSymbol(text.at(i)))
            continue;
        const QTextLine line = layout->lineForTextPosition(i);
        if (!line.isValid())
            continue;
        // The font is set once, and only when the block holds a sign.
        if (!fontSet) {
            painter->setFont(m_storage->font());
            fontSet = true;
        }
        const qsizetype index = blockStart + i;
        painter->setPen(index < m_storage->length() ? m_storage->foregroundColor(index)
                                                    : m_storage->defaultForegroundColor());
        // Drawn where the transparent ASCII character starts, on its line's baseline, filling the
        // room its letter spacing keeps.
        painter->drawText(QPointF(origin.x() + line.cursorToX(i), origin.y() + line.y() + line.ascent()),
                          QString(mathSymbolFor(text.at(i))));
    }

    // The caret.
    const int cursor = context.cursorPosition;
    // Includes the paragraph mark, so a caret at a paragraph's end is drawn in it.
    if (cursor >= blockStart && cursor <= blockEnd) {
        const int relative = cursor - blockStart;
        QTextLine line = layout->lineForTextPosition(relative);
        if (!line.isValid())
            line = layout->lineAt(layout->lineCount() - 1);
        bool ok = false;
        // Read from a dynamic "cursorWidth" property on this object; it is 1 when none is set or
        // it is not a number.
        int cursorWidth = property("cursorWidth").toInt(&ok);
        if (!ok)
            cursorWidth = 1;
        // A set override height replaces the line's height.
        const qreal height = m_overrideCaretHeight.value_or(line.height());
        painter->fillRect(QRectF(origin.x() + line.cursorToX(relative), origin.y() + line.y(), cursorWidth, height),
                          m_insertionPointColor);
    }
}

int CalculatorLayoutManager::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const_cast<CalculatorLayoutManager *>(this)->ensureLayout();
    const QTextBlock block = blockAtY(point.y());
    const QTextLayout *layout = block.layout();
    // For a point with no laid-out paragraph: -1 for an exact hit, otherwise position 0.
    if (!block.isValid() || layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : 0;
    const QPointF local = point - layout->position();
    int index = layout->lineCount() - 1;
    // The first line whose successor starts below the point; points below all lines fall to the
    // last line.
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        if (local.y() < layout->lineAt(i + 1).y()) {
            index = i;
            break;
        }
    }
    const QTextLine line = layout->lineAt(index);
    if (accuracy == Qt::ExactHit) {
        // An exact hit must fall within the line's natural text, not just its row.
        const QRectF natural(line.x(), line.y(), line.naturalTextWidth(), line.height());
        if (!natural.contains(local))
            return -1;
    }
    return block.position() + line.xToCursor(local.x());
}

int CalculatorLayoutManager::pageCount() const
{
    // Everything is laid out on a single endless page.
    return 1;
}

QSizeF CalculatorLayoutManager::documentSize() const
{
    // The width comes from setDocumentWidth(), the height from the last ensureLayout() that
    // reached the final block.
    return {m_documentWidth, m_documentHeight};
}

QRectF CalculatorLayoutManager::frameBoundingRect(QTextFrame *) const
{
    // Any frame gets the whole document's rectangle.
    return {QPointF(0, 0), documentSize()};
}

QRectF CalculatorLayoutManager::blockBoundingRect(const QTextBlock &block) const
{
    // Callers (cursor movement among them) rely on every paragraph being placed.
    const_cast<CalculatorLayoutManager *>(this)->ensureLayout();
    // An invalid block or one still without lines gets an empty rectangle.
    if (!block.isValid() || block.layout()->lineCount() == 0)
        return {};
    return paragraphRect(block);
}

} // namespace zaltview
