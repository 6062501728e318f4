#pragma once

#include "Docstash/DocstashDelegate.h"
#include "Docstash/DocstashPresenter.h"
#include "Docstash/EntryData.h"
#include "Docstash/FileAccess.h"
#include "Platform/Clock.h"
#include "Platform/Date.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace docstash {

// The document store: every document (an entry) is one UTF-8 text file, without byte-order mark,
// header or metadata, named by its entry id plus ".txt", directly inside the storage folder. The store
// holds the texts of all known entries in memory, writes and deletes their files, keeps an installed
// presenter current and reports what it finds in the folder to its delegate.
//
// Entry ids are UUIDs in their 36-character form (8-4-4-4-12 hexadecimal digits and hyphens); ids the
// store creates are upper-case. Any other id is refused before it becomes part of a path, so no id
// reaches outside the storage folder. Only regular files directly in the folder whose names are such
// an id plus ".txt" are documents; sub-folders (such as the extensions folder), hidden files and the
// temporary files of sync tools are not looked at. A document file that holds no text
// (platform::documentText(): another encoding, damaged, binary data) is never read with replacement
// characters nor written: the delegate hears which file it is (`entryUnreadable`).
//
// The folder is followed while the store runs: documents that other programs (a sync tool, another
// copy of this program) add, change or delete reach the delegate, on the store's thread, a moment
// later (bursts of changes are taken together).
//
// Saving replaces a file atomically (a temporary file renamed over the old one), so an interrupted
// save leaves the old or the new text, never a mix. Saves and deletions take the folder's lock file,
// which another instance of the program writing the same folder takes too, and never write over or
// remove a file that another program changed since the store last read or wrote it: that change is
// read (and reported) first. A save that fails (the folder is read-only, the lock is busy, the disk
// is full) is logged and is not recorded as saved: its text stays pending and is written again by the
// next save of that entry (even of an unchanged text) or by the next successful save of any other
// entry. A pending text is never lost to an outside change: when its file changes, it is kept as a
// new entry; when its file is deleted, the file is written again.
//
// Deleting a document moves its file into the desktop's trash (the freedesktop trash), from which a
// file manager can put it back; a document put back into the folder is found like any other.
//
// Threads: create the store, call it and destroy it on one thread that runs a Qt event loop (the main
// thread). Reading the folder, and the documents found new or changed in it, runs on Qt's global
// thread pool, so that a long document never holds the store's thread; its reports and every
// delegate call arrive on the store's thread. File writes and deletions run synchronously on the
// calling thread, except the write of `setEntryContentInBackground`, which runs on a thread of its own.
class Docstash final {
public:
    using EntryData = docstash::EntryData;

    // The extension of every document file.
    static constexpr QStringView fileExtension = u"txt";

    struct Options {
        // The default storage folder, used until `setStorageFolder` chooses another; empty uses
        // `homeUrl()`. Tests give a temporary folder here.
        QString storageFolder;
        // Where save times come from; none uses the system clock.
        std::shared_ptr<platform::Clock> clock;
        // How the folder's lock is taken and a document's bytes are written and read; none uses the
        // system's.
        std::shared_ptr<FileAccess> fileAccess = nullptr;
    };

    // Why the latest save could not be written.
    struct SaveFailure {
        // The disk holding the storage folder has no room left (or the user's quota is used up).
        bool folderFull = false;
        // In the system's words, or ours where the system has none.
        QString reason;

        bool operator==(const SaveFailure &other) const = default;
    };

    // How `deleteEntry` gets rid of a document's file: into the desktop's trash, or for good.
    enum class Disposal { Trash, Erase };
    enum class DeleteResult {
        Deleted,
        // The file could not go into the trash (there is none for its folder): nothing changed.
        NoTrash,
        // Refused or failed: the entry stays (see `deleteEntry`).
        Kept,
    };

    // A store on `homeUrl()` with the system clock. Nothing is read until `start`.
    Docstash();
    explicit Docstash(Options options);
    ~Docstash();

    Docstash(const Docstash &) = delete;
    Docstash &operator=(const Docstash &) = delete;

    // Not owned. The delegate must stay alive while it is set; clear it (nullptr) before it goes away.
    // Do not destroy the store from inside a delegate call.
    DocstashDelegate *delegate() const;
    void setDelegate(DocstashDelegate *delegate);

    // Shared with the document list, which reads its rows. Installing a presenter fills it at once with
    // `allEntries()` (before the caller can set its delegate); installing none only drops the old one,
    // which is not told. The store keeps the installed presenter current with every save, deletion and
    // entry found in the folder.
    std::shared_ptr<DocstashPresenter> presenter() const;
    void setPresenter(std::shared_ptr<DocstashPresenter> presenter);

