/*
 * Draws a borderless image button and turns pointer and key input into its state and its action.
 * Press, move and release keep m_pressed and m_mouseOver, and isPressed needs both; enter and
 * leave go through the same pointerMoved path, which also tells the delegate. currentTint picks a
 * colour from that state, stateImage renders the icon in it at the needed size, and paintEvent
 * draws that image whole or in three slices before the focus ring.
 */
#include "ImageButton.h"

#include "ZaltView/ViewUtilities.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zaltapp {

namespace {

// How much a pressed button without a colour scheme darkens its image, and how faint a disabled one is.
constexpr int pressedShade = 64;
constexpr qreal disabledOpacity = 0.4;
constexpr qreal focusRingRadius = 4;

// The first size the icon lists, or an invalid QSize when it lists none; callers then treat the
// image as having no design size.
QSize designSize(const QIcon &image)
{
    const QList<QSize> sizes = image.availableSizes();
    return sizes.isEmpty() ? QSize() : sizes.first();
}

} // namespace

ImageButton::ImageButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// No colour scheme is set here, so the image keeps its own colours until setImages.
ImageButton::ImageButton(const QIcon &image, std::optional<QSize> buttonSize, std::optional<qreal> sliceWidth,
                         QWidget *parent)
    : ImageButton(parent)
{
    m_image = image;
    m_buttonSize = buttonSize;
    m_sliceWidth = sliceWidth;
}

void ImageButton::setMouseOver(bool over)
{
    if (m_mouseOver == over)
        return;
    m_mouseOver = over;
    update();
}

void ImageButton::setImages(const QIcon &image, const ImageButtonColorScheme &colorScheme,
                            std::optional<QSize> size)
{
    m_image = image;
    m_colorScheme = colorScheme;
    // An absent size keeps the current button size, and layout is only asked again when the size
    // really changes.
    if (size && size != m_buttonSize) {
        m_buttonSize = size;
        updateGeometry();
    }
    update();
}

// Order decides the colour: disabled wins over pressed, pressed over hover or focus, and those
// over the resting colour.
std::optional<QColor> ImageButton::currentTint() const
{
    if (!m_colorScheme)
        return std::nullopt;
    if (!isEnabled())
        return m_colorScheme->disabled;
    if (isPressed())
        return m_colorScheme->pressed;
    if (m_mouseOver || hasFocus())
        return m_colorScheme->over;
    return m_colorScheme->defaultColor;
}

QSize ImageButton::sizeHint() const
{
    if (m_buttonSize)
        return *m_buttonSize;
    const QSize size = designSize(m_image);
    // With neither a button size nor a design size the button asks for no space at all.
    return size.isValid() ? size : QSize(0, 0);
}

QSize ImageButton::minimumSizeHint() const
{
    // Equal to the size hint, so a layout never squeezes the button below its image.
    return sizeHint();
}

QPixmap ImageButton::stateImage(QSize size, qreal pixelRatio) const
{
    // The backing image is in device pixels: 20x20 at ratio 2 is 40x40, while painting stays in
    // logical coordinates.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(pixelRatio);
    {
        QPainter painter(&image);
        m_image.paint(&painter, QRect(QPoint(), size));
    }
    if (const std::optional<QColor> tint = currentTint()) {
        image = zaltview::imageTintedWithColor(image, *tint);
    } else if (isPressed()) {
        QPainter painter(&image);
        // SourceAtop darkens only where the image already has pixels, so its transparent parts
        // stay clear.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(QRect(QPoint(), size), QColor(0, 0, 0, pressedShade));
    }
    return QPixmap::fromImage(std::move(image));
}

void ImageButton::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    // Only an image in its own colours is faded; a colour scheme has its own disabled colour.
    if (!m_colorScheme && !isEnabled())
        painter.setOpacity(disabledOpacity);
    const qreal ratio = devicePixelRatioF();
    const QSize design = designSize(m_image);
    if (m_sliceWidth && design.isValid() && design.height() > 0) {
        // The image at the button's height; when that is narrower than the button, its two end slices
        // keep their width and the middle stretches.
        const int imageWidth = int(std::lround(design.width() * qreal(height()) / design.height()));
        // Example: design 60x20 on a 200x30 button gives imageWidth 90; with slice 10 the ends
        // copy 10 pixels each and the middle stretches the image's 70 pixels to 180.
        const int slice = int(std::lround(*m_sliceWidth));
        // Slicing needs an image narrower than the button and ends that leave a middle; otherwise
        // the whole image is scaled to the button below.
        if (imageWidth < width() && 2 * slice < imageWidth) {
            const QPixmap pixmap = stateImage(QSize(imageWidth, height()), ratio);
            const auto source = [ratio, this](int x, int w) {
                // Source rectangles are in the pixmap's device pixels, hence the scaling by the
                // ratio.
                return QRectF(x * ratio, 0, w * ratio, height() * ratio);
            };
            painter.drawPixmap(QRectF(0, 0, slice, height()), pixmap, source(0, slice));
            painter.drawPixmap(QRectF(slice, 0, width() - 2 * slice, height()), pixmap,
                               source(slice, imageWidth - 2 * slice));
            painter.drawPixmap(QRectF(width() - slice, 0, slice, height()), pixmap,
                               source(imageWidth - slice, slice));
            paintFocusRing(painter);
            return;
        }
    }
    painter.drawPixmap(QPoint(), stateImage(size(), ratio));
    paintFocusRing(painter);
}

void ImageButton::paintFocusRing(QPainter &painter) const
{
    if (!hasFocus())
        return;
    // In the tint of the hover look, or the palette's for an image in its own colours.
    zaltview::drawFocusRing(painter, rect(), currentTint().value_or(palette().color(QPalette::Highlight)),
                            focusRingRadius);
}

void ImageButton::pointerMoved(bool inside)
{
    // Unchanged state returns early, so the delegate hears each entry and exit once.
    if (inside == m_mouseOver)
        return;
    m_mouseOver = inside;
    update();
    if (m_delegate) {
        if (inside)
            m_delegate->imageButtonMouseEnter(this);
        else
            m_delegate->imageButtonMouseExit(this);
    }
}

void ImageButton::enterEvent(QEnterEvent *)
{
    pointerMoved(true);
}

void ImageButton::leaveEvent(QEvent *)
{
    pointerMoved(false);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    pointerMoved(rect().contains(event->position().toPoint()));
    update();
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    // While the mouse button is held Qt keeps sending moves here even outside the button, so the
    // pressed look follows the pointer in and out.
    if (m_pressed)
        pointerMoved(rect().contains(event->position().toPoint()));
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    // Only a release with the pointer still inside counts as a click; releasing outside just drops
    // the press.
    const bool clicked = isPressed();
    m_pressed = false;
    update();
    if (clicked)
        runAction();
}

void ImageButton::runAction()
{
    if (!m_action)
        return;
    // The copy keeps the running closure alive even if it reassigns m_action.
    const std::function<void()> action = m_action; // the action may replace itself
    action();
}

void ImageButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Keyboard activation is only for the plain key; with any modifier the key goes on to QWidget.
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && isEnabled()) {
        runAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageButton::focusInEvent(QFocusEvent *event)
{
    // Focus shows the hover tint and the ring, so both focus changes repaint.
    update();
    QWidget::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ImageButton::changeEvent(QEvent *event)
{
    // The tint and the faded look depend on being enabled, so a change of it repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace zaltapp
