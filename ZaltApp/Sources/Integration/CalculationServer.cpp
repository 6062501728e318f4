#include "CalculationServer.h"

#include "AppLog.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>

namespace zaltapp {

// The HTTP machinery, on the server thread. A stop deletes the TCP server (and with it the
// connections it accepted); a start makes a new one, so nothing of an earlier run lingers.
class CalculationServer::Endpoint final : public QObject {
public:
    explicit Endpoint(zalt::ZaltEngine &engine)
    {
        m_http.route(QStringLiteral("/"), [&engine](const QHttpServerRequest &request) {
            const QString body = replyText(engine, request.query());
            return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), body.toUtf8());
        });
    }

    // The port listened on, or 0 when the port cannot be had. The IPv6 loopback address is taken
    // too when the machine has one, on the same port, so that "localhost" reaches the endpoint
    // whichever address it resolves to first.
    quint16 listen(quint16 port)
    {
        if (m_tcp)
            return m_tcp->serverPort();
        auto tcp = new QTcpServer(&m_http);
        if (!tcp->listen(QHostAddress::LocalHost, port)) {
            qCWarning(lcApp) << "Local HTTP integration cannot listen on port" << port << ":"
                             << tcp->errorString();
            delete tcp;
            return 0;
        }
        m_http.bind(tcp);
        m_tcp = tcp;
        auto tcp6 = new QTcpServer(&m_http);
        if (tcp6->listen(QHostAddress::LocalHostIPv6, tcp->serverPort())) {
            m_http.bind(tcp6);
            m_tcp6 = tcp6;
        } else {
            delete tcp6;
        }
        return tcp->serverPort();
    }

    void close()
    {
        for (QPointer<QTcpServer> *server : {&m_tcp, &m_tcp6}) {
            if (*server) {
                (*server)->close();
                delete server->data();
            }
        }
    }

private:
    QHttpServer m_http{this};
    QPointer<QTcpServer> m_tcp;
    QPointer<QTcpServer> m_tcp6;
};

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
    QMetaObject::invokeMethod(
        m_endpoint, [this, &listening] { listening = m_endpoint->listen(m_port); },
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

QString CalculationServer::replyText(zalt::ZaltEngine &engine, const QUrlQuery &query)
{
    QString text;
    const QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) {
        if (name == u"q")
            text = value;
    }
    // A fresh context without a precision: replies use the engine's default of 2 places.
    const auto context = std::make_shared<zalt::Context>();
    const std::optional<zalt::ZaltEngine::Result> result = engine.calculateSync(text, context);
    if (!result || result->lines.isEmpty())
        return {};
    return result->lines.first().formattedResult.regular().value_or(QString());
}

} // namespace zaltapp
