/*
 * Draws the selection mark as an antialiased filled circle inscribed in the view, in the view's
 * colour and with no outline. Mouse events pass through it to the row beneath.
 */
#include "List/ZaltListSelectedMarkView.h"

#include "List/ListLook.h"

#include <QPainter>

namespace zaltview {

ZaltListSelectedMarkView::ZaltListSelectedMarkView(QWidget *parent)
    : QWidget(parent), m_color(listlook::hexColor(u"05AB20"))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZaltListSelectedMarkView::setColor(const QColor &color)
{
    m_color = color;
    // `update()` schedules a repaint, so a new colour shows at once.
    update();
}

void ZaltListSelectedMarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace zaltview
