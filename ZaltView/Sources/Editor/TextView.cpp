// The calculator's text editor: a QTextEdit with its own layout and storage, undoable selections,
// the states that stop edits, and the keys it handles itself in a long paragraph.
#include "ZaltView/TextView.h"

#include "Editor/KeyReach.h"
#include "Editor/LongParagraphEditing.h"
#include "Editor/OverlayScrollBar.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/TextStorage.h"

#include <QAbstractUndoItem>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zaltview {

// Selects a range when its edit is undone or redone. The selection is applied after the undo step
// has finished, since the document moves the cursor itself at the end of it.
class SelectionUndoItem final : public QAbstractUndoItem {
public:
    SelectionUndoItem(TextView *view, zalt::TextRange range) : m_view(view), m_range(range) {}

    void undo() override
    {
        if (m_view)
            m_view->undoSelection(m_range);
    }
    void redo() override
    {
        if (m_view)
            m_view->undoSelection(m_range);
    }

private:
    QPointer<TextView> m_view;
    zalt::TextRange m_range;
};

TextView::TextView(QWidget *parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    QTextDocument *doc = document();
    doc->setDocumentMargin(0);
    m_storage = new TextStorage(doc, this);
    m_layoutManager = new ParagraphLayout(doc, m_storage);
    doc->setDocumentLayout(m_layoutManager);
    m_storage->setLayoutManager(m_layoutManager);
    m_storage->setFont(font());
    m_layoutManager->setInsertionPointColor(m_insertionPointColor);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    m_overlayScrollBar = new OverlayScrollBar(verticalScrollBar(), this);
    m_longParagraphs = std::make_unique<LongParagraphEditing>(LongParagraphEditing::Editor{
        *this, *m_storage, *m_layoutManager, [this] { return takesEdits(); },
        [this](const QTextCursor &cursor) { setCaret(cursor); },
        [this](const std::function<void()> &action) { keepingCaretInView(action); },
        [this](const QRectF &rect) { scrollToShow(rect); }});
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { m_longParagraphs->caretMoved(); });
    // A selection is drawn down to the next line, and past a paragraph's last line over its spacing,
    // where the text control repaints nothing when it changes: without this a strip of a selection
    // gone stays under its last line.
    connect(this, &QTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // The text edit's own blink asks the paragraph's layout where the caret is.
    for (QObject *child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            m_textControl = child;
            child->installEventFilter(this);
        }
    }
    // Without it the caret still blinks, only slower to draw in a paragraph laid out in pieces.
    if (!m_textControl)
        qCWarning(lcZaltView) << "QTextEdit's text control not found: its caret blink is not held";
    updateVisibleRect();
    // The margin is a change of the root frame's format, which the document records as an undo
    // step; a new editor has nothing to undo.
    doc->clearUndoRedoStacks();
}

TextView::~TextView() = default;

std::optional<qreal> TextView::overrideCaretHeight() const
{
    return m_layoutManager->overrideCaretHeight();
}

void TextView::setOverrideCaretHeight(std::optional<qreal> height)
{
    m_layoutManager->setOverrideCaretHeight(height);
}

QColor TextView::insertionPointColor() const
{
    return m_layoutManager->insertionPointColor();
}

void TextView::setInsertionPointColor(const QColor &color)
{
    m_insertionPointColor = color;
    if (!editsStopped(EditStop::LiveResize))
        applyInsertionPointColor(color);
}

void TextView::applyInsertionPointColor(const QColor &color)
{
    m_layoutManager->setInsertionPointColor(color);
    viewport()->update();
}

bool TextView::isEditable() const
{
    return (m_editStops & ~quint8(EditStop::TextArriving)) == 0;
}

