#pragma once

#include "Controls/MomentaryImageButtonDelegate.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace zaltview {

// A borderless, image-only push button without title, bezel or enabled state. It shows one of
// three images: `overImage` while the pointer is over it (when set), otherwise `activeImage` while
// it is pressed and `inactiveImage` when not. The image fills the whole button. A click is reported
// when the mouse button goes down: first to the delegate, then to the block; the release only ends
// the pressed look. The button ships no images: the owner sets them (a null image shows nothing).
//
// Delegates are not owned: each must outlive the button or be cleared (nullptr) before it goes away.
// Main thread only.
class MomentaryImageButton : public QWidget {
    Q_OBJECT

public:
    explicit MomentaryImageButton(QWidget *parent = nullptr);

    MomentaryImageButtonDelegate *delegate() const { return m_delegate; }
    void setDelegate(MomentaryImageButtonDelegate *delegate) { m_delegate = delegate; }

    void setTrackingDelegate(MomentaryImageButtonMouseTrackingDelegate *delegate)
    {
        m_trackingDelegate = delegate;
    }

    // Run on every click, after the delegate.
    const std::function<void()> &block() const { return m_block; }
    void setBlock(std::function<void()> block) { m_block = std::move(block); }

    // True from a mouse press on the button to the following release (or until the owner sets it).
    bool active() const { return m_active; }
    void setActive(bool active);

    // The image while pressed; its size is also the button's natural size (sizeHint).
    QImage activeImage() const { return m_activeImage; }
    void setActiveImage(const QImage &image);
    QImage inactiveImage() const { return m_inactiveImage; }
    void setInactiveImage(const QImage &image);
    QImage overImage() const { return m_overImage; }
    void setOverImage(const QImage &image);

    // How opaque the button is drawn, 0 (invisible) to 1. An invisible button still takes clicks, like
    // a view whose alpha value is 0: owners show it on hover without moving the pointer's target.
    qreal alphaValue() const { return m_alphaValue; }
    void setAlphaValue(qreal alpha);

    // Drops the hover look for which no leave event will come. Leaves `active` alone and tells nobody.
    void reset();

    // True while the pointer is inside the button (from its enter event to its leave event or `reset`).
    bool isMouseInside() const { return m_mouseEntered; }
    // The image that is drawn now, by the rule above (null: nothing is drawn).
    QImage displayedImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MomentaryImageButtonDelegate *m_delegate = nullptr;
    MomentaryImageButtonMouseTrackingDelegate *m_trackingDelegate = nullptr;
    std::function<void()> m_block;
    bool m_mouseEntered = false;
    bool m_active = false;
    QImage m_activeImage;
    QImage m_inactiveImage;
    QImage m_overImage;
    qreal m_alphaValue = 1.0;
};

} // namespace zaltview
