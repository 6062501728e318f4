/*
 * Reads a JSON notice feed on a timer and turns each notice not yet recorded in the settings into
 * a desktop notification. trackUrl stores the address, restarts the timer and reads at once; each
 * reading downloads to one fixed file in the download folder, and its callback hands that file to
 * feedDownloaded and then emits feedProcessed. The shown ids live in the settings list under
 * shownNoticesKey, read and written back once per reading.
 */
#include "NoticeTracker.h"

#include "AppLog.h"
#include "UserNotificationCenter.h"
#include "WebAddresses.h"

#include "Platform/HttpClient.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>

namespace zaltapp {

NoticeTracker::NoticeTracker(QSettings &store, UserNotificationCenter *notifications, QString downloadFolder,
                             QObject *parent)
    : QObject(parent), m_store(store), m_notifications(notifications),
      m_downloadFolder(std::move(downloadFolder)), m_http(std::make_unique<platform::HttpClient>())
{
    // The cap is set once here because this client downloads nothing but the feed.
    m_http->setMaxBytes(maximumFeedBytes);
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    connect(&m_timer, &QTimer::timeout, this, &NoticeTracker::refresh);
}

NoticeTracker::~NoticeTracker() = default;

void NoticeTracker::trackUrl(const QUrl &url, double updateInterval)
{
    // Stopped first so a replaced or rejected address leaves no timer running for the old one.
    m_timer.stop();
    m_url = WebAddresses::isWebAddress(url) ? url : QUrl();
    // Any other address ("none") turns the notices off on purpose: nothing to report.
    if (m_url.isEmpty())
        return;
    // Clamped to between one minute and one week: 30 gives 60 s, so 60000 ms; the upper end,
    // 604800000 ms, still fits in an int.
    const double seconds = std::clamp(updateInterval, 60.0, 7.0 * 24 * 60 * 60);
    m_timer.start(static_cast<int>(seconds * 1000));
    // The timer fires only after a full interval, so the first reading happens here.
    refresh();
}

void NoticeTracker::refresh()
{
    if (m_url.isEmpty())
        return;
    const QString file = QDir(m_downloadFolder).filePath(QStringLiteral("notices.json"));
    m_http->download(m_url, file, [this](const platform::HttpClient::Download &download) {
        if (download.file)
            feedDownloaded(*download.file);
        else
            qCInfo(lcApp) << "Notice feed not read:" << download.error;
        // Emitted on failure too, and also when feedDownloaded returns early.
        emit feedProcessed();
    });
}

void NoticeTracker::feedDownloaded(const QString &file)
{
    QFile feed(file);
    if (!feed.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    // Only the first maximumFeedBytes bytes of the file are parsed.
    const QJsonDocument document = QJsonDocument::fromJson(feed.read(maximumFeedBytes), &error);
    if (error.error != QJsonParseError::NoError) {
        qCInfo(lcApp) << "Notice feed not understood:" << error.errorString();
        return;
    }
    QJsonArray notices;
    // An array is used as it is, a single object becomes a one-item list, and any other document
    // leaves the list empty.
    if (document.isArray())
        notices = document.array();
    else if (document.isObject())
        notices.append(document.object());

    QStringList shown = m_store.value(shownNoticesKey).toStringList();
    for (const QJsonValue &value : std::as_const(notices)) {
        // A non-object entry becomes an empty object and is skipped by the id check below.
        const QJsonObject notice = value.toObject();
        // Ids are cut to 200 characters before comparing and storing, so two ids that share their
        // first 200 characters count as one.
        const QString id = notice.value(QStringLiteral("id")).toString().left(200);
        // simplified() collapses whitespace, so a title made only of spaces is empty and its
        // notice is skipped.
        const QString title = notice.value(QStringLiteral("title")).toString().simplified().left(120);
        if (id.isEmpty() || title.isEmpty() || shown.contains(id))
            continue;
        // The id is recorded before delivery and even with no notification centre, so such a
        // notice is used up, not kept for later.
        shown.append(id);
        if (!m_notifications)
            continue;
        UserNotification shownNotice;
        shownNotice.title = title;
        shownNotice.informativeText = notice.value(QStringLiteral("message")).toString().left(600);
        const QUrl url(notice.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (WebAddresses::isWebAddress(url)) {
            // openUrl is checked when the notice is clicked, not when it is built.
            shownNotice.onActivated = [this, url] {
                if (openUrl)
                    openUrl(url);
            };
        }
        m_notifications->deliver(std::move(shownNotice));
    }
    // Written back after every successful parse, even when nothing new was added.
    m_store.setValue(shownNoticesKey, shown);
}

} // namespace zaltapp
