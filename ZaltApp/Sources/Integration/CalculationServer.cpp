#include "CalculationServer.h"

#include "AppLog.h"

#include "ZaltEngine/Context.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <sys/socket.h>

namespace zaltapp {

namespace {

struct Status {
    int code;
    const char *reason;
};
constexpr Status ok{200, "OK"};
constexpr Status badRequest{400, "Bad Request"};
constexpr Status forbidden{403, "Forbidden"};
constexpr Status notFound{404, "Not Found"};
constexpr Status lengthRequired{411, "Length Required"};
constexpr Status tooLarge{413, "Content Too Large"};
constexpr Status unavailable{503, "Service Unavailable"};

QByteArray response(Status status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status.code) + ' ' + status.reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The names a page of this machine is reached by; any other name is a page of somewhere else that
// was made to point here.
bool isLocalHost(const QByteArray &value, quint16 port)
{
    QByteArray host = value.trimmed().toLower();
    QByteArray hostPort;
    const qsizetype colon = host.lastIndexOf(':');
    if (colon >= 0 && colon > host.lastIndexOf(']')) {
        hostPort = host.mid(colon + 1);
        host.truncate(colon);
    }
    if (host != "localhost" && host != "127.0.0.1" && host != "[::1]")
        return false;
    return hostPort.isEmpty() || hostPort == QByteArray::number(port);
}

// The value of the last "q" pair; empty when there is none.
QString lastQ(const QUrlQuery &query)
{
    QString text;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == u"q")
            text = value;
    }
    return text;
}

// Where a head ends (the blank line after the headers), and how long its terminator is.
std::optional<std::pair<qsizetype, qsizetype>> headEnd(const QByteArray &buffer)
{
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return std::pair{crlf, qsizetype(4)};
    if (lf >= 0)
        return std::pair{lf, qsizetype(2)};
    return std::nullopt;
}

} // namespace

// One accepted connection, on the server thread: it reads one request within its deadline, within
// the limits, hands the calculation to the pool and writes the reply.
class CalculationServer::Connection final : public QObject {
public:
    Connection(QTcpSocket *socket, Endpoint &endpoint, std::chrono::milliseconds timeout);

private:
    enum class State { head, body, calculating, draining };

    void readMore();
    void takeHead(qsizetype end, qsizetype terminator);
    void bodyArrived();
    void calculate();
    // Writes the reply and closes the connection once it is sent. With `drain`, what the client is
    // still sending is read and dropped until it closes or the deadline passes, so that it sees the
    // reply instead of a reset connection.
    void reply(Status status, const QByteArray &body, bool drain = false);
    void finishWriting();

    QTcpSocket *m_socket;
    Endpoint &m_endpoint;
    QTimer m_deadline;
    QByteArray m_buffer;
    State m_state = State::head;
    qsizetype m_bodyLeft = 0;
    QString m_text;
    bool m_drain = false;
};

class CalculationServer::Endpoint final : public QObject {
public:
    Endpoint(zalt::ZaltEngine &engine) : m_engine(engine)
    {
        // Calculations wait for the engine-wide lock; two threads keep one request from queueing
        // behind another's wait for it.
        m_pool.setMaxThreadCount(2);
    }

    ~Endpoint() override
    {
        // Calculations not started yet have no one to answer; one under way is waited for.
        m_pool.clear();
        m_pool.waitForDone();
    }

    // The port listened on, or 0 when the port cannot be had. The IPv6 loopback address is taken
    // too when the machine has one, on the same port, so that "localhost" reaches the endpoint
    // whichever address it resolves to first.
    quint16 listen(quint16 port, std::chrono::milliseconds timeout)
    {
        if (m_tcp)
            return m_tcp->serverPort();
        m_timeout = timeout;
        auto tcp = new QTcpServer(this);
        if (!tcp->listen(QHostAddress::LocalHost, port)) {
            qCWarning(lcApp) << "Local HTTP integration cannot listen on port" << port << ":"
                             << tcp->errorString();
            delete tcp;
            return 0;
        }
        m_tcp = tcp;
        connect(tcp, &QTcpServer::newConnection, this, [this, tcp] { accept(tcp); });
        auto tcp6 = new QTcpServer(this);
        if (tcp6->listen(QHostAddress::LocalHostIPv6, tcp->serverPort())) {
            m_tcp6 = tcp6;
            connect(tcp6, &QTcpServer::newConnection, this, [this, tcp6] { accept(tcp6); });
        } else {
            delete tcp6;
        }
        m_port = tcp->serverPort();
        return m_port;
    }

