// The editor's layout: paragraph heights and frames, the rows on screen, and the baselines reported.
#include "ZaltView/ParagraphLayout.h"

#include "Editor/ParagraphHeights.h"
#include "Editor/ParagraphPainter.h"
#include "Editor/ParagraphStretches.h"
#include "ZaltView/TextStorage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

namespace zaltview {

namespace {

bool isMathSymbol(QChar c)
{
    return ParagraphPainter::isMathSymbol(c);
}

QChar mathSymbolFor(QChar c)
{
    return ParagraphPainter::mathSymbolFor(c);
}

// Paragraphs laid out before those far from the screen give their layout back.
constexpr int keptLayouts = 4096;
// An edit of at most this many paragraphs clears each of their layouts, wherever the document
// moved them; a longer one (a paste, a new text) clears those known to have one.
constexpr int smallEdit = 64;

} // namespace

ParagraphLayout::ParagraphLayout(QTextDocument *document, TextStorage *storage)
    : QAbstractTextDocumentLayout(document), m_storage(storage), m_layoutFont(storage->font()),
      m_layoutStyle(storage->paragraphStyle()), m_heights(std::make_unique<ParagraphHeights>())
{
    // The signs' room is measured for the font the text starts with; a new font measures again.
    updateMetrics();
    const int blocks = document->blockCount();
    m_heights->assign(blocks, estimatedHeight(1));
    m_states.assign(size_t(blocks), BlockState::Estimated);
    m_lineCounts.assign(size_t(blocks), 1);
}

ParagraphLayout::~ParagraphLayout() = default;

QString ParagraphLayout::attributedStringWithMathSymbols(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (isMathSymbol(c))
            c = mathSymbolFor(c);
    }
    return shown;
}

qreal ParagraphLayout::defaultBaselineOffset() const
{
    return QFontMetricsF(m_storage->font()).ascent();
}

void ParagraphLayout::setTextContainerWidth(qreal width)
{
    width = std::max<qreal>(width, 0);
    if (width == m_containerWidth)
        return;
    m_containerWidth = width;
    invalidateAll();
}

void ParagraphLayout::setTextContainerInset(QSizeF inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    invalidateAll();
}

void ParagraphLayout::setDocumentWidth(qreal width)
{
    if (width == m_documentWidth)
        return;
    m_documentWidth = width;
    emit documentSizeChanged(documentSize());
}

void ParagraphLayout::setInsertionPointColor(const QColor &color)
{
    m_insertionPointColor = color;
}

qreal ParagraphLayout::setVisibleRect(const QRectF &rect)
{
    // The last paragraph in view whose height was known already: what the reader saw there must
    // not move when the paragraphs above it are laid out for the first time.
    int anchor = -1;
    qreal anchorTop = 0;
    if (!m_inLayout && !rect.isEmpty() && m_heights->count() > 0) {
        for (int n = m_heights->indexAt(rect.top() - m_inset.height()); n < m_heights->count(); ++n) {
            if (blockTop(n) > rect.bottom())
                break;
            if (m_states[size_t(n)] != BlockState::Estimated) {
                anchor = n;
                anchorTop = blockTop(n);
            }
        }
    }
    m_visibleRect = rect;
    ensureLayout();
    return anchor >= 0 && anchor < m_heights->count() ? blockTop(anchor) - anchorTop : 0;
}

void ParagraphLayout::updateMetrics()
{
    const QFont &font = m_storage->font();
    const QFontMetricsF metrics(font);
    m_timesExtra = metrics.horizontalAdvance(mathSymbolFor(u'*')) - metrics.horizontalAdvance(u'*');
    m_minusExtra = metrics.horizontalAdvance(mathSymbolFor(u'-')) - metrics.horizontalAdvance(u'-');
    // The height the text system gives a line of this font.
    QTextLayout probe(QStringLiteral("0"), font);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    m_lineHeight = line.isValid() ? line.height() : metrics.height();
    m_layoutFont = font;
    m_layoutStyle = m_storage->paragraphStyle();
}

