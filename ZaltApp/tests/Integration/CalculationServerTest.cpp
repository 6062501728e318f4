// The local HTTP endpoint with a real engine: the route, the reply to the "q" parameter, start and
// stop, and replies while the engine has no calculator.
#include "CalculationServer.h"

#include "ZaltEngine/ZaltEngine.h"
#include "support/BuildWatcher.h"
#include "support/TestApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using zaltapp::CalculationServer;

namespace {

// Outcome of one GET through QNetworkAccessManager; every field keeps its default when the reply
// did not finish within the wait in get.
struct Reply {
    int status = 0; // 0: no HTTP reply (refused, timed out)
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// GETs `target` ("/?q=...", as written on the wire) from 127.0.0.1:port and waits for the reply.
Reply get(quint16 port, const QByteArray &target)
{
    QNetworkAccessManager manager;
    // Without a proxy the request goes straight to the loopback port, even where the environment
    // names a proxy.
    manager.setProxy(QNetworkProxy::NoProxy);
    // fromEncoded keeps the target bytes as written, so "%2B" and a bare "+" reach the server
    // unchanged, which the rows of the first test depend on.
    const QUrl url = QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port) + target);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The 10 s single shot also ends the loop, so a server that never answers yields status 0
    // instead of a hung test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    // Only a finished reply is read; after a timeout the request is still pending and is dropped
    // with the reply.
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.error = reply->error();
    }
    delete reply;
    return result;
}

// GETs `target` and expects `body` with status 200 within `milliseconds`.
void expectAnsweredWithin(quint16 port, const QByteArray &target, const QByteArray &body, qint64 milliseconds)
{
    // The clock covers connecting, sending and waiting, so the bound is on the whole round trip,
    // not only on the time the server spends calculating.
    QElapsedTimer clock;
    clock.start();
    const Reply reply = get(port, target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, body);
    EXPECT_LT(clock.elapsed(), milliseconds);
}

// The length of the whole reply at the start of `answer` (its head and as many bytes of body as it
// announces); 0 while it is not all there.
qsizetype wholeReplyLength(const QByteArray &answer)
{
    // Example: for "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n5" the blank line starts at 34, so
    // the whole reply is 34 + 4 + 1 = 39 bytes, exactly the size of that answer.
    const qsizetype head = answer.indexOf("\r\n\r\n");
    if (head < 0)
        return 0;
    // The header is matched case-sensitively, and only before the blank line so that text in a
    // body does not count; a reply without it never reads as whole.
    const qsizetype length = answer.indexOf("Content-Length: ");
    if (length < 0 || length > head)
        return 0;
    const qsizetype whole =
        head + 4 + answer.mid(length + 16, answer.indexOf("\r\n", length) - length - 16).toInt();
    // A reply still partly on its way gives 0, never a partial length.
    return answer.size() >= whole ? whole : 0;
}

bool isWholeReply(const QByteArray &answer)
{
    return wholeReplyLength(answer) > 0;
}

// Reads from `socket` until a whole reply has come or the server closes.
QByteArray readReply(QTcpSocket &socket)
{
    // Waits in steps of up to 10 s until the first reply is whole or no more data comes; the last
    // readAll picks up bytes that arrived with the final wait.
    QByteArray answer = socket.readAll();
    while (!isWholeReply(answer) && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    // Bytes past the first reply are kept, so a caller can split pipelined replies with
    // wholeReplyLength.
    return answer + socket.readAll();
}

// Sends `request` as it is on a connection of its own and reads the reply.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An empty result on failure to connect makes statusOf give 0.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    return readReply(socket);
}

// The status code of a raw reply; 0 for none.
int statusOf(const QByteArray &reply)
{
    // Example: "HTTP/1.1 413 Payload Too Large" splits into words whose second, "413", is the
    // status; an empty answer splits into one word and gives 0.
    const QList<QByteArray> words = reply.left(reply.indexOf("\r\n")).split(' ');
    return words.size() >= 2 && words[0].startsWith("HTTP/1.") ? words[1].toInt() : 0;
}

