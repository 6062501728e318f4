/*
 * Serves a folder over HTTP for tests: each socket gathers bytes until the request head is
 * complete, then the request is counted and, if it is a GET, parked while replies are held or
 * answered now or after a delay. Answering tries a forced failure for the path, then the test's
 * respond callback, then a file under the folder, and each reply closes the connection.
 */
#include "LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace zalttest {

namespace {

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Every response carries Content-Length and Connection: close, so clients read exactly the body
// and expect no reuse.
QByteArray response(int status, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

} // namespace

LocalHttpServer::LocalHttpServer(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::setFailure(const QString &path, int status)
{
    if (status == 0)
        m_failures.remove(path);
    else
        m_failures.insert(path, status);
}

void LocalHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting to the server removes sockets still open along with it; a disconnected socket
        // deletes itself sooner.
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::read(QTcpSocket *socket)
{
    // The whole head has to be there; a GET has no body.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // The head is stored on the socket between readyRead calls, since it may arrive in pieces.
    socket->setProperty("head", head);
    // The answered flag keeps bytes arriving after a complete head from causing a second reply.
    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // For the line "GET /a.bin?x=1 HTTP/1.1" the target is /a.bin?x=1 and the path /a.bin, which
    // keys the counters.
    const QUrl target = requestLine.size() >= 2 ? QUrl(QString::fromLatin1(requestLine.at(1))) : QUrl();
    const QString path = target.path();
    m_targets.append(target);
    ++m_totalRequests;
    ++m_requests[path];
    if (onRequest)
        onRequest(path);
    if (requestLine.value(0) != "GET") {
        socket->write(response(405, "GET only\n"));
        socket->disconnectFromHost();
        return;
    }
    if (m_holding)
        m_held.append({socket, target});
    else
        replyInTime(socket, target);
}

void LocalHttpServer::releaseReplies()
{
    m_holding = false;
    // A socket that has deleted itself while waiting turns its QPointer null and is skipped.
    const QList<std::pair<QPointer<QTcpSocket>, QUrl>> held = std::exchange(m_held, {});
    for (const auto &[socket, target] : held) {
        if (socket)
            replyInTime(socket, target);
    }
}

void LocalHttpServer::replyInTime(QTcpSocket *socket, const QUrl &target)
{
    if (m_delayMs > 0) {
        // The socket is guarded because it may disconnect and delete itself before the timer
        // fires.
        QTimer::singleShot(m_delayMs, this, [this, socket = QPointer<QTcpSocket>(socket), target] {
            if (socket)
                reply(socket, target);
        });
    } else {
        reply(socket, target);
    }
}

void LocalHttpServer::reply(QTcpSocket *socket, const QUrl &target)
{
    const QString path = target.path();
    const auto failure = m_failures.constFind(path);
    std::optional<Reply> made;
    if (failure != m_failures.cend()) {
        socket->write(response(failure.value(), "failing on purpose\n"));
    } else if (respond && (made = respond(target))) {
        socket->write(response(made->status, made->body));
    } else {
        // Only files inside the folder.
        const QString cleaned = QDir::cleanPath(QStringLiteral("/") + path);
        QFile file(m_folder + cleaned);
        if (!cleaned.startsWith(u'/') || cleaned.contains(QStringLiteral("/../")) ||
            !file.open(QIODevice::ReadOnly))
            socket->write(response(404, "not found\n"));
        else
            socket->write(response(200, file.readAll()));
    }
    socket->flush();
    socket->disconnectFromHost();
    // Counted only once written, so replyCount lags requestCount while replies are held or
    // delayed.
    ++m_replies[path];
    if (onReplied)
        onReplied(path);
}

} // namespace zalttest
