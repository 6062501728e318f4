#include "CalculationServer.h"

#include "AppLog.h"

#include "ZaltEngine/Context.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <deque>
#include <optional>
#include <sys/socket.h>

namespace zaltapp {

namespace http = boost::beast::http;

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

// No more connections than this wait for a place.
constexpr int maxWaiting = 32;

QByteArray response(Status status, const QByteArray &body, bool keepAlive = false)
{
    return "HTTP/1.1 " + QByteArray::number(status.code) + ' ' + status.reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) +
           (keepAlive ? "\r\nConnection: keep-alive" : "\r\nConnection: close") + "\r\n\r\n" + body;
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

QByteArray bytes(boost::beast::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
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

} // namespace

// One accepted connection, on the server thread. It reads requests one after the other (HTTP/1.1
// keeps a connection open unless asked not to): each request's line and headers within the head
// timeout, its body within the idle timeout, the wait for the next request no longer than the idle
// timeout. Each request is parsed by Beast's HTTP/1.1 parser within the limits, checked, handed to
// the pool to calculate, and answered.
class CalculationServer::Connection final : public QObject {
public:
    Connection(QTcpSocket *socket, Endpoint &endpoint, Timeouts timeouts);

    // Between two requests, holding its place for nothing.
    bool isIdle() const { return m_state == State::waiting; }
    qint64 idleMs() const { return m_idle.elapsed(); }
    // Others wait for a place: what is left of the request under way (or of the reply's drain) has
    // to come within the head timeout from now. A request's head has that already.
    void hurry();

private:
    // Waiting for a request (between two on one connection), reading its head and its body, busy
    // with it (calculating, writing the reply), or dropping all until the connection closes.
    enum class State { waiting, head, body, busy, draining };

    void newParser();
    void startRequest();
    void readMore();
    // Hands what has arrived to the parser; false once the request is answered or failed.
    bool parse();
    // Checks a complete head; false when it was answered.
    bool headAccepted();
    void calculate();
    // Writes the reply. Without `keepAlive` (as after every refusal, whose body may still be on
    // its way) the connection closes once it is sent; with `drain`,
    // what the client is still sending is read and dropped until it closes or the deadline
    // passes, so that it sees the reply instead of a reset connection.
    void reply(Status status, const QByteArray &body, bool keepAlive = false, bool drain = false);
    void replyWritten();

    QTcpSocket *m_socket;
    Endpoint &m_endpoint;
    const Timeouts m_timeouts;
    QTimer m_deadline;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Bytes read but not taken by the parser yet (a head it waits to see whole).
    QByteArray m_buffer;
    State m_state = State::waiting;
    // Since the connection last became idle.
    QElapsedTimer m_idle;
    bool m_keepAlive = false;
    bool m_drain = false;
    QString m_text;
};

class CalculationServer::Endpoint final : public QObject {
public:
    // Made on the main thread and moved to the server's: the timer, as a child, moves with it.
    Endpoint(zalt::ZaltEngine &engine) : m_engine(engine), m_waitTimer(this)
    {
        // Calculations wait for the engine-wide lock; two threads keep one request from queueing
        // behind another's wait for it.
        m_pool.setMaxThreadCount(2);
        m_waitTimer.setSingleShot(true);
        connect(&m_waitTimer, &QTimer::timeout, this, [this] { serveWaiting(); });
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
    quint16 listen(quint16 port, Timeouts timeouts)
    {
        if (m_tcp)
            return m_tcp->serverPort();
        m_timeouts = timeouts;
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
        for (Connection *connection : connections())
            delete connection;
        for (const Waiting &waiting : m_waiting)
            delete waiting.socket.data();
        m_waiting.clear();
        m_connections = 0;
        m_port = 0;
    }

    quint16 port() const { return m_port; }
    // Connections wait for a place: one that has answered a request gives its place up.
    bool othersWait() const { return !m_waiting.empty(); }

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

    void connectionClosed()
    {
        --m_connections;
        // Not from inside the closing connection's own notice.
        QMetaObject::invokeMethod(this, &Endpoint::serveWaiting, Qt::QueuedConnection);
    }

private:
    struct Waiting {
        QPointer<QTcpSocket> socket;
        QDeadlineTimer deadline;
    };

    // A connection that finds every place taken waits for one in turn; what it sends meanwhile
    // stays with the system, unread. A place is only held for a request under way: while any
    // connection waits, the longest idle one is closed to make room, and the others close after
    // their reply and must finish what they are sending within the head timeout, so that no
    // client, finishing its requests or not, keeps another out for longer than that (and the
    // calculation under way).
    void accept(QTcpServer *server)
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (int(m_waiting.size()) >= maxWaiting) {
                refuse(socket);
                continue;
            }
            socket->setReadBufferSize(maxHeadBytes + maxBodyBytes);
            m_waiting.push_back({socket, QDeadlineTimer(m_timeouts.place)});
        }
        serveWaiting();
    }

