#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace zaltapp {

// Moves or resizes a frameless window by a press on one of its widgets. The window system runs the
// drag where it can (an interactive move or resize of the window); where it cannot (no window system,
// or one that refuses), the grip follows the pointer itself through `follow()` and `end()`, fed by
// the pressed widget's mouse events. Main thread only.
class WindowGrip {
public:
    // The edges of `window` within `gripWidth` pixels of `position` (window coordinates); none for a
    // window that cannot be resized (fixed size) or a point farther inside.
    static Qt::Edges edgesAt(const QWidget *window, QPoint position, int gripWidth);
    // The cursor for a resize at `edges` (the arrow for none).
    static Qt::CursorShape cursorForEdges(Qt::Edges edges);

    // Starts moving (no edges) or resizing (at `edges`) `window` from the pointer at `globalPosition`.
    void begin(QWidget *window, Qt::Edges edges, QPointF globalPosition);
    // During a drag that the grip runs itself, moves or resizes the window after the pointer, keeping
    // the window's minimum and maximum size. False when no such drag is running.
    bool follow(QPointF globalPosition);
    void end();
    // True from `begin()` to `end()` while the grip runs the drag itself.
    bool isFollowing() const { return !m_window.isNull(); }

private:
    QPointer<QWidget> m_window;
    Qt::Edges m_edges;
    QPointF m_startGlobal;
    QRect m_startGeometry;
};

} // namespace zaltapp