    void close()
    {
        for (QPointer<QTcpServer> *server : {&m_tcp, &m_tcp6}) {
            if (*server) {
                (*server)->close();
                delete server->data();
            }
        }
        // Open connections go too, with the calculations they wait for; one under way finds its
        // connection gone.
        m_pool.clear();
        for (Connection *connection : findChildren<Connection *>(Qt::FindDirectChildrenOnly))
            delete connection;
        m_connections = 0;
        m_port = 0;
    }

    quint16 port() const { return m_port; }

    // Runs `text` on the pool and hands the reply to `connection` here, if it is still open.
    void calculate(Connection *connection, const QString &text, std::function<void(const QString &)> done)
    {
        QPointer<Connection> guarded(connection);
        zalt::ZaltEngine &engine = m_engine;
        m_pool.start([this, guarded, text, &engine, done = std::move(done)] {
            const QString result = replyText(engine, text);
            QMetaObject::invokeMethod(this, [guarded, result, done] {
                if (guarded)
                    done(result);
            });
        });
    }

    void connectionClosed() { --m_connections; }

private:
    void accept(QTcpServer *server)
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (m_connections >= maxConnections) {
                socket->write(response(unavailable, "Too many connections\n"));
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                continue;
            }
            ++m_connections;
            new Connection(socket, *this, m_timeout);
        }
    }

    zalt::ZaltEngine &m_engine;
    QThreadPool m_pool;
    QPointer<QTcpServer> m_tcp;
    QPointer<QTcpServer> m_tcp6;
    std::chrono::milliseconds m_timeout = defaultRequestTimeout;
    quint16 m_port = 0;
    int m_connections = 0;
};

CalculationServer::Connection::Connection(QTcpSocket *socket, Endpoint &endpoint,
                                          std::chrono::milliseconds timeout)
    : QObject(&endpoint), m_socket(socket), m_endpoint(endpoint)
{
    socket->setParent(this);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_state == State::head || m_state == State::body)
            qCInfo(lcApp)
                << "Local HTTP integration: closing a connection that sent no whole request in time";
        m_socket->abort();
        deleteLater();
    });
    m_deadline.start(timeout);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readMore);
    // Also a client that gave up waiting for its reply: it cannot be written any more.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(this, &QObject::destroyed, &endpoint, [&endpoint] { endpoint.connectionClosed(); });
    readMore();
}

void CalculationServer::Connection::readMore()
{
    // Everything the socket holds is dealt with now: no further report comes for bytes that have
    // already arrived.
    while (m_socket->bytesAvailable() > 0) {
        if (m_state == State::calculating || m_state == State::draining) {
            // Nothing more belongs to the request: dropped as it comes.
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        // Never more than the limit (and a little) is held.
        const qsizetype room = (m_state == State::head ? maxHeadBytes : m_bodyLeft) + 4 - m_buffer.size();
        m_buffer += m_socket->read(std::max<qsizetype>(room, 1));
        if (m_state == State::body) {
            bodyArrived();
            continue;
        }
        if (const auto end = headEnd(m_buffer))
            takeHead(end->first, end->second);
        else if (m_buffer.size() > maxHeadBytes)
            reply(tooLarge, "Request line and headers are too long\n", true);
    }
}

void CalculationServer::Connection::takeHead(qsizetype end, qsizetype terminator)
{
    if (end > maxHeadBytes) {
        reply(tooLarge, "Request line and headers are too long\n", true);
        return;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || !requestLine[1].startsWith('/')) {
        reply(badRequest, "Bad request\n");
        return;
    }
    std::optional<QByteArray> host;
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "host") {
            host = value;
        } else if (name == "content-length") {
            bool valid = false;
            contentLength = value.toLongLong(&valid);
            if (!valid || contentLength < 0) {
                reply(badRequest, "Bad Content-Length\n");
                return;
            }
        } else if (name == "transfer-encoding") {
            reply(lengthRequired, "A body needs a Content-Length\n", true);
            return;
        }
    }
    if (host && !isLocalHost(*host, m_endpoint.port())) {
        reply(forbidden, "Only local pages may ask\n");
        return;
    }
    if (contentLength > maxBodyBytes) {
        reply(tooLarge, "The body is too large\n", true);
        return;
    }
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    if ((question < 0 ? target : target.left(question)) != "/") {
        reply(notFound, "Not found\n");
        return;
    }
    const QUrlQuery query(question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1)));
    if (lastQ(query).toUtf8().size() > maxTextBytes) {
        reply(tooLarge, "The text is too long\n");
        return;
    }
    m_text = requestText(query);
    // The body is not used; it is read past, never kept.
    m_buffer.remove(0, end + terminator);
    m_bodyLeft = contentLength;
    m_state = State::body;
    bodyArrived();
}

