// The calculator's text as assistive technology sees it: all of it, also of a long one still going in.
#include "Calculator/CalculatorTextAccessible.h"

#include "Calculator/WholeText.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextView.h"

#include <QScrollBar>

#include <algorithm>

namespace zaltview {

// Reads and edits go through `m_text` rather than the view's own contents, so every offset here is
// a position in the whole text.
CalculatorTextAccessible::CalculatorTextAccessible(TextView *textView, Text text)
    : QAccessibleWidget(textView, QAccessible::EditableText), m_text(std::move(text))
{
}

TextView *CalculatorTextAccessible::textView() const
{
    // The constructor passes a TextView to the base class, so widget() is one.
    return static_cast<TextView *>(widget());
}

// Clients reach the text and editable-text interfaces through this; any other type gets the
// widget's own answer.
void *CalculatorTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CalculatorTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Read-only is derived from editability on each query, so it follows the view's current state.
    state.editable = textView()->isEditable();
    state.readOnly = !state.editable;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString CalculatorTextAccessible::text(QAccessible::Text type) const
{
    // Only the value is the whole text; the name, description and other texts come from the
    // widget.
    return type == QAccessible::Value ? m_text.whole.text() : QAccessibleWidget::text(type);
}

void CalculatorTextAccessible::setText(QAccessible::Text type, const QString &text)
{
    // Setting the value replaces everything from 0 to the current length; on a view that is not
    // editable, the call does nothing.
    if (type == QAccessible::Value && textView()->isEditable())
        m_text.replace({0, m_text.whole.length()}, text);
}

void CalculatorTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const zalt::TextRange selected = m_text.whole.selectedRange();
    *startOffset = *endOffset = 0;
    // Only one selection exists, at index 0, and an empty range counts as none, so both offsets
    // stay 0. For example, a selection at 5 with length 3 reports 5 and 8.
    if (selectionIndex == 0 && selected.length > 0) {
        *startOffset = int(selected.location);
        *endOffset = int(selected.end());
    }
}

int CalculatorTextAccessible::selectionCount() const
{
    return m_text.whole.selectedRange().length > 0 ? 1 : 0;
}

// Adding a selection replaces the existing one, since only index 0 is kept.
void CalculatorTextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void CalculatorTextAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection to a caret at its end, so 5..8 becomes an empty range at 8.
    if (selectionIndex == 0)
        m_text.select({m_text.whole.selectedRange().end(), 0});
}

void CalculatorTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Reversed offsets are ignored rather than swapped.
    if (selectionIndex == 0 && startOffset <= endOffset)
        m_text.select({startOffset, endOffset - startOffset});
}

int CalculatorTextAccessible::cursorPosition() const
{
    // The caret is the selection's end, so with text selected it reports the far edge.
    return int(m_text.whole.selectedRange().end());
}

void CalculatorTextAccessible::setCursorPosition(int position)
{
    // The caret goes where it is set, or stays where it is (see Text::select):
    // the key typed next acts where the client placed it.
    const qsizetype location = std::clamp<qsizetype>(position, 0, m_text.whole.length());
    // The view scrolls only when select reports success, and then to the range the view itself
    // holds.
    if (m_text.select({location, 0}))
        textView()->scrollRangeToVisible(textView()->selectedRange());
}

QString CalculatorTextAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range yields an empty string.
    if (startOffset > endOffset)
        return {};
    return m_text.whole.text({startOffset, endOffset - startOffset});
}

int CalculatorTextAccessible::characterCount() const
{
    return int(m_text.whole.length());
}

QRect CalculatorTextAccessible::characterRect(int offset) const
{
    // A character of the rest of a long text still to come is not on screen.
    const std::optional<qsizetype> position = m_text.whole.editorPosition(offset);
    if (!position)
        return {};
    TextView *view = textView();
    // The caret rectangle is in layout coordinates. Subtracting the scroll offsets gives viewport
    // coordinates, which are then mapped to the screen. For example, y = 500 with a vertical
    // scroll of 300 lands at viewport y = 200.
    const QRectF caret = view->paragraphLayout()->caretRect(int(*position));
    const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    return QRect(view->viewport()->mapToGlobal(caret.topLeft().toPoint() - scrolled), caret.size().toSize());
}

int CalculatorTextAccessible::offsetAtPoint(const QPoint &point) const
{
    TextView *view = textView();
    const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    // Works as the inverse of characterRect: screen to viewport, plus the scroll offsets, gives
    // layout coordinates; a fuzzy hit takes the nearest position.
    const int position =
        view->paragraphLayout()->hitTest(view->viewport()->mapFromGlobal(point) + scrolled, Qt::FuzzyHit);
    // A miss gives -1; a hit is converted from an editor position to a whole-text offset.
    return position < 0 ? -1 : int(m_text.whole.textPosition(position));
}

void CalculatorTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // A start with no editor position is not scrolled to, and a reversed range scrolls with length
    // 0.
    if (const std::optional<qsizetype> start = m_text.whole.editorPosition(startIndex))
        textView()->scrollRangeToVisible({*start, std::max(endIndex - startIndex, 0)});
}

QString CalculatorTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // No attributes are reported; the run is the empty one at `offset`.
    return {};
}

void CalculatorTextAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting and inserting are replacements, so they share the editability check in replaceText.
    replaceText(startOffset, endOffset, QString());
}

void CalculatorTextAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void CalculatorTextAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Nothing happens on a view that is not editable or when the offsets are reversed.
    if (textView()->isEditable() && startOffset <= endOffset)
        m_text.replace({startOffset, endOffset - startOffset}, text);
}

} // namespace zaltview
