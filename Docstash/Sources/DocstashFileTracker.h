#pragma once

#include "EntryFile.h"

#include "Platform/Date.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace docstash {

class DocstashFileTracker;

// What the tracker reports to the store. Calls arrive on the tracker's thread (the main thread); for
// the three file reports the record has already been updated. An added or changed file comes with
// what its reader made of it, read after the stamp that the record now holds was taken: a change
// made after that is reported again.
class DocstashFileTrackerDelegate {
public:
    virtual ~DocstashFileTrackerDelegate() = default;
    // The folder is about to switch; the old folder and record are still in place.
    virtual void containerDidChange(DocstashFileTracker &tracker) = 0;
    // The first listing of the folder is complete; sent once per folder, after its last `fileAdded`.
    virtual void initialIndexingCompleted(DocstashFileTracker &tracker) = 0;
    // A tracked file is no longer the version recorded: another program wrote, replaced or touched it.
    virtual void fileChanged(DocstashFileTracker &tracker, const QString &path, platform::Date updateTime,
                             const entryfile::Read &content) = 0;
    // A document file without a record was found.
    virtual void fileAdded(DocstashFileTracker &tracker, const QString &path, platform::Date updateTime,
                           const entryfile::Read &content) = 0;
    // A tracked file was removed by another program.
    virtual void fileDeleted(DocstashFileTracker &tracker, const QString &path) = 0;
};

// Chooses the storage folder, lists its document files and keeps following them: files that other
// programs add, change or delete are reported to the delegate. It keeps, for every tracked file, its
// update time and the stamp of the version last seen (its record), keyed by the file's absolute path
// as `filePath` forms it.
//
// Following: a QFileSystemWatcher watches the folder and each document file; a burst of its signals
// is coalesced into one listing of the folder (`coalesceDelay` after the first signal), which is
// compared with the record. On file systems whose changes by other computers never reach the watcher
// (network and FUSE mounts), and while the folder is missing or cannot be watched, the folder is also
// listed every `pollInterval`. The store's own writes and removals are recorded by the store
// (`set`, `remove`) with the stamp the write left, so they are never reported back; a listing that
// began before such a write ignores that file and is followed by another.
//
// Document files: regular files directly in the folder (no sub-folders, no symbolic links) whose
// extension is `fileExtension`, except the hidden and temporary files that editors and sync tools
// leave (see `isIgnoredName`).
//
// Threads: created, called and destroyed on one thread with a Qt event loop. Listings run on Qt's
// global thread pool, where they also read the files they find added or changed (so that a long
// document never holds the tracker's thread), and hand their result back through that event loop; a
// tracker destroyed (or a folder switched) before then simply drops the result.
class DocstashFileTracker final {
public:
    static constexpr std::chrono::milliseconds coalesceDelay{200};
    static constexpr std::chrono::milliseconds pollInterval{2000};

    // Reads a file that a listing found added or changed, on the listing's thread: it may use only
    // its argument and what it holds itself, and may outlive the tracker.
    using Reader = std::function<entryfile::Read(const QString &path)>;

    // `defaultFolder` is the storage folder to use when none is chosen; empty means `homeUrl()`.
    DocstashFileTracker(QString defaultFolder, Reader reader);
    ~DocstashFileTracker();

    DocstashFileTracker(const DocstashFileTracker &) = delete;
    DocstashFileTracker &operator=(const DocstashFileTracker &) = delete;

    // Not owned; must outlive the tracker or be cleared first.
    void setDelegate(DocstashFileTrackerDelegate *delegate) { m_delegate = delegate; }
    QString fileExtension() const { return m_fileExtension; }
    void setFileExtension(const QString &extension) { m_fileExtension = extension; }

    // Sets the folder, creates it when missing, starts the listing and the following. Only the first
    // call acts.
    void start(bool localOnly);
    // Chooses the folder to use; empty goes back to the default folder. Before `start` it only sets
    // the folder `start` will use. Afterwards a different folder is a container change:
    // `containerDidChange`, then the record is forgotten and the new folder is listed as at start
    // (every file reported as added, then `initialIndexingCompleted`). Nothing is moved or deleted.
    // True when the folder in use switched.
    bool setFolder(const QString &folder);
    bool initialIndexingCompleted() const { return m_initialIndexingCompleted; }
    // The folder in use, absolute and clean; empty before `start` or when there is no folder.
    std::optional<QString> containerUrl() const { return m_containerUrl; }
    // The path under which a file directly in the folder is recorded; empty without a folder.
    std::optional<QString> filePath(const QString &fileName) const;

    std::optional<platform::Date> getUpdateTime(const QString &path) const;
    // The version of the file last seen: by a listing, or left by the store's own write; empty when
    // the file is not tracked.
    std::optional<entryfile::FileStamp> getStamp(const QString &path) const;
    // Records the store's own write of `path`: its update time and the stamp the write left.
    void set(const platform::Date &updateTime, const QString &path, const entryfile::FileStamp &stamp);
    // Forgets the file (the store removed it itself).
    void remove(const QString &path);
    // Lists the folder again soon (coalesced with other requests): the store found a file that is not
    // the version recorded.
    void requestListing();

    // Names that are never documents: hidden files (a leading "."), and the temporary and lock files
    // that office programs and sync tools leave ("~$…", "~…", "….~…", "….sync…").
    static bool isIgnoredName(const QString &fileName);

    struct Record {
        platform::Date updateTime;
        entryfile::FileStamp stamp;
    };
    enum class Change { Added, Changed, Deleted };
    // A difference between the folder and the record as it was when the listing began.
    struct Report {
        Change change;
        QString path;
        // The file's stamp, and what the reader made of it, for an added or changed file.
        entryfile::FileStamp stamp;
        entryfile::Read content;
    };
    struct Listing {
        // Empty when the folder could not be read: nothing is concluded from it.
        std::optional<QList<Report>> reports;
        bool networkFileSystem = false;
    };

private:
    void setUpLocalStorage();
    void cleanUp();
    void startListing();
    void listingFinished();
    void applyListing(const Listing &listing, quint64 listingGeneration);
    void updateWatches();
    void watcherSignalled();
    // The record, the touches and the watches of one path are dropped together.
    void forget(const QString &path);

    DocstashFileTrackerDelegate *m_delegate = nullptr;
    bool m_started = false;
    bool m_initialIndexingCompleted = false;
    QString m_defaultFolder;
    QString m_chosenFolder;
    std::optional<QString> m_containerUrl;
    QString m_fileExtension = QStringLiteral("txt");
    Reader m_reader;

    QHash<QString, Record> m_updateData;
    // The listing generation current when the store last wrote or removed each path: a listing of
    // that generation or an earlier one may have seen the file before the store touched it.
    QHash<QString, quint64> m_ownTouches;
    // Raised for every folder switch, so that a listing of the old folder is dropped.
    quint64 m_folderGeneration = 0;
    quint64 m_listingsStarted = 0;
    bool m_listingRunning = false;
    // The generations of the listing under way.
    quint64 m_runningFolderGeneration = 0;
    quint64 m_runningListingGeneration = 0;
    bool m_listingWanted = false;
    bool m_networkFileSystem = false;
    bool m_watchIncomplete = false;
    bool m_folderUnreadableLogged = false;
    QFutureWatcher<Listing> m_listing;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // The inode each watched file had when its watch was made: a replaced file needs a new watch.
    QHash<QString, quint64> m_watchedInodes;
    QTimer m_coalesceTimer;
    // Since the first watcher signal of the current burst.
    QElapsedTimer m_burst;
    QTimer m_pollTimer;
};

} // namespace docstash
