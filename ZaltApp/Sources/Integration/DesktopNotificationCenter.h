#pragma once

#include "UserNotificationCenter.h"

#include <QHash>
#include <QObject>

namespace zaltapp {

// Notices through the desktop's notification service (org.freedesktop.Notifications on the session
// bus). A click on a notice (its default action) runs its `onActivated`; a notice closed without
// a click is forgotten. Title and text are shown as plain text: when the service reads markup in
// the text, the characters it could take as markup are escaped. A notice the desktop cannot show is
// logged only where asked. Main thread only.
class DesktopNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT

public:
    // `applicationName` is the name the service shows as the sender. With `logsUnshown`, a notice
    // that is not shown (no service, or the service refused it) is logged; the person who turned
    // the notice feed off hears nothing about notices.
    DesktopNotificationCenter(QString applicationName, bool logsUnshown, QObject *parent = nullptr);
    ~DesktopNotificationCenter() override;

    void deliver(UserNotification notification) override;

    // `text` with "&", "<" and ">" as entities, so that a service that reads markup shows it as is.
    static QString escapedBody(const QString &text);

private slots:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);

private:
    QString m_applicationName;
    bool m_logsUnshown;
    QHash<uint, std::function<void()>> m_pending;
    bool m_bodyMarkup = false;
};

} // namespace zaltapp