    void serveWaiting()
    {
        while (!m_waiting.empty()) {
            Waiting &first = m_waiting.front();
            if (!first.socket || first.socket->state() != QAbstractSocket::ConnectedState) {
                delete first.socket.data();
            } else if (m_connections < maxConnections) {
                ++m_connections;
                new Connection(first.socket, *this, m_timeouts);
            } else if (closeLongestIdle()) {
                continue;
            } else if (first.deadline.hasExpired()) {
                refuse(first.socket);
            } else {
                for (Connection *connection : connections())
                    connection->hurry();
                m_waitTimer.start(std::max<qint64>(1, first.deadline.remainingTime()));
                return;
            }
            m_waiting.pop_front();
        }
    }

    // Connection has no meta-object of its own: findChildren() would take every child for one.
    QList<Connection *> connections() const
    {
        QList<Connection *> found;
        for (QObject *child : children()) {
            if (auto *connection = dynamic_cast<Connection *>(child))
                found.append(connection);
        }
        return found;
    }

    // Frees the place of the connection idle the longest; false when none is idle.
    bool closeLongestIdle()
    {
        Connection *longest = nullptr;
        for (Connection *connection : connections()) {
            if (connection->isIdle() && (!longest || connection->idleMs() > longest->idleMs()))
                longest = connection;
        }
        if (!longest)
            return false;
        // Its place is free once it is gone (`connectionClosed`).
        delete longest;
        return true;
    }

    static void refuse(QTcpSocket *socket)
    {
        socket->write(response(unavailable, "Too many connections\n"));
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    zalt::ZaltEngine &m_engine;
    QThreadPool m_pool;
    QPointer<QTcpServer> m_tcp;
    QPointer<QTcpServer> m_tcp6;
    Timeouts m_timeouts;
    quint16 m_port = 0;
    int m_connections = 0;
    std::deque<Waiting> m_waiting;
    QTimer m_waitTimer;
};

CalculationServer::Connection::Connection(QTcpSocket *socket, Endpoint &endpoint, Timeouts timeouts)
    : QObject(&endpoint), m_socket(socket), m_endpoint(endpoint), m_timeouts(timeouts)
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
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readMore);
    // Also a client that gave up waiting for its reply: it cannot be written any more.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(this, &QObject::destroyed, &endpoint, [&endpoint] { endpoint.connectionClosed(); });
    // A new connection has the head timeout to send its first request.
    newParser();
    m_state = State::head;
    m_deadline.start(m_timeouts.head);
    readMore();
}

void CalculationServer::Connection::newParser()
{
    m_parser.emplace();
    m_parser->header_limit(std::uint32_t(maxHeadBytes));
    m_parser->body_limit(std::uint64_t(maxBodyBytes));
}

void CalculationServer::Connection::startRequest()
{
    newParser();
    m_state = State::waiting;
    m_idle.start();
    m_deadline.start(m_timeouts.idle);
}

void CalculationServer::Connection::hurry()
{
    if (m_state != State::body && m_state != State::draining)
        return;
    const qint64 head = m_timeouts.head.count();
    if (!m_deadline.isActive() || m_deadline.remainingTime() > head)
        m_deadline.start(m_timeouts.head);
}

void CalculationServer::Connection::readMore()
{
    // Everything the socket holds is dealt with now: no further report comes for bytes that have
    // already arrived.
    while (m_socket->bytesAvailable() > 0) {
        if (m_state == State::draining) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        // The next request waits in the socket until this one is answered.
        if (m_state == State::busy)
            return;
        if (m_state == State::waiting) {
            m_state = State::head;
            m_deadline.start(m_timeouts.head);
        }
        // Never more than the limits (and a little) is held.
        const qsizetype room = maxHeadBytes + maxBodyBytes + 4 - m_buffer.size();
        m_buffer += m_socket->read(std::max<qsizetype>(room, 1));
        if (!parse())
            return;
    }
}

