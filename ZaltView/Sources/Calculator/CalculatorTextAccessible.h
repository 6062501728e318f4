// The calculator's text as assistive technology sees it: all of it, also of a long one still going in.
#pragma once

#include <QAccessibleWidget>

namespace zaltview {

class CalculatorView;
class CalcTextView;

// The calculator's text as assistive technology sees it: the text interface reads all of the text,
// also of a long one still going into the editor, with positions of all of it; the editable
// interface edits it through the calculator view (CalculatorView::replaceText()), which refuses an
// edit it cannot make on all of the text rather than make it on a part. In place of the text
// edit's own interface, which knows only what the editor holds. Main thread only.
class CalculatorTextAccessible final : public QAccessibleWidget,
                                       public QAccessibleTextInterface,
                                       public QAccessibleEditableTextInterface {
public:
    // `textView` is the text view of `view`.
    CalculatorTextAccessible(CalcTextView *textView, CalculatorView *view);

    // Installs the factory that gives a calculator view's text view this interface; once.
    static void install();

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
    CalcTextView *textView() const;
    CalculatorView *m_view;
};

} // namespace zaltview