void TextView::setEditsStopped(EditStop why, bool stopped)
{
    const bool wasEditable = isEditable();
    const bool wasResizing = editsStopped(EditStop::LiveResize);
    m_editStops = stopped ? m_editStops | quint8(why) : m_editStops & ~quint8(why);
    // The text control is switched only where that changes what it allows (see TextArriving).
    if (isEditable() != wasEditable) {
        setReadOnly(!isEditable());
        setTextInteractionFlags(isEditable() ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    }
    if (editsStopped(EditStop::LiveResize) != wasResizing)
        applyInsertionPointColor(wasResizing ? m_insertionPointColor : QColor(Qt::transparent));
}

qreal TextView::textContainerWidth() const
{
    return m_layoutManager->textContainerWidth();
}

void TextView::setTextContainerWidth(qreal width)
{
    m_layoutManager->setTextContainerWidth(width);
    m_layoutManager->ensureLayout();
}

QSizeF TextView::textContainerInset() const
{
    return m_layoutManager->textContainerInset();
}

void TextView::setTextContainerInset(QSizeF inset)
{
    m_layoutManager->setTextContainerInset(inset);
    m_layoutManager->ensureLayout();
    // The calculator view sets the inset after every change of font or spacing.
    fitRows();
}

QFont TextView::textFont() const
{
    return m_storage->font();
}

void TextView::setTextFont(const QFont &font)
{
    // The widget's own font follows, so that nothing propagated from a parent replaces the
    // document's font.
    setFont(font);
    m_storage->setFont(font);
}

QColor TextView::textColor() const
{
    return m_storage->defaultForegroundColor();
}

void TextView::setTextColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    m_storage->setDefaultForegroundColor(color);
    m_storage->setForegroundColor(color, {0, m_storage->length()});
}

QString TextView::string() const
{
    return m_storage->string();
}

zalt::TextRange TextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::setSelectedRange(zalt::TextRange range)
{
    const qsizetype length = m_storage->length();
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, length);
    QTextCursor cursor(document());
    // Placed within an edit block, so that the cursor does not look up where it stands on the lines
    // of a paragraph laid out in pieces (which have none).
    cursor.beginEditBlock();
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    setCaret(cursor);
}

void TextView::setCaret(const QTextCursor &cursor)
{
    // The text control looks up the caret it is given, which in a long paragraph just changed reads
    // all of it: a caret that stands there already (as at the end of a long text going in) is only
    // shown.
    if (cursor == textCursor() && m_longParagraphs->caretInLongParagraph()) {
        m_longParagraphs->showCaret();
        return;
    }
    keepingCaretInView([&] { setTextCursor(cursor); });
}

void TextView::setSelectedRangeWithUndo(zalt::TextRange range)
{
    setSelectedRange(range);
    document()->appendUndoItem(new SelectionUndoItem(this, range));
}

void TextView::undoSelection(zalt::TextRange range)
{
    m_pendingUndoSelection = range;
    QMetaObject::invokeMethod(this, &TextView::applyPendingUndoSelection, Qt::QueuedConnection);
}

void TextView::applyPendingUndoSelection()
{
    if (const auto range = takePendingUndoSelection())
        setSelectedRange(*range);
}

std::optional<zalt::TextRange> TextView::takePendingUndoSelection()
{
    return std::exchange(m_pendingUndoSelection, std::nullopt);
}

void TextView::setStringWithUndo(const QString &text)
{
    if (!takesEdits())
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    document()->appendUndoItem(new SelectionUndoItem(this, selectedRange()));
    cursor.select(QTextCursor::Document);
    enterText(cursor, text);
    cursor.endEditBlock();
    // The caret goes after the new text once the edit is over: moving it scrolls and lays out,
    // which must not happen inside the edit. Undo and redo take the step with the edit.
    const zalt::TextRange end{m_storage->length(), 0};
    setSelectedRange(end);
    cursor.joinPreviousEditBlock();
    document()->appendUndoItem(new SelectionUndoItem(this, end));
    cursor.endEditBlock();
}

