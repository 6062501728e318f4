#include "EntryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace docstash::entryfile {

namespace {

QString lockFailure(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::LockFailedError:
        return QStringLiteral("the storage folder is locked by another writer");
    case QLockFile::PermissionError:
        return QStringLiteral("no permission to lock the storage folder");
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("the storage folder cannot be locked");
}

// Never waits: a busy lock fails the operation, and a failed save stays pending for the next one,
// which keeps the main thread responsive while another instance writes.
bool lockFolder(QLockFile &lock, QString *error)
{
    if (lock.tryLock(0))
        return true;
    *error = lockFailure(lock.error());
    return false;
}

} // namespace

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool writeText(const QString &folder, const QString &path, const QString &text, QString *error)
{
    QLockFile lock(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
    if (!lockFolder(lock, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool removeFile(const QString &folder, const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QLockFile lock(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
    if (!lockFolder(lock, error))
        return false;
    QFile file(path);
    if (!file.remove()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace docstash::entryfile
