/*
 * Shows desktop notices by calling Notify on the freedesktop notification service over the session
 * bus, asynchronously. The constructor subscribes to the service's ActionInvoked and
 * NotificationClosed signals and asks once for its capabilities. deliver sends each notice and,
 * once the service answers with the notice's id, keeps its click handler under that id; the two
 * slots later run or drop that handler.
 */
#include "DesktopNotificationCenter.h"

#include "AppLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace zaltapp {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(QString applicationName, bool logsUnshown,
                                                     QObject *parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_logsUnshown(logsUnshown)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is subscribed and no capabilities are asked; deliver checks
    // the bus again on each call.
    if (!bus.isConnected())
        return;
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    // Whether the service reads markup in the text decides whether the text is escaped.
    const QDBusMessage query =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // Until this answer arrives, m_bodyMarkup stays false, so a notice sent earlier goes out
    // unescaped; an error answer keeps it false.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(query), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QStringList> reply = *watcher;
        watcher->deleteLater();
        if (!reply.isError())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    });
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

void DesktopNotificationCenter::deliver(UserNotification notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (m_logsUnshown)
            qCInfo(lcApp) << "No desktop notification service; notice not shown:" << notification.title;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QStringList actions;
    // Actions go as key and label pairs. The key "default" is the one the service reports for a
    // click on the notice itself, and only a notice with a handler offers it.
    if (notification.onActivated) {
        actions.append(defaultAction);
        actions.append(tr("Open", "Notification action"));
    }
    const QString body =
        m_bodyMarkup ? escapedBody(notification.informativeText) : notification.informativeText;
    // Notify's arguments in order: sender name, 0 for a new notice rather than a replacement, no
    // icon, title, body, actions, no hints, and -1 for the service's own display time.
    call << m_applicationName << uint(0) << QString() << notification.title << body << actions
         << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, title = notification.title, onActivated = std::move(notification.onActivated)] {
                const QDBusPendingReply<uint> reply = *watcher;
                watcher->deleteLater();
                if (reply.isError()) {
                    if (m_logsUnshown)
                        qCInfo(lcApp) << "Desktop notice not shown:" << title << reply.error().message();
                    return;
                }
                if (onActivated)
                    m_pending.insert(reply.value(), onActivated);
            });
}

QString DesktopNotificationCenter::escapedBody(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // For example "a<b & c" becomes "a&lt;b &amp; c"; every other character passes unchanged.
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DesktopNotificationCenter::actionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != defaultAction)
        return;
    // take removes the handler, so a second signal for the same id runs nothing; an id not held,
    // such as another program's notice, gives an empty function.
    const auto handler = m_pending.take(id);
    if (handler)
        handler();
}

void DesktopNotificationCenter::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Some services close a notice right after its action: the click has been handled by then.
    m_pending.remove(id);
}

} // namespace zaltapp
