#pragma once

#include "WindowGrip.h"

#include <QLabel>

namespace zaltapp {

// A label that moves its window when it is dragged, as a window's title does; the main window's title
// uses it in place of a system title bar. It shows text only: it is neither editable nor selectable.
// Main thread only.
class DraggableTextField : public QLabel {
    Q_OBJECT

public:
    explicit DraggableTextField(QWidget *parent = nullptr);

    // A press on the field starts a move of its window.
    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WindowGrip m_grip;
};

} // namespace zaltapp
