#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

namespace zalt {

// Where the place-name web service is and which of its accounts this installation uses.
// Both come from the application's settings; nothing about an account is built in.
struct GeoNamesSettings {
    // The service's base address; "/searchJSON" and "/timezoneJSON" go below its path.
    static inline const QString baseUrlKey = QStringLiteral("geoNamesBaseUrl");
    // The service accounts (a list of names); each installation keeps to one of them.
    static inline const QString usernamesKey = QStringLiteral("geoNamesUsernames");
    static inline const QString defaultBaseUrl = QStringLiteral("https://secure.geonames.org");

    QUrl baseUrl = QUrl(defaultBaseUrl);
    QStringList usernames;

    // The two keys of `settings`; a missing base address gives the default one, missing
    // accounts none. Blank account names are dropped.
    static GeoNamesSettings read(const QSettings &settings);
    // The same from the application's own settings (QSettings()).
    static GeoNamesSettings read();
};

// A text that stays the same for this computer: the machine identifier (/etc/machine-id, or
// the file at `machineIdPath`) hashed with a key of this application, so that the identifier
// itself never leaves the machine's files; "UNKNOWN_MAC_ID" when there is none.
QString hardwareSerialNumber(const QString &machineIdPath = QStringLiteral("/etc/machine-id"));

// The account for the computer with `serialNumber`: the same one on every run (a stable hash of
// the serial number modulo the number of accounts). Empty when there is no account.
std::optional<QString> chooseUsername(const QStringList &usernames, const QString &serialNumber);

// The GeoNames web service: a search for a place's coordinates and the time zone at a point.
//
// Threads: made on any thread; search() and timezone() are called on the main thread (the one
// that owns the QCoreApplication), where the requests run and every completion is called, at
// most once per request. The object may be destroyed on any thread; requests still under way
// are then abandoned and their completions never run. Requests still under way when the
// application object goes are abandoned with it.
//
// Failures (no connection, an HTTP error, a reply that is no JSON object or larger than
// kMaxReplyBytes, the service's own error status) are written to the engine log as
// "Request failed with error: <description>" and complete like a place that was not found.
class GeoNamesService {
public:
    using SearchCompletion =
        std::function<void(const std::optional<QString> &lat, const std::optional<QString> &lng)>;
    using TimezoneCompletion = std::function<void(const std::optional<QString> &timezoneId)>;

    // How long a request may stay without any data before it counts as failed.
    static constexpr int kTransferTimeoutMs = 30000;
    // The service answers in a few hundred bytes; anything far larger is no answer of its.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    explicit GeoNamesService(GeoNamesSettings settings, const QString &serialNumber = hardwareSerialNumber());
    ~GeoNamesService();
    GeoNamesService(const GeoNamesService &) = delete;
    GeoNamesService &operator=(const GeoNamesService &) = delete;

    const QUrl &baseUrl() const { return m_baseUrl; }
    // The account this installation uses; empty when the settings name none.
    const std::optional<QString> &username() const { return m_username; }
    // A usable base address (http or https, with a host) and an account: requests can be sent.
    bool isAvailable() const;
    // Why isAvailable() is false, for the log; empty when it is true.
    QString unavailableReason() const;

    // The request addresses; every parameter is percent-encoded, so that any text (quotes,
    // "&", "#", "+", "%", non-ASCII) reaches the service exactly as given.
    QUrl searchUrl(const QString &query) const;
    QUrl timezoneUrl(const QString &lat, const QString &lng) const;

    // The place's coordinates, as the texts the service gives: the first of the "geonames"
    // found for "q" = `query`. Both empty when nothing was found or the request failed.
    void search(const QString &query, SearchCompletion completion);
    // The IANA time-zone identifier ("timezoneId") at the point. Empty after a failure. A reply
    // that names no zone completes with nothing either (the caller's pending state stays).
    void timezone(const QString &lat, const QString &lng, TimezoneCompletion completion);

    // Requests sent whose replies have not been handled yet. Main thread.
    int requestsUnderWay() const { return m_replies->underWay; }
    // `handled` is called on the main thread after each reply has been handled (its completion
    // included), also when the service went during that completion.
    void setOnReplyHandled(std::function<void()> handled) { m_replies->handled = std::move(handled); }

private:
    QUrl endpoint(const QString &path, const QList<std::pair<QString, QString>> &parameters) const;
    // Sends the request; `handle` gets the finished reply on the main thread.
    void get(const QUrl &url, std::function<void(QNetworkReply &reply)> handle);

    QUrl m_baseUrl;
    std::optional<QString> m_username;
    // Created on the main thread with the first request, as a child of the application object
    // (so that no request outlives it); deleted there.
    QPointer<QNetworkAccessManager> m_network;
    // Shared with the replies' handlers, which may outlive the service by the end of a handler.
    struct Replies {
        int underWay = 0;
        std::function<void()> handled;
    };
    const std::shared_ptr<Replies> m_replies = std::make_shared<Replies>();
};

} // namespace zalt
