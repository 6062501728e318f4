#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace platform {
class HttpClient;
}

namespace zalt {

// Keeps a local copy of one remote file fresh and hands the copy's bytes to its owner.
//
// start() first hands over the copy an earlier run left (or nothing when there is none),
// downloads the file at once and again every interval, and after every finished download
// hands over the new copy. The loader knows nothing of the file's contents: its owner's check
// says whether a downloaded body is usable.
//
// A download goes to a side file next to the copy ("<copy>.download"). Only a body the check
// accepts replaces the copy and is handed over; a failed download or a rejected body changes
// nothing (the earlier copy stays and nobody is told). A failure is logged once at error
// level; the same failure again, until a download succeeds, only at debug level.
//
// The local copy lives in the cache folder under cacheUrl(): two addresses never share a copy.
//
// Threads: start() and stop() may be called from any thread. The copy is read on the global
// thread pool, and so is a downloaded body checked; the handler, the downloads, their
// completions and the timer run on the main thread (see postToMainThread). Log lines go to the
// engine log: "Started download <url>", "Download finished for <url>", "Failed to download
// <url>, error:<why>", "The download of <url> holds no usable data; the earlier copy stays" and
// "Processing data for <url>".
//
// stop() is for good: once it has returned, the handler is never called again, no download
// starts and the timer never fires into a download, also for work that start() had queued but
// not yet run. A download already under way still logs its outcome.
//
// Always owned by a shared_ptr (queued work holds the loader weakly, except a read of the copy,
// which keeps it until the bytes are read).
class PeriodicFileLoader final : public std::enable_shared_from_this<PeriodicFileLoader> {
public:
    // Receives the copy's bytes, or nothing when the copy cannot be read. Main thread.
    using Handler = std::function<void(const std::optional<QByteArray> &data)>;
    // Whether a downloaded body is usable and may replace the copy. Thread pool; no side effects.
    using Check = std::function<bool(const QByteArray &data)>;

    // Copies go into `cacheFolder` (empty: none is kept or read); downloads go through
    // `httpClient` (null: nothing is downloaded, only the copy is read).
    PeriodicFileLoader(QString cacheFolder, std::shared_ptr<platform::HttpClient> httpClient);
    ~PeriodicFileLoader();
    PeriodicFileLoader(const PeriodicFileLoader &) = delete;
    PeriodicFileLoader &operator=(const PeriodicFileLoader &) = delete;

    // Sets the address and the handler (replacing earlier ones), names the local copy, hands
    // over the copy, downloads, and schedules the timer (`interval` seconds, repeating; a timer
    // of an earlier start is replaced). `check` judges downloaded bodies (none: every body that
    // arrived with a success status is taken). Does nothing once the loader is stopped.
    void start(const QUrl &url, Handler handler, double interval, Check check = {});
    // Stops for good (see the class comment). Harmless on a loader that never started.
    void stop();

    // Reads the local copy on the thread pool and hands it over on the main thread, unless the
    // loader was stopped or restarted meanwhile, or a copy read later was handed over first.
    void loadCachedFile();
    // Downloads the address into the side file (on the main thread); a body the check accepts
    // then replaces the copy and is handed over. Nothing without an address, a copy's name or an
    // HTTP client.
    void download();
    // Creates the repeating timer on the main thread (asynchronously).
    void scheduleTimer(double interval);
    // The timer's tick: download().
    void timerDing();

    // The local copy of `url`: in `cacheFolder`, the 40-digit SHA-1 of the address text, "-"
    // and the address's last path component. Empty when there is no caches folder.
    static std::optional<QString> cacheUrl(const QUrl &url, const QString &cacheFolder);
    // Where a download of the copy `cacheUrl` is written until it has been checked.
    static QString sideFile(const QString &cacheUrl);

    // Observers, for the owner and tests.
    std::optional<QUrl> url() const;
    std::optional<QString> currentCacheUrl() const;
    bool isStopped() const;
    // Whether a timer exists (created on the main thread by scheduleTimer()).
    bool hasTimer() const;
    // Downloads whose outcome is settled: failed, rejected, or handed over (the handler has
    // returned). `settled` is called on the main thread after each.
    int downloadsSettled() const { return m_downloadsSettled.load(); }
    void setOnDownloadSettled(std::function<void()> settled);

private:
    void downloadOnMainThread();
    // On the pool: checks the side file and, when it is usable, makes it the copy.
    void takeDownload(const QString &address, const QString &sideFile, const QString &copy);
    // Main thread: the outcome of a download, logged and counted.
    void failed(const QString &message);
    void settled();
    void handOver(quint64 readNumber, const QString &readUrl, const std::optional<QByteArray> &data);

    const QString m_cacheFolder;
    mutable std::mutex m_mutex;
    std::optional<QUrl> m_url;
    std::optional<QString> m_cacheUrl;
    Handler m_handler;
    Check m_check;
    // Made, running and deleted on the main thread; the pointer is guarded by m_mutex.
    QTimer *m_timer = nullptr;
    bool m_stopped = false;
    // Reads are numbered as they start; a read that finishes after a later one is dropped.
    quint64 m_readsStarted = 0;
    quint64 m_lastReadHandedOver = 0;
    // Used on the main thread only.
    const std::shared_ptr<platform::HttpClient> m_httpClient;
    QString m_lastFailure;
    std::function<void()> m_onDownloadSettled;
    std::atomic<int> m_downloadsSettled{0};
};

} // namespace zalt
