#pragma once

#include "ImageButtonDelegate.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

class QPainter;

#include <functional>
#include <optional>

namespace zaltapp {

// The colours an ImageButton paints its image in, one per state.
struct ImageButtonColorScheme {
    QColor defaultColor; // at rest
    QColor over;         // the pointer is over the button
    QColor pressed;      // the mouse button is held down on it with the pointer inside
    QColor disabled;     // the button is disabled

    bool operator==(const ImageButtonColorScheme &) const = default;
};

// A borderless button that is only an image. With a colour scheme (`setImages`) the image is drawn as
// a silhouette in the scheme's colour for the button's state, so one drawing serves every theme;
// without one it is drawn in its own colours, darkened while pressed and faded while disabled. The
// image fills the button, except that with a slice width a wider button stretches only the image's
// middle and keeps its two ends.
//
// A click (press and release inside the button) runs `action`, and so do Space and Return while the
// button has the keyboard focus, which it takes by Tab only (a click leaves the focus where it is);
// focused, it shows its hover look and a ring. The pointer entering and leaving the
// button is reported to `delegate`, which is not owned and must outlive the button or be cleared.
// The button sizes itself (sizeHint) from its button size, else from the image's design size.
// Main thread only.
class ImageButton : public QWidget {
    Q_OBJECT

public:
    // A button without an image; it shows nothing until `setImages`.
    explicit ImageButton(QWidget *parent = nullptr);
    // A button showing `image` in its own colours at `buttonSize` (the image's design size when
    // absent), with an optional slice width in logical pixels.
    ImageButton(const QIcon &image, std::optional<QSize> buttonSize, std::optional<qreal> sliceWidth,
                QWidget *parent = nullptr);

    const std::function<void()> &action() const { return m_action; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    ImageButtonDelegate *delegate() const { return m_delegate; }
    void setDelegate(ImageButtonDelegate *delegate) { m_delegate = delegate; }

    // True while the pointer is over the button; the owner may set it to keep (or drop) the hover look
    // until the pointer next enters or leaves.
    bool mouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over);

    // True while the mouse button is held down on the button with the pointer inside.
    bool isPressed() const { return m_pressed && m_mouseOver; }

    // Shows `image` tinted by `colorScheme`; a given `size` becomes the button size.
    void setImages(const QIcon &image, const ImageButtonColorScheme &colorScheme, std::optional<QSize> size);

    QIcon image() const { return m_image; }
    const std::optional<ImageButtonColorScheme> &colorScheme() const { return m_colorScheme; }
    const std::optional<QSize> &buttonSize() const { return m_buttonSize; }
    const std::optional<qreal> &sliceWidth() const { return m_sliceWidth; }

    // The colour the image is drawn in now, by state; empty without a colour scheme.
    std::optional<QColor> currentTint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The image at `size` for the current state (tinted, darkened or faded).
    QPixmap stateImage(QSize size, qreal pixelRatio) const;
    void pointerMoved(bool inside);
    void runAction();
    void paintFocusRing(QPainter &painter) const;

    QIcon m_image;
    std::optional<ImageButtonColorScheme> m_colorScheme;
    std::optional<QSize> m_buttonSize;
    std::optional<qreal> m_sliceWidth;
    std::function<void()> m_action;
    ImageButtonDelegate *m_delegate = nullptr;
    bool m_mouseOver = false;
    bool m_pressed = false;
};

} // namespace zaltapp
