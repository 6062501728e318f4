/*
 * Implements the image button. Setters store an image or state and repaint, and paintEvent
 * stretches whichever image displayedImage picks over the whole button at the set opacity. A left
 * press marks the button active, then calls the delegate and then the block; a left release clears
 * active. Enter and leave events set the hover flag and tell the tracking delegate.
 */
#include "Controls/MomentaryImageButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace zaltview {

MomentaryImageButton::MomentaryImageButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // With no focus, a click leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void MomentaryImageButton::setActive(bool active)
{
    m_active = active;
    update();
}

void MomentaryImageButton::setActiveImage(const QImage &image)
{
    m_activeImage = image;
    updateGeometry();
    update();
}

void MomentaryImageButton::setInactiveImage(const QImage &image)
{
    m_inactiveImage = image;
    update();
}

void MomentaryImageButton::setOverImage(const QImage &image)
{
    m_overImage = image;
    update();
}

void MomentaryImageButton::setAlphaValue(qreal alpha)
{
    // 1.5 becomes 1 and -0.2 becomes 0; an unchanged value skips the repaint.
    alpha = std::clamp<qreal>(alpha, 0.0, 1.0);
    if (alpha == m_alphaValue)
        return;
    m_alphaValue = alpha;
    update();
}

void MomentaryImageButton::reset()
{
    m_mouseEntered = false;
    update();
}

QImage MomentaryImageButton::displayedImage() const
{
    // The hover image wins over the pressed one.
    if (m_mouseEntered && !m_overImage.isNull())
        return m_overImage;
    return m_active ? m_activeImage : m_inactiveImage;
}

QSize MomentaryImageButton::sizeHint() const
{
    // -1 by -1 tells layouts the button has no preferred size.
    if (m_activeImage.isNull())
        return {-1, -1};
    // Measured in device-independent pixels: a 64 by 64 image with a device pixel ratio of 2 gives
    // 32 by 32.
    return m_activeImage.deviceIndependentSize().toSize();
}

void MomentaryImageButton::paintEvent(QPaintEvent *)
{
    const QImage image = displayedImage();
    // At alpha 0 nothing is painted, but mouse handling goes on as usual.
    if (image.isNull() || m_alphaValue <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_alphaValue);
    // Each image is scaled smoothly to the button's rect, whatever its own size.
    painter.drawImage(QRectF(rect()), image);
}

void MomentaryImageButton::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, so none reaches the parent.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The pressed look is set before the callbacks run, so they see active() as true.
    setActive(true);
    if (m_delegate)
        m_delegate->momentaryImageButtonClicked(*this);
    if (m_block) {
        // A copy, so that a block that replaces itself runs to its end.
        const auto block = m_block;
        block();
    }
}

void MomentaryImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setActive(false);
}

void MomentaryImageButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a click of its own.
    mousePressEvent(event);
}

void MomentaryImageButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseEntered = true;
    update();
    // Called after the hover look is set, so isMouseInside() is already true.
    if (m_trackingDelegate)
        m_trackingDelegate->momentaryImageButtonMouseEntered(*this);
}

void MomentaryImageButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseEntered = false;
    update();
    if (m_trackingDelegate)
        m_trackingDelegate->momentaryImageButtonMouseExited(*this);
}

} // namespace zaltview
