#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace zaltview {

class SeparatorView;

// Receives the hover and drag reports of a SeparatorView. Not owned: it must outlive the separator
// or be cleared first. Main thread.
class SeparatorViewDelegate {
public:
    virtual ~SeparatorViewDelegate() = default;
    // The pointer entered the separator.
    virtual void separatorViewDidMouseEnter(SeparatorView *separator) = 0;
    // The pointer left it while no drag was in progress, or a drag ended outside it.
    virtual void separatorViewDidMouseExit(SeparatorView *separator) = 0;
    // The mouse button went down on it.
    virtual void separatorViewDidStartDrag(SeparatorView *separator) = 0;
    // The pointer moved with the button held; `point` is where the separator's top-left corner would
    // go, in its parent's coordinates: x follows the pointer by the grab offset, y is the current y.
    virtual void separatorViewDidDrag(SeparatorView *separator, QPointF point) = 0;
    // The mouse button came up.
    virtual void separatorViewDidEndDrag(SeparatorView *separator) = 0;
};

// The thin vertical line between the text and the results column, and the handle that drags the
// column wider or narrower. It draws one line down its middle, shows the left-right resize cursor
// while hovered, can fade itself in on hover and out when left, and reports hovering and dragging.
// It never moves or resizes itself. A new separator is fully transparent (`alphaValue()` 0) until its
// owner or a hover shows it. Main thread only.
class SeparatorView : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorView(QWidget *parent = nullptr);
    ~SeparatorView() override;

    SeparatorViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(SeparatorViewDelegate *delegate) { m_delegate = delegate; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    void setLineWidth(qreal width) { m_lineWidth = width; }
    // Greater than 0: the line is dashed, dashes and gaps this long, beginning with a dash at the
    // bottom edge; 0: a solid line.
    void setDashLength(qreal length) { m_dashLength = length; }
    // While false the separator tracks nothing, reports nothing and lets every mouse event through
    // to what lies under it. Call updateTrackingAreas() after changing it.
    bool trackingEnabled() const { return m_trackingEnabled; }
    void setTrackingEnabled(bool enabled) { m_trackingEnabled = enabled; }
    // When true the separator fades in when the pointer enters and out when it leaves.
    bool autoHide() const { return m_autoHide; }
    void setAutoHide(bool autoHide) { m_autoHide = autoHide; }
    bool dragging() const { return m_dragging; }
    bool mouseOver() const { return m_mouseOver; }
    // Pointer x minus the separator's x at the press, both in the parent's coordinates.
    qreal resultSeparatorMouseDraggingXOffset() const { return m_draggingXOffset; }

    // Installs or removes hover tracking according to `trackingEnabled()`.
    void updateTrackingAreas();

    // Opacity of the whole separator, 0 to 1; applied when it paints, so that it also holds when the
    // separator is rendered into another device (printing).
    qreal alphaValue() const { return m_alpha; }
    void setAlphaValue(qreal alpha);
    // Fades the opacity to `alpha` over `fadeDuration()` (at once when the duration is 0); the value
    // it is heading for is `targetAlphaValue()`.
    void animateAlphaValue(qreal alpha);
    qreal targetAlphaValue() const { return m_targetAlpha; }
    int fadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(int milliseconds) { m_fadeDuration = std::max(0, milliseconds); }

    // x of the line in the separator's coordinates: half its width rounded to whole points (halves
    // away from zero), plus 0.5, the centre of a device pixel.
    qreal lineX() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void mouseEntered();
    void mouseExited();
    QPointF positionInParent(const QMouseEvent *event) const;
    void applyAlphaValue(qreal alpha);

    SeparatorViewDelegate *m_delegate = nullptr;
    QColor m_color = Qt::black;
    qreal m_lineWidth = 1;
    qreal m_dashLength = 0;
    bool m_trackingEnabled = true;
    bool m_autoHide = false;
    bool m_dragging = false;
    bool m_mouseOver = false;
    qreal m_draggingXOffset = 0;
    qreal m_alpha = 0;
    qreal m_targetAlpha = 0;
    int m_fadeDuration = 250;
    QPointer<QVariantAnimation> m_fade;
};

} // namespace zaltview
