#include "StartupTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcStartup, "zalt.app.startup", QtInfoMsg)

namespace zaltapp {

namespace {

const QEvent::Type kFramePaintedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

StartupTrace::StartupTrace()
{
    m_clock.start();
}

StartupTrace::~StartupTrace() = default;

void StartupTrace::mark(const char *stage)
{
    qCDebug(lcStartup, "Start-up: %s at %.1f ms", stage, double(m_clock.nsecsElapsed()) / 1e6);
}

void StartupTrace::followFrames(QWidget *window, std::function<bool()> documentShown)
{
    if (!lcStartup().isDebugEnabled() || !window)
        return;
    m_window = window;
    m_documentShown = std::move(documentShown);
    // Widgets repaint on an update request to the window or to its top-level widget; the first
    // frame comes with the window system's first exposure of the window.
    window->installEventFilter(this);
    watchWindowHandle();
}

void StartupTrace::watchWindowHandle()
{
    if (m_windowHandle || !m_window || !m_window->windowHandle())
        return;
    m_windowHandle = m_window->windowHandle();
    m_windowHandle->installEventFilter(this);
}

bool StartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_window)
            watchWindowHandle();
        break;
    case QEvent::Expose:
    case QEvent::UpdateRequest:
        // The window is painted within this event, when the window system shows it.
        if (m_windowHandle && m_windowHandle->isExposed())
            framePainting();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool StartupTrace::event(QEvent *event)
{
    if (event->type() != kFramePaintedEvent)
        return QObject::event(event);
    m_frameQueued = false;
    if (!m_firstFrameMarked) {
        m_firstFrameMarked = true;
        mark("first frame painted");
    }
    if (m_frameWithDocument) {
        mark("first frame with the document painted");
        stopWatching();
    }
    return true;
}

void StartupTrace::framePainting()
{
    // Asked before the frame is painted: what holds now is what it shows.
    if (m_documentShown && m_documentShown())
        m_frameWithDocument = true;
    if (m_frameQueued || (m_firstFrameMarked && !m_frameWithDocument))
        return;
    m_frameQueued = true;
    // Painted and flushed within the event under way: marked ahead of the events queued already.
    QCoreApplication::postEvent(this, new QEvent(kFramePaintedEvent), Qt::HighEventPriority);
}

void StartupTrace::stopWatching()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_documentShown = nullptr;
}

} // namespace zaltapp