void TextView::enterText(QTextCursor &cursor, const QString &text)
{
    const QString entered = zalt::normalizedLineEnds(text);
    if (entered.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(entered);
}

void TextView::insertMimeData(const QMimeData *data)
{
    insertFromMimeData(data);
}

void TextView::surroundWithParentheses()
{
    if (!takesEdits())
        return;
    const QString &text = m_storage->string();
    zalt::TextRange range = selectedRange();
    if (range.length == 0) {
        qsizetype start = std::min<qsizetype>(range.location, text.size());
        while (start > 0 && !zalt::isLineEnd(text.at(start - 1).unicode()))
            --start;
        qsizetype end = std::min<qsizetype>(range.location, text.size());
        while (end < text.size() && !zalt::isLineEnd(text.at(end).unicode()))
            ++end;
        range = {start, end - start};
    }
    const QString replacement = QLatin1Char('(') + text.mid(range.location, range.length) + QLatin1Char(')');
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    document()->appendUndoItem(new SelectionUndoItem(this, selectedRange()));
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    cursor.endEditBlock();
}

void TextView::scrollRangeToVisible(zalt::TextRange range)
{
    if (!m_textScrollEnabled)
        return;
    scrollToShow(
        m_layoutManager->caretRect(int(std::clamp<qsizetype>(range.location, 0, m_storage->length()))));
}

void TextView::scrollToShow(const QRectF &rect)
{
    // The heights found on the way reach the scroll range first, which must hold the rectangle.
    m_layoutManager->ensureLayout();
    QScrollBar *bar = verticalScrollBar();
    const QRect shown = rect.translated(-horizontalScrollBar()->value(), -bar->value()).toAlignedRect();
    if (shown.top() < 0)
        bar->setValue(bar->value() + shown.top());
    else if (shown.bottom() >= viewport()->height())
        bar->setValue(bar->value() + shown.bottom() - viewport()->height() + 1);
}

void TextView::setScrollerKnobStyle(ScrollerKnobStyle style)
{
    m_overlayScrollBar->setKnobStyle(style);
}

void TextView::setShowsWholeRows(bool on)
{
    if (on == m_showsWholeRows)
        return;
    m_showsWholeRows = on;
    if (on) {
        m_alignedScroll = verticalScrollBar()->value();
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // After the scroll bar has told everyone of the value: moving it from inside that
            // notice would be undone by the rest of it (the floating scroller copies the value).
            if (std::exchange(m_rowAlignPending, true))
                return;
            QMetaObject::invokeMethod(this, &TextView::alignScrollToRow, Qt::QueuedConnection);
        });
    } else {
        disconnect(verticalScrollBar(), &QScrollBar::valueChanged, this, nullptr);
    }
    fitRows();
}

qreal TextView::rowHeight() const
{
    return m_layoutManager->oneLineParagraphHeight();
}

void TextView::fitRows()
{
    QMargins margins;
    const qreal row = m_showsWholeRows ? rowHeight() : 0;
    if (row > 0) {
        const qreal inset = textContainerInset().height();
        const int available = contentsRect().height();
        const int rows = std::max(1, int(std::floor((available - inset) / row)));
        const int shown = int(std::ceil(inset + rows * row));
        margins = QMargins(0, 0, OverlayScrollBar::thickness, std::max(0, available - shown));
        verticalScrollBar()->setSingleStep(int(std::round(row)));
    }
    if (margins != viewportMargins())
        setViewportMargins(margins);
    m_overlayScrollBar->place(viewport()->geometry().adjusted(0, 0, margins.right(), 0));
}

void TextView::alignScrollToRow()
{
    m_rowAlignPending = false;
    QScrollBar *bar = verticalScrollBar();
    const qreal row = rowHeight();
    const int value = bar->value();
    if (!m_showsWholeRows || row <= 0)
        return;
    // Onward to the next edge, so that what the scroll was to bring into view is in it whole.
    const qreal rows = value / row;
    qreal aligned = (value > m_alignedScroll ? std::ceil(rows - 0.001) : std::floor(rows + 0.001)) * row;
    if (aligned > bar->maximum())
        aligned = std::floor(bar->maximum() / row + 0.001) * row;
    m_alignedScroll = int(std::round(aligned));
    if (m_alignedScroll != value)
        bar->setValue(m_alignedScroll);
}