QByteArray bodyOf(const QByteArray &reply)
{
    // Everything after the first blank line, so pipelined replies behind the first are included;
    // callers cut the answer with wholeReplyLength before using this.
    const qsizetype head = reply.indexOf("\r\n\r\n");
    return head < 0 ? QByteArray() : reply.mid(head + 4);
}

QByteArray requestFor(quint16 port, const QByteArray &target, const QByteArray &extraHeaders = {},
                      const QByteArray &body = {})
{
    // extraHeaders must end each header with "\r\n"; the body follows the blank line as given, so
    // it need not match any Content-Length sent.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

// Whether a TCP connection to 127.0.0.1:port is refused.
bool connectionRefused(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
    // Only a refusal counts; a timeout or any other error returns false.
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

// One engine with a calculator for the suite: building it is the slow part.
class CalculationServerTest : public ::testing::Test {
protected:
    // The tests query right after start without waiting, so the build with true must be complete
    // once this returns, unlike the background build with false used later.
    static void SetUpTestSuite()
    {
        zalttest::application();
        engine = new zalt::ZaltEngine;
        engine->buildZaltWorker(true, std::nullopt);
    }
    static void TearDownTestSuite()
    {
        delete engine;
        engine = nullptr;
    }
    void SetUp() override { zalttest::application(); }

    // Shared by every test of the suite; tests that need an engine in another state make their
    // own.
    static zalt::ZaltEngine *engine;
};
zalt::ZaltEngine *CalculationServerTest::engine = nullptr;

TEST_F(CalculationServerTest, RepliesWithTheFirstLineResultOfTheLastQ)
{
    // Port 0 lets the system choose a free port, which port() then reports, hence the check that
    // it is not 0.
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    ASSERT_NE(server.port(), 0);

    struct Row {
        const char *target;
        const char *body;
    };
    // Among the rows: a target without q, or with an empty one, still gets 200 with an empty body;
    // of two q parameters the last counts; other parameters are ignored.
    const Row rows[] = {
        {"/?q=2%2B3", "5"},
        {"/?q=2+3", "5"}, // "+" is not a space here: launchers send the text as typed
        {"/", ""},
        {"/?q=", ""},
        {"/?Q=4*4", ""}, // the name is case-sensitive
        {"/?q=1&q=2*3", "6"},
        {"/?q=2*2%0A3*3", "4"}, // only the first line's result
        {"/?q=1/3", "0.33"},    // the engine's default precision
        {"/?q=10/3%0A1/7", "3.33"},
        {"/?x=1&q=7*6&y=2", "42"},
        {"/?q=hello", ""}, // a line without a value
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.target);
        const Reply reply = get(server.port(), row.target);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, QByteArray(row.body));
        // Checked by prefix so that a charset parameter may follow.
        EXPECT_TRUE(reply.contentType.startsWith("text/plain")) << reply.contentType.constData();
    }
}

TEST_F(CalculationServerTest, OtherPathsAreNotServed)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(get(server.port(), "/calc?q=1%2B1").status, 404);
    // The same query on "/" answers, so the 404 comes from the path and not from a broken server.
    EXPECT_EQ(get(server.port(), "/?q=1%2B1").body, "2");
}

TEST_F(CalculationServerTest, StopRefusesConnectionsAndStartServesAgain)
{
    CalculationServer server(*engine, 0);
    server.apply(true);
    ASSERT_TRUE(server.isListening());
    const quint16 port = server.port();
    EXPECT_EQ(get(port, "/?q=3*3").body, "9");

    server.apply(false);
    EXPECT_FALSE(server.isListening());
    // port() reads 0 once stopped, so the old port was kept in a local to probe it.
    EXPECT_EQ(server.port(), 0);
    EXPECT_TRUE(connectionRefused(port));
    // No HTTP reply at all, which get reports as status 0.
    EXPECT_EQ(get(port, "/?q=3*3").status, 0);

    server.apply(false); // stopping a stopped server changes nothing
    server.apply(true);
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(get(server.port(), "/?q=3*4").body, "12");
    server.apply(true); // starting a running server keeps it
    EXPECT_EQ(get(server.port(), "/?q=3*5").body, "15");
}

