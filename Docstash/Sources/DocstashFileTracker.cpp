#include "DocstashFileTracker.h"

#include "DocstashLog.h"

#include "Docstash/StorageFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/vfs.h>

namespace docstash {

namespace {

// A burst of watcher signals (a sync tool writing several files, a program writing one in pieces)
// is followed by one listing: each signal postpones it by the coalescing delay, for at most this long.
constexpr std::chrono::milliseconds kLongestBurst{1000};

// File systems whose files other computers change without the local watcher hearing of it.
bool isNetworkFileSystem(const QString &folder)
{
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs, rclone, gvfs and the mounts of most sync clients)
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
        return true;
    default:
        return false;
    }
}

// Runs on the thread pool: it sees only its arguments, never the tracker. Compares the folder with
// `recorded`, the record as the listing began, and reads each file it will report as added or
// changed. Sorted by name, so reports come in a stable order. A listing cancelled (its folder left,
// its tracker gone) reads no further file and gives no result.
void listFolder(QPromise<DocstashFileTracker::Listing> &promise, const QString &folder,
                const QString &extension, const QHash<QString, DocstashFileTracker::Record> &recorded,
                const DocstashFileTracker::Reader &reader)
{
    using Change = DocstashFileTracker::Change;
    DocstashFileTracker::Listing listing;
    if (folder.isEmpty()) {
        listing.reports.emplace();
        promise.addResult(std::move(listing));
        return;
    }
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable()) {
        promise.addResult(std::move(listing));
        return;
    }
    listing.networkFileSystem = isNetworkFileSystem(folder);
    const QDir dir(folder);
    QList<DocstashFileTracker::Report> reports;
    QSet<QString> listed;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (QFileInfo(name).suffix() != extension || DocstashFileTracker::isIgnoredName(name))
            continue;
        const QString path = dir.filePath(name);
        // Gone since the directory was read, or not a regular file: not listed.
        const auto stamp = entryfile::stampOf(path);
        if (!stamp)
            continue;
        listed.insert(path);
        const auto record = recorded.constFind(path);
        if (record != recorded.cend() && record->stamp == *stamp)
            continue;
        if (promise.isCanceled())
            return;
        // Read after the stamp was taken: a change that comes between is a newer stamp next time.
        reports.append(
            {record == recorded.cend() ? Change::Added : Change::Changed, path, *stamp, reader(path)});
    }
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        if (!listed.contains(it.key()))
            reports.append({Change::Deleted, it.key(), {}, {}});
    }
    listing.reports = std::move(reports);
    promise.addResult(std::move(listing));
}

} // namespace

DocstashFileTracker::DocstashFileTracker(QString defaultFolder, Reader reader)
    : m_defaultFolder(std::move(defaultFolder)), m_reader(std::move(reader))
{
    QObject::connect(&m_listing, &QFutureWatcherBase::finished, &m_listing, [this] { listingFinished(); });
    m_coalesceTimer.setSingleShot(true);
    QObject::connect(&m_coalesceTimer, &QTimer::timeout, &m_coalesceTimer, [this] { startListing(); });
    m_pollTimer.setInterval(pollInterval);
    QObject::connect(&m_pollTimer, &QTimer::timeout, &m_pollTimer, [this] { startListing(); });
}

DocstashFileTracker::~DocstashFileTracker()
{
    m_listing.cancel();
}

bool DocstashFileTracker::isIgnoredName(const QString &fileName)
{
    return fileName.startsWith(u'.') || fileName.startsWith(u'~') ||
           fileName.contains(QStringLiteral(".~")) || fileName.contains(QStringLiteral(".sync"));
}

void DocstashFileTracker::start(bool localOnly)
{
    if (m_started) {
        qCWarning(lcDocstash) << "The file tracker was already started";
        return;
    }
    m_started = true;
    // Both modes use the chosen folder on this computer, followed by a file system watcher (and by
    // polling on network mounts). Copies on other computers are a sync tool's business: to the store
    // their changes are changes by another program.
    Q_UNUSED(localOnly);
    setUpLocalStorage();
}

bool DocstashFileTracker::setFolder(const QString &folder)
{
    m_chosenFolder = folder;
    if (!m_started)
        return false;
    const QString wanted = folder.isEmpty() ? m_defaultFolder : folder;
    const QString resolved = wanted.isEmpty() ? homeUrl() : wanted;
    const QString target = resolved.isEmpty() ? QString() : QDir::cleanPath(QDir(resolved).absolutePath());
    if (m_containerUrl.value_or(QString()) == target)
        return false;
    qCInfo(lcDocstash).noquote() << "Switching the storage folder to" << target;
    if (m_delegate)
        m_delegate->containerDidChange(*this);
    cleanUp();
    setUpLocalStorage();
    return true;
}

