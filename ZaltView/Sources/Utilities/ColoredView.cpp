/*
 * ColoredView fills its whole rectangle with one colour on each paint and repaints when the colour
 * changes; TransparentView draws nothing and lets mouse events pass to the widgets beneath.
 */
#include "Utilities/ColoredView.h"

#include <QPainter>

namespace zaltview {

ColoredView::ColoredView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ColoredView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ColoredView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

TransparentView::TransparentView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace zaltview
