#include "Docstash/FileAccess.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>

#include <cerrno>
#include <unistd.h>

namespace docstash {

namespace {

// The folder's disk has no room left for this user.
bool diskIsFull(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() == 0;
}

} // namespace

bool FileError::isNoSpace() const
{
    return code == ENOSPC || code == EDQUOT;
}

std::optional<FileError> FileAccess::lock(QLockFile &lock, std::chrono::milliseconds patience)
{
    if (lock.tryLock(static_cast<int>(patience.count())))
        return std::nullopt;
    // The failed call's own number, taken before anything else can change it.
    const int code = errno;
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return FileError{0, QStringLiteral("the storage folder is locked by another writer")};
    case QLockFile::PermissionError:
        return FileError{code, QStringLiteral("no permission to lock the storage folder")};
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    // What QLockFile reports when the lock file cannot be written: above all a full disk.
    FileError error{code, QStringLiteral("the storage folder cannot be locked")};
    if (!error.isNoSpace() && diskIsFull(QFileInfo(lock.fileName()).absolutePath()))
        error.code = ENOSPC;
    if (error.code != 0)
        error.text += QStringLiteral(": ") + qt_error_string(error.code);
    return error;
}

std::optional<FileError> FileAccess::writeAll(QFileDevice &file, const QByteArray &bytes)
{
    // Qt reports a full disk on writing as a resource error; otherwise the failed call's number.
    const auto failure = [&file](int code) {
        return FileError{file.error() == QFileDevice::ResourceError ? ENOSPC : code, file.errorString()};
    };
    if (file.write(bytes) != bytes.size())
        return failure(errno);
    if (!file.flush())
        return failure(errno);
    // Some file systems find out only now that the bytes do not fit.
    if (const int handle = file.handle(); handle >= 0 && ::fsync(handle) != 0 && errno != EINVAL) {
        const int code = errno;
        return FileError{code, qt_error_string(code)};
    }
    return std::nullopt;
}

std::optional<QByteArray> FileAccess::readAll(QFileDevice &file)
{
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace docstash
