#pragma once

#include "ZaltEngine/ZaltEngineOptions.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class HttpClient;
}

namespace zalt {

// A text that stays the same for this computer: the machine identifier (/etc/machine-id, or
// the file at `machineIdPath`) hashed with a key of this application, so that the identifier
// itself never leaves the machine's files; "UNKNOWN_MAC_ID" when there is none.
QString hardwareSerialNumber(const QString &machineIdPath = QStringLiteral("/etc/machine-id"));

// The account for the computer with `serialNumber`: the same one on every run (a stable hash of
// the serial number modulo the number of accounts). Empty when there is no account.
std::optional<QString> chooseUsername(const QStringList &usernames, const QString &serialNumber);

// The GeoNames web service: a search for a place's coordinates and the time zone at a point.
//
// Requests go through the HTTP client it is given (none: nothing is sent, see isAvailable()).
//
// Threads: made on any thread; search() and timezone() are called on the main thread (the one
// that owns the QCoreApplication), where the requests run and every completion is called, at
// most once per request. The object may be destroyed on any thread; the completions of requests
// still under way then never run.
//
// Every completion says whether the service answered: a definite answer (found, or the
// service's own "no result found") may be kept; a failure (no connection, an HTTP error, a reply
// that is no JSON object, lacks what it must hold or is larger than kMaxReplyBytes, any other
// error status of the service) says nothing about the place. Failures are written to the engine
// log as "Request failed with error: <description>".
class GeoNamesService {
public:
    enum class Outcome { Answered, Failed };
    using SearchCompletion = std::function<void(const std::optional<QString> &lat,
                                                const std::optional<QString> &lng, Outcome outcome)>;
    using TimezoneCompletion = std::function<void(const std::optional<QString> &timezoneId, Outcome outcome)>;
    // The service's status value for "no result found".
    static constexpr int kNoResultStatus = 15;

    // The service answers in a few hundred bytes; anything far larger is no answer of its.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    // The account is chosen for `serialNumber`, by default this computer's
    // (hardwareSerialNumber()), which is read only when there are accounts to choose from.
    GeoNamesService(GeoNamesSettings settings, std::shared_ptr<platform::HttpClient> httpClient,
                    const std::optional<QString> &serialNumber = std::nullopt);
    ~GeoNamesService();
    GeoNamesService(const GeoNamesService &) = delete;
    GeoNamesService &operator=(const GeoNamesService &) = delete;

    const QUrl &baseUrl() const { return m_baseUrl; }
    // The settings turned the service off ("none"): it is unavailable by choice, not for a fault.
    bool isTurnedOff() const { return m_turnedOff; }
    // The account this installation uses; empty when the settings name none.
    const std::optional<QString> &username() const { return m_username; }
    // A usable base address (http or https, with a host), an account and an HTTP client: requests
    // can be sent.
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
    // The IANA time-zone identifier ("timezoneId") at the point. Empty when the point has none
    // (answered) or the request failed.
    void timezone(const QString &lat, const QString &lng, TimezoneCompletion completion);

    // Requests sent whose replies have not been handled yet. Main thread.
    int requestsUnderWay() const { return m_replies->underWay; }
    // `handled` is called on the main thread after each reply has been handled (its completion
    // included), also when the service went during that completion.
    void setOnReplyHandled(std::function<void()> handled) { m_replies->handled = std::move(handled); }

private:
    QUrl endpoint(const QString &path, const QList<std::pair<QString, QString>> &parameters) const;
    // Sends the request; `handle` gets the reply's JSON object on the main thread, or nothing
    // after logging why there is none.
    void get(const QUrl &url, std::function<void(const std::optional<QJsonObject> &object)> handle);

    QUrl m_baseUrl;
    bool m_turnedOff = false;
    std::optional<QString> m_username;
    const std::shared_ptr<platform::HttpClient> m_httpClient;
    // Shared with the replies' handlers, which may outlive the service by the end of a handler.
    struct Replies {
        int underWay = 0;
        bool serviceAlive = true;
        std::function<void()> handled;
    };
    const std::shared_ptr<Replies> m_replies = std::make_shared<Replies>();
};

} // namespace zalt
