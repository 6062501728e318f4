/*
 * Makes the link-like label work: every setter stores its state and calls updateTextColor.
 * updateTextColor writes the chosen colour into the palette's foreground role, which paintEvent
 * draws with. Enter and leave events toggle the hover state, and a left-button release calls the
 * delegate.
 */
#include "Controls/ClickableTextField.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace zaltview {

ClickableTextField::ClickableTextField(QWidget *parent) : ClickableTextField(QString(), parent)
{
}

ClickableTextField::ClickableTextField(const QString &text, QWidget *parent)
    : QLabel(text, parent), m_defaultTextColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)),
      m_mouseOverColor(Qt::black)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Long titles are cut, so the label never asks its row for more width than it has.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClickableTextField::setDefaultTextColor(const QColor &color)
{
    m_defaultTextColor = color;
    updateTextColor();
}

void ClickableTextField::setMouseOverColor(const QColor &color)
{
    m_mouseOverColor = color;
    updateTextColor();
}

void ClickableTextField::setMouseEntered(bool entered)
{
    m_mouseEntered = entered;
    updateTextColor();
}

void ClickableTextField::setAlwaysActive(bool alwaysActive)
{
    m_alwaysActive = alwaysActive;
    updateTextColor();
}

QColor ClickableTextField::textColor() const
{
    return palette().color(foregroundRole());
}

void ClickableTextField::updateTextColor()
{
    update();
    QPalette colors = palette();
    colors.setColor(foregroundRole(),
                    m_alwaysActive || m_mouseEntered ? m_mouseOverColor : m_defaultTextColor);
    setPalette(colors);
}

void ClickableTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The text area is the contents rect less margin() on each side. Text wider than that area is
    // elided, so it ends in an ellipsis instead of being clipped.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // TextSingleLine makes line breaks in the text draw as spaces instead of extra lines.
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shown, foregroundRole());
}

void ClickableTextField::mousePressEvent(QMouseEvent *event)
{
    // Taken here so that the release, the click, comes back to this field.
    event->accept();
}

void ClickableTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Other buttons' releases are taken but report nothing.
    if (event->button() != Qt::LeftButton)
        return;
    // The pointer's position is not checked, so a release anywhere after a press on the field
    // counts as a click.
    if (m_delegate)
        m_delegate->clickableTextFieldClicked(*this);
}

void ClickableTextField::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setMouseEntered(true);
}

void ClickableTextField::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setMouseEntered(false);
}

} // namespace zaltview
