/*
 * Paints the window's background as an antialiased rounded rectangle filling the view, with the
 * same radius in x and y, and leaves the corners outside it unpainted.
 */
#include "AppWindowContentView.h"

#include <QPainter>
#include <QPainterPath>

namespace zaltapp {

AppWindowContentView::AppWindowContentView(const QRect &frame, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius)
{
    setGeometry(frame);
}

void AppWindowContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, m_backgroundColor);
}

} // namespace zaltapp
