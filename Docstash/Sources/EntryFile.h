#pragma once

#include "Docstash/FileAccess.h"
#include "Platform/Date.h"

#include <QString>

#include <optional>

namespace docstash::entryfile {

// The lock file that writers of a storage folder take around each replace or removal.
inline constexpr char kLockFileName[] = ".docstash.lock";

// What identifies one version of a file on disk: a replace gives a new inode, an in-place write a new
// size or modification time, and either a new change time. Nanosecond times, so that two writes in the
// same millisecond still differ.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &other) const = default;
    platform::Date modified() const;
};

// The stamp of a regular file (symbolic links are not followed); empty when there is none at `path`.
std::optional<FileStamp> stampOf(const QString &path);

// A document file as read.
struct Read {
    // The document's text; empty when the file could not be read or holds no document.
    std::optional<QString> text;
    // Why the file holds no document ("not UTF-8 text"); empty when it could not be read at all.
    QString unreadable;
};

// Reads the whole file as a document's text (platform::documentText(): UTF-8, a leading byte-order
// mark dropped), its bytes through `access`. Needs no lock: files are only ever replaced whole, by
// renaming. Any thread.
Read readText(FileAccess &access, const QString &path);

enum class WriteResult {
    Written,
    // The file on disk is not the version the caller last saw (another program changed, created or
    // removed it): nothing was written, so that change is not overwritten unseen.
    ChangedOnDisk,
    Failed,
};

// Replaces the file's content with `text` as UTF-8, atomically: the text goes into a temporary file
// beside it, which is flushed to disk and then renamed over the file. Under the folder's lock (waited
// for a moment at most) the file must still be `expected` (empty: there must be no file), or, when
// `expectedText` is given, still hold that text (it was only touched). On success `written` is the
// new file's stamp, taken before the lock is released. Otherwise the old file is untouched and
// `error` says why. The lock and the bytes go through `access`.
WriteResult writeText(FileAccess &access, const QString &folder, const QString &path, const QString &text,
                      const std::optional<FileStamp> &expected, const std::optional<QString> &expectedText,
                      FileStamp *written, FileError *error);

// How a removed file leaves its folder: into the desktop's trash (the freedesktop trash, from which
// a file manager restores it), or erased for good.
enum class Removal { Trash, Erase };

enum class RemoveResult {
    Removed,
    // As for writing: the file is not the version the caller last saw, and stays.
    ChangedOnDisk,
    // The file was to go into the trash, and there is no trash for it: it stays.
    NoTrash,
    Failed,
};

// Removes the file under the folder's lock when it is still `expected` (a file that does not exist
// counts as removed).
RemoveResult removeFile(FileAccess &access, const QString &folder, const QString &path,
                        const std::optional<FileStamp> &expected, Removal removal, FileError *error);

} // namespace docstash::entryfile