TEST_F(CalculationServerTest, ATakenPortIsReportedAndLaterStartsTryAgain)
{
    QTcpServer occupant;
    // Port 0 gets a free loopback port from the system, which the occupant then holds so that the
    // server, asked for that exact port, cannot bind it.
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant.serverPort();

    CalculationServer server(*engine, port);
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.isListening());

    occupant.close();
    // The same server object may start again on the same port once it is free.
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(get(port, "/?q=2*21").body, "42");
}

TEST_F(CalculationServerTest, ListensOnTheLoopbackOnly)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    // A listener on every address would hold this port on 127.0.0.2 too.
    QTcpServer other;
    EXPECT_TRUE(other.listen(QHostAddress(QStringLiteral("127.0.0.2")), server.port()))
        << other.errorString().toStdString();

    // The IPv6 loopback address answers as well, where the machine has one.
    QTcpServer probe;
    // Binding ::1 on any free port tells whether this machine has an IPv6 loopback at all.
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "no IPv6 loopback here";
    probe.close();
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply =
        manager.get(QNetworkRequest(QUrl(QStringLiteral("http://[::1]:%1/?q=6*7").arg(server.port()))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Only the body is checked; a timed-out request reads empty and fails here.
    EXPECT_EQ(reply->readAll(), "42");
    delete reply;
}

TEST_F(CalculationServerTest, AnEngineWithoutCalculatorRepliesEmpty)
{
    // An engine whose worker was never built makes the server answer 200 with an empty body, not
    // an error.
    zalt::ZaltEngine bare; // no worker was ever built
    CalculationServer server(bare, 0);
    ASSERT_TRUE(server.start());
    const Reply reply = get(server.port(), "/?q=1%2B1");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
}

TEST_F(CalculationServerTest, ARequestDuringABackgroundBuildRepliesEmpty)
{
    zalt::ZaltEngine building;
    auto watcher = std::make_shared<zalttest::BuildWatcher>();
    building.setDelegate(watcher);

    // Builds run on the global pool: while it is occupied the build surely has not finished.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Earlier pool work must be done so that the single thread below is free for the blocking
    // task.
    pool->waitForDone();
    const int previousMax = pool->maxThreadCount();
    // With one thread, held by the blocking task, the build queued by buildZaltWorker(false)
    // cannot start until release.
    pool->setMaxThreadCount(1);
    QSemaphore started, release;
    pool->start([&] {
        started.release();
        release.acquire();
    });
    // Waiting until the blocker runs ensures it holds the thread before the build is queued;
    // otherwise the build could take the thread first.
    started.acquire();
    building.buildZaltWorker(false, std::nullopt);

    CalculationServer server(building, 0);
    ASSERT_TRUE(server.start());
    const Reply during = get(server.port(), "/?q=1%2B1");
    EXPECT_EQ(during.status, 200);
    EXPECT_EQ(during.body, "");

    release.release();
    const bool built = watcher->waitForBuild();
    pool->waitForDone();
    // The pool is restored before the ASSERT, since a failed ASSERT leaves the test at once and
    // would otherwise leave the pool at one thread.
    pool->setMaxThreadCount(previousMax);
    ASSERT_TRUE(built);
    EXPECT_EQ(get(server.port(), "/?q=1%2B1").body, "2");
}

TEST_F(CalculationServerTest, WhatIsTooLargeIsRefusedWithoutBeingRead)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    const quint16 port = server.port();
    // One byte over each limit, so the first rows show where the limits lie.
    const QByteArray letters(CalculationServer::maxTextBytes + 1, 'x');
    const QByteArray padding(CalculationServer::maxHeadBytes + 1, 'p');
    struct Row {
        const char *name;
        QByteArray request;
        int status;
        QByteArray body;
    };
    // 65537 is one byte over 64 KiB and 60000 is within it; a chunked body has no length given up
    // front and gets 411; the body "q=99" is not used, since the answer 6 comes from the query.
    const Row rows[] = {
        {"a q over 16 KiB", requestFor(port, "/?q=" + letters), 413, {}},
        {"a request line over 32 KiB", requestFor(port, "/?q=1&pad=" + padding), 413, {}},
        {"headers over 32 KiB", requestFor(port, "/?q=1", "X-Pad: " + padding + "\r\n"), 413, {}},
        {"a body over 64 KiB",
         requestFor(port, "/?q=2*3", "Content-Length: 65537\r\n", QByteArray(65537, 'b')),
         413,
         {}},
        {"a body of unknown length",
         requestFor(port, "/?q=2*3", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n"),
         411,
         {}},
        {"a body within bounds", requestFor(port, "/?q=2*3", "Content-Length: 4\r\n", "q=99"), 200, "6"},
        {"a body that arrives with the head",
         requestFor(port, "/?q=2*4", "Content-Length: 60000\r\n", QByteArray(60000, 'b')), 200, "8"},
        {"a request that is no HTTP", "HELLO\r\n\r\n", 400, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray reply = exchange(port, row.request);
        EXPECT_EQ(statusOf(reply), row.status) << reply.left(200).constData();
        // The body is checked only where a calculation is expected.
        if (row.status == 200) {
            EXPECT_EQ(bodyOf(reply), row.body);
        }
    }
}

TEST_F(CalculationServerTest, AHugeRequestIsRefusedWhileAnotherIsAnswered)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    const quint16 port = server.port();

    // 2 MB of one line, the first half sent and the rest still to come.
    const QByteArray huge = requestFor(port, "/?q=" + QByteArray(2 * 1024 * 1024, '9') + "%2B1");
    QTcpSocket big;
    big.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(big.waitForConnected(5000));
    // Only half is written, and the loop waits until it has left the socket, so the server is
    // mid-request when the second client asks.
    big.write(huge.left(huge.size() / 2));
    while (big.bytesToWrite() > 0 && big.waitForBytesWritten(5000)) {
    }

    // Answered while the huge request is still arriving, so one slow connection does not hold up
    // the others.
    EXPECT_EQ(get(port, "/?q=2%2B2").body, "4");

    big.write(huge.mid(huge.size() / 2));
    QByteArray answer;
    // Reads until the server closes or is silent for 10 s; the 413 may come before the whole
    // request has been sent.
    while (big.waitForReadyRead(10000))
        answer += big.readAll();
    answer += big.readAll();
    EXPECT_EQ(statusOf(answer), 413) << answer.left(200).constData();
    EXPECT_EQ(get(port, "/?q=3%2B3").body, "6");
}

TEST_F(CalculationServerTest, OnlyLocalHostNamesMayAsk)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    const QByteArray port = QByteArray::number(server.port());
    struct Row {
        QByteArray host;
        int status;
    };
    const Row rows[] = {
        {"localhost:" + port, 200}, {"127.0.0.1:" + port, 200},    {"[::1]:" + port, 200},
        {"LocalHost", 200},         {"evil.example:" + port, 403}, {"127.0.0.1.evil.example:" + port, 403},
        {"localhost:1", 403},       {"[::1]:" + port + "0", 403},  {"", 403},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.host.constData());
        const QByteArray reply =
            exchange(server.port(), "GET /?q=5*5 HTTP/1.1\r\nHost: " + row.host + "\r\n\r\n");
        EXPECT_EQ(statusOf(reply), row.status);
        // The calculation is answered exactly when the status is 200.
        EXPECT_EQ(bodyOf(reply) == "25", row.status == 200);
    }
    // A client of old that names no host is no web page.
    EXPECT_EQ(bodyOf(exchange(server.port(), "GET /?q=5*6 HTTP/1.0\r\n\r\n")), "30");
}

