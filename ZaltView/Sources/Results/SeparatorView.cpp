/*
 * Draws a thin vertical line, centred and optionally dashed, whose opacity is set at once or
 * animated, and which can be dragged sideways while tracking is enabled. With auto-hide, hover
 * fades it in and leaving fades it out. A press, each move and the release send the delegate the
 * start of a drag, positions in the parent's coordinates, and its end. The dragging flag ties
 * these together: an exit during a drag is held back until the release, which runs it if the
 * pointer ended outside.
 */
#include "ZaltView/SeparatorView.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zaltview {

SeparatorView::SeparatorView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Applies the initial tracking state.
    updateTrackingAreas();
}

SeparatorView::~SeparatorView() = default;

void SeparatorView::updateTrackingAreas()
{
    setMouseTracking(m_trackingEnabled);
    // With tracking off, mouse events pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_trackingEnabled);
    if (m_trackingEnabled)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void SeparatorView::applyAlphaValue(qreal alpha)
{
    // Clamps to [0, 1], so 1.3 becomes 1; a repaint follows only on a change.
    alpha = std::clamp<qreal>(alpha, 0, 1);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

void SeparatorView::setAlphaValue(qreal alpha)
{
    // A running fade is stopped so that it cannot overwrite the value set here.
    if (m_fade)
        m_fade->stop();
    m_targetAlpha = alpha;
    applyAlphaValue(alpha);
}

void SeparatorView::animateAlphaValue(qreal alpha)
{
    if (m_fade)
        m_fade->stop();
    m_targetAlpha = alpha;
    // A zero duration or an unchanged value applies at once, with no animation.
    if (m_fadeDuration == 0 || m_alpha == alpha) {
        applyAlphaValue(alpha);
        return;
    }
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(m_fadeDuration);
    fade->setStartValue(m_alpha);
    fade->setEndValue(alpha);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyAlphaValue(value.toReal()); });
    m_fade = fade;
    // The animation deletes itself when it stops, including when a later call stops it.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

qreal SeparatorView::lineX() const
{
    // The half-pixel offset puts a 1-pixel line on one pixel column instead of across two: width 7
    // gives round(3.5) + 0.5 = 4.5.
    return std::round(width() * 0.5) + 0.5;
}

void SeparatorView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn at zero opacity.
    if (m_alpha <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (m_dashLength > 0 && m_lineWidth > 0) {
        // Qt measures dash patterns in pen widths.
        const qreal units = m_dashLength / m_lineWidth;
        pen.setDashPattern({units, units});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    const qreal x = lineX();
    // From the bottom edge up, so that a dashed line begins with a dash at the bottom.
    painter.drawLine(QPointF(x, height()), QPointF(x, 0));
}

QPointF SeparatorView::positionInParent(const QMouseEvent *event) const
{
    // The delegate and pos() work in the parent's coordinates.
    return parentWidget() ? mapToParent(event->position()) : event->position();
}

void SeparatorView::mouseEntered()
{
    // The hover flag is kept even with tracking off, so leaveEvent knows whether an exit is due.
    m_mouseOver = true;
    if (!m_trackingEnabled)
        return;
    if (m_autoHide)
        animateAlphaValue(1);
    if (m_delegate)
        m_delegate->separatorViewDidMouseEnter(this);
}

void SeparatorView::mouseExited()
{
    m_mouseOver = false;
    if (!m_trackingEnabled)
        return;
    // While dragging, the line stays shown and the delegate hears no exit; the release decides.
    if (m_autoHide && !m_dragging)
        animateAlphaValue(0);
    if (!m_dragging && m_delegate)
        m_delegate->separatorViewDidMouseExit(this);
}

void SeparatorView::enterEvent(QEnterEvent *event)
{
    mouseEntered();
    QWidget::enterEvent(event);
}

void SeparatorView::leaveEvent(QEvent *event)
{
    // While dragging, the pointer leaving the line changes only the hover flag; the release decides.
    // A release outside has already run the exit, and Qt sends its leave only after the release.
    if (m_mouseOver)
        mouseExited();
    QWidget::leaveEvent(event);
}

void SeparatorView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_trackingEnabled || !m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF position = positionInParent(event);
    if (m_delegate)
        m_delegate->separatorViewDidDrag(this, QPointF(position.x() - m_draggingXOffset, pos().y()));
}

void SeparatorView::mousePressEvent(QMouseEvent *event)
{
    if (!m_trackingEnabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_draggingXOffset = positionInParent(event).x() - pos().x();
    if (m_delegate)
        m_delegate->separatorViewDidStartDrag(this);
}

void SeparatorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_trackingEnabled || event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    if (m_delegate)
        m_delegate->separatorViewDidEndDrag(this);
    // A release outside runs the exit now; the leave Qt sends afterwards finds m_mouseOver false
    // and does nothing.
    if (!geometry().contains(positionInParent(event).toPoint()))
        mouseExited();
}

} // namespace zaltview