void TextView::paintEvent(QPaintEvent *event)
{
    const qreal offset = verticalScrollBar()->value();
    const QRectF dirty = QRectF(event->rect()).translated(0, offset);
    if (m_lineDrawingInfo.showLines && m_lineDrawingInfo.yOffset > 0) {
        QPainter painter(viewport());
        painter.setPen(QPen(m_lineDrawingInfo.color, 1));
        const qreal right = viewport()->width() - m_lineDrawingInfo.rightOffset;
        for (qreal y = m_lineDrawingInfo.yStart; y < dirty.bottom(); y += m_lineDrawingInfo.yOffset) {
            if (y >= dirty.top() - 1)
                painter.drawLine(QPointF(m_lineDrawingInfo.leftOffset, y - offset),
                                 QPointF(right, y - offset));
        }
    }
    QTextEdit::paintEvent(event);
    if (m_showBaselines) {
        QPainter painter(viewport());
        painter.setPen(QPen(Qt::red, 1));
        for (const qreal y : std::as_const(m_baselines))
            painter.drawLine(QPointF(0, y - offset), QPointF(viewport()->width(), y - offset));
    }
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    m_layoutManager->setDocumentWidth(viewport()->width());
    updateVisibleRect();
    fitRows();
    emit frameChanged();
}

void TextView::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    updateVisibleRect();
}

void TextView::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    updateVisibleRect();
    emit textScrolled();
}

void TextView::updateVisibleRect()
{
    QScrollBar *bar = verticalScrollBar();
    const QRectF visible(horizontalScrollBar()->value(), bar->value(), viewport()->width(),
                         viewport()->height());
    const qreal moved = m_layoutManager->setVisibleRect(visible);
    // Scrolling to keep the place may bring further paragraphs into view and move the text again;
    // a few rounds settle it.
    if (moved == 0 || m_placeRounds >= 8)
        return;
    // Scrolled after the scroll bar has told everyone of its value (the floating scroller copies
    // it): scrolling from inside its notice would be undone by the rest of that notice.
    m_placeShift += moved;
    if (m_placeShift != moved)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int shift = qRound(std::exchange(m_placeShift, 0));
            QScrollBar *bar = verticalScrollBar();
            ++m_placeRounds;
            bar->setValue(bar->value() + shift);
            if (m_placeShift == 0)
                m_placeRounds = 0;
        },
        Qt::QueuedConnection);
}

void TextView::retainBaselines(int first, int last)
{
    const int margin = std::max(last - first, 0) * 4 + 256;
    if (m_baselines.size() <= 4 * margin)
        return;
    for (auto it = m_baselines.begin(); it != m_baselines.end();) {
        if (it.key() < first - margin || it.key() > last + margin)
            it = m_baselines.erase(it);
        else
            ++it;
    }
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseEventsEnabled)
        return;
    if (event->buttons() == Qt::NoButton) {
        const qreal x = event->position().x();
        if (x >= viewport()->width() - OverlayScrollBar::thickness - 2)
            m_overlayScrollBar->flash();
        if (m_extensionMode || x > viewport()->width() - m_arrowAreaWidth) {
            viewport()->setCursor(Qt::ArrowCursor);
            return;
        }
        viewport()->setCursor(Qt::IBeamCursor);
    }
    if (m_dragStart && (event->buttons() & Qt::LeftButton) &&
        (event->position() - *m_dragStart).manhattanLength() > QApplication::startDragDistance()) {
        m_dragStart.reset();
        dragSelection();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

void TextView::dragSelection()
{
    auto *drag = new QDrag(viewport());
    drag->setMimeData(createMimeDataFromSelection());
    // Text leaving an editor is copied, as from any other; a drop into this text moves it (see
    // viewportEvent()). The drag object is Qt's to delete.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (done != Qt::MoveAction || drag->target() == viewport())
        return;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && takesEdits()) {
        cursor.removeSelectedText();
        setCaret(cursor);
    }
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragStart.reset();
    QTextEdit::mouseReleaseEvent(event);
}