TEST_F(CalculationServerTest, SlowIdleAndHalfSentConnectionsAreClosed)
{
    using std::chrono::milliseconds;
    CalculationServer server(*engine, 0);
    // The rows here and in the later tests treat the first value as the time for a whole head, the
    // second as the idle time after a reply, and the third as the wait for a free place.
    server.setTimeouts({milliseconds(300), milliseconds(2000), milliseconds(5000)});
    ASSERT_TRUE(server.start());
    const QByteArray request = requestFor(server.port(), "/?q=1");
    struct Row {
        const char *sent;
        QByteArray first;
        // Sent a byte at a time, one every 100 ms, after `first`.
        QByteArray trickled;
        // Closed by the idle timeout rather than by the head timeout.
        bool idle;
    };
    // The byte-at-a-time head would take about 4 s at 100 ms a byte, yet must close near 300 ms,
    // so the head time is not restarted by each byte; only the row with a complete request waits
    // out the idle time.
    const Row rows[] = {
        {"nothing", {}, {}, false},
        {"half a head", "GET /?q=1 HTTP/1.1\r\nHost: localhost", {}, false},
        {"a head a byte at a time", {}, request, false},
        {"a request, then nothing", request, {}, true},
        {"a request, then half of the next", request + "GET /?q=2 HTTP/1.1", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sent);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        QElapsedTimer clock;
        clock.start();
        socket.write(row.first);
        qsizetype trickled = 0;
        QTimer trickle;
        // One byte per tick, starting from the beginning of trickled; ticks after the last byte
        // send nothing.
        QObject::connect(&trickle, &QTimer::timeout, &socket, [&] {
            if (trickled < row.trickled.size())
                socket.write(row.trickled.mid(trickled++, 1));
        });
        trickle.start(100);
        EXPECT_TRUE(
            zalttest::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        // Which of the two closed it: timers may fire a little early, and late on a busy machine.
        const qint64 elapsed = clock.elapsed();
        // 270 allows the 300 ms timer to fire slightly early, and 1800 lies below the 2000 ms idle
        // time, which separates the two kinds of closing.
        EXPECT_GE(elapsed, row.idle ? 1800 : 270);
        if (!row.idle) {
            EXPECT_LT(elapsed, 1800);
        }
    }
}

TEST_F(CalculationServerTest, ARequestGetsThroughWhileASlowClientHoldsEveryPlace)
{
    CalculationServer server(*engine, 0); // the real timeouts
    ASSERT_TRUE(server.start());
    const QByteArray request = requestFor(server.port(), "/?q=1");
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    // Every one of the maxConnections places is taken by a connection that has sent one byte of a
    // head.
    for (int i = 0; i < CalculationServer::maxConnections; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(slow.back()->waitForConnected(5000));
        slow.back()->write(request.left(1));
    }
    // A byte a second on each, for as long as they are let.
    qsizetype sent = 1;
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto &socket : slow) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(request.mid(sent, 1));
        }
        ++sent;
    });
    trickle.start(1000);

    // The new request must be answered within 3 s although every place was held when it arrived.
    expectAnsweredWithin(server.port(), "/?q=2%2B2", "4", 3000);
}

