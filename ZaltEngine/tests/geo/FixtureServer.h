#pragma once

// A small HTTP server on 127.0.0.1 for the place-name tests: it answers every GET with what the
// test's handler gives and records the requests. It runs in the main thread's event loop, like
// the engine's requests, so a test drives both by running that loop.
//
// Stands in until the shared test server of tests/support serves these tests too.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace geotest {

struct Request {
    // The path and the raw query as sent.
    QString path;
    QByteArray rawQuery;
    // The query decoded as a form-reading server does ("+" is a space, then UTF-8
    // percent-decoding), key and value in order.
    QList<std::pair<QString, QString>> query;

    std::optional<QString> parameter(const QString &key) const;
};

struct Response {
    int status = 200;
    QByteArray body;
};

class FixtureServer final : public QObject {
public:
    using Handler = std::function<Response(const Request &request)>;

    explicit FixtureServer(Handler handler);
    ~FixtureServer() override;

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl baseUrl(const QString &path = QString()) const;
    // Stops listening: later connections are refused.
    void close() { m_server.close(); }

    const QList<Request> &requests() const { return m_requests; }
    QStringList requestedPaths() const;
    // Called after each request was answered.
    std::function<void()> onRequest;

private:
    void accept();

    Handler m_handler;
    QTcpServer m_server;
    QList<Request> m_requests;
};

// A fixture file of tests/geo/fixtures.
QByteArray fixture(const QString &name);

} // namespace geotest
