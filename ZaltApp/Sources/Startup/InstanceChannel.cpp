/*
 * Passes a later launch's arguments to the running instance over a local socket. The running
 * instance listens on a per-user name. A new launch connects, sends its arguments as one CBOR
 * array of strings and disconnects. The listener collects each connection's bytes until it closes,
 * decodes them and emits reopened with the strings. Oversized messages, or anything but an array
 * of strings, are dropped.
 */
#include "InstanceChannel.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace zaltapp {

InstanceChannel::InstanceChannel(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName)
{
    // Only the owning user may connect to the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
}

InstanceChannel::~InstanceChannel()
{
    m_server.close();
}

QString InstanceChannel::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the name falls back to "zalt-" plus USER, or "zalt-user" when USER
    // is unset.
    if (runtime.isEmpty())
        return QStringLiteral("zalt-") + qEnvironmentVariable("USER", QStringLiteral("user"));
    return QDir(runtime).filePath(QStringLiteral("zalt.socket"));
}

bool InstanceChannel::listen()
{
    if (m_server.isListening())
        return true;
    // Listening with access options replaces an existing socket file, so ask first whether someone
    // answers on it. Nobody answering means the file is a leftover of an instance that ended.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    // An answer within 500 ms means another instance owns the name, so this one must hand over its
    // arguments instead of listening.
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

bool InstanceChannel::sendToRunningInstance(const QString &serverName, const QStringList &arguments,
                                            int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QCborArray array;
    for (const QString &argument : arguments)
        array.append(argument);
    const QByteArray message = QCborValue(array).toCbor();
    // Rejected here as well, since the receiver aborts anything larger.
    if (message.size() > maximumMessageSize)
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The socket may not be closed yet when disconnectFromServer returns; waiting lets the
    // receiver see the disconnect that ends the message.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void InstanceChannel::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Freed with the socket's connections, however the socket ends.
        auto buffer = std::make_shared<QByteArray>();
        // The channel may be destroyed before the socket disconnects; the guarded pointer tells.
        QPointer<InstanceChannel> self(this);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maximumMessageSize)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, self] {
            // Bytes that arrived together with the close are read here.
            if (socket->isOpen())
                buffer->append(socket->readAll());
            const QByteArray message = *buffer;
            socket->deleteLater();
            if (!self || message.isEmpty() || message.size() > maximumMessageSize)
                return;
            const QCborValue value = QCborValue::fromCbor(message);
            if (!value.isArray())
                return;
            QStringList arguments;
            for (const QCborValue &item : value.toArray()) {
                // One non-string element drops the whole message.
                if (!item.isString())
                    return;
                arguments << item.toString();
            }
            emit self->reopened(arguments);
        });
    }
}

} // namespace zaltapp
