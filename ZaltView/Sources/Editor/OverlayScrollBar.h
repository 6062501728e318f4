// A scroll bar that floats over the editor's right edge instead of taking width from it.
#pragma once

#include "ZaltView/TextView.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace zaltview {

// A vertical scroller that floats over the right edge of a scroll area's viewport instead of taking
// width from it, whatever the style's scroll-bar preference. It mirrors the area's own (hidden)
// vertical scroll bar, shows while the content scrolls or the pointer is over it, and hides again
// when idle. Main thread only.
class OverlayScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    // `mirrored` is the scroll area's own vertical scroll bar; both must live as long as this.
    OverlayScrollBar(QScrollBar *mirrored, QWidget *parent);

    // Places the scroller along the right edge of `viewportGeometry` (parent coordinates).
    void place(const QRect &viewportGeometry);
    void setKnobStyle(ScrollerKnobStyle style);
    // Shows the scroller for a while when there is something to scroll.
    void flash();

    static constexpr int thickness = 10;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void mirror();

    QPointer<QScrollBar> m_mirrored;
    QTimer m_hideTimer;
    bool m_hovered = false;
};

} // namespace zaltview
