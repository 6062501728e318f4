/*
 * Chooses the hot-key registry for the running desktop, and implements the fallback that refuses
 * every registration.
 */
#include "HotKeyRegistry.h"

#include "AppLog.h"
#include "X11HotKeyRegistry.h"

#include <QGuiApplication>

namespace zaltapp {

std::unique_ptr<HotKeyRegistry> HotKeyRegistry::create()
{
    if (std::unique_ptr<X11HotKeyRegistry> x11 = X11HotKeyRegistry::forApplication())
        return x11;
    return std::make_unique<UnavailableHotKeyRegistry>();
}

bool UnavailableHotKeyRegistry::registerHotKey(const QString &, QKeyCombination, std::function<void()>)
{
    // Logs only on the first attempt, so repeated registrations leave one line; every call still
    // returns false.
    if (!m_logged) {
        m_logged = true;
        qCInfo(lcApp).noquote()
            << QStringLiteral("This desktop (%1) offers no global hot keys: the shortcut works while Zalt is "
                              "the active application")
                   .arg(QGuiApplication::platformName());
    }
    return false;
}

} // namespace zaltapp
