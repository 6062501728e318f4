#include "Button.h"

#include "WidgetFonts.h"

#include "ZaltView/ViewUtilities.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zaltextension {

namespace {

constexpr qreal focusRingInset = 1;

} // namespace

Button::Button(QWidget *parent)
    : QWidget(parent), m_text(QStringLiteral("Button")), m_textColor(Qt::white), m_backgroundColor(Qt::black)
{
    setFont(defaultFont());
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached from the keyboard only: a click leaves the focus in the text.
    setFocusPolicy(Qt::TabFocus);
}

QFont Button::defaultFont()
{
    return widgetFont(QFont::Medium);
}

void Button::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Button::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Button::setPadding(QSizeF padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    updateGeometry();
}

QSizeF Button::intrinsicContentSize() const
{
    const QFontMetricsF metrics(font());
    const QSizeF title(metrics.horizontalAdvance(m_text), metrics.height());
    return {title.width() + 2 * m_padding.width(), title.height() + 2 * m_padding.height()};
}

QSize Button::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, m_backgroundColor);

    // Centred by the measured width and by the font's ascender (not the line height), so the
    // letters sit in the middle whatever the descenders; a title wider than the button overflows
    // on both sides.
    const QFontMetricsF metrics(font());
    const qreal x = (width() - metrics.horizontalAdvance(m_text)) * 0.5;
    const qreal baseline = (height() + metrics.ascent()) * 0.5 - metrics.descent();
    painter.setFont(font());
    painter.setPen(m_textColor);
    painter.drawText(QPointF(x, baseline), m_text);

    // The focus in the title's colour, which reads on the fill (or on the panel under a clear one).
    if (hasFocus()) {
        zaltview::drawFocusRing(
            painter,
            QRectF(rect()).adjusted(focusRingInset, focusRingInset, -focusRingInset, -focusRingInset),
            m_textColor, std::max<qreal>(0, m_cornerRadius - focusRingInset));
    }
}

void Button::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    runAction();
}

void Button::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        runAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Button::runAction()
{
    // A copy: the action may replace itself, or close the window that holds this button.
    if (const std::function<void()> action = m_actionBlock)
        action();
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace zaltextension
