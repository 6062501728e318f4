#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace zaltapp {

// Watches the extensions folder and tells of every change below it: a file written, added, renamed
// or removed anywhere in the folder or its sub-folders, and the folder itself appearing, being
// removed or moved away. Events arrive as they happen (several per save, typically); the receiver
// settles bursts itself.
//
// The folder's parent is watched too, only to see the folder come and go; other changes there
// (documents being saved next to it) are not reported. A folder that does not exist yet is
// picked up when it appears. Main thread only.
class ExtensionsFolderMonitor final : public QObject {
    Q_OBJECT
public:
    explicit ExtensionsFolderMonitor(const QString &folder, QObject *parent = nullptr);

    QString folder() const { return m_folder; }

signals:
    void changed();

private:
    void pathChanged();
    void parentChanged();
    // Adds the folder, every folder and file below it, and its parent to the watch list.
    void refreshWatches();

    QString m_folder;
    QString m_parent;
    bool m_folderExists = false;
    QFileSystemWatcher m_watcher;
};

} // namespace zaltapp
