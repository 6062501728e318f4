/*
 * Holds the panes and builds the window from them on first need. window(), toolbar(),
 * showWindow(), selectedPane() and selectPane() all call buildWindow() first, and it returns at
 * once after its first run. The window stacks each pane's view. With more than one pane it also
 * adds a toolbar whose exclusive actions switch panes through show(), which checks the action and
 * retitles the window. The always-on-top level lives in m_alwaysOnTop and is applied when the
 * window is built and whenever it changes later.
 */
#include "PreferencesWindowController.h"

#include "PreferencesPane.h"

#include <QAction>
#include <QActionGroup>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace zaltapp {

PreferencesWindowController::PreferencesWindowController(QList<PreferencesPane *> panes, QObject *parent)
    : QObject(parent), m_panes(std::move(panes))
{
}

PreferencesWindowController::~PreferencesWindowController()
{
    // Once the window is built, the panes' views belong to it and go with it.
    if (!m_window) {
        for (PreferencesPane *pane : m_panes)
            delete pane->paneView();
    }
}

QWidget *PreferencesWindowController::window()
{
    buildWindow();
    return m_window.get();
}

QToolBar *PreferencesWindowController::toolbar()
{
    buildWindow();
    return m_toolbar;
}

void PreferencesWindowController::buildWindow()
{
    if (m_window)
        return;
    // The window has no parent and is owned by the unique_ptr, so it goes with the controller and
    // takes the panes' views with it.
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("PreferencesWindow"));
    m_window->setWindowFlag(Qt::Dialog);
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, m_alwaysOnTop);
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
        // Exclusive, so only one pane's action is checked at a time. Its parent is the controller,
        // not the window.
        m_group = new QActionGroup(this);
        m_group->setExclusive(true);
        layout->addWidget(m_toolbar);
    }
    layout->addWidget(m_stack, 1);
    for (int i = 0; i < m_panes.size(); ++i) {
        PreferencesPane *pane = m_panes[i];
        m_stack->addWidget(pane->paneView());
        if (m_toolbar) {
            QAction *action = m_toolbar->addAction(pane->paneIcon(), pane->paneTitle());
            action->setObjectName(pane->paneIdentifier());
            action->setCheckable(true);
            m_group->addAction(action);
            // The captured index is also the pane's index in the stack and in the group, because
            // this single loop fills all three.
            connect(action, &QAction::triggered, this, [this, i] { show(i); });
        }
    }
    // With no panes the window stays empty and untitled.
    if (!m_panes.isEmpty())
        show(0);
}

void PreferencesWindowController::showWindow()
{
    buildWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreferencesWindowController::close()
{
    if (m_window)
        m_window->hide();
}

PreferencesPane *PreferencesWindowController::selectedPane()
{
    buildWindow();
    const int index = m_stack->currentIndex();
    // currentIndex() is -1 for an empty stack, which gives nullptr.
    return index >= 0 && index < m_panes.size() ? m_panes[index] : nullptr;
}

void PreferencesWindowController::selectPane(const QString &identifier)
{
    buildWindow();
    for (int i = 0; i < m_panes.size(); ++i) {
        // An unknown identifier leaves the selection as it is; if identifiers repeat, the last
        // match is shown.
        if (m_panes[i]->paneIdentifier() == identifier)
            show(i);
    }
}

void PreferencesWindowController::setAlwaysOnTop(bool onTop)
{
    if (m_alwaysOnTop == onTop)
        return;
    m_alwaysOnTop = onTop;
    // Before the window exists the level is only remembered, and buildWindow() applies it.
    if (!m_window)
        return;
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it.
    if (visible)
        m_window->show();
}

void PreferencesWindowController::show(int index)
{
    // Needs a built window and an index within the panes.
    m_stack->setCurrentIndex(index);
    if (m_group && index < m_group->actions().size())
        m_group->actions().at(index)->setChecked(true);
    m_window->setWindowTitle(m_panes[index]->paneTitle());
}

} // namespace zaltapp
