#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <optional>

namespace zalttest {

// A small HTTP/1.1 server on 127.0.0.1 for tests of code that downloads: it answers GET
// requests with the files of a folder (the request path, relative to the folder), 404 for a
// file it does not have, and closes the connection after each reply.
//
// On purpose, a path can fail (with a status of the test's choice) and replies can be held back
// for a while. Requests are counted per path, and onRequest / onReplied let a test wake its
// event loop. Lives on the thread that creates it, which must run an event loop.
class LocalHttpServer final : public QObject {
public:
    // Serves the files below `folder`; listens at once on a free port of 127.0.0.1.
    explicit LocalHttpServer(QString folder, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QString()) const;
    // Stops accepting connections (later requests are refused by the system).
    void close() { m_server.close(); }

    // Every request for `path` gets `status` with a short text body until cleared (0 clears).
    void setFailure(const QString &path, int status);
    // Replies wait this long after a request has arrived (0: at once).
    void setDelayMs(int delayMs) { m_delayMs = delayMs; }
    // While held, requests are read and counted but not answered; releasing answers those waiting
    // (after the delay, if one is set) and every later one.
    void holdReplies() { m_holding = true; }
    void releaseReplies();

    // Requests received for `path`, and in all.
    int requestCount(const QString &path) const { return m_requests.value(path); }
    int totalRequests() const { return m_totalRequests; }
    // Every request's target (path and query, as sent), in the order they arrived.
    const QList<QUrl> &requestTargets() const { return m_targets; }
    // Replies written (and flushed) for `path`.
    int replyCount(const QString &path) const { return m_replies.value(path); }

    // A reply made by the test instead of a file, for services whose answer depends on the query.
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    // When set, asked for every GET (after the failures set for its path) with the request's
    // target; a reply it gives is sent in place of the folder's file.
    std::function<std::optional<Reply>(const QUrl &target)> respond;

    // Called on the server's thread after a request has been read / a reply written.
    std::function<void(const QString &path)> onRequest;
    std::function<void(const QString &path)> onReplied;

private:
    void accept();
    void read(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const QUrl &target);
    void replyInTime(QTcpSocket *socket, const QUrl &target);

    QString m_folder;
    QTcpServer m_server;
    QHash<QString, int> m_failures;
    QHash<QString, int> m_requests;
    QHash<QString, int> m_replies;
    QList<QUrl> m_targets;
    int m_totalRequests = 0;
    int m_delayMs = 0;
    bool m_holding = false;
    QList<std::pair<QPointer<QTcpSocket>, QUrl>> m_held;
};

} // namespace zalttest
