#pragma once

#include <QColor>
#include <QWidget>

namespace zaltview {

// A plain frame for a borderless window or a panel: a rounded rectangle filled with
// `backgroundColor`, outlined with a one-pixel `strokeColor` and surrounded by a soft shadow of
// `shadowColor` that fades out over `shadowBlurRadius` logical pixels. Its children are laid out
// inside the outline (the view's contents margins leave room for the shadow and the stroke).
//
// The shadow needs room outside the frame that shows what lies behind it. When the view is (or covers
// the whole of) a window that is not translucent (on an X11 display without a compositing manager,
// for instance), there is no such room: the frame then fills the window with square corners and no
// shadow.
//
// When `resizable` is set and the view is a window's background, dragging within a few pixels of its
// edges or corners resizes the window.
//
// Main thread only.
class CleanFrameView : public QWidget {
    Q_OBJECT

public:
    explicit CleanFrameView(QWidget *parent = nullptr);

    bool resizable() const { return m_resizable; }
    void setResizable(bool resizable);

    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color);
    qreal shadowBlurRadius() const { return m_shadowBlurRadius; }
    void setShadowBlurRadius(qreal radius);

    // The room around the frame that the shadow takes, in logical pixels (0 when no shadow is drawn).
    int shadowMargin() const;
    // The outlined rectangle in this view's coordinates: the view without its shadow margin.
    QRect panelRect() const;
    // The corner radius of the outline (0 when the frame fills an opaque window).
    qreal cornerRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool drawsShadow() const;
    void updateMargins();
    Qt::Edges edgesAt(const QPoint &position) const;

    bool m_resizable = true;
    QColor m_strokeColor;
    QColor m_backgroundColor;
    QColor m_shadowColor;
    qreal m_shadowBlurRadius = 0;

    // A resize this view runs itself, where the window system cannot.
    Qt::Edges m_dragEdges;
    QPoint m_dragStartGlobal;
    QRect m_dragStartGeometry;
};

} // namespace zaltview
