/*
 * Turns left-button drags on the label into moves of its window through a WindowGrip. A press
 * begins the grip, each move is forwarded to it while it follows, and the left release ends it;
 * other buttons and unhandled events go to QLabel.
 */
#include "DraggableTextField.h"

#include <QMouseEvent>

namespace zaltapp {

DraggableTextField::DraggableTextField(QWidget *parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
}

void DraggableTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mouseDownCanMoveWindow()) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Empty edges, as in the main window's background drag, so the window is moved rather than
    // resized, tracking from this global press point.
    m_grip.begin(window(), {}, event->globalPosition());
    event->accept();
}

void DraggableTextField::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grip.follow(event->globalPosition()))
        event->accept();
    else
        QLabel::mouseMoveEvent(event);
}

void DraggableTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_grip.isFollowing()) {
        m_grip.end();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace zaltapp