bool CalculationServer::Connection::parse()
{
    while (!m_buffer.isEmpty()) {
        boost::beast::error_code error;
        const std::size_t used = m_parser->put(
            boost::asio::const_buffer(m_buffer.constData(), std::size_t(m_buffer.size())), error);
        m_buffer.remove(0, qsizetype(used));
        if (error == http::error::need_more || (!error && used == 0 && !m_parser->is_done()))
            return true;
        if (error == http::error::header_limit) {
            reply(tooLarge, "Request line and headers are too long\n", false, true);
            return false;
        }
        if (error == http::error::body_limit) {
            reply(tooLarge, "The body is too large\n", false, true);
            return false;
        }
        if (error) {
            reply(badRequest, "Bad request: " + QByteArray::fromStdString(error.message()) + '\n');
            return false;
        }
        if (m_state == State::head && m_parser->is_header_done()) {
            if (!headAccepted())
                return false;
            m_state = State::body;
            m_deadline.start(m_timeouts.idle);
        }
        if (m_parser->is_done()) {
            calculate();
            return false;
        }
    }
    return true;
}

bool CalculationServer::Connection::headAccepted()
{
    const http::request<http::string_body> &request = m_parser->get();
    // As HTTP/1.1 asks: one Host (none only from an HTTP/1.0 client), one Content-Length.
    const std::size_t hosts = request.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && request.version() >= 11)) {
        reply(badRequest, hosts > 1 ? "More than one Host\n" : "No Host\n");
        return false;
    }
    if (request.count(http::field::content_length) > 1 ||
        bytes(request[http::field::content_length]).contains(',')) {
        reply(badRequest, "More than one Content-Length\n");
        return false;
    }
    if (request.count(http::field::transfer_encoding) > 0) {
        reply(lengthRequired, "A body needs a Content-Length\n", false, true);
        return false;
    }
    if (hosts == 1 && !isLocalHost(bytes(request[http::field::host]), m_endpoint.port())) {
        reply(forbidden, "Only local pages may ask\n");
        return false;
    }
    const QByteArray target = bytes(request.target());
    const qsizetype question = target.indexOf('?');
    if (!target.startsWith('/')) {
        reply(badRequest, "Bad request target\n");
        return false;
    }
    if ((question < 0 ? target : target.left(question)) != "/") {
        reply(notFound, "Not found\n");
        return false;
    }
    const QUrlQuery query(question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1)));
    if (lastQ(query).toUtf8().size() > maxTextBytes) {
        reply(tooLarge, "The text is too long\n");
        return false;
    }
    m_text = requestText(query);
    return true;
}

void CalculationServer::Connection::calculate()
{
    m_state = State::busy;
    m_keepAlive = m_parser->keep_alive();
    // The body is not used.
    m_parser.reset();
    m_deadline.stop();
    m_endpoint.calculate(this, m_text,
                         [this](const QString &result) { reply(ok, result.toUtf8(), m_keepAlive); });
}

void CalculationServer::Connection::reply(Status status, const QByteArray &body, bool keepAlive, bool drain)
{
    // Its place goes to a connection that waits for one.
    keepAlive = keepAlive && !m_endpoint.othersWait();
    // A connection that stays open keeps what the client sends next for after the reply.
    m_state = keepAlive ? State::busy : State::draining;
    m_keepAlive = keepAlive;
    m_drain = drain;
    if (!keepAlive)
        m_buffer.clear();
    m_socket->write(response(status, body, keepAlive));
    replyWritten();
}

void CalculationServer::Connection::replyWritten()
{
    if (m_socket->bytesToWrite() > 0) {
        connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::replyWritten,
                Qt::SingleShotConnection);
        return;
    }
    if (m_keepAlive && m_socket->state() == QAbstractSocket::ConnectedState) {
        // The next request may already be here, read or still in the socket.
        startRequest();
        if (!m_buffer.isEmpty()) {
            m_state = State::head;
            m_deadline.start(m_timeouts.head);
            if (!parse())
                return;
        }
        readMore();
        return;
    }
    if (!m_drain || m_socket->state() != QAbstractSocket::ConnectedState) {
        // Its disconnection deletes this connection.
        m_socket->disconnectFromHost();
        return;
    }
    // Our side is done; the client's bytes are dropped until it closes (or the deadline passes).
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_socket->skip(m_socket->bytesAvailable());
    m_deadline.start(m_timeouts.idle);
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
    const Timeouts timeouts = m_timeouts;
    QMetaObject::invokeMethod(
        m_endpoint, [this, &listening, timeouts] { listening = m_endpoint->listen(m_port, timeouts); },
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
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (zalt::isLineEnd(text[i].unicode()))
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
