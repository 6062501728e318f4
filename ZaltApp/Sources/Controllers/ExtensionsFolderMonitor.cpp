/*
 * Watches a folder tree and its parent with a single QFileSystemWatcher. File changes and
 * directory changes inside the tree go to pathChanged, which always emits changed. Changes to the
 * parent go to parentChanged, which emits only when the folder's existence has flipped. Both then
 * call refreshWatches, which adds entries created since the last call, so new files and
 * sub-folders are watched as well.
 */
#include "ExtensionsFolderMonitor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace zaltapp {

ExtensionsFolderMonitor::ExtensionsFolderMonitor(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())),
      m_parent(QFileInfo(m_folder).absolutePath())
{
    // Recorded so that parentChanged can tell the folder appearing or disappearing apart from
    // unrelated changes in the parent.
    m_folderExists = QFileInfo(m_folder).isDir();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ExtensionsFolderMonitor::pathChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        // Both sides are cleaned paths, so a path reported with different separators still matches
        // the parent.
        if (QDir::cleanPath(path) == m_parent)
            parentChanged();
        else
            pathChanged();
    });
    refreshWatches();
}

void ExtensionsFolderMonitor::pathChanged()
{
    m_folderExists = QFileInfo(m_folder).isDir();
    refreshWatches();
    emit changed();
}

void ExtensionsFolderMonitor::parentChanged()
{
    const bool exists = QFileInfo(m_folder).isDir();
    // Same existence as before: some other entry in the parent changed, which is not reported.
    if (exists == m_folderExists) {
        // The parent may itself have been re-created; keep watching it.
        refreshWatches();
        return;
    }
    m_folderExists = exists;
    refreshWatches();
    emit changed();
}

void ExtensionsFolderMonitor::refreshWatches()
{
    QStringList paths;
    if (QFileInfo(m_parent).isDir())
        paths << m_parent;
    if (QFileInfo(m_folder).isDir()) {
        paths << m_folder;
        QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    // Only paths not yet watched are added, so none is added twice.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList missing;
    for (const QString &path : std::as_const(paths)) {
        if (!watched.contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

} // namespace zaltapp