TEST_F(CalculationServerTest, AtMostSixteenConnectionsAreServedAtOnceAndTheNextWaitForAPlace)
{
    using std::chrono::milliseconds;
    CalculationServer server(*engine, 0);
    // Head and idle times of 10 s keep the silent connections in their places, and a 300 ms wait
    // for a place makes the extra request fail quickly.
    server.setTimeouts({milliseconds(10000), milliseconds(10000), milliseconds(300)});
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < CalculationServer::maxConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, server.port());
        // These connections send nothing, so each keeps its place for the whole test.
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    // No place frees in time.
    EXPECT_EQ(statusOf(exchange(server.port(), requestFor(server.port(), "/?q=1%2B1"))), 503);

    // One waits while one of the sixteen finishes its request and closes: it gets the place.
    QTcpSocket waiting;
    // Connected and its request written before the first connection closes, so it is already
    // waiting when the place frees.
    waiting.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(waiting.waitForConnected(5000));
    waiting.write(requestFor(server.port(), "/?q=3%2B3"));
    // Connection: close makes the server close this connection after its reply, freeing the place
    // for the waiting one within its 300 ms.
    idle.front()->write(requestFor(server.port(), "/?q=2%2B2", "Connection: close\r\n"));
    EXPECT_EQ(bodyOf(readReply(*idle.front())), "4");
    EXPECT_EQ(bodyOf(readReply(waiting)), "6");
}

