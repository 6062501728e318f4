#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrlQuery>

#include <atomic>
#include <chrono>

namespace zalt {
class ZaltEngine;
}

namespace zaltapp {

// The local HTTP endpoint that lets a launcher show results without opening the window: a request
// for the path "/" (any method) carries the text in the query parameter "q" and gets the result of
// the text's first line as a plain-text body, with status 200. Other paths get 404.
//
// The endpoint listens on the loopback addresses only (127.0.0.1, and ::1 where the machine has
// IPv6), so nothing outside the machine reaches it, and it defends itself against what can still
// reach it. Requests are read by Beast's HTTP/1.1 parser, strictly:
// - a request that is no well-formed HTTP/1.0 or HTTP/1.1 gets 400, and so does one with more than
//   one "Host", an HTTP/1.1 request without one, and one with more than one "Content-Length";
// - a "Host" header other than localhost, 127.0.0.1 or [::1] (with this port, or none) gets 403, so
//   that a web page cannot read results through a name that points at this machine;
// - a request line and headers over 32 KiB, a "q" over 16 KiB (UTF-8, decoded) and a body over
//   64 KiB get 413 without being read into memory; a body without a length (chunked) gets 411;
//   only the first line of "q" is calculated;
// - a connection whose request line and headers are not complete within 2 s is closed, and so is
//   one idle for 10 s (before its first request's head, its body is complete, or between two
//   requests, HTTP/1.1 keeping a connection open unless asked not to);
// - at most 16 connections are served at once; the next ones wait in turn for a place, and get 503
//   when none frees within 5 s (or when 32 already wait). A place is held only for a request under
//   way: while one waits, the connection idle the longest between two requests is closed to make
//   room, the others close once they have answered the request they are on, and what is left of a
//   request (its body) must come within 2 s. So no client keeps others out for longer than 2 s and
//   the calculation under way, whether it finishes its requests or not.
//
// Calculations run on a small pool of their own, never on the thread that reads the network, so a
// slow calculation delays only its own reply: each calculates synchronously in a context of its own
// (never the calculator view's), under the engine-wide lock. Script log lines of a request reach the
// engine's delegate on that pool's thread.
//
// Threads: create, start, stop and destroy it on the main thread, which never waits for a
// calculation. `engine` is not owned and must outlive the server; destroying the server waits for
// a calculation being made.
class CalculationServer final : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 15055;
    // The limits above.
    static constexpr qsizetype maxHeadBytes = 32 * 1024;
    static constexpr qsizetype maxTextBytes = 16 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024;
    static constexpr int maxConnections = 16;

    // How long a request's line and headers may take to arrive, how long a connection may be idle,
    // and how long one may wait for a place.
    struct Timeouts {
        std::chrono::milliseconds head{2000};
        std::chrono::milliseconds idle{10000};
        std::chrono::milliseconds place{5000};
    };

    // Not listening yet. `port` 0 listens on a free port chosen by the system (tests).
    explicit CalculationServer(zalt::ZaltEngine &engine, quint16 port = defaultPort,
                               QObject *parent = nullptr);
    ~CalculationServer() override;

    CalculationServer(const CalculationServer &) = delete;
    CalculationServer &operator=(const CalculationServer &) = delete;

    // Set before `start` (tests shorten them).
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

    // Starts listening unless it already does. A failure (the port is taken) is logged and
    // otherwise ignored: the program runs without the endpoint, and a later start tries again.
    // True when listening afterwards.
    bool start();
    // Stops listening and drops open connections; later requests are refused by the system.
    // Nothing happens when it does not listen.
    void stop();
    // Starts when `enabled`, stops otherwise: how the launcher-integration setting is applied.
    void apply(bool enabled);

    bool isListening() const { return m_listeningPort.load() != 0; }
    // The port listened on; 0 while not listening.
    quint16 port() const { return m_listeningPort.load(); }

    // The text of a request's decoded query: the value of the last "q" pair (case-sensitive; none
    // gives the empty text) up to its first line break.
    static QString requestText(const QUrlQuery &query);
    // The reply body for `text`, calculated in a new context with the engine's default precision,
    // never the user's: the first line's displayed result, or the empty string when the engine has
    // no worker yet, the result has no lines or the line no value. Runs on the calling thread.
    static QString replyText(zalt::ZaltEngine &engine, const QString &text);

private:
    class Connection;
    class Endpoint;

    zalt::ZaltEngine &m_engine;
    const quint16 m_port;
    Timeouts m_timeouts;
    QThread m_thread;
    Endpoint *m_endpoint = nullptr; // lives on m_thread, deleted there when it finishes
    std::atomic<quint16> m_listeningPort{0};
};

} // namespace zaltapp
