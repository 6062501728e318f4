/*
 * Keeps one remote file mirrored in a cache folder. start() records the address, handler and check
 * under the mutex, then reads the old copy, downloads, and schedules a repeating timer that
 * downloads again. Reads and body checks run on the global thread pool, while downloads,
 * hand-overs, failure logging and the timer run on the main thread. Each hand-over carries a read
 * number, and an older number that arrives after a newer one is dropped. Every step checks
 * m_stopped under the mutex, so queued work does nothing after stop().
 */
#include "Currency/PeriodicFileLoader.h"

#include "Core/EngineLog.h"
#include "Core/MainThread.h"
#include "Platform/HttpClient.h"
#include "ZaltEngine/StringUtilities.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace zalt {

namespace {

// The address as the log shows it: never with a password.
QString logged(const std::optional<QUrl> &url)
{
    // RemovePassword keeps any password in the address out of every log line built from it.
    return url ? url->toString(QUrl::RemovePassword | QUrl::FullyEncoded) : QString();
}

int intervalMs(double seconds)
{
    // Rounded to whole milliseconds and kept within 1..INT_MAX: 0.0004 s and NaN give 1, 3600 s
    // gives 3600000, and a huge interval is capped at INT_MAX.
    const double ms = std::round(seconds * 1000);
    if (!(ms >= 1))
        return 1;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void deleteTimer(QTimer *timer)
{
    // Deleting stops it; deleteLater() may be called from any thread.
    if (timer)
        timer->deleteLater();
}

} // namespace

PeriodicFileLoader::PeriodicFileLoader(QString cacheFolder, std::shared_ptr<platform::HttpClient> httpClient)
    : m_cacheFolder(std::move(cacheFolder)), m_httpClient(std::move(httpClient))
{
}

PeriodicFileLoader::~PeriodicFileLoader()
{
    deleteTimer(m_timer);
}

void PeriodicFileLoader::start(const QUrl &url, Handler handler, double interval, Check check)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            qCDebug(lcZaltEngine, "Not starting a stopped loader for %s", qUtf8Printable(logged(url)));
            return;
        }
        m_url = url;
        m_handler = std::move(handler);
        m_check = std::move(check);
        // The copy's name follows the new address, so handOver() rejects a read of the previous
        // address's copy. The steps below run after the lock is released, and each one checks
        // m_stopped again.
        m_cacheUrl = cacheUrl(url, m_cacheFolder);
    }
    loadCachedFile();
    download();
    scheduleTimer(interval);
}

void PeriodicFileLoader::stop()
{
    QTimer *timer = nullptr;
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        // The pointer is cleared under the lock, so the destructor never sees this timer again.
        timer = std::exchange(m_timer, nullptr);
        m_url.reset();
        m_cacheUrl.reset();
        // Released outside the lock: it may hold the last reference to its owner's state.
        handler = std::move(m_handler);
        m_handler = nullptr;
        m_check = nullptr;
    }
    deleteTimer(timer);
}

void PeriodicFileLoader::loadCachedFile()
{
    QString path;
    quint64 readNumber = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || !m_cacheUrl)
            return;
        path = *m_cacheUrl;
        // The number is taken when the read starts, not when it finishes.
        readNumber = ++m_readsStarted;
    }
    QThreadPool::globalInstance()->start([self = shared_from_this(), path, readNumber] {
        std::optional<QByteArray> data;
        QFile file(path);
        // A file that fails to open or to read fully gives nothing, and the handler still receives
        // that nothing.
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                data = std::move(bytes);
        }
        postToMainThread([weak = std::weak_ptr<PeriodicFileLoader>(self), path, readNumber, data] {
            if (const std::shared_ptr<PeriodicFileLoader> loader = weak.lock())
                loader->handOver(readNumber, path, data);
        });
    });
}