qreal ParagraphLayout::oneLineParagraphHeight() const
{
    QTextLayout probe(QStringLiteral("0"), m_storage->font());
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    const qreal lineHeight = line.isValid() ? line.height() : QFontMetricsF(m_storage->font()).height();
    const ParagraphStyle &style = m_storage->paragraphStyle();
    return lineHeight + style.lineSpacing + style.paragraphSpacing;
}

qreal ParagraphLayout::estimatedHeight(int lines) const
{
    const ParagraphStyle &style = m_storage->paragraphStyle();
    return std::max(lines, 1) * (m_lineHeight + style.lineSpacing) + style.paragraphSpacing;
}

qreal ParagraphLayout::blockTop(int blockNumber) const
{
    return m_inset.height() + m_heights->top(blockNumber);
}

void ParagraphLayout::forgetLayout(const QTextBlock &block, bool keepHeights)
{
    if (auto *pieces = static_cast<ParagraphStretches *>(block.userData()))
        pieces->forgetLayouts(keepHeights);
    QTextLayout *layout = block.layout();
    layout->clearLayout();
    // A block's layout reads its text from the block again when next laid out: setting a text
    // frees the shaped glyphs it holds meanwhile.
    layout->setText(QString());
}

void ParagraphLayout::invalidateAll()
{
    QTextDocument *doc = document();
    if (m_layoutFont != m_storage->font() || m_layoutStyle != m_storage->paragraphStyle())
        updateMetrics();
    if (m_heights->count() != doc->blockCount()) {
        // Out of step with the document: start over.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            block.layout()->clearLayout();
            block.setUserData(nullptr);
        }
        const int blocks = doc->blockCount();
        m_heights->assign(blocks, estimatedHeight(1));
        m_states.assign(size_t(blocks), BlockState::Estimated);
        m_lineCounts.assign(size_t(blocks), 1);
        m_laidOutCount = 0;
        m_firstMoved = 0;
        return;
    }
    for (size_t n = 0; n < m_states.size(); ++n) {
        if (m_states[n] == BlockState::LaidOut)
            forgetLayout(doc->findBlockByNumber(int(n)), false);
        m_states[n] = BlockState::Estimated;
    }
    m_laidOutCount = 0;
    // Each paragraph keeps its line count as the guess of its height until it is laid out again.
    std::vector<double> heights(m_lineCounts.size());
    for (size_t n = 0; n < heights.size(); ++n)
        heights[n] = estimatedHeight(int(m_lineCounts[n]));
    m_heights->assign(std::move(heights));
    m_firstMoved = 0;
}

void ParagraphLayout::invalidateRange(zalt::TextRange range)
{
    if (range.length <= 0)
        return;
    QTextDocument *doc = document();
    QTextBlock block = doc->findBlock(int(range.location));
    for (int n = block.blockNumber();
         block.isValid() && block.position() < range.end() && n < m_heights->count();
         block = block.next(), ++n) {
        if (m_states[size_t(n)] != BlockState::LaidOut)
            continue;
        if (auto *pieces = static_cast<ParagraphStretches *>(block.userData())) {
            // Only the pieces the range reaches; the paragraph's height stays as measured.
            const qsizetype from = std::max<qsizetype>(range.location - block.position(), 0);
            const qsizetype to = std::min<qsizetype>(range.end() - block.position(), pieces->length());
            for (int i = pieces->indexAt(from);
                 i < pieces->count() && pieces->at(i).start < std::max(to, from + 1); ++i)
                pieces->at(i).layout.reset();
            continue;
        }
        forgetLayout(block);
        m_states[size_t(n)] = BlockState::Measured;
        --m_laidOutCount;
    }
}