void TextView::mousePressEvent(QMouseEvent *event)
{
    m_longParagraphs->forgetColumn();
    // While a text goes in a press does not drag the selection away: the text control would offer
    // the drag as a move and take the selection, grown or moved by the text going in meanwhile, out
    // of the text when it is dropped elsewhere.
    if (editsStopped(EditStop::TextArriving) && event->button() == Qt::LeftButton &&
        !(event->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
        QTextCursor caret = textCursor();
        caret.clearSelection();
        setCaret(caret);
    }
    // A press on the selection may drag it, which this view starts itself (dragSelection()); the text
    // control sees the same press and leaves the selection alone until the release.
    m_dragStart.reset();
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) &&
        textCursor().hasSelection()) {
        const QPointF content =
            event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const int position = m_layoutManager->hitTest(content, Qt::ExactHit);
        if (position >= textCursor().selectionStart() && position <= textCursor().selectionEnd())
            m_dragStart = event->position();
    }
    keepingCaretInView([&] { QTextEdit::mousePressEvent(event); });
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A word of a paragraph laid out in pieces is found around the click (the text cursor would
    // read the whole paragraph for it).
    const int position = m_layoutManager->hitTest(
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()),
        Qt::FuzzyHit);
    const QTextBlock block = document()->findBlock(position);
    if (event->button() != Qt::LeftButton || !ParagraphLayout::isLaidOutInPieces(block)) {
        keepingCaretInView([&] { QTextEdit::mouseDoubleClickEvent(event); });
        return;
    }
    const zalt::TextRange word = m_longParagraphs->wordAt(position);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(word.location));
    cursor.setPosition(int(word.end()), QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    setCaret(cursor);
    event->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Refused like a key while the text cannot be edited.
    if (!takesEdits()) {
        event->ignore();
        return;
    }
    const QString commit = zalt::normalizedLineEnds(event->commitString());
    if (commit == event->commitString()) {
        keepingCaretInView([&] { QTextEdit::inputMethodEvent(event); });
        return;
    }
    QInputMethodEvent entered(event->preeditString(), event->attributes());
    entered.setCommitString(commit, event->replacementStart(), event->replacementLength());
    keepingCaretInView([&] { QTextEdit::inputMethodEvent(&entered); });
    event->setAccepted(entered.isAccepted());
}

bool TextView::event(QEvent *event)
{
    // The reader's input that comes before the selection an undo left is put back acts from that
    // selection, as it would had the event loop turned between them.
    if (m_pendingUndoSelection && isReaderInput(*event))
        applyPendingUndoSelection();
    return QTextEdit::event(event);
}

