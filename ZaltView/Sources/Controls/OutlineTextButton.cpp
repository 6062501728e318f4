/*
 * Draws a rounded, outlined text button whose text, fill and outline colours follow one of three
 * mouse states: none, hover and click. The text size is measured when the text or style changes
 * and is reused by sizeHint and paintEvent. Enter and leave events switch between none and hover.
 * A left press shows the click look, and a left release returns to hover and calls the delegate.
 */
#include "Controls/OutlineTextButton.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zaltview {

OutlineTextButton::Style OutlineTextButton::Style::defaultStyle()
{
    Style style;
    style.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.textColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    style.hoverColor = Qt::black;
    style.clickColor = Qt::blue;
    // At rest the background is transparent, so only the outline and text show.
    style.backgroundColor = Qt::transparent;
    style.hoverBackgroundColor = Qt::yellow;
    style.clickBackgroundColor = Qt::blue;
    style.outlineColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    style.hoverOutlineColor = Qt::black;
    return style;
}

OutlineTextButton::OutlineTextButton(QWidget *parent) : QWidget(parent), m_style(Style::defaultStyle())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void OutlineTextButton::setText(std::optional<QString> text)
{
    m_text = std::move(text);
    updateTextSize();
}

void OutlineTextButton::setStyle(Style style)
{
    m_style = std::move(style);
    updateTextSize();
}

OutlineTextButton::TextAttributes OutlineTextButton::textAttributes() const
{
    // Only the colour depends on the state; every state uses the same font.
    switch (m_mouseState) {
    case MouseState::Hover:
        return {m_style.hoverColor, m_style.font};
    case MouseState::Click:
        return {m_style.clickColor, m_style.font};
    case MouseState::None:
        break;
    }
    return {m_style.textColor, m_style.font};
}

void OutlineTextButton::updateTextSize()
{
    // A missing text and an empty text both measure 0 by 0, so the natural size is the padding
    // alone.
    const QString title = m_text.value_or(QString());
    if (title.isEmpty()) {
        m_textSize = QSizeF(0, 0);
    } else {
        const QFontMetricsF metrics(textAttributes().font);
        // The width is the text's advance, and the height is the font's full line height.
        m_textSize = QSizeF(metrics.horizontalAdvance(title), metrics.height());
    }
    // updateGeometry lets layouts pick up the new size hint.
    updateGeometry();
    update();
}

QSize OutlineTextButton::sizeHint() const
{
    const QMarginsF &padding = m_style.padding;
    // Fractions are rounded up: a text width of 40.3 with 6 pixels of padding each side gives 53.
    return QSize(int(std::ceil(m_textSize.width() + padding.left() + padding.right())),
                 int(std::ceil(m_textSize.height() + padding.top() + padding.bottom())));
}

void OutlineTextButton::paintEvent(QPaintEvent *)
{
    QColor fill = m_style.backgroundColor;
    QColor outline = m_style.outlineColor;
    // The click look reuses the hover outline colour and changes only the fill.
    if (m_mouseState == MouseState::Hover) {
        fill = m_style.hoverBackgroundColor;
        outline = m_style.hoverOutlineColor;
    } else if (m_mouseState == MouseState::Click) {
        fill = m_style.clickBackgroundColor;
        outline = m_style.hoverOutlineColor;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal offset = m_style.outlineOffset;
    // The stroke straddles the path, so an offset of half the stroke width keeps the whole outline
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(offset, offset, -offset, -offset);
    QPainterPath path;
    path.addRoundedRect(frame, m_style.cornerRadius, m_style.cornerRadius);
    painter.fillPath(path, fill);
    if (m_style.outlineStrokeWidth > 0)
        painter.strokePath(path, QPen(outline, m_style.outlineStrokeWidth));

    // Centred across by the measured width; up and down by half the ascent, as a baseline-free
    // centring of capitals and digits.
    const TextAttributes attributes = textAttributes();
    const QFontMetricsF metrics(attributes.font);
    const QPointF center = QRectF(rect()).center();
    const qreal x = center.x() - m_textSize.width() * 0.5;
    // With the centre at y 10, ascent 12 and descent 3, the baseline is 10 + 6 - 3 = 13.
    const qreal baseline = center.y() + metrics.ascent() * 0.5 - metrics.descent();
    painter.setFont(attributes.font);
    painter.setPen(attributes.foregroundColor);
    painter.drawText(QPointF(x, baseline), m_text.value_or(QString()));
}

void OutlineTextButton::setMouseState(MouseState state)
{
    m_mouseState = state;
    update();
}

void OutlineTextButton::enterEvent(QEnterEvent *)
{
    setMouseState(MouseState::Hover);
}

void OutlineTextButton::leaveEvent(QEvent *)
{
    setMouseState(MouseState::None);
}

void OutlineTextButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Only the left button shows the click look; every press is accepted, whatever the button.
    if (event->button() == Qt::LeftButton)
        setMouseState(MouseState::Click);
}

void OutlineTextButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The hover look returns and the click is reported wherever the release happens. The state
    // changes first, so the delegate sees the hover state.
    setMouseState(MouseState::Hover);
    if (m_delegate)
        m_delegate->outlineTextButtonClicked(*this);
}

void OutlineTextButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives only as this event, so forwarding it gives it the
    // click look, and its release reports a second click.
    mousePressEvent(event);
}

void OutlineTextButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Mouse tracking delivers moves with no button held, so the cursor is set as soon as the
    // pointer moves inside.
    if (rect().contains(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
}

} // namespace zaltview
