#include "PreferencesWindowController.h"

#include "PreferencesPane.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace zaltapp {

PreferencesWindowController::PreferencesWindowController(QList<PreferencesPane *> panes, QObject *parent)
    : QObject(parent), m_window(std::make_unique<QWidget>()), m_panes(std::move(panes))
{
    m_window->setObjectName(QStringLiteral("PreferencesWindow"));
    m_window->setWindowFlag(Qt::Dialog);
    // As a dialog does: Escape puts the window away (the settings apply as they change).
    auto *closing = new QAction(m_window.get());
    closing->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closing, &QAction::triggered, this, &PreferencesWindowController::close);
    m_window->addAction(closing);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_window.get());
    if (m_panes.size() > 1) {
        m_toolbar = new QToolBar(m_window.get());
        m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_toolbar->setMovable(false);
        m_group = new QActionGroup(this);
        m_group->setExclusive(true);
        layout->addWidget(m_toolbar);
    }
    layout->addWidget(m_stack, 1);
    for (int i = 0; i < m_panes.size(); ++i) {
        PreferencesPane *pane = m_panes[i];
        m_stack->addWidget(pane->paneView());
        if (m_toolbar) {
            QAction *action = m_toolbar->addAction(pane->paneTitle());
            action->setObjectName(pane->paneIdentifier());
            action->setCheckable(true);
            m_group->addAction(action);
            connect(action, &QAction::triggered, this, [this, i] { show(i); });
        }
    }
    if (!m_panes.isEmpty())
        show(0);
    if (m_toolbar)
        m_window->installEventFilter(this);
}

PreferencesWindowController::~PreferencesWindowController()
{
    // The panes' views belong to the window now; the window goes with this controller.
}

void PreferencesWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreferencesWindowController::close()
{
    m_window->hide();
}

PreferencesPane *PreferencesWindowController::selectedPane() const
{
    const int index = m_stack->currentIndex();
    return index >= 0 && index < m_panes.size() ? m_panes[index] : nullptr;
}

void PreferencesWindowController::selectPane(const QString &identifier)
{
    for (int i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i]->paneIdentifier() == identifier)
            show(i);
    }
}

void PreferencesWindowController::setAlwaysOnTop(bool onTop)
{
    if (isAlwaysOnTop() == onTop)
        return;
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it.
    if (visible)
        m_window->show();
}

bool PreferencesWindowController::isAlwaysOnTop() const
{
    return m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool PreferencesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Show)
        setPaneIcons();
    return QObject::eventFilter(watched, event);
}

void PreferencesWindowController::setPaneIcons()
{
    if (std::exchange(m_paneIconsSet, true))
        return;
    m_window->removeEventFilter(this);
    const QList<QAction *> items = m_group->actions();
    for (int i = 0; i < m_panes.size() && i < items.size(); ++i)
        items[i]->setIcon(m_panes[i]->paneIcon());
}

void PreferencesWindowController::show(int index)
{
    m_stack->setCurrentIndex(index);
    if (m_group && index < m_group->actions().size())
        m_group->actions().at(index)->setChecked(true);
    m_window->setWindowTitle(m_panes[index]->paneTitle());
}

} // namespace zaltapp