void DocstashFileTracker::setUpLocalStorage()
{
    const QString chosen = m_chosenFolder.isEmpty() ? m_defaultFolder : m_chosenFolder;
    const QString folder = chosen.isEmpty() ? homeUrl() : chosen;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                     [this] { watcherSignalled(); });
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(),
                     [this] { watcherSignalled(); });
    if (folder.isEmpty()) {
        // Without a folder nothing is listed or written; an empty path would mean the working folder.
        qCWarning(lcDocstash) << "No local storage folder: documents cannot be stored";
    } else {
        m_containerUrl = QDir::cleanPath(QDir(folder).absolutePath());
        if (!QDir().mkpath(*m_containerUrl))
            qCWarning(lcDocstash).noquote() << "Can't create storage folder" << *m_containerUrl;
        // Watched before the first listing, so that nothing changed meanwhile goes unnoticed.
        m_watchIncomplete = !m_watcher->addPath(*m_containerUrl);
    }
    startListing();
}

void DocstashFileTracker::cleanUp()
{
    ++m_folderGeneration;
    // What the old folder's listing would still read is dropped anyway.
    m_listing.cancel();
    m_watcher.reset();
    m_watchedInodes.clear();
    m_coalesceTimer.stop();
    m_pollTimer.stop();
    m_containerUrl.reset();
    m_updateData.clear();
    m_ownTouches.clear();
    m_initialIndexingCompleted = false;
    m_listingRunning = false;
    m_listingWanted = false;
    m_networkFileSystem = false;
    m_watchIncomplete = false;
    m_folderUnreadableLogged = false;
}

void DocstashFileTracker::watcherSignalled()
{
    if (!m_coalesceTimer.isActive()) {
        m_burst.start();
        m_coalesceTimer.start(coalesceDelay);
    } else if (m_burst.elapsed() + coalesceDelay.count() <= kLongestBurst.count()) {
        m_coalesceTimer.start(coalesceDelay);
    }
}

void DocstashFileTracker::requestListing()
{
    if (m_started && m_containerUrl)
        watcherSignalled();
}

void DocstashFileTracker::startListing()
{
    if (m_listingRunning) {
        m_listingWanted = true;
        return;
    }
    m_listingRunning = true;
    m_listingWanted = false;
    m_runningFolderGeneration = m_folderGeneration;
    m_runningListingGeneration = ++m_listingsStarted;
    m_listing.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), listFolder,
                                          m_containerUrl.value_or(QString()), m_fileExtension, m_updateData,
                                          m_reader));
}

void DocstashFileTracker::listingFinished()
{
    if (!m_listingRunning || m_runningFolderGeneration != m_folderGeneration)
        return;
    m_listingRunning = false;
    // Taken out, so that the texts read are not held here once the store has them.
    QFuture<Listing> future = m_listing.future();
    const Listing listing = future.isValid() && future.resultCount() > 0 ? future.takeResult() : Listing{};
    const quint64 folderGeneration = m_folderGeneration;
    const bool wanted = m_listingWanted;
    m_listingWanted = false;
    applyListing(listing, m_runningListingGeneration);
    if (wanted && folderGeneration == m_folderGeneration)
        requestListing();
}