void ParagraphLayout::textChanged(zalt::TextRange editedRange)
{
    QTextDocument *doc = document();
    // The paragraphs the edit reached, as the storage took it.
    const zalt::LineChange &change = m_storage->lastBlockChange();
    const int first = int(change.first);
    const int last = first + int(change.inserted) - 1;
    const int delta = int(change.shift());
    if (first < 0 || first + change.removed > m_heights->count() ||
        doc->blockCount() != m_heights->count() + delta) {
        invalidateAll();
        return;
    }
    // The paragraphs after the edit keep their heights and move by `delta` places.
    const auto at = size_t(first) + 1;
    if (delta > 0) {
        m_heights->insert(int(at), delta, estimatedHeight(1));
        m_states.insert(m_states.begin() + qsizetype(at), size_t(delta), BlockState::Estimated);
        m_lineCounts.insert(m_lineCounts.begin() + qsizetype(at), size_t(delta), 1);
    } else if (delta < 0) {
        for (size_t n = at; n < at + size_t(-delta); ++n)
            m_laidOutCount -= m_states[n] == BlockState::LaidOut;
        m_heights->remove(int(at), -delta);
        m_states.erase(m_states.begin() + qsizetype(at), m_states.begin() + qsizetype(at) - delta);
        m_lineCounts.erase(m_lineCounts.begin() + qsizetype(at),
                           m_lineCounts.begin() + qsizetype(at) - delta);
    }
    // The edited paragraphs lose their layout: the document keeps the old lines of an edited
    // paragraph, which must not be taken for current. A long paragraph edited within keeps the
    // pieces the edit did not reach; any other edit of one cuts it anew.
    const bool small = last - first < smallEdit;
    QTextBlock block = doc->findBlockByNumber(first);
    for (int n = first; n <= last && block.isValid(); ++n, block = block.next()) {
        const bool laidOut = m_states[size_t(n)] == BlockState::LaidOut;
        if (laidOut || small)
            block.layout()->clearLayout();
        if (auto *pieces = static_cast<ParagraphStretches *>(block.userData())) {
            const qsizetype at = editedRange.location - block.position();
            const qsizetype removed = m_storage->replacedLength();
            if (first == last && delta == 0 && isLaidOutInPieces(block) && at >= 0 &&
                at <= pieces->length() &&
                pieces->length() - removed + editedRange.length == block.length() - 1) {
                pieces->follow(at, removed, editedRange.length, [&](qsizetype from, qsizetype length) {
                    return m_storage->characters({block.position() + from, length});
                });
            } else {
                QTextBlock(block).setUserData(nullptr);
            }
        }
        m_laidOutCount -= laidOut;
        m_states[size_t(n)] = BlockState::Estimated;
    }
    if (delta != 0)
        m_firstMoved = std::min(m_firstMoved, first);
}

void ParagraphLayout::documentChanged(int, int, int)
{
    // Changes of the characters arrive through textChanged(); what comes here besides them is the
    // document's own notice of a new page size or default font, and the notices that follow the
    // layout's own format updates.
    if (m_inLayout)
        return;
    if (m_layoutFont != m_storage->font() || m_layoutStyle != m_storage->paragraphStyle())
        invalidateAll();
    ensureLayout();
}

bool ParagraphLayout::isParagraph(const QTextBlock &block) const
{
    return !(block.length() <= 1 && !block.next().isValid());
}

void ParagraphLayout::layoutBlock(const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    const QList<QTextLayout::FormatRange> formats =
        ParagraphPainter::formats(*m_storage, block.text(), block.position(), m_timesExtra, m_minusExtra);
    if (formats != layout->formats()) {
        layout->setFormats(formats);
        settleChangeNotice(block);
    }
    breakIntoLines(*layout);
}

void ParagraphLayout::breakIntoLines(QTextLayout &layout) const
{
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    const ParagraphStyle &style = m_storage->paragraphStyle();
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_containerWidth);
        line.setPosition(QPointF(m_inset.width(), y));
        y += line.height() + style.lineSpacing;
    }
    layout.endLayout();
}