    // Chooses the storage folder, creates it when missing, lists its documents off this thread and
    // starts following it. Each document found reaches the delegate as `entryAdded`, then
    // `initialIndexingCompleted` follows, always on this thread's event loop after `start` has
    // returned. `localOnly` asks to keep the documents on this computer; they always are (a folder
    // that a sync tool shares is local to the store), so both values behave alike. Only the first call
    // does anything.
    void start(bool localOnly);
    // The folder the documents live in; empty goes back to the default folder (`Options` or
    // `homeUrl()`). Before `start` this only chooses the folder `start` uses. Afterwards a different
    // folder is a container change: the delegate hears `containerDidChange` (presenter dropped, cache
    // emptied), then the new folder's documents as `entryAdded` and `initialIndexingCompleted`.
    // Nothing is moved or deleted; texts whose save is still pending are saved into the new folder.
    // True when the folder in use switched.
    bool setStorageFolder(const QString &folder);
    // True once the first listing of the storage folder is complete.
    bool initialIndexingCompleted() const;
    // The storage folder as an absolute path; empty before `start`.
    std::optional<QString> storageFolder() const;

    // The entry when it is complete: its text is cached, the folder is known and its file has an
    // update time (the last successful save, or the modification time found at start).
    std::optional<EntryData> operator[](const QString &entryId) const;

    // Stores `content` under a new upper-case UUID (as `setEntryContent` with force false) and returns
    // the id, also when nothing could be stored (before `start`, or a failed write).
    QString addEntryContents(const QString &content);
    // Stores the text of an entry. When the complete entry already holds a canonically equal text,
    // force is false and no earlier save of it is pending, no file is touched. Otherwise caches the
    // text, writes the file and, when the write succeeded, records the current time as the entry's
    // update time and places the entry in the presenter. Once this entry's file holds the text, the
    // pending saves of other entries are written too. Gives true when the entry's file holds the text
    // afterwards; false for a refused id, before `start` (nothing is cached then), when the write
    // failed (the text is cached and stays pending), or when another program changed the file since
    // the store read it (nothing is cached or written; that change reaches the delegate as
    // `entryChanged` a moment later, against the text held before). The delegate is not told.
    bool setEntryContent(const QString &content, const QString &entryId, bool force);
    // As `setEntryContent` with force false, but the file is written off this thread, so that a long text
    // never holds it: the entry holds `content` at once, and `done` runs on this thread with what
    // `setEntryContent` would have given once the write is over (or at once, when nothing needs writing
    // or the entry's save is not a plain one: pending saves, no folder yet). One write at a time: a call
    // while one is under way, and every other call of this store that writes, reads the folder's
    // reports or ends the store, first waits for it (`finishWriting`), so that writes never cross and
    // the last one called is the last one written.
    void setEntryContentInBackground(const QString &content, const QString &entryId,
                                     std::function<void(bool saved)> done);
    // Waits for a write of `setEntryContentInBackground` under way, if any, and gives its outcome (its
    // `done` runs now).
    void finishWriting();
    // Whether a write of `setEntryContentInBackground` is under way (its `done` has not run).
    bool isWriting() const;
    // Why the latest save could not be written; empty once a save was written since, or when the
    // latest one was held back because another program had changed the file.
    std::optional<SaveFailure> lastSaveFailure() const;
    // The update time of the entry's file; empty for an unknown entry, a refused id or before `start`.
    std::optional<platform::Date> getUpdateTimeFor(const QString &entryId) const;
    // The cached text of the entry, pending or saved; never reads the disk.
    std::optional<QString> getContentsFor(const QString &entryId) const;
    // Moves the entry's file into the desktop's trash (or, with `Erase`, removes it for good), then
    // forgets the entry (cache, update time, pending save, presenter): to the folder's follower the
    // file's going is the store's own, never reported back. An entry whose file has already vanished
    // is forgotten all the same. NoTrash, changing nothing, when the file cannot go into a trash
    // (none can be had for its folder): the caller may ask whether to erase it. Kept for a refused
    // id, before `start`, when the file cannot be removed (logged), or when another program changed
    // it since the store read it (that change is reported instead). The delegate is not told.
    DeleteResult deleteEntry(const QString &entryId, Disposal disposal = Disposal::Trash);
    // Every complete entry, keyed by entry id; the map has no order.
    QHash<QString, EntryData> allEntries() const;

    // True for the 36-character UUID form (hexadecimal digits of either case): the only ids the store
    // turns into file names.
    static bool isValidEntryId(QStringView entryId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace docstash