void DocstashFileTracker::applyListing(const Listing &listing, quint64 listingGeneration)
{
    const bool completing = !m_initialIndexingCompleted;
    QList<Report> reports;
    bool raced = false;

    if (!listing.reports) {
        // A folder that is gone or unreadable (a sync tool replacing it, an unmounted share) says
        // nothing about its files: they are neither reported deleted nor forgotten.
        if (!m_folderUnreadableLogged && m_containerUrl) {
            qCWarning(lcDocstash).noquote() << "Can't read storage folder" << *m_containerUrl
                                            << "; looking again every" << pollInterval.count() << "ms";
            m_folderUnreadableLogged = true;
        }
        if (!m_pollTimer.isActive())
            m_pollTimer.start();
    } else {
        m_folderUnreadableLogged = false;
        if (listing.networkFileSystem && !m_networkFileSystem && m_containerUrl) {
            qCInfo(lcDocstash).noquote()
                << "Storage folder" << *m_containerUrl
                << "is on a network file system: looking for changes every" << pollInterval.count() << "ms";
        }
        m_networkFileSystem = listing.networkFileSystem;
        // The listing compared the folder with the record as it began. Only the store's own writes and
        // removals change the record meanwhile (a folder switch drops the listing), so every other
        // path is still as compared.
        for (const Report &report : std::as_const(*listing.reports)) {
            // The store wrote or removed this file since the listing began: what it saw is stale.
            if (m_ownTouches.value(report.path, 0) >= listingGeneration) {
                raced = true;
                continue;
            }
            if (report.change == Change::Deleted)
                forget(report.path);
            else
                m_updateData.insert(report.path, {report.stamp.modified(), report.stamp});
            reports.append(report);
        }
        updateWatches();
    }
    if (raced)
        requestListing();

    // Every record is in place before the first report; a report may switch the folder, after which
    // the rest belongs to a folder that is no longer in use.
    const quint64 folderGeneration = m_folderGeneration;
    for (const Report &report : std::as_const(reports)) {
        if (!m_delegate || folderGeneration != m_folderGeneration)
            return;
        switch (report.change) {
        case Change::Added:
            m_delegate->fileAdded(*this, report.path, report.stamp.modified(), report.content);
            break;
        case Change::Changed:
            m_delegate->fileChanged(*this, report.path, report.stamp.modified(), report.content);
            break;
        case Change::Deleted:
            m_delegate->fileDeleted(*this, report.path);
            break;
        }
    }
    if (completing && folderGeneration == m_folderGeneration) {
        m_initialIndexingCompleted = true;
        if (m_delegate)
            m_delegate->initialIndexingCompleted(*this);
    }
}

void DocstashFileTracker::updateWatches()
{
    if (!m_watcher || !m_containerUrl)
        return;
    bool incomplete = false;
    if (!m_watcher->directories().contains(*m_containerUrl))
        incomplete |= !m_watcher->addPath(*m_containerUrl);
    // A file replaced by renaming is a new inode, which the old watch does not see.
    const QStringList watchedFiles = m_watcher->files();
    const QSet<QString> watched(watchedFiles.begin(), watchedFiles.end());
    for (auto it = m_updateData.cbegin(); it != m_updateData.cend(); ++it) {
        const auto inode = m_watchedInodes.constFind(it.key());
        if (watched.contains(it.key()) && inode != m_watchedInodes.cend() && *inode == it->stamp.inode)
            continue;
        if (watched.contains(it.key()))
            m_watcher->removePath(it.key());
        if (m_watcher->addPath(it.key())) {
            m_watchedInodes.insert(it.key(), it->stamp.inode);
        } else {
            m_watchedInodes.remove(it.key());
            incomplete = true;
        }
    }
    for (const QString &path : watched) {
        if (!m_updateData.contains(path)) {
            m_watcher->removePath(path);
            m_watchedInodes.remove(path);
        }
    }
    if (incomplete && !m_watchIncomplete && m_containerUrl) {
        qCInfo(lcDocstash).noquote() << "Can't watch every file of storage folder" << *m_containerUrl
                                     << "; looking for changes every" << pollInterval.count() << "ms";
    }
    m_watchIncomplete = incomplete;
    if (m_networkFileSystem || m_watchIncomplete) {
        if (!m_pollTimer.isActive())
            m_pollTimer.start();
    } else {
        m_pollTimer.stop();
    }
}

void DocstashFileTracker::forget(const QString &path)
{
    m_updateData.remove(path);
    if (m_watchedInodes.remove(path) && m_watcher)
        m_watcher->removePath(path);
}

std::optional<QString> DocstashFileTracker::filePath(const QString &fileName) const
{
    if (!m_containerUrl)
        return std::nullopt;
    return QDir(*m_containerUrl).filePath(fileName);
}

std::optional<platform::Date> DocstashFileTracker::getUpdateTime(const QString &path) const
{
    const auto found = m_updateData.constFind(path);
    if (found == m_updateData.constEnd())
        return std::nullopt;
    return found->updateTime;
}

std::optional<entryfile::FileStamp> DocstashFileTracker::getStamp(const QString &path) const
{
    const auto found = m_updateData.constFind(path);
    if (found == m_updateData.constEnd())
        return std::nullopt;
    return found->stamp;
}

void DocstashFileTracker::set(const platform::Date &updateTime, const QString &path,
                              const entryfile::FileStamp &stamp)
{
    m_updateData.insert(path, {updateTime, stamp});
    m_ownTouches.insert(path, m_listingsStarted);
}

void DocstashFileTracker::remove(const QString &path)
{
    forget(path);
    m_ownTouches.insert(path, m_listingsStarted);
}

} // namespace docstash
