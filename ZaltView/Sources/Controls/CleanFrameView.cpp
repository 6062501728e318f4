/*
 * Draws a panel with an optional one-pixel outline and a shadow that fades outwards, rounded
 * unless it is an opaque window's whole background. When resizable and serving as a window's
 * background, it also lets the user resize that window by dragging its edges. The contents margins
 * are kept at the shadow margin plus the outline width, so children stay inside the outline. The
 * margins are recomputed when the shadow settings, parent, size or position change and on show,
 * because whether a shadow is drawn depends on the window's translucency and on whether the view
 * fills that window. A left press on an edge first asks the platform to resize. If the platform
 * refuses, the press records a start point, and mouse moves resize the window until the release.
 */
#include "ZaltView/CleanFrameView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>

namespace zaltview {

namespace {

// Corner radius whenever the panel is not an opaque window's whole background; each shadow ring
// adds its own distance to it.
constexpr qreal roundedCornerRadius = 6;
// Outline width in pixels; it is also part of the contents margins, so children begin inside the
// outline.
constexpr int strokeWidth = 1;
// How far inside the outline a press still grabs an edge of a resizable frame.
constexpr int resizeGrip = 5;

// The view is its window, or covers it whole.
bool isWindowBackground(const QWidget &view)
{
    const QWidget *parent = view.parentWidget();
    // The match with the parent's rect must be exact: a view inset or moved by one pixel counts as
    // an ordinary child, so it gets rounded corners and no resize edges.
    return view.isWindow() || (parent && parent->isWindow() && view.geometry() == parent->rect());
}

} // namespace

CleanFrameView::CleanFrameView(QWidget *parent)
    : QWidget(parent), m_strokeColor(Qt::transparent), m_backgroundColor(Qt::white),
      m_shadowColor(Qt::transparent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The default shadow colour is transparent, so drawsShadow is false here and the margins start
    // at the stroke width alone.
    updateMargins();
}

void CleanFrameView::setResizable(bool resizable)
{
    m_resizable = resizable;
    // Clears a resize cursor left over from hovering an edge.
    if (!resizable)
        unsetCursor();
}

void CleanFrameView::setStrokeColor(const QColor &color)
{
    m_strokeColor = color;
    update();
}

void CleanFrameView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void CleanFrameView::setShadowColor(const QColor &color)
{
    m_shadowColor = color;
    updateMargins();
    update();
}

void CleanFrameView::setShadowBlurRadius(qreal radius)
{
    // A negative radius counts as 0, which turns the shadow off.
    m_shadowBlurRadius = std::max<qreal>(0, radius);
    updateMargins();
    update();
}

bool CleanFrameView::drawsShadow() const
{
    if (m_shadowBlurRadius <= 0 || m_shadowColor.alpha() == 0)
        return false;
    // A view that fills an opaque window has no room to show a shadow, so it draws none and keeps
    // its whole rect for the panel.
    return !isWindowBackground(*this) || window()->testAttribute(Qt::WA_TranslucentBackground);
}

int CleanFrameView::shadowMargin() const
{
    // Rounded up to whole pixels: a blur radius of 2.3 gives a margin of 3 on each side.
    return drawsShadow() ? int(std::ceil(m_shadowBlurRadius)) : 0;
}

QRect CleanFrameView::panelRect() const
{
    const int margin = shadowMargin();
    return rect().adjusted(margin, margin, -margin, -margin);
}

qreal CleanFrameView::cornerRadius() const
{
    const bool fillsOpaqueWindow =
        isWindowBackground(*this) && !window()->testAttribute(Qt::WA_TranslucentBackground);
    // The corners are square when the panel fills an opaque window, matching that window's own
    // square corners.
    return fillsOpaqueWindow ? 0 : roundedCornerRadius;
}

void CleanFrameView::updateMargins()
{
    // With a blur radius of 3 and a visible shadow, the margins are 4 on each side. They are set
    // only when they differ, because setting them relays out the view.
    const int margin = shadowMargin() + strokeWidth;
    if (contentsMargins() != QMargins(margin, margin, margin, margin))
        setContentsMargins(margin, margin, margin, margin);
}

void CleanFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    const qreal radius = cornerRadius();
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel, radius, radius);

    // The shadow: rings that grow outwards, each adding a little of the colour, so that it is densest
    // at the outline and fades out at the margin's edge.
    if (const int margin = shadowMargin(); margin > 0) {
        // With a margin of 4, rings 4, 3, 2 and 1 get a quarter, a half, three quarters and all of
        // the shadow alpha. Each ring covers everything between its outline and the panel, so a
        // pixel beside the panel is painted by all four layers and one at the margin's edge only
        // by the quarter layer.
        for (int ring = margin; ring >= 1; --ring) {
            QPainterPath outer;
            // The radius grows with the ring, so the shadow's corners stay concentric with the
            // panel's.
            outer.addRoundedRect(panel.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
            QColor layer = m_shadowColor;
            layer.setAlphaF(float(m_shadowColor.alphaF() * (margin - ring + 1) / margin));
            // Subtracting the panel keeps a translucent background from being darkened by shadow
            // beneath it.
            painter.fillPath(outer.subtracted(panelPath), layer);
        }
    }

    painter.fillPath(panelPath, m_backgroundColor);
    if (m_strokeColor.alpha() > 0) {
        // The inset is half the pen width, so the stroke, which straddles its path, lies wholly
        // inside the panel. The radius shrinks to match and stays at 0 for square corners.
        const qreal inset = strokeWidth / 2.0;
        QPainterPath strokePath;
        strokePath.addRoundedRect(panel.adjusted(inset, inset, -inset, -inset),
                                  std::max<qreal>(0, radius - inset), std::max<qreal>(0, radius - inset));
        painter.strokePath(strokePath, QPen(m_strokeColor, strokeWidth));
    }
}