// A keep-alive client that asks one complete request after another on its connection, `pause` after
// each reply, and connects again when the endpoint closes the connection.
class BusyClient final : public QObject {
public:
    BusyClient(quint16 port, std::chrono::milliseconds pause) : m_port(port)
    {
        // Single shot with the pause as interval: each reply starts it once, and on timeout the
        // next request goes out.
        m_next.setSingleShot(true);
        m_next.setInterval(pause);
        connect(&m_next, &QTimer::timeout, this, [this] { ask(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_received += m_socket.readAll();
            // The loop ends when no whole reply is left; a partial one stays in the buffer for the
            // next read.
            while (const qsizetype length = wholeReplyLength(m_received)) {
                if (bodyOf(m_received.left(length)) == "4")
                    ++answered;
                m_received.remove(0, length);
                // Restarting an active timer only resets it, so several replies in one read still
                // lead to a single next request.
                m_next.start();
            }
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            m_next.stop();
            // Partial bytes from the closed connection are dropped so they cannot join the next
            // connection's reply.
            m_received.clear();
            // The reconnect is deferred to the event loop instead of aborting the socket inside
            // its own disconnected signal.
            QTimer::singleShot(0, this, [this] { start(); });
        });
    }
    // m_socket is declared before m_next and so is destroyed after it; without this disconnect, a
    // disconnected signal during its destruction would run a handler that uses the already
    // destroyed timer.
    ~BusyClient() override { m_socket.disconnect(this); }

    void start()
    {
        // abort drops any previous connection at once, without waiting for it to close.
        m_socket.abort();
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
        ask();
    }

    // Counts replies whose body was "4", the answer to the request ask sends.
    int answered = 0;

private:
    void ask() { m_socket.write(requestFor(m_port, "/?q=2%2B2")); }

    const quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_next;
    QByteArray m_received;
};

TEST_F(CalculationServerTest, ClientsThatKeepAskingCannotKeepANewOneOut)
{
    using std::chrono::milliseconds;
    const struct {
        const char *clients;
        milliseconds pause;
    } rows[] = {
        {"idle between their requests", milliseconds(150)},
        {"asking again as soon as they are answered", milliseconds(0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.clients);
        CalculationServer server(*engine, 0);
        // Idle connections are not closed for being idle, and a new one would wait long for a place.
        server.setTimeouts({milliseconds(500), milliseconds(10000), milliseconds(8000)});
        ASSERT_TRUE(server.start());
        std::vector<std::unique_ptr<BusyClient>> clients;
        for (int i = 0; i < CalculationServer::maxConnections; ++i) {
            clients.push_back(std::make_unique<BusyClient>(server.port(), row.pause));
            clients.back()->start();
        }
        // Every place is held: each client has been answered.
        ASSERT_TRUE(zalttest::waitUntil([&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto &client) { return client->answered > 0; });
        }));

        // Within the head timeout and a calculation, not after the wait for a place ran out.
        expectAnsweredWithin(server.port(), "/?q=3%2B3", "6", 4000);
        // And the others are still served.
        const int answeredBefore = clients.front()->answered;
        // The first client must be answered again, so the new client did not take its place for
        // good.
        EXPECT_TRUE(zalttest::waitUntil([&] { return clients.front()->answered > answeredBefore; }));
    }
}