void PeriodicFileLoader::handOver(quint64 readNumber, const QString &readUrl,
                                  const std::optional<QByteArray> &data)
{
    Handler handler;
    std::optional<QUrl> url;
    {
        std::lock_guard lock(m_mutex);
        // Stopped, restarted with another address, or overtaken by a later read.
        if (m_stopped || m_cacheUrl != readUrl || readNumber < m_lastReadHandedOver)
            return;
        // Records the newest number handed over; the handler then runs outside the lock, so it may
        // call back into the loader.
        m_lastReadHandedOver = readNumber;
        handler = m_handler;
        url = m_url;
    }
    qCInfo(lcZaltEngine, "Processing data for %s", qUtf8Printable(logged(url)));
    if (handler)
        handler(data);
}

void PeriodicFileLoader::download()
{
    {
        std::lock_guard lock(m_mutex);
        // Checked before switching threads, so a stopped loader posts nothing;
        // downloadOnMainThread() checks again because stop() may come in between.
        if (m_stopped || !m_url || !m_cacheUrl || !m_httpClient)
            return;
    }
    if (isMainThread()) {
        downloadOnMainThread();
        return;
    }
    postToMainThread([weak = weak_from_this()] {
        if (const std::shared_ptr<PeriodicFileLoader> loader = weak.lock())
            loader->downloadOnMainThread();
    });
}

void PeriodicFileLoader::downloadOnMainThread()
{
    QUrl url;
    QString destination;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || !m_url || !m_cacheUrl)
            return;
        url = *m_url;
        destination = *m_cacheUrl;
    }
    // The outcome is logged with the address and files taken now, whatever happens meanwhile.
    const QString address = logged(url);
    const QString side = sideFile(destination);
    qCInfo(lcZaltEngine, "Started download %s", qUtf8Printable(address));
    m_httpClient->download(
        url, side,
        [weak = weak_from_this(), address, side, destination](const platform::HttpClient::Download &result) {
            const std::shared_ptr<PeriodicFileLoader> loader = weak.lock();
            // With the loader gone a failure cannot go through failed(), so it is logged at error
            // level right here.
            if (!result.file) {
                if (loader)
                    loader->failed(
                        QStringLiteral("Failed to download %1, error:%2").arg(address, result.error));
                else
                    qCCritical(lcZaltEngine, "Failed to download %s, error:%s", qUtf8Printable(address),
                               qUtf8Printable(result.error));
                return;
            }
            qCInfo(lcZaltEngine, "Download finished for %s", qUtf8Printable(address));
            // With the loader gone nobody will check the body, so the side file is removed and the
            // copy stays.
            if (!loader) {
                QFile::remove(side);
                return;
            }
            QThreadPool::globalInstance()->start(
                [loader, address, side, destination] { loader->takeDownload(address, side, destination); });
        });
}

void PeriodicFileLoader::takeDownload(const QString &address, const QString &side, const QString &copy)
{
    std::optional<QByteArray> data;
    QFile file(side);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            data = std::move(bytes);
    }
    // Closed here so the side file is no longer held open when it is renamed or removed below.
    file.close();
    Check check;
    {
        std::lock_guard lock(m_mutex);
        // Stopped meanwhile: nobody judges the body any more, so it cannot replace the copy.
        if (m_stopped) {
            QFile::remove(side);
            return;
        }
        check = m_check;
    }
    QString failure;
    if (!data) {
        failure = QStringLiteral("Cannot read the download of %1: %2").arg(address, file.errorString());
    } else if (check && !check(*data)) {
        failure =
            QStringLiteral("The download of %1 holds no usable data; the earlier copy stays").arg(address);
    } else {
        // rename() replaces the copy in one step: a reader sees the old copy or the new one.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(side).toStdString(), QFile::encodeName(copy).toStdString(),
                                error);
        // A failed rename still counts as success: the bytes already read are handed over, and
        // only the copy on disk stays old.
        if (error) {
            // The body is good; only the next start would have to do without it.
            qCWarning(lcZaltEngine, "Cannot keep the download of %s as %s: %s", qUtf8Printable(address),
                      qUtf8Printable(copy), error.message().c_str());
        }
    }
    if (!failure.isEmpty())
        QFile::remove(side);
    quint64 readNumber = 0;
    // Only an accepted body takes a read number. Because it is taken now, it outranks any cached
    // read started earlier, so a slower old copy cannot follow the download's bytes into the
    // handler.
    if (failure.isEmpty()) {
        std::lock_guard lock(m_mutex);
        readNumber = ++m_readsStarted;
    }
    postToMainThread([weak = weak_from_this(), failure, copy, readNumber, data] {
        const std::shared_ptr<PeriodicFileLoader> loader = weak.lock();
        if (!loader)
            return;
        if (!failure.isEmpty()) {
            loader->failed(failure);
            return;
        }
        // A success clears the remembered failure, so the next failure is logged at error level
        // again.
        loader->m_lastFailure.clear();
        loader->handOver(readNumber, copy, data);
        loader->settled();
    });
}