void ParagraphLayout::settleChangeNotice(const QTextBlock &block)
{
    // setFormats() leaves a notice of a change of the block with the document, which would be
    // merged into the next edit's reported range: it is settled at once. Not while an edit may be
    // under way (a layout asked for from inside one, as a scroll to the caret is): the document
    // reports an edit as it ends and only while a notice is pending, so settling it there would end
    // the edit unreported. There the notice joins the edit's report, and what may be left of it is
    // settled on the next turn of the event loop, when no edit is under way.
    if (!m_storage->editMayBeOpen()) {
        document()->markContentsDirty(block.position(), block.length());
        return;
    }
    if (std::exchange(m_settleScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settleScheduled = false;
            m_storage->noteEditsClosed();
            document()->markContentsDirty(0, 0);
        },
        Qt::QueuedConnection);
}

bool ParagraphLayout::materialize(const QTextBlock &block)
{
    const int n = block.blockNumber();
    if (n < 0 || n >= m_heights->count() || m_states[size_t(n)] == BlockState::LaidOut)
        return false;
    const ParagraphStyle &style = m_storage->paragraphStyle();
    qreal height = estimatedHeight(1);
    int lines = 1;
    if (isLaidOutInPieces(block)) {
        // Its own layout stays without lines (see the class comment); its height is its pieces'.
        block.layout()->clearLayout();
        const ParagraphStretches &pieces = piecesOf(block);
        const qreal lineStep = m_lineHeight + style.lineSpacing;
        height = piecedHeight(pieces);
        lines =
            int(std::min<qreal>(std::round(pieces.totalHeight() / std::max<qreal>(lineStep, 1)), INT_MAX));
    } else {
        if (block.userData())
            QTextBlock(block).setUserData(nullptr);
        layoutBlock(block);
        QTextLayout *layout = block.layout();
        lines = layout->lineCount();
        if (lines > 0) {
            const QTextLine last = layout->lineAt(lines - 1);
            height = last.y() + last.height() + style.lineSpacing + style.paragraphSpacing;
        }
        layout->setPosition(QPointF(0, blockTop(n)));
    }
    if (height != m_heights->height(n)) {
        m_heights->set(n, height);
        m_firstMoved = std::min(m_firstMoved, n + 1);
    }
    m_states[size_t(n)] = BlockState::LaidOut;
    m_lineCounts[size_t(n)] = quint32(std::max(lines, 1));
    ++m_laidOutCount;
    m_laidOutInPass.append(n);
    schedulePassAfterRequest();
    return true;
}

void ParagraphLayout::schedulePassAfterRequest()
{
    if (m_inLayout || m_passScheduled)
        return;
    // Laid out on request (the caret's paragraph, a hit test): heights may have changed, so the
    // document's size and the reports follow once the caller is done.
    m_passScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_passScheduled = false;
            ensureLayout();
        },
        Qt::QueuedConnection);
}

QRectF ParagraphLayout::caretRect(int position)
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const auto [layout, offset] = layoutAt(block, position);
    const int relative = position - block.position() - offset;
    QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid() && layout->lineCount() > 0)
        line = layout->lineAt(layout->lineCount() - 1);
    if (!line.isValid())
        return {m_inset.width(), blockTop(block.blockNumber()), 1, m_lineHeight};
    const QPointF origin = layout->position();
    return {origin.x() + line.cursorToX(relative), origin.y() + line.y(), 1, line.height()};
}

zalt::TextRange ParagraphLayout::lineRange(int position)
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {position, 0};
    const auto [layout, offset] = layoutAt(block, position);
    const int relative = position - block.position() - offset;
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return {position, 0};
    const int start = block.position() + offset + line.textStart();
    // The spaces a line wraps after belong to it; its line end does not.
    const int end = std::min(start + line.textLength(), block.position() + block.length() - 1);
    return {start, end - start};
}

