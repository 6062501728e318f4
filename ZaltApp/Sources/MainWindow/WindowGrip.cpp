/*
 * Works out which window edges a pointer position grabs and which resize cursor goes with them,
 * and moves or resizes a frameless window. begin() first hands the drag to the window system. Only
 * when that fails does it record the start pointer and geometry, which follow() uses to place the
 * window at each pointer position until end() clears them. isFollowing() tells the caller whether
 * mouse events must still be fed to follow().
 */
#include "WindowGrip.h"

#include <QWindow>

#include <algorithm>

namespace zaltapp {

Qt::Edges WindowGrip::edgesAt(const QWidget *window, QPoint position, int gripWidth)
{
    // A fixed-size, maximised or full-screen window offers no edges, so no resize can start from
    // it.
    if (window->minimumSize() == window->maximumSize() || window->isMaximized() || window->isFullScreen())
        return {};
    const QRect area = window->rect();
    Qt::Edges edges;
    // Left is tested before right, and top before bottom, so in a window narrower than twice the
    // grip width the left edge wins. With width 100 and grip 4, x 0–3 gives left and x 96–99 gives
    // right.
    if (position.x() < area.left() + gripWidth)
        edges |= Qt::LeftEdge;
    else if (position.x() > area.right() - gripWidth)
        edges |= Qt::RightEdge;
    if (position.y() < area.top() + gripWidth)
        edges |= Qt::TopEdge;
    else if (position.y() > area.bottom() - gripWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape WindowGrip::cursorForEdges(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void WindowGrip::begin(QWidget *window, Qt::Edges edges, QPointF globalPosition)
{
    // Clears any fallback drag still recorded, so a drag the window system takes over is never
    // followed as well.
    end();
    if (QWindow *handle = window->windowHandle()) {
        const bool started = edges ? handle->startSystemResize(edges) : handle->startSystemMove();
        // Nothing is recorded when the window system runs the drag, so follow() keeps returning
        // false.
        if (started)
            return;
    }
    m_window = window;
    m_edges = edges;
    m_startGlobal = globalPosition;
    m_startGeometry = window->geometry();
}

bool WindowGrip::follow(QPointF globalPosition)
{
    // Also false when the window was destroyed during the drag, since m_window is a guarded
    // pointer.
    if (!m_window)
        return false;
    const QPoint delta = (globalPosition - m_startGlobal).toPoint();
    if (!m_edges) {
        m_window->move(m_startGeometry.topLeft() + delta);
        return true;
    }
    const QSize minimum = m_window->minimumSize();
    const QSize maximum = m_window->maximumSize();
    QRect geometry = m_startGeometry;
    // Each edge follows the pointer until the size reaches a limit; the opposite edge stays put.
    if (m_edges & Qt::LeftEdge) {
        const int width = std::clamp(m_startGeometry.width() - delta.x(), minimum.width(), maximum.width());
        // The clamped width is laid out from the fixed right edge. Left 100, width 300 and the
        // pointer moved 50 to the right give width 250 and left 150. With a minimum width of 280
        // the left edge stops at 120.
        geometry.setLeft(m_startGeometry.right() + 1 - width);
    } else if (m_edges & Qt::RightEdge) {
        geometry.setWidth(std::clamp(m_startGeometry.width() + delta.x(), minimum.width(), maximum.width()));
    }
    if (m_edges & Qt::TopEdge) {
        const int height =
            std::clamp(m_startGeometry.height() - delta.y(), minimum.height(), maximum.height());
        geometry.setTop(m_startGeometry.bottom() + 1 - height);
    } else if (m_edges & Qt::BottomEdge) {
        geometry.setHeight(
            std::clamp(m_startGeometry.height() + delta.y(), minimum.height(), maximum.height()));
    }
    m_window->setGeometry(geometry);
    return true;
}

void WindowGrip::end()
{
    m_window = nullptr;
    m_edges = {};
}

} // namespace zaltapp