void PeriodicFileLoader::failed(const QString &message)
{
    // Every hour the same unreachable server would say the same thing again.
    if (message != m_lastFailure)
        qCCritical(lcZaltEngine, "%s", qUtf8Printable(message));
    else
        qCDebug(lcZaltEngine, "%s", qUtf8Printable(message));
    // Example: the same message twice in a row is logged once as critical and once as debug; a
    // different message in between is logged as critical again.
    m_lastFailure = message;
    settled();
}

void PeriodicFileLoader::settled()
{
    ++m_downloadsSettled;
    if (m_onDownloadSettled)
        m_onDownloadSettled();
}

void PeriodicFileLoader::setOnDownloadSettled(std::function<void()> settled)
{
    m_onDownloadSettled = std::move(settled);
}

void PeriodicFileLoader::scheduleTimer(double interval)
{
    postToMainThread([weak = weak_from_this(), interval] {
        const std::shared_ptr<PeriodicFileLoader> loader = weak.lock();
        if (!loader)
            return;
        QTimer *replaced = nullptr;
        {
            std::lock_guard lock(loader->m_mutex);
            if (loader->m_stopped)
                return;
            // The timer is created here so it lives on the main thread, and only while the loader
            // is not stopped, which stop() sees under the same lock.
            auto *timer = new QTimer;
            timer->setInterval(intervalMs(interval));
            // The timer is the connection's context, so the slot goes away with the timer; it
            // holds the loader only weakly.
            QObject::connect(timer, &QTimer::timeout, timer, [weak] {
                if (const std::shared_ptr<PeriodicFileLoader> owner = weak.lock())
                    owner->timerDing();
            });
            timer->start();
            // A restart replaces the running timer instead of adding a second one.
            replaced = std::exchange(loader->m_timer, timer);
        }
        deleteTimer(replaced);
    });
}

void PeriodicFileLoader::timerDing()
{
    download();
}

std::optional<QString> PeriodicFileLoader::cacheUrl(const QUrl &url, const QString &cacheFolder)
{
    if (cacheFolder.isEmpty())
        return std::nullopt;
    // Encoded, the last component can hold no "/" and so cannot leave the folder.
    const QString name = sha1(url.toString(QUrl::FullyEncoded)).value_or(QString()) + QLatin1Char('-') +
                         url.fileName(QUrl::FullyEncoded);
    // The name's hash part is empty when sha1() returns nothing, which leaves "-" and the last
    // path component.
    return QDir(cacheFolder).filePath(name);
}

QString PeriodicFileLoader::sideFile(const QString &cacheUrl)
{
    // Example: the copy <hash>-rates.json downloads into <hash>-rates.json.download in the same
    // folder, so the later rename stays within that folder.
    return cacheUrl + QStringLiteral(".download");
}

std::optional<QUrl> PeriodicFileLoader::url() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

std::optional<QString> PeriodicFileLoader::currentCacheUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheUrl;
}

bool PeriodicFileLoader::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool PeriodicFileLoader::hasTimer() const
{
    std::lock_guard lock(m_mutex);
    return m_timer != nullptr;
}

} // namespace zalt