void ParagraphLayout::layoutVisibleBlocks()
{
    m_visibleFirst = 0;
    m_visibleLast = -1;
    if (m_visibleRect.isEmpty() || m_heights->count() == 0)
        return;
    // Laying a paragraph out may change its height and so what else is in view: go again until
    // nothing new was laid out.
    for (int pass = 0; pass < 16; ++pass) {
        int n = m_heights->indexAt(m_visibleRect.top() - m_inset.height());
        QTextBlock block = document()->findBlockByNumber(n);
        bool laidOut = false;
        m_visibleFirst = n;
        m_visibleLast = n - 1;
        for (; block.isValid() && n < m_heights->count(); block = block.next(), ++n) {
            if (blockTop(n) > m_visibleRect.bottom())
                break;
            laidOut |= materialize(block);
            if (isLaidOutInPieces(block))
                laidOut |= layoutPiecesIn(block, m_visibleRect.top(), m_visibleRect.bottom());
            m_visibleLast = n;
        }
        if (!laidOut)
            return;
    }
}

void ParagraphLayout::releaseDistantLayouts()
{
    if (m_laidOutCount <= keptLayouts)
        return;
    const int margin = std::max(m_visibleLast - m_visibleFirst, 0) * 4 + 512;
    QTextDocument *doc = document();
    for (size_t n = 0; n < m_states.size(); ++n) {
        if (m_states[n] != BlockState::LaidOut)
            continue;
        if (int(n) >= m_visibleFirst - margin && int(n) <= m_visibleLast + margin)
            continue;
        forgetLayout(doc->findBlockByNumber(int(n)));
        m_states[n] = BlockState::Measured;
        --m_laidOutCount;
    }
}

void ParagraphLayout::ensureLayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    if (m_heights->count() != document()->blockCount() || m_layoutFont != m_storage->font() ||
        m_layoutStyle != m_storage->paragraphStyle())
        invalidateAll();
    const int previousFirst = m_visibleFirst;
    const int previousLast = m_visibleLast;
    layoutVisibleBlocks();
    releaseDistantLayouts();
    m_inLayout = false;

    const qreal height = m_heights->total() + 2 * m_inset.height();
    if (height != m_documentHeight) {
        m_documentHeight = height;
        emit documentSizeChanged(documentSize());
    }
    emit update();

    // Report the visible paragraphs that were laid out, moved or came into view.
    const int firstMoved = std::exchange(m_firstMoved, INT_MAX);
    const QList<int> laidOut = std::exchange(m_laidOutInPass, {});
    if (m_delegate && m_visibleLast >= m_visibleFirst) {
        const QPointF origin(m_inset.width(), m_inset.height());
        QTextBlock block = document()->findBlockByNumber(m_visibleFirst);
        for (int n = m_visibleFirst; n <= m_visibleLast && block.isValid(); ++n, block = block.next()) {
            const bool entered = n < previousFirst || n > previousLast;
            if (!isParagraph(block) || !(entered || n >= firstMoved || laidOut.contains(n)))
                continue;
            m_delegate->paragraphLayoutParagraphFrameUpdated(this, lastLineRect(block).translated(-origin),
                                                             n);
        }
    }
    emit visibleBlocksChanged(m_visibleFirst, m_visibleLast);
}

QRectF ParagraphLayout::paragraphRect(const QTextBlock &block)
{
    if (!block.isValid())
        return {};
    materialize(block);
    const int n = block.blockNumber();
    return {0, blockTop(n), m_documentWidth, m_heights->height(n)};
}

QRectF ParagraphLayout::lastLineRect(const QTextBlock &block)
{
    if (!block.isValid())
        return {};
    const auto [layout, offset] = layoutAt(block, block.position() + block.length() - 1);
    if (layout->lineCount() == 0)
        return {};
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const QPointF origin = layout->position();
    return {line.x(), origin.y() + line.y(), line.naturalTextWidth(), line.height()};
}