void CalculationServer::Connection::bodyArrived()
{
    const qsizetype taken = std::min<qsizetype>(m_buffer.size(), m_bodyLeft);
    m_bodyLeft -= taken;
    m_buffer.clear();
    if (m_bodyLeft == 0)
        calculate();
}

void CalculationServer::Connection::calculate()
{
    m_state = State::calculating;
    m_deadline.stop();
    m_endpoint.calculate(this, m_text, [this](const QString &result) { reply(ok, result.toUtf8()); });
}

void CalculationServer::Connection::reply(Status status, const QByteArray &body, bool drain)
{
    m_state = State::draining;
    m_drain = drain;
    m_buffer.clear();
    m_socket->write(response(status, body));
    if (m_socket->bytesToWrite() == 0)
        finishWriting();
    else
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                finishWriting();
        });
}

void CalculationServer::Connection::finishWriting()
{
    if (!m_drain || m_socket->state() != QAbstractSocket::ConnectedState) {
        // Its disconnection deletes this connection.
        m_socket->disconnectFromHost();
        return;
    }
    // Our side is done; the client's bytes are dropped until it closes (or the deadline passes).
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_socket->skip(m_socket->bytesAvailable());
    if (!m_deadline.isActive())
        m_deadline.start(defaultRequestTimeout);
}

CalculationServer::CalculationServer(zalt::ZaltEngine &engine, quint16 port, QObject *parent)
    : QObject(parent), m_engine(engine), m_port(port)
{
    m_thread.setObjectName(QStringLiteral("CalculationServer"));
    m_endpoint = new Endpoint(m_engine);
    m_endpoint->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_endpoint, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

CalculationServer::~CalculationServer()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

bool CalculationServer::start()
{
    if (isListening())
        return true;
    quint16 listening = 0;
    const std::chrono::milliseconds timeout = m_requestTimeout;
    QMetaObject::invokeMethod(
        m_endpoint, [this, &listening, timeout] { listening = m_endpoint->listen(m_port, timeout); },
        Qt::BlockingQueuedConnection);
    m_listeningPort = listening;
    return listening != 0;
}

void CalculationServer::stop()
{
    if (!isListening())
        return;
    QMetaObject::invokeMethod(
        m_endpoint, [this] { m_endpoint->close(); }, Qt::BlockingQueuedConnection);
    m_listeningPort = 0;
}

void CalculationServer::apply(bool enabled)
{
    if (enabled)
        start();
    else
        stop();
}

QString CalculationServer::requestText(const QUrlQuery &query)
{
    const QString text = lastQ(query);
    // The reply is the first line's result: the rest is never calculated.
    static const QString lineBreaks = QStringLiteral("\n\r\u0085\u2028\u2029");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lineBreaks.contains(text[i]))
            return text.left(i);
    }
    return text;
}

QString CalculationServer::replyText(zalt::ZaltEngine &engine, const QString &text)
{
    // A fresh context without a precision: replies use the engine's default of 2 places.
    const auto context = std::make_shared<zalt::Context>();
    const std::optional<zalt::ZaltEngine::Result> result = engine.calculateSync(text, context);
    if (!result || result->lines.isEmpty())
        return {};
    return result->lines.first().formattedResult.regular().value_or(QString());
}

} // namespace zaltapp
