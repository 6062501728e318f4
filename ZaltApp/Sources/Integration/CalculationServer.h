#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrlQuery>
#include <atomic>

namespace zalt {
class ZaltEngine;
}

namespace zaltapp {

// The local HTTP endpoint that lets a launcher show results without opening the window: a request
// for the path "/" (any method) carries the text in the query parameter "q" and gets the result of
// the text's first line as a plain-text body, always with status 200. Other paths get the server's
// own not-found reply.
//
// The endpoint listens on the loopback addresses only (127.0.0.1, and ::1 where the machine has
// IPv6), so nothing outside the machine reaches it. Requests are
// served on the endpoint's own thread, one at a time; each calculates synchronously in a context of
// its own (never the calculator view's) under the engine-wide lock, so a request and the calculation
// of typed text never overlap. Script log lines of a request reach the engine's delegate on that
// thread.
//
// Threads: create, start, stop and destroy it on the main thread. `engine` is not owned and must
// outlive the server; destroying the server waits for a request being served.
class CalculationServer final : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 15055;

    // Not listening yet. `port` 0 listens on a free port chosen by the system (tests).
    explicit CalculationServer(zalt::ZaltEngine &engine, quint16 port = defaultPort,
                               QObject *parent = nullptr);
    ~CalculationServer() override;

    CalculationServer(const CalculationServer &) = delete;
    CalculationServer &operator=(const CalculationServer &) = delete;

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

    // The reply body for a request's decoded query: the text is the value of the last "q" pair
    // (case-sensitive; none gives the empty text), calculated in a new context with the engine's
    // default precision, never the user's. The first line's displayed result, or the empty
    // string when the engine has no worker yet, the result has no lines or the line no value.
    // Runs on the calling thread.
    static QString replyText(zalt::ZaltEngine &engine, const QUrlQuery &query);

private:
    class Endpoint;

    zalt::ZaltEngine &m_engine;
    const quint16 m_port;
    QThread m_thread;
    Endpoint *m_endpoint = nullptr; // lives on m_thread, deleted there when it finishes
    std::atomic<quint16> m_listeningPort{0};
};

} // namespace zaltapp
