#pragma once

#include <QColor>
#include <QLineEdit>
#include <QTimer>

namespace zaltview {

// An editable one-line field whose caret colour, selected-text background and placeholder colour
// are chosen by the owner, so that it fits a light or a dark window. Selected text keeps the field's
// text colour and font; only its background changes. The caret blinks at the desktop's cursor flash
// rate and is hidden while text is selected.
//
// Main thread only.
class TextFieldWithCustomizableCaret : public QLineEdit {
    Q_OBJECT

public:
    explicit TextFieldWithCustomizableCaret(QWidget *parent = nullptr);

    // Both apply at once, also while the field is being edited.
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color);
    QColor selectionBackgroundColor() const { return m_selectionBackgroundColor; }
    void setSelectionBackgroundColor(const QColor &color);

    // The placeholder `text`, drawn in `color` with the field's font.
    void setPlaceholder(const QString &text, const QColor &color);
    QColor placeholderColor() const;

    // The colour of the field's text (and of selected text).
    QColor textColor() const;
    void setTextColor(const QColor &color);

    // True when the caret is drawn now (the field has the focus, no text is selected and the blink is
    // in its visible phase).
    bool isCaretShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applySelectionColors();
    void restartBlink();

    QColor m_insertionPointColor;
    QColor m_selectionBackgroundColor;
    QTimer m_blinkTimer;
    bool m_caretPhaseOn = false;
};

} // namespace zaltview
