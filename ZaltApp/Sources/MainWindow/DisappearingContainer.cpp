#include "DisappearingContainer.h"

#include "ViewAlpha.h"

#include <QGuiApplication>

namespace zaltapp {

namespace {

// The pointer is followed only while the application is active, as a window that is not in front
// gets no hover feedback.
bool applicationIsActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

DisappearingContainer::DisappearingContainer(QWidget *parent)
    : QWidget(parent), m_fadeDuration(defaultFadeDuration)
{
}

DisappearingContainer::DisappearingContainer(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_fadeDuration(defaultFadeDuration)
{
    setGeometry(frame);
}

void DisappearingContainer::enterEvent(QEnterEvent *)
{
    if (applicationIsActive())
        fadeAlphaValue(this, 1.0, m_fadeDuration);
}

void DisappearingContainer::leaveEvent(QEvent *)
{
    if (applicationIsActive())
        fadeAlphaValue(this, m_inactiveAlpha, m_fadeDuration);
}

} // namespace zaltapp