bool TextView::viewportEvent(QEvent *event)
{
    if (m_pendingUndoSelection && isReaderInput(*event))
        applyPendingUndoSelection();
    // Drops are refused while a text goes in, as the text control refuses them over a read-only text.
    const QEvent::Type type = event->type();
    const bool dragged = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    if (editsStopped(EditStop::TextArriving) && dragged) {
        event->ignore();
        return true;
    }
    // The selection dragged within this text moves, unless Ctrl asks for a copy. The text control
    // takes the action of the drop as it comes and answers with the one proposed.
    auto *drop = dragged ? static_cast<QDropEvent *>(event) : nullptr;
    const bool moves = drop && drop->source() == viewport() && !(drop->modifiers() & Qt::ControlModifier) &&
                       (drop->possibleActions() & Qt::MoveAction);
    if (moves)
        drop->setDropAction(Qt::MoveAction);
    const bool handled = QTextEdit::viewportEvent(event);
    if (moves && drop->isAccepted())
        drop->setDropAction(Qt::MoveAction);
    return handled;
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    // The owner's menu, in its colours and with its commands, in place of the stock one.
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    // Tab belongs to the text, so the focus leaves by Ctrl+Tab. QTextEdit keeps the focus itself
    // while Tab types: the window's own order decides where it goes.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);
        return;
    }
    // The delegate makes the copy (it may wait for what goes with the text); a cut or a drag
    // writes at once, through createMimeDataFromSelection().
    if (event->matches(QKeySequence::Copy) && m_pasteboardDelegate) {
        m_pasteboardDelegate->textViewCopySelection(this);
        event->accept();
        return;
    }
    if (m_longParagraphs->moveOrDelete(event))
        return;
    m_longParagraphs->forgetColumn();
    // Shift+Return would put a line separator (U+2028) inside the line, which the engine reads as
    // a line end: it breaks the line as Return does. So does a key whose text is a line end of
    // another kind (a keyboard layout, a compose sequence or an on-screen keyboard may send one).
    const QString typed = event->text();
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // (CR and LF alone are control keys, Ctrl+M and Ctrl+J, which type nothing.)
    const char16_t first = typed.isEmpty() ? 0 : typed.front().unicode();
    const bool lineEnd =
        !returnKey && typed.size() == 1 && zalt::isLineEnd(first) && first != u'\r' && first != u'\n';
    if (event->matches(QKeySequence::InsertLineSeparator) || lineEnd) {
        QKeyEvent lineBreak(event->type(), lineEnd ? int(Qt::Key_Return) : event->key(),
                            event->modifiers() & ~Qt::ShiftModifier, QStringLiteral("\r"),
                            event->isAutoRepeat(), ushort(event->count()));
        keepingCaretInView([&] { QTextEdit::keyPressEvent(&lineBreak); });
        event->setAccepted(lineBreak.isAccepted());
        return;
    }
    // Text of several characters with a line end among them goes in as pasted text does.
    if (!returnKey && takesEdits() && zalt::normalizedLineEnds(typed) != typed) {
        QTextCursor cursor = textCursor();
        enterText(cursor, typed);
        setCaret(cursor);
        event->accept();
        return;
    }
    if (m_longParagraphs->type(event))
        return;
    keepingCaretInView([&] { QTextEdit::keyPressEvent(event); });
}

QMimeData *TextView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    if (m_pasteboardDelegate)
        m_pasteboardDelegate->textViewWriteSelectionToPasteboard(const_cast<TextView *>(this), data);
    return data;
}

bool TextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && (source->hasText() || source->hasFormat(unitValuePasteboardType));
}

void TextView::insertFromMimeData(const QMimeData *source)
{
    // The text control pastes (the middle button's paste among them) only while it is editable;
    // while a text goes in they are refused as they would be then.
    if (m_pasteboardDelegate && source && !editsStopped(EditStop::TextArriving))
        keepingCaretInView([&] { m_pasteboardDelegate->textViewReadSelectionFromPasteboard(this, source); });
}

// ---- A paragraph laid out in pieces ---------------------------------------------------------------

void TextView::keepingCaretInView(const std::function<void()> &action)
{
    const int scrolled = verticalScrollBar()->value();
    action();
    if (!m_longParagraphs->caretInLongParagraph())
        return;
    verticalScrollBar()->setValue(scrolled);
    m_longParagraphs->showCaret();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        if (const std::optional<QRect> caret = m_longParagraphs->caretRect(query == Qt::ImAnchorRectangle))
            return *caret;
    }
    return QTextEdit::inputMethodQuery(query);
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textControl && event->type() == QEvent::Timer &&
        m_longParagraphs->holdsTextControlTimer())
        return true;
    return QTextEdit::eventFilter(watched, event);
}

} // namespace zaltview