TEST_F(CalculationServerTest, AmbiguousRequestsGet400)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    const QByteArray port = QByteArray::number(server.port());
    const QByteArray local = "Host: localhost:" + port + "\r\n";
    struct Row {
        const char *name;
        QByteArray request;
        int status;
    };
    // 400 for any doubt: two Host headers in either order or the same twice, no Host under
    // HTTP/1.1, more than one Content-Length even when equal, a list or a non-number, bare line
    // feeds, another version, or a target that is not a path; the POST row still calculates 25
    // from the query, not from its body.
    const Row rows[] = {
        {"a foreign Host, then a local one",
         "GET /?q=5*5 HTTP/1.1\r\nHost: evil.com\r\nHost: localhost:" + port + "\r\n\r\n", 400},
        {"a local Host, then a foreign one", "GET /?q=5*5 HTTP/1.1\r\n" + local + "Host: evil.com\r\n\r\n",
         400},
        {"the same Host twice", "GET /?q=5*5 HTTP/1.1\r\n" + local + local + "\r\n", 400},
        {"no Host", "GET /?q=5*5 HTTP/1.1\r\n\r\n", 400},
        {"two Content-Lengths",
         "POST /?q=5*5 HTTP/1.1\r\n" + local + "Content-Length: 4\r\nContent-Length: 0\r\n\r\nq=99", 400},
        {"the same Content-Length twice",
         "POST /?q=5*5 HTTP/1.1\r\n" + local + "Content-Length: 4\r\nContent-Length: 4\r\n\r\nq=99", 400},
        {"a list of Content-Lengths",
         "POST /?q=5*5 HTTP/1.1\r\n" + local + "Content-Length: 4, 4\r\n\r\nq=99", 400},
        {"a Content-Length that is no number",
         "POST /?q=5*5 HTTP/1.1\r\n" + local + "Content-Length: 4x\r\n\r\n", 400},
        {"lines ended by line feeds alone", "GET /?q=5*5 HTTP/1.1\nHost: localhost\n\n", 400},
        {"another version", "GET /?q=5*5 HTTP/2.0\r\n" + local + "\r\n", 400},
        {"a target that is no path", "GET http://localhost/?q=5*5 HTTP/1.1\r\n" + local + "\r\n", 400},
        {"one Host and one Content-Length",
         "POST /?q=5*5 HTTP/1.1\r\n" + local + "Content-Length: 4\r\n\r\nq=99", 200},
        {"HTTP/1.0 without Host (no web page)", "GET /?q=5*5 HTTP/1.0\r\n\r\n", 200},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray reply = exchange(server.port(), row.request);
        EXPECT_EQ(statusOf(reply), row.status) << reply.left(200).constData();
        EXPECT_EQ(bodyOf(reply) == "25", row.status == 200);
    }
}

TEST_F(CalculationServerTest, AConnectionCarriesOneRequestAfterAnother)
{
    CalculationServer server(*engine, 0);
    ASSERT_TRUE(server.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(requestFor(server.port(), "/?q=1%2B1"));
    const QByteArray first = readReply(socket);
    EXPECT_EQ(bodyOf(first), "2");
    // The first reply announces keep-alive, so the same socket may carry the next requests.
    EXPECT_TRUE(first.contains("Connection: keep-alive"));
    // Two at once are answered in turn; the last asks to close, and the connection closes.
    socket.write(requestFor(server.port(), "/?q=2%2B2") +
                 requestFor(server.port(), "/?q=3%2B3", "Connection: close\r\n"));
    QByteArray both;
    // Reads until the server closes, which the second request asked for.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        both += socket.readAll();
    both += socket.readAll();
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    const qsizetype firstLength = wholeReplyLength(both);
    ASSERT_GT(firstLength, 0) << both.constData();
    EXPECT_EQ(bodyOf(both.left(firstLength)), "4");
    const QByteArray last = both.mid(firstLength);
    // What follows the first reply must be exactly one whole reply, with nothing trailing it.
    EXPECT_EQ(wholeReplyLength(last), last.size());
    EXPECT_EQ(bodyOf(last), "6");
    EXPECT_TRUE(last.contains("Connection: close"));
}

TEST_F(CalculationServerTest, OnlyTheFirstLineIsCalculated)
{
    struct Row {
        const char *q;
        const char *text;
    };
    const Row rows[] = {
        {"2*2\n3*3", "2*2"}, {"2*2\r\n3*3", "2*2"}, {"1\u20282", "1"}, {"7", "7"}, {"", ""}, {"\nlater", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.q);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"), QString::fromUtf8(row.q));
        // requestText takes a QUrlQuery, so no server is needed here.
        EXPECT_EQ(CalculationServer::requestText(query), QString::fromUtf8(row.text));
    }
}

} // namespace
