#include "HotKeyRegistry.h"

#include "X11HotKeyRegistry.h"

#include <QGuiApplication>
#include <QLoggingCategory>

namespace zaltapp {

namespace {
Q_LOGGING_CATEGORY(lcHotKeys, "zalt.app")
} // namespace

std::unique_ptr<HotKeyRegistry> HotKeyRegistry::create()
{
    if (std::unique_ptr<X11HotKeyRegistry> x11 = X11HotKeyRegistry::forApplication())
        return x11;
    return std::make_unique<UnavailableHotKeyRegistry>();
}

bool UnavailableHotKeyRegistry::registerHotKey(const QString &, QKeyCombination, std::function<void()>)
{
    if (!m_logged) {
        m_logged = true;
        qCInfo(lcHotKeys).noquote()
            << QStringLiteral("This desktop (%1) offers no global hot keys: the shortcut works while Zalt is "
                              "the active application")
                   .arg(QGuiApplication::platformName());
    }
    return false;
}

} // namespace zaltapp