QTextBlock ParagraphLayout::blockAtY(qreal y) const
{
    return document()->findBlockByNumber(std::max(m_heights->indexAt(y - m_inset.height()), 0));
}

void ParagraphLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QRectF clip = context.clip.isValid() ? context.clip
                                               : QRectF(0, 0, std::numeric_limits<qreal>::max() / 4,
                                                        std::numeric_limits<qreal>::max() / 4);
    bool widthSet = false;
    const int caretWidth = property("cursorWidth").toInt(&widthSet);
    const ParagraphPainter paragraphs{*m_storage,
                                      m_inset.width() + m_containerWidth,
                                      m_insertionPointColor,
                                      m_overrideCaretHeight,
                                      widthSet ? caretWidth : 1,
                                      m_drawnCaret};
    QTextBlock block = blockAtY(clip.top());
    for (int n = block.blockNumber(); block.isValid() && n < m_heights->count(); block = block.next(), ++n) {
        const qreal top = blockTop(n);
        if (top > clip.bottom())
            break;
        materialize(block);
        if (top + m_heights->height(n) < clip.top())
            continue;
        const int paragraphEnd = block.position() + block.length() - 1;
        if (!isLaidOutInPieces(block)) {
            block.layout()->setPosition(QPointF(0, top));
            paragraphs.paint(painter, block.layout(), block.text(), block.position(), paragraphEnd, true,
                             context, clip);
            continue;
        }
        ParagraphStretches &pieces = piecesOf(block);
        for (int i = pieces.indexAtY(clip.top() - top); i < pieces.count(); ++i) {
            const qreal pieceTop = top + pieces.top(i);
            if (pieceTop > clip.bottom())
                break;
            layoutPiece(block, pieces, i);
            const ParagraphStretches::Piece &piece = pieces.at(i);
            piece.layout->setPosition(QPointF(0, pieceTop));
            paragraphs.paint(painter, piece.layout.get(), piece.layout->text(),
                             block.position() + int(piece.start), paragraphEnd, i + 1 == pieces.count(),
                             context, clip);
        }
    }
}

int ParagraphLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    auto *self = const_cast<ParagraphLayout *>(this);
    const QTextBlock block = blockAtY(point.y());
    if (!block.isValid())
        return accuracy == Qt::ExactHit ? -1 : 0;
    self->materialize(block);
    // The layout at that height: the block's own, or the piece's of a long paragraph.
    const qreal top = blockTop(block.blockNumber());
    int offset = 0;
    QTextLayout *layout = block.layout();
    QPointF local = point - QPointF(0, top);
    if (isLaidOutInPieces(block)) {
        ParagraphStretches &pieces = self->piecesOf(block);
        const int index = pieces.indexAtY(local.y());
        self->layoutPiece(block, pieces, index);
        layout = pieces.at(index).layout.get();
        offset = int(pieces.at(index).start);
        local.ry() -= pieces.top(index);
    }
    if (layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : 0;
    int index = layout->lineCount() - 1;
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        if (local.y() < layout->lineAt(i + 1).y()) {
            index = i;
            break;
        }
    }
    const QTextLine line = layout->lineAt(index);
    if (accuracy == Qt::ExactHit) {
        const QRectF natural(line.x(), line.y(), line.naturalTextWidth(), line.height());
        if (!natural.contains(local))
            return -1;
    }
    return block.position() + offset + line.xToCursor(local.x());
}

int ParagraphLayout::pageCount() const
{
    return 1;
}

QSizeF ParagraphLayout::documentSize() const
{
    return {m_documentWidth, m_documentHeight};
}

QRectF ParagraphLayout::frameBoundingRect(QTextFrame *) const
{
    return {QPointF(0, 0), documentSize()};
}

QRectF ParagraphLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Callers (cursor movement among them) expect the paragraph laid out and placed.
    return const_cast<ParagraphLayout *>(this)->paragraphRect(block);
}

} // namespace zaltview
