// The calculator's text as assistive technology sees it: all of it, also of a long one still going in.
#pragma once

#include "ZaltEngine/TextRange.h"

#include <QAccessibleWidget>
#include <QString>

#include <functional>

namespace zaltview {

class TextView;
class WholeText;

// The calculator's text as assistive technology sees it: the text interface reads all of the text,
// also of a long one still going into the editor, with positions of all of it; the editable
// interface edits it through the calculator view, which refuses an edit it cannot make on all of
// the text rather than make it on a part. In place of the text
// edit's own interface, which knows only what the editor holds. Main thread only.
class CalculatorTextAccessible final : public QAccessibleWidget,
                                       public QAccessibleTextInterface,
                                       public QAccessibleEditableTextInterface {
public:
    // All of the text as the calculator view answers for it, and the view's own moves and edits of
    // it (positions are of all of the text).
    struct Text {
        const WholeText &whole;
        // Selects `range` as a move of the reader's would; false, and nothing changed, where it
        // cannot (see CalculatorView::setSelectedRange()).
        std::function<bool(zalt::TextRange range)> select;
        // Puts `text` in place of `range` as an undoable edit; false, and nothing done, where it
        // cannot (see CalculatorView::replaceText()).
        std::function<bool(zalt::TextRange range, const QString &text)> replace;
    };

    // `text` is that of the calculator view `textView` belongs to, which outlives this.
    CalculatorTextAccessible(TextView *textView, Text text);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    TextView *textView() const;
    Text m_text;
};

} // namespace zaltview
