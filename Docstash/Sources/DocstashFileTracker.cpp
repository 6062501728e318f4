#include "DocstashFileTracker.h"

#include "Docstash/StorageFolder.h"
#include "DocstashLog.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace docstash {

namespace {

// Runs on the thread pool: it sees only its arguments, never the tracker. Only regular files directly
// in the folder count (no sub-folders, no folders named like a document, no symbolic links that could
// lead outside); hidden files are left out. Sorted by name, so reports come in a stable order.
QList<DocstashFileTracker::ListedFile> listFolder(const QString &folder, const QString &extension)
{
    QList<DocstashFileTracker::ListedFile> files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : infos) {
        if (info.suffix() != extension)
            continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid())
            continue;
        files.append({dir.filePath(info.fileName()), platform::Date::fromDateTime(modified)});
    }
    return files;
}

} // namespace

DocstashFileTracker::DocstashFileTracker(QString folder) : m_requestedFolder(std::move(folder))
{
    QObject::connect(&m_listing, &QFutureWatcherBase::finished, &m_listing, [this] { listingFinished(); });
}

void DocstashFileTracker::start(bool localOnly)
{
    if (m_started) {
        qCWarning(lcDocstash) << "The file tracker was already started";
        return;
    }
    m_started = true;
    // No iCloud on this platform: the cloud branch (identity token, ubiquity container look-up, live
    // metadata query, identity-change handling) is not built. Both modes use the local folder, which
    // is listed once and not watched.
    Q_UNUSED(localOnly);
    setUpLocalStorage();
}

void DocstashFileTracker::setUpLocalStorage()
{
    const QString folder = m_requestedFolder.isEmpty() ? homeUrl() : m_requestedFolder;
    if (folder.isEmpty()) {
        // Without a folder nothing is listed or written; an empty path would mean the working folder.
        qCWarning(lcDocstash) << "No local storage folder: documents cannot be stored";
    } else {
        m_containerUrl = QDir::cleanPath(QDir(folder).absolutePath());
        if (!QDir().mkpath(*m_containerUrl))
            qCWarning(lcDocstash).noquote() << "Can't create storage folder" << *m_containerUrl;
    }
    m_listing.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), listFolder,
                                          m_containerUrl.value_or(QString()), m_fileExtension));
}

void DocstashFileTracker::listingFinished()
{
    const QList<ListedFile> files =
        m_listing.future().resultCount() > 0 ? m_listing.result() : QList<ListedFile>();
    for (const ListedFile &file : files) {
        // A record made since the listing began is the store's own save of this file: not news.
        if (m_updateData.contains(file.path))
            continue;
        m_updateData.insert(file.path, file.modified);
        if (m_delegate)
            m_delegate->fileAdded(*this, file.path, file.modified);
    }
    m_initialIndexingCompleted = true;
    if (m_delegate)
        m_delegate->initialIndexingCompleted(*this);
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
    return *found;
}

void DocstashFileTracker::set(const platform::Date &updateTime, const QString &path)
{
    m_updateData.insert(path, updateTime);
}

void DocstashFileTracker::remove(const QString &path)
{
    m_updateData.remove(path);
}

} // namespace docstash
