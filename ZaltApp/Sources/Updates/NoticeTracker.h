#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QSettings;

namespace platform {
class HttpClient;
}

namespace zaltapp {

class UserNotificationCenter;

// Follows the maker's notice feed (news for testers and users) and shows each notice once as a
// desktop notice. The feed is a JSON object, or an array of them:
//
//   {"id": "beta-3", "title": "Zalt 4 beta", "message": "Try the new ...", "url": "https://..."}
//
// "id" and "title" are required; a click on the notice opens "url" when it is an http or https
// address. Titles are cut to 120 characters and messages to 600. The ids already shown are kept in
// the settings, so a notice is shown once per user, not once per run. A feed that cannot be read
// or understood is logged and otherwise ignored.
//
// Main thread only. The settings and the notification centre are not owned and must outlive it.
class NoticeTracker final : public QObject {
    Q_OBJECT

public:
    static inline const QString shownNoticesKey = QStringLiteral("noticesShown");
    static constexpr qint64 maximumFeedBytes = 256 * 1024;

    // `downloadFolder` is where the feed is downloaded to (the caches folder).
    NoticeTracker(QSettings &store, UserNotificationCenter *notifications, QString downloadFolder,
                  QObject *parent = nullptr);
    ~NoticeTracker() override;

    // Reads the feed at `url` now and then every `updateInterval` seconds (at least a minute); an
    // empty or non-web address tracks nothing. A later call replaces the address.
    void trackUrl(const QUrl &url, double updateInterval);
    // Reads the tracked feed now.
    void refresh();

    // Opens a notice's address; the desktop's browser unless replaced.
    std::function<void(const QUrl &url)> openUrl;

signals:
    // A reading of the feed ended, whether or not it showed anything.
    void feedProcessed();

private:
    void feedDownloaded(const QString &file);

    QSettings &m_store;
    UserNotificationCenter *m_notifications;
    QString m_downloadFolder;
    std::unique_ptr<platform::HttpClient> m_http;
    QTimer m_timer;
    QUrl m_url;
};

} // namespace zaltapp
