#include "EntryFile.h"

#include "Platform/DocumentText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace docstash::entryfile {

namespace {

// Another copy of the program holds the lock for the few milliseconds of one save, and both save
// on the same beat more often than chance would say (their autosaves started together): a short
// wait lets the later save see the earlier one. A lock held longer fails the operation, and a failed
// save stays pending for the next one, which keeps the main thread responsive.
constexpr std::chrono::milliseconds kLockPatience{250};

// The system's account of the last failed call, for the file operations Qt reports only in words.
FileError systemError(const QString &text)
{
    return FileError{errno, text};
}

// Whether the user's own trash ($XDG_DATA_HOME/Trash) is there, made now if need be. Qt falls back
// on it for a file whose disk has no trash of its own, and when it cannot have that one either, Qt
// 6.4 "moves the file to the trash" into the working folder instead: without it there is no trash.
bool homeTrashAvailable()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    const QString trash = QDir(dataHome).filePath(QStringLiteral("Trash"));
    return QFileInfo(trash).isDir() ||
           QDir().mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

Read readText(FileAccess &access, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QByteArray> bytes = access.readAll(file);
    if (!bytes)
        return {};
    Read read;
    read.text = platform::documentText(*bytes, &read.unreadable);
    return read;
}

platform::Date FileStamp::modified() const
{
    // In milliseconds, as file dialogs and Qt's file information give it.
    const qint64 milliseconds = modifiedNs >= 0 ? modifiedNs / 1000000 : -((-modifiedNs + 999999) / 1000000);
    return platform::Date::fromUnixTime(static_cast<double>(milliseconds) / 1000.0);
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto nanoseconds = [](const timespec &time) {
        return static_cast<qint64>(time.tv_sec) * 1000000000 + static_cast<qint64>(time.tv_nsec);
    };
    return FileStamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                     static_cast<qint64>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

WriteResult writeText(FileAccess &access, const QString &folder, const QString &path, const QString &text,
                      const std::optional<FileStamp> &expected, const std::optional<QString> &expectedText,
                      FileStamp *written, FileError *error)
{
    QLockFile lock(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
    if (const std::optional<FileError> failed = access.lock(lock, kLockPatience)) {
        *error = *failed;
        return WriteResult::Failed;
    }
    const std::optional<FileStamp> current = stampOf(path);
    // The file is read only when its stamp differs: a save must not cost a read of the whole text.
    const auto onlyTouched = [&] {
        return current && expectedText && readText(access, path).text == expectedText;
    };
    if (current != expected && !onlyTouched()) {
        *error = FileError{0, QStringLiteral("the file was changed by another program")};
        return WriteResult::ChangedOnDisk;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = systemError(file.errorString());
        return WriteResult::Failed;
    }
    if (const std::optional<FileError> failed = access.writeAll(file, text.toUtf8())) {
        *error = *failed;
        file.cancelWriting();
        return WriteResult::Failed;
    }
    if (!file.commit()) {
        *error = systemError(file.errorString());
        return WriteResult::Failed;
    }
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp) {
        *error = FileError{0, QStringLiteral("the saved file cannot be found")};
        return WriteResult::Failed;
    }
    *written = *stamp;
    return WriteResult::Written;
}

RemoveResult removeFile(FileAccess &access, const QString &folder, const QString &path,
                        const std::optional<FileStamp> &expected, Removal removal, FileError *error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return RemoveResult::Removed;
    QLockFile lock(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
    if (const std::optional<FileError> failed = access.lock(lock, kLockPatience)) {
        *error = *failed;
        return RemoveResult::Failed;
    }
    const std::optional<FileStamp> current = stampOf(path);
    if (!current && !QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        return RemoveResult::Removed;
    if (current != expected) {
        *error = FileError{0, QStringLiteral("the file was changed by another program")};
        return RemoveResult::ChangedOnDisk;
    }
    QFile file(path);
    if (removal == Removal::Trash) {
        // Qt gives no reason when it finds no trash that can take the file (none can be made for
        // its disk, or it would have to be copied to another disk): the file stays.
        if (!homeTrashAvailable()) {
            *error = FileError{0, QStringLiteral("the user's trash folder cannot be made")};
            return RemoveResult::NoTrash;
        }
        if (!file.moveToTrash()) {
            *error = systemError(file.errorString());
            return RemoveResult::NoTrash;
        }
        return RemoveResult::Removed;
    }
    if (!file.remove()) {
        *error = systemError(file.errorString());
        return RemoveResult::Failed;
    }
    return RemoveResult::Removed;
}

} // namespace docstash::entryfile
