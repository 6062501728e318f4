/*
 * Wraps a QSystemTrayIcon that it creates as its own child, giving it the tooltip and the context
 * menu, which it does not own. Each activation is forwarded to the delegate with whether it was a
 * click. Showing, hiding and the visibility query go straight to the icon.
 */
#include "MenuBarController.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace zaltapp {

MenuBarController::MenuBarController(const QIcon &image, QMenu *menu, QObject *parent)
    : QObject(parent), m_trayIcon(new QSystemTrayIcon(image, this))
{
    m_trayIcon->setToolTip(QStringLiteral("Zalt"));
    m_trayIcon->setContextMenu(menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Without a delegate, activations are ignored.
        if (!m_delegate)
            return;
        // A plain click (or a middle click) toggles the window; the context menu opens by itself.
        const bool clicked = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick;
        // The context-menu request, a double click and unknown reasons all report false.
        m_delegate->menuBarControllerStatusChanged(clicked);
    });
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::showStatusItem()
{
    m_trayIcon->show();
}

void MenuBarController::hideStatusItem()
{
    m_trayIcon->hide();
}

bool MenuBarController::isStatusItemShown() const
{
    return m_trayIcon->isVisible();
}

bool MenuBarController::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarController::setDelegate(MenuBarControllerDelegate *delegate)
{
    m_delegate = delegate;
}

} // namespace zaltapp
