#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class QFileDevice;
class QLockFile;

namespace docstash {

// A file operation that failed: the system's error number (an errno value; 0 when it is not known)
// and what went wrong, in words.
struct FileError {
    int code = 0;
    QString text;

    // The disk holding the file has no room left, or the user's quota on it is used up.
    bool isNoSpace() const;
};

// The calls through which the store takes its folder's lock, writes the bytes of a document and reads
// them: the system's own. Tests derive from this class to make them fail the way a full or failing
// disk does, or to hold a read; everything above them (what is written when, what stays pending, what
// is said) is the store's. `lock` and `writeAll` are called on the store's thread; `readAll` also on
// the thread pool, while the store reads its folder, at the same time as the others.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    // Takes `lock`, the folder's lock file, waiting at most `patience` for another writer to let go
    // of it. Empty when it is taken.
    virtual std::optional<FileError> lock(QLockFile &lock, std::chrono::milliseconds patience);
    // Writes all of `bytes` into `file`, which is open for writing, and through to the disk, so that a
    // disk that cannot hold them says so here and not after the file has taken the old one's place.
    // Empty when they are written.
    virtual std::optional<FileError> writeAll(QFileDevice &file, const QByteArray &bytes);
    // All the bytes of `file`, which is open for reading; empty when they cannot be read.
    virtual std::optional<QByteArray> readAll(QFileDevice &file);
};

} // namespace docstash
