#pragma once

#include "Controls/ClickableTextFieldDelegate.h"

#include <QColor>
#include <QLabel>

namespace zaltview {

// A one-line label that behaves like a link: the pointing-hand cursor over it, `mouseOverColor`
// while the pointer is inside it or while `alwaysActive` is set, `defaultTextColor` otherwise, and a
// click reported to its delegate when the mouse button is released (wherever the pointer is then).
// A text wider than the label is cut at the end with an ellipsis.
//
// Setting either colour, `mouseEntered` or `alwaysActive` applies the text colour at once; until the
// first such change or pointer event the label keeps the colour of its palette.
//
// The delegate is not owned: it must outlive the field or be cleared (nullptr). Main thread only.
class ClickableTextField : public QLabel {
    Q_OBJECT

public:
    explicit ClickableTextField(QWidget *parent = nullptr);
    explicit ClickableTextField(const QString &text, QWidget *parent = nullptr);

    QColor defaultTextColor() const { return m_defaultTextColor; }
    void setDefaultTextColor(const QColor &color);
    QColor mouseOverColor() const { return m_mouseOverColor; }
    void setMouseOverColor(const QColor &color);

    void setClickableTextFieldDelegate(ClickableTextFieldDelegate *delegate) { m_delegate = delegate; }

    // True while the pointer is inside. Owners set it to false to drop a hover state for which no leave
    // event will come.
    bool mouseEntered() const { return m_mouseEntered; }
    void setMouseEntered(bool entered);

    // Keeps the highlighted colour whatever the pointer does (a list shows its selected row so).
    bool alwaysActive() const { return m_alwaysActive; }
    void setAlwaysActive(bool alwaysActive);

    // The colour the text is drawn in now.
    QColor textColor() const;

    // Marks the field for redisplay and applies `mouseOverColor` or `defaultTextColor` by the rule above.
    void updateTextColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_defaultTextColor;
    QColor m_mouseOverColor;
    ClickableTextFieldDelegate *m_delegate = nullptr;
    bool m_mouseEntered = false;
    bool m_alwaysActive = false;
};

} // namespace zaltview
