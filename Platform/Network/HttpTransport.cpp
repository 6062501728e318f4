#include "HttpTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace platform {

namespace {

// One download under way: the body goes into a save file, which replaces the destination
// only on commit, so that nothing but a complete, successful body ever lands there.
struct Transfer {
    QSaveFile file;
    qint64 received = 0;
    QString error;
    HttpClient::Completion completion;
};

void fail(Transfer &transfer, const QString &error)
{
    if (transfer.error.isEmpty())
        transfer.error = error;
}

void append(Transfer &transfer, QNetworkReply &reply, qint64 maxBytes)
{
    if (!transfer.error.isEmpty())
        return;
    const QByteArray chunk = reply.readAll();
    transfer.received += chunk.size();
    if (transfer.received > maxBytes) {
        fail(transfer, QStringLiteral("the reply is larger than %1 bytes").arg(maxBytes));
        reply.abort();
        return;
    }
    if (transfer.file.write(chunk) != chunk.size()) {
        fail(transfer, transfer.file.errorString());
        reply.abort();
    }
}

} // namespace

namespace {

// A manager whose deletion is still queued when the event loop stops would outlive the
// application and take down its network thread at exit; as the application's child it goes
// with the application at the latest.
QObject *managerParent()
{
    QCoreApplication *application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread() ? application : nullptr;
}

} // namespace

class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport()
        : m_manager(new QNetworkAccessManager(managerParent())),
          m_alive(std::make_shared<std::atomic<bool>>(true))
    {
    }

    ~QtHttpTransport() override
    {
        // The manager and its replies belong to the thread that made them, and the client may go
        // while one of those replies is reporting (or on another thread).
        *m_alive = false;
        if (!m_manager)
            return;
        // While the application is being destroyed, nothing posted is ever delivered (and posting
        // from the destruction of its pending events deadlocks): a manager of this thread goes now.
        if (QCoreApplication::closingDown() && m_manager->thread() == QThread::currentThread())
            delete m_manager;
        else
            m_manager->deleteLater();
    }

    void download(const QUrl &url, const QString &destination, HttpClient::Completion completion,
                  int timeoutMs, qint64 maxBytes) override;
    void get(const QUrl &url, qint64 maxBytes, HttpClient::ReplyCompletion completion,
             int timeoutMs) override;

private:
    // Null once the application that parents it has deleted it.
    QPointer<QNetworkAccessManager> m_manager;
    // Cleared when the client goes: replies still reporting until the manager is deleted are
    // ignored.
    std::shared_ptr<std::atomic<bool>> m_alive;
};

void QtHttpTransport::download(const QUrl &url, const QString &destination, HttpClient::Completion completion,
                               int timeoutMs, qint64 maxBytes)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->completion = std::move(completion);
    transfer->file.setFileName(destination);
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        fail(*transfer, QStringLiteral("cannot create the folder %1").arg(folder));
    else if (!transfer->file.open(QIODevice::WriteOnly))
        fail(*transfer, transfer->file.errorString());
    if (!transfer->error.isEmpty()) {
        // Completions never run inside download().
        QMetaObject::invokeMethod(
            m_manager,
            [transfer, alive = m_alive] {
                if (*alive && transfer->completion)
                    transfer->completion(HttpClient::Download{std::nullopt, transfer->error});
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, transfer, maxBytes] { append(*transfer, *reply, maxBytes); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, maxBytes, alive = m_alive] {
        reply->deleteLater();
        if (!*alive)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            fail(*transfer,
                 QStringLiteral("HTTP status %1 (%2)").arg(status.toInt()).arg(reply->errorString()));
        if (reply->error() != QNetworkReply::NoError)
            fail(*transfer, reply->errorString());
        append(*transfer, *reply, maxBytes);
        if (transfer->error.isEmpty() && !transfer->file.commit())
            fail(*transfer, transfer->file.errorString());
        if (!transfer->error.isEmpty())
            transfer->file.cancelWriting();
        HttpClient::Download result;
        if (transfer->error.isEmpty())
            result.file = transfer->file.fileName();
        else
            result.error = transfer->error;
        if (transfer->completion)
            transfer->completion(result);
    });
}

void QtHttpTransport::get(const QUrl &url, qint64 limit, HttpClient::ReplyCompletion completion,
                          int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit, tooLarge](qint64 received, qint64) {
                         if (received > limit && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, limit, tooLarge, alive = m_alive, completion = std::move(completion)] {
            reply->deleteLater();
            if (!*alive || !completion)
                return;
            HttpClient::Reply result;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (*tooLarge)
                result.error = QStringLiteral("the reply is larger than %1 bytes").arg(limit);
            else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
                result.error =
                    QStringLiteral("HTTP status %1 (%2)").arg(status.toInt()).arg(reply->errorString());
            else if (reply->error() != QNetworkReply::NoError)
                result.error = reply->errorString();
            else
                result.body = reply->readAll();
            completion(result);
        });
}

} // namespace platform

platform::HttpTransport *zaltMakeHttpTransport()
{
    return new platform::QtHttpTransport();
}