Qt::Edges CleanFrameView::edgesAt(const QPoint &position) const
{
    if (!m_resizable || !isWindowBackground(*this))
        return {};
    const QRect panel = panelRect();
    // The panel grown by the shadow margin is the whole rect, so presses in the shadow can grab an
    // edge too.
    if (!panel.adjusted(-shadowMargin(), -shadowMargin(), shadowMargin(), shadowMargin()).contains(position))
        return {};
    Qt::Edges edges;
    // An edge is grabbed within resizeGrip of the panel outline or anywhere outside it: with
    // panel.left() at 10, x from 0 to 14 grabs the left edge. Near a corner, two edges are set
    // together.
    if (position.x() < panel.left() + resizeGrip)
        edges |= Qt::LeftEdge;
    if (position.x() > panel.right() - resizeGrip)
        edges |= Qt::RightEdge;
    if (position.y() < panel.top() + resizeGrip)
        edges |= Qt::TopEdge;
    if (position.y() > panel.bottom() - resizeGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

void CleanFrameView::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges =
        event->button() == Qt::LeftButton ? edgesAt(event->position().toPoint()) : Qt::Edges();
    if (!edges) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QWindow *handle = window()->windowHandle();
    // The platform's own resize is tried first; when the window has no handle or the platform
    // refuses, the drag is done here from the recorded start.
    if (handle && handle->startSystemResize(edges))
        return;
    m_dragEdges = edges;
    m_dragStartGlobal = event->globalPosition().toPoint();
    m_dragStartGeometry = window()->geometry();
}

void CleanFrameView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragEdges) {
        const QPoint delta = event->globalPosition().toPoint() - m_dragStartGlobal;
        QRect geometry = m_dragStartGeometry;
        // The window stays large enough for both grips and both shadow margins: with a 3-pixel
        // shadow that is at least 16 by 16, or the window's own minimum if larger.
        const QSize minimum = window()->minimumSize().expandedTo(QSize(2 * resizeGrip, 2 * resizeGrip) +
                                                                 2 * QSize(shadowMargin(), shadowMargin()));
        // Each moved edge is the start geometry plus the total pointer travel, so no error piles
        // up between moves. An edge dragged past the limit stops at minimum-size distance from the
        // opposite edge.
        if (m_dragEdges & Qt::LeftEdge)
            geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() - minimum.width()));
        if (m_dragEdges & Qt::RightEdge)
            geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum.width()));
        if (m_dragEdges & Qt::TopEdge)
            geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() - minimum.height()));
        if (m_dragEdges & Qt::BottomEdge)
            geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height()));
        window()->setGeometry(geometry);
        event->accept();
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Top-left and bottom-right corners take one diagonal cursor; top-right and bottom-left take
    // the other.
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) ||
             (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CleanFrameView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragEdges) {
        // Clearing the edges ends the manual drag; later moves only update the cursor.
        m_dragEdges = {};
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CleanFrameView::leaveEvent(QEvent *event)
{
    // During a manual drag the pointer can outrun the window, so the resize cursor is kept.
    if (!m_dragEdges)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void CleanFrameView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Reparenting can change whether the view is its window's background.
    if (event->type() == QEvent::ParentChange)
        updateMargins();
}

void CleanFrameView::resizeEvent(QResizeEvent *event)
{
    // Whether the view fills its window depends on its geometry, so size and position changes
    // recheck the margins.
    updateMargins();
    QWidget::resizeEvent(event);
}

void CleanFrameView::moveEvent(QMoveEvent *event)
{
    updateMargins();
    QWidget::moveEvent(event);
}

void CleanFrameView::showEvent(QShowEvent *event)
{
    // Whether the window is translucent may have been decided after this view was made.
    updateMargins();
    QWidget::showEvent(event);
}

} // namespace zaltview
