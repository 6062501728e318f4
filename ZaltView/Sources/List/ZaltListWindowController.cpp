#include "ZaltView/ZaltListWindowController.h"

#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/FilterView.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/FilterableListViewDelegate.h"
#include "ZaltView/ZaltListWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace zaltview {

namespace {

// The window's left edge stands this far left of the opening control's left edge.
constexpr int senderLeftOffset = 40;

} // namespace

ZaltListWindowController::ZaltListWindowController(QObject *parent)
    : QObject(parent), m_window(std::make_unique<ZaltListWindow>())
{
    // Above ordinary windows, as a status window is.
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_window->installEventFilter(this);
}

ZaltListWindowController::~ZaltListWindowController()
{
    m_window->removeEventFilter(this);
}

FilterableListView *ZaltListWindowController::filterableListView() const
{
    return m_window->filterableListView();
}

int ZaltListWindowController::heightForRowCount(int rowCount)
{
    return std::clamp(std::max(0, rowCount) * listRowHeight + chromeHeight, minimumHeight, maximumHeight);
}

void ZaltListWindowController::showWindow(QObject *sender)
{
    FilterableListView *list = filterableListView();
    FilterableListViewDelegate *delegate = list->delegate();
    const int height = heightForRowCount(delegate ? delegate->filterableListItemsCount() : 0);
    const QSize size(windowWidth, height);

    QPoint origin = m_window->contentGeometry().topLeft();
    const auto *senderWidget = qobject_cast<const QWidget *>(sender);
    m_openerWindow = nullptr;
    if (senderWidget && senderWidget->window()->isVisible()) {
        m_openerWindow = senderWidget->window();
        const QRect senderRect(senderWidget->mapToGlobal(QPoint(0, 0)), senderWidget->size());
        origin = QPoint(senderRect.left() - senderLeftOffset, senderRect.top() + senderRect.height());
    } else {
        const QWindow *active = QGuiApplication::focusWindow();
        const QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect frame = screen->geometry();
            origin = QPoint(frame.x() + frame.width() / 2 - windowWidth / 2,
                            frame.y() + frame.height() / 2 - height / 2);
        }
    }
    m_window->setContentGeometry(QRect(origin, size));

    list->reloadData();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The keys are the search field's from the start, and its ring shows it; with nothing to search
    // (the field is off) the window takes them.
    if (QWidget *focused = m_window->focusWidget())
        focused->clearFocus();
    QWidget *field = list->filterView()->textField();
    if (field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
    else
        m_window->setFocus(Qt::OtherFocusReason);
}

void ZaltListWindowController::close()
{
    m_window->hide();
    if (QWidget *focused = m_window->focusWidget())
        focused->clearFocus();
}

void ZaltListWindowController::windowDidResignMain()
{
    // Another window has the keyboard now: it keeps it.
    m_openerWindow = nullptr;
    if (QWidget *focused = m_window->focusWidget())
        focused->clearFocus();
    m_window->hide();
}

bool ZaltListWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Another window became active; the deactivation that comes with hiding it (already marked
    // hidden then) is the list's own.
    if (watched == m_window.get() && event->type() == QEvent::WindowDeactivate && m_window->isVisible() &&
        !m_window->isHidden())
        windowDidResignMain();
    // Put away from the keyboard or by the program (a pick, Escape, close()) while it had the keyboard:
    // without a window manager to pass it on, the next keys would go nowhere.
    if (watched == m_window.get() && event->type() == QEvent::Hide && m_openerWindow &&
        m_openerWindow->isVisible())
        std::exchange(m_openerWindow, nullptr)->activateWindow();
    return QObject::eventFilter(watched, event);
}

} // namespace zaltview
