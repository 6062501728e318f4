#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class HttpTransport;

// GET requests into files or into memory, over Qt's network access manager.
//
// Threads: create, use and destroy a client on one thread that runs an event loop (the
// engine's main thread); completions run on that thread, in a later turn of its loop, never
// inside download(). Destroying the client abandons its downloads: their completions never
// run and their partial files are discarded.
class HttpClient {
public:
    struct Download {
        // The file written, when the download succeeded; empty otherwise.
        std::optional<QString> file;
        // Why it failed, for the log; empty on success.
        QString error;
    };
    using Completion = std::function<void(const Download &download)>;
    struct Reply {
        // The whole body, when the request succeeded; empty otherwise.
        std::optional<QByteArray> body;
        // Why it failed, for the log; empty on success.
        QString error;
    };
    using ReplyCompletion = std::function<void(const Reply &reply)>;

    // A transfer that makes no progress for this long fails.
    static constexpr int kDefaultTimeoutMs = 60000;
    // The largest body accepted; a larger one fails instead of filling the disk.
    static constexpr qint64 kDefaultMaxBytes = 32 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // GETs `url` into the file `destination`, creating missing folders. The file is replaced
    // only once the whole body has arrived with a success status (2xx, or none for non-HTTP
    // schemes), so a failed download leaves an earlier file untouched. Fails on a network
    // error, another status, a body larger than maxBytes(), a stalled transfer, or a file
    // that cannot be written. Redirects to addresses at least as safe are followed.
    void download(const QUrl &url, const QString &destination, Completion completion);

    // GETs `url` into memory. Fails like download() does, and when the body is larger than
    // `maxBytes` (at most maxBytes()).
    void get(const QUrl &url, qint64 maxBytes, ReplyCompletion completion);

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 maxBytes) { m_maxBytes = maxBytes; }

private:
    std::unique_ptr<HttpTransport> m_transport;
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxBytes = kDefaultMaxBytes;
};

} // namespace platform
