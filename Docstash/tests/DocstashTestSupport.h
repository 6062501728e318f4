#pragma once

#include "Docstash/Docstash.h"
#include "Docstash/DocstashPresenter.h"
#include "Docstash/FileAccess.h"
#include "support/LogCapture.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

namespace docstashtest {

// The store reports through the event loop, so the tests need an application object. It is made once
// and lives for the whole process; the standard locations are redirected to Qt's test area first, so
// that no test can reach the user's real documents.
QCoreApplication *coreApplication();

// Records what the store tells its delegate as readable lines, and signals the completed indexing so
// that a test can wait for it in the event loop.
class RecordingDelegate final : public QObject, public docstash::DocstashDelegate {
    Q_OBJECT
public:
    void containerDidChange(docstash::Docstash &) override { events << QStringLiteral("containerDidChange"); }
    void initialIndexingCompleted(docstash::Docstash &) override
    {
        events << QStringLiteral("initialIndexingCompleted");
        calledOffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        emit indexingCompleted();
    }
    void entryChanged(docstash::Docstash &, const QString &id, platform::Date, const QString &content,
                      const QString &previousContent) override
    {
        events << QStringLiteral("changed %1 %2 (was %3)").arg(id, content, previousContent);
    }
    void entryAdded(docstash::Docstash &, const QString &id, platform::Date, const QString &content) override
    {
        events << QStringLiteral("added %1 %2").arg(id, content);
        calledOffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    void entryDeleted(docstash::Docstash &, const QString &id) override
    {
        events << QStringLiteral("deleted %1").arg(id);
    }
    void entryUnreadable(docstash::Docstash &, const QString &id, const QString &path,
                         const QString &reason) override
    {
        events << QStringLiteral("unreadable %1 %2: %3").arg(id, QFileInfo(path).fileName(), reason);
    }

    QStringList events;
    bool calledOffMainThread = false;

signals:
    void indexingCompleted();
};

// The system's file access, with faults to order: while `lockFailure` or `writeFailure` is set, every
// lock or write fails with it, as a full disk makes them fail.
class FaultyFileAccess final : public docstash::FileAccess {
public:
    std::optional<docstash::FileError> lock(QLockFile &lock, std::chrono::milliseconds patience) override
    {
        return lockFailure ? lockFailure : FileAccess::lock(lock, patience);
    }
    std::optional<docstash::FileError> writeAll(QFileDevice &file, const QByteArray &bytes) override
    {
        if (duringWrite)
            duringWrite(bytes);
        return writeFailure ? writeFailure : FileAccess::writeAll(file, bytes);
    }

    std::optional<docstash::FileError> lockFailure;
    std::optional<docstash::FileError> writeFailure;
    // Runs in every write, on the thread that writes, before `bytes` go: a test sees or holds it there.
    std::function<void(const QByteArray &bytes)> duringWrite;
};

// Records a presenter's reports as "placed ID at N from M" (M is "-" for a new entry) and
// "removed ID at N".
class PresenterRecorder final : public docstash::DocstashPresenterDelegate {
public:
    void entryPlaced(const QString &entryId, const docstash::EntryData &, int index,
                     std::optional<int> previousIndex) override
    {
        events << QStringLiteral("placed %1 at %2 from %3")
                      .arg(entryId)
                      .arg(index)
                      .arg(previousIndex ? QString::number(*previousIndex) : QStringLiteral("-"));
    }
    void entryRemoved(const QString &entryId, int index) override
    {
        events << QStringLiteral("removed %1 at %2").arg(entryId).arg(index);
    }

    QStringList events;
};

// The listed entry ids of a presenter, row 0 first.
QStringList presenterIds(const docstash::DocstashPresenter &presenter);

// A fixed instant, whole seconds since the reference date, as a date.
platform::Date dateAt(double seconds);

} // namespace docstashtest
