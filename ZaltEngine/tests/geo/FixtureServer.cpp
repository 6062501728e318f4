#include "FixtureServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

namespace geotest {

namespace {

QString formDecoded(QByteArray part)
{
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

std::optional<QString> Request::parameter(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

FixtureServer::FixtureServer(Handler handler) : m_handler(std::move(handler))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &FixtureServer::accept);
}

FixtureServer::~FixtureServer() = default;

bool FixtureServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FixtureServer::baseUrl(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QStringList FixtureServer::requestedPaths() const
{
    QStringList paths;
    for (const Request &request : m_requests)
        paths.append(request.path);
    return paths;
}

void FixtureServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            // "GET /path?query HTTP/1.1"
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            Request request;
            const QByteArray target = requestLine.value(1);
            const qsizetype question = target.indexOf('?');
            request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
            request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
            for (const QByteArray &pair : request.rawQuery.split('&')) {
                if (pair.isEmpty())
                    continue;
                const qsizetype equals = pair.indexOf('=');
                request.query.append({formDecoded(equals < 0 ? pair : pair.left(equals)),
                                      formDecoded(equals < 0 ? QByteArray() : pair.mid(equals + 1))});
            }
            m_requests.append(request);
            const Response response = m_handler(request);
            QByteArray reply =
                "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                "\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
            socket->write(reply);
            socket->disconnectFromHost();
            if (onRequest)
                onRequest();
        });
    }
}

QByteArray fixture(const QString &name)
{
    QFile file(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("fixtures/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace geotest
