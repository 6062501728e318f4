#include "Docstash/Docstash.h"

#include "DocstashFileTracker.h"
#include "DocstashLog.h"
#include "EntryFile.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <thread>
#include <utility>

namespace docstash {

namespace {

// Text equality as the user sees it: canonically equivalent texts are the same text.
bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

void logRefusedId(const QString &entryId)
{
    qCWarning(lcDocstash).noquote()
        << QStringLiteral("Refusing entry id \"%1\": not a document identifier").arg(entryId);
}

// What the folder's listing makes of a file it found added or changed, on the listing's thread: a
// file that is not named by an entry id is no document and is not read.
entryfile::Read readDocumentFile(FileAccess &files, const QString &path)
{
    if (!Docstash::isValidEntryId(QFileInfo(path).completeBaseName()))
        return {};
    return entryfile::readText(files, path);
}

// A full disk is said as such, whichever step found it (taking the lock, writing, syncing); the
// system's words for it vary by step and are sometimes none at all.
Docstash::SaveFailure failureOf(const FileError &error)
{
    if (error.isNoSpace())
        return {true, QStringLiteral("the storage folder is full")};
    return {false, error.text};
}

} // namespace

struct Docstash::Impl final : DocstashFileTrackerDelegate {
    Impl(Docstash &store, Options options)
        : q(store),
          clock(options.clock ? std::move(options.clock) : std::make_shared<platform::SystemClock>()),
          files(options.fileAccess ? std::move(options.fileAccess) : std::make_shared<FileAccess>()),
          tracker(std::move(options.storageFolder),
                  [files = files](const QString &path) { return readDocumentFile(*files, path); })
    {
        tracker.setFileExtension(fileExtension.toString());
        tracker.setDelegate(this);
    }

    // The file of a valid id inside the storage folder; empty without a folder.
    std::optional<QString> filePathFor(const QString &entryId) const
    {
        return tracker.filePath(entryId + u'.' + fileExtension.toString());
    }

    // One write of an entry's cached text: what it needs, taken on the store's thread, and what came
    // of it. Running it touches only the file, so it may run on another thread.
    struct Write {
        QString entryId;
        QString folder;
        QString path;
        QString content;
        std::optional<entryfile::FileStamp> expected;
        std::optional<QString> onDisk;
        platform::Date saveTime;
        entryfile::WriteResult result = entryfile::WriteResult::Failed;
        entryfile::FileStamp written;
        FileError error;
    };

    // The write of a valid id's cached text over the version of its file last seen (see `writeEntry`);
    // none without a folder or a cached text.
    std::optional<Write> prepareWrite(const QString &entryId, const std::optional<QString> &onDisk)
    {
        const auto path = filePathFor(entryId);
        const auto content = entries.constFind(entryId);
        if (!path || content == entries.constEnd())
            return std::nullopt;
        Write write;
        write.entryId = entryId;
        write.folder = *tracker.containerUrl();
        write.path = *path;
        write.content = *content;
        write.expected = tracker.getStamp(*path);
        write.onDisk = onDisk;
        write.saveTime = clock->now();
        return write;
    }

    static void runWrite(FileAccess &access, Write &write)
    {
        write.result = entryfile::writeText(access, write.folder, write.path, write.content, write.expected,
                                            write.onDisk, &write.written, &write.error);
    }

    // On success records the save time and places the entry in the presenter, on failure keeps it
    // pending. A file that another program changed meanwhile is left alone and listed again, so that its
    // change is read before anything is written over it. The presenter hears only what `allEntries`
    // would say.
    void applyWrite(const Write &write)
    {
        const QString &entryId = write.entryId;
        switch (write.result) {
        case entryfile::WriteResult::Written:
            tracker.set(write.saveTime, write.path, write.written);
            pending.remove(entryId);
            lastSaveFailure.reset();
            if (presenter)
                presenter->indexEntry(entryId, EntryData{write.content, write.saveTime});
            break;
        case entryfile::WriteResult::ChangedOnDisk:
            // Not a failure to write: the file's change comes first.
            lastSaveFailure.reset();
            qCInfo(lcDocstash).noquote()
                << QStringLiteral(
                       "Not saving entry %1: its file was changed by another program; reading it first")
                       .arg(entryId);
            tracker.requestListing();
            break;
        case entryfile::WriteResult::Failed:
            pending.insert(entryId);
            lastSaveFailure = failureOf(write.error);
            qCWarning(lcDocstash).noquote()
                << QStringLiteral("Failed to save entry %1 at %2: %3; the text stays pending")
                       .arg(entryId, write.path, lastSaveFailure->reason);
            if (presenter) {
                if (const auto entry = q[entryId])
                    presenter->indexEntry(entryId, *entry);
            }
            break;
        }
    }

    // Writes the cached text of a valid id over the version of its file last seen, here and now; one
    // that still holds `onDisk` (the text the store last saved or read) was only touched.
    entryfile::WriteResult writeEntry(const QString &entryId,
                                      const std::optional<QString> &onDisk = std::nullopt)
    {
        std::optional<Write> write = prepareWrite(entryId, onDisk);
        if (!write)
            return entryfile::WriteResult::Failed;
        runWrite(*files, *write);
        applyWrite(*write);
        return write->result;
    }

    // What `setEntryContent` does once the entry's write is over: a text another program's change held
    // back is not taken; one written brings the pending saves of other entries to disk. Whether the
    // entry's file holds the text.
    bool entryWritten(const Write &write, const std::optional<QString> &previous, bool wasPending)
    {
        switch (write.result) {
        case entryfile::WriteResult::Written:
            break;
        case entryfile::WriteResult::ChangedOnDisk:
            // The file's change is reported first, against the text this store held, and the caller
            // still has its own.
            if (!wasPending) {
                if (previous)
                    entries.insert(write.entryId, *previous);
                else
                    entries.remove(write.entryId);
            }
            return false;
        case entryfile::WriteResult::Failed:
            return false;
        }
        retryPendingExcept(write.entryId);
        return true;
    }

    void retryPendingExcept(const QString &entryId)
    {
        const QSet<QString> retries = pending;
        for (const QString &pendingId : retries) {
            if (pendingId != entryId)
                writeEntry(pendingId);
        }
    }

    // A text that never reached its file goes into a new entry of its own, so that taking the file's
    // text (or losing the file) does not lose it.
    QString keepAsNewEntry(const QString &entryId, const QString &text)
    {
        const QString keptId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        entries.insert(keptId, text);
        writeEntry(keptId);
        qCInfo(lcDocstash).noquote() << QStringLiteral("Entry %1 changed in the folder while its text was "
                                                       "not saved; that text is kept as entry %2")
                                            .arg(entryId, keptId);
        return keptId;
    }

    void containerDidChange(DocstashFileTracker &) override
    {
        // What the folder says is weighed against the store's own writes, all of them over.
        q.finishWriting();
        // Texts that could not be saved in the old folder are saved in the new one.
        for (const QString &entryId : std::as_const(pending))
            carried.insert(entryId, entries.value(entryId));
        presenter.reset();
        entries.clear();
        pending.clear();
        unreadableIds.clear();
        if (delegate)
            delegate->containerDidChange(q);
    }

    void initialIndexingCompleted(DocstashFileTracker &) override
    {
        q.finishWriting();
        const QHash<QString, QString> texts = std::exchange(carried, {});
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString entryId = entries.contains(it.key())
                                        ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                        : it.key();
            entries.insert(entryId, it.value());
            writeEntry(entryId);
        }
        if (delegate)
            delegate->initialIndexingCompleted(q);
    }

    void fileAdded(DocstashFileTracker &, const QString &path, platform::Date updateTime,
                   const entryfile::Read &content) override
    {
        q.finishWriting();
        fileFound(path, updateTime, content);
    }

    void fileChanged(DocstashFileTracker &, const QString &path, platform::Date updateTime,
                     const entryfile::Read &content) override
    {
        q.finishWriting();
        fileFound(path, updateTime, content);
    }

    // Added and changed files go through one rule: what counts is whether the store already holds a
    // text for the entry, not how the tracker came to report it. `read` is the file as the listing
    // read it.
    void fileFound(const QString &path, platform::Date updateTime, const entryfile::Read &read)
    {
        const QString entryId = QFileInfo(path).completeBaseName();
        if (!isValidEntryId(entryId)) {
            if (!skippedNames.contains(path)) {
                skippedNames.insert(path);
                qCInfo(lcDocstash).noquote() << "Skipping" << path << "(not named by a document identifier)";
            }
            return;
        }
        const std::optional<QString> &content = read.text;
        if (!content) {
            qCWarning(lcDocstash).noquote() << QStringLiteral("Can't get contents of item at ") +
                                                   QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
            if (!read.unreadable.isEmpty())
                fileUnreadable(entryId, path, read.unreadable);
            return;
        }
        unreadableIds.remove(entryId);
        const auto cached = entries.constFind(entryId);
        if (cached == entries.constEnd()) {
            // The first listing of a folder is not news.
            if (tracker.initialIndexingCompleted())
                qCDebug(lcDocstash).noquote() << "Entry" << entryId << "found in the folder";
            entries.insert(entryId, *content);
            if (presenter)
                presenter->indexEntry(entryId, EntryData{*content, updateTime});
            if (delegate)
                delegate->entryAdded(q, entryId, updateTime, *content);
            return;
        }
        const QString previous = *cached;
        const bool wasPending = pending.remove(entryId);
        if (canonicallyEqual(previous, *content)) {
            // Touched, or written with the text this store holds: nothing to tell (a pending save of
            // that text has nothing left to do). Only its time moves.
            if (presenter)
                presenter->indexEntry(entryId, EntryData{previous, updateTime});
            return;
        }
        qCDebug(lcDocstash).noquote() << "Entry" << entryId << "changed in the folder";
        if (wasPending)
            keepAsNewEntry(entryId, previous);
        entries.insert(entryId, *content);
        if (presenter)
            presenter->indexEntry(entryId, EntryData{*content, updateTime});
        if (delegate)
            delegate->entryChanged(q, entryId, updateTime, *content, previous);
    }

    // A document file that holds no text (not UTF-8, binary data) is left as it is: the store
    // holds no text for it, never writes it, and tells the delegate which file it is. A known entry
    // whose file turned into such a file is forgotten; its text, if it still waited to be saved,
    // is kept as a new entry.
    void fileUnreadable(const QString &entryId, const QString &path, const QString &reason)
    {
        unreadableIds.insert(entryId);
        if (const auto known = entries.constFind(entryId); known != entries.constEnd()) {
            const QString text = *known;
            entries.remove(entryId);
            if (pending.remove(entryId))
                keepAsNewEntry(entryId, text);
            if (presenter)
                presenter->removeEntry(entryId);
        }
        if (delegate)
            delegate->entryUnreadable(q, entryId, path, reason);
    }

    void fileDeleted(DocstashFileTracker &, const QString &path) override
    {
        q.finishWriting();
        const QString entryId = QFileInfo(path).completeBaseName();
        if (!isValidEntryId(entryId))
            return;
        unreadableIds.remove(entryId);
        if (pending.contains(entryId)) {
            // Its latest text never reached the file: the entry stays and its file is written again.
            qCInfo(lcDocstash).noquote()
                << QStringLiteral(
                       "Entry %1 was deleted in the folder while its text was not saved; saving it again")
                       .arg(entryId);
            if (presenter)
                presenter->removeEntry(entryId);
            writeEntry(entryId);
            return;
        }
        qCDebug(lcDocstash).noquote() << "Entry" << entryId << "deleted in the folder";
        entries.remove(entryId);
        if (presenter)
            presenter->removeEntry(entryId);
        if (delegate)
            delegate->entryDeleted(q, entryId);
    }

    Docstash &q;
    std::shared_ptr<platform::Clock> clock;
    std::shared_ptr<FileAccess> files;
    DocstashDelegate *delegate = nullptr;
    std::shared_ptr<DocstashPresenter> presenter;
    // The last known text of every known entry, saved or pending.
    QHash<QString, QString> entries;
    // Entries whose cached text has not reached their file.
    QSet<QString> pending;
    std::optional<SaveFailure> lastSaveFailure;
    // Pending texts of the previous folder, written into the new one once it is listed.
    QHash<QString, QString> carried;
    // Files already logged as not being documents.
    QSet<QString> skippedNames;
    // Entries whose files hold no text the store can read: never written.
    QSet<QString> unreadableIds;
    // The write of `setEntryContentInBackground` under way, on a thread of its own.
    struct BackgroundWrite {
        Write write;
        std::optional<QString> previous;
        std::function<void(bool)> done;
        std::thread thread;
    };
    std::unique_ptr<BackgroundWrite> background;
    // Hears on the store's thread that the write is over.
    QObject writeEnded;
    DocstashFileTracker tracker;
};

Docstash::Docstash() : Docstash(Options{})
{
}

Docstash::Docstash(Options options) : d(std::make_unique<Impl>(*this, std::move(options)))
{
}

Docstash::~Docstash()
{
    finishWriting();
}

DocstashDelegate *Docstash::delegate() const
{
    return d->delegate;
}

void Docstash::setDelegate(DocstashDelegate *delegate)
{
    d->delegate = delegate;
}

std::shared_ptr<DocstashPresenter> Docstash::presenter() const
{
    return d->presenter;
}

void Docstash::setPresenter(std::shared_ptr<DocstashPresenter> presenter)
{
    d->presenter = std::move(presenter);
    if (d->presenter)
        d->presenter->indexAll(allEntries());
}

void Docstash::start(bool localOnly)
{
    d->tracker.start(localOnly);
}

bool Docstash::setStorageFolder(const QString &folder)
{
    finishWriting();
    // Last chance for texts that wait to be written into the folder they belong to.
    if (d->tracker.initialIndexingCompleted())
        d->retryPendingExcept(QString());
    return d->tracker.setFolder(folder);
}

bool Docstash::initialIndexingCompleted() const
{
    return d->tracker.initialIndexingCompleted();
}

std::optional<QString> Docstash::storageFolder() const
{
    return d->tracker.containerUrl();
}

std::optional<EntryData> Docstash::operator[](const QString &entryId) const
{
    if (!isValidEntryId(entryId))
        return std::nullopt;
    const auto content = d->entries.constFind(entryId);
    if (content == d->entries.constEnd())
        return std::nullopt;
    const auto path = d->filePathFor(entryId);
    if (!path)
        return std::nullopt;
    const auto updateTime = d->tracker.getUpdateTime(*path);
    if (!updateTime)
        return std::nullopt;
    return EntryData{*content, *updateTime};
}

QString Docstash::addEntryContents(const QString &content)
{
    const QString entryId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    setEntryContent(content, entryId, false);
    return entryId;
}

std::optional<Docstash::SaveFailure> Docstash::lastSaveFailure() const
{
    return d->lastSaveFailure;
}

bool Docstash::setEntryContent(const QString &content, const QString &entryId, bool force)
{
    finishWriting();
    if (!isValidEntryId(entryId)) {
        logRefusedId(entryId);
        return false;
    }
    if (d->unreadableIds.contains(entryId)) {
        qCWarning(lcDocstash).noquote()
            << QStringLiteral("Not saving entry %1: its file holds no text this store can read").arg(entryId);
        return false;
    }
    // A periodic save of an unchanged text stops here, before any file access (unless earlier saves
    // wait to be written).
    const bool unchanged = [&] {
        if (force || d->pending.contains(entryId))
            return false;
        const auto entry = (*this)[entryId];
        return entry && canonicallyEqual(entry->content, content);
    }();
    if (!unchanged) {
        if (!d->filePathFor(entryId)) {
            qCWarning(lcDocstash).noquote()
                << QStringLiteral("No storage folder yet: entry %1 is not saved").arg(entryId);
            return false;
        }
        const std::optional<QString> previous = getContentsFor(entryId);
        const bool wasPending = d->pending.contains(entryId);
        d->entries.insert(entryId, content);
        std::optional<Impl::Write> write = d->prepareWrite(entryId, wasPending ? std::nullopt : previous);
        if (!write)
            return false;
        Impl::runWrite(*d->files, *write);
        d->applyWrite(*write);
        return d->entryWritten(*write, previous, wasPending);
    }
    // This entry's file is current, so the folder takes writes again: bring pending texts to disk.
    d->retryPendingExcept(entryId);
    return true;
}

void Docstash::setEntryContentInBackground(const QString &content, const QString &entryId,
                                           std::function<void(bool saved)> done)
{
    finishWriting();
    // Off this thread goes the write of a changed text over a saved one; the others stay as they are:
    // nothing to write, or a save that weighs more than one file (pending texts, a first save).
    const std::optional<EntryData> entry = (*this)[entryId];
    if (!entry || d->unreadableIds.contains(entryId) || !d->pending.isEmpty() ||
        canonicallyEqual(entry->content, content)) {
        const bool saved = setEntryContent(content, entryId, false);
        if (done)
            done(saved);
        return;
    }
    const QString previous = entry->content;
    d->entries.insert(entryId, content);
    std::optional<Impl::Write> write = d->prepareWrite(entryId, previous);
    if (!write) {
        d->entries.insert(entryId, previous);
        if (done)
            done(false);
        return;
    }
    auto background = std::make_unique<Impl::BackgroundWrite>();
    background->write = std::move(*write);
    background->previous = previous;
    background->done = std::move(done);
    background->thread = std::thread([this, files = d->files, write = &background->write] {
        Impl::runWrite(*files, *write);
        QMetaObject::invokeMethod(
            &d->writeEnded, [this] { finishWriting(); }, Qt::QueuedConnection);
    });
    d->background = std::move(background);
}

void Docstash::finishWriting()
{
    if (!d->background)
        return;
    const std::unique_ptr<Impl::BackgroundWrite> ended = std::move(d->background);
    ended->thread.join();
    d->applyWrite(ended->write);
    const bool saved = d->entryWritten(ended->write, ended->previous, false);
    if (ended->done)
        ended->done(saved);
}

bool Docstash::isWriting() const
{
    return d->background != nullptr;
}

std::optional<platform::Date> Docstash::getUpdateTimeFor(const QString &entryId) const
{
    if (!isValidEntryId(entryId))
        return std::nullopt;
    const auto path = d->filePathFor(entryId);
    if (!path)
        return std::nullopt;
    return d->tracker.getUpdateTime(*path);
}

std::optional<QString> Docstash::getContentsFor(const QString &entryId) const
{
    const auto content = d->entries.constFind(entryId);
    if (content == d->entries.constEnd())
        return std::nullopt;
    return *content;
}

Docstash::DeleteResult Docstash::deleteEntry(const QString &entryId, Disposal disposal)
{
    finishWriting();
    if (!isValidEntryId(entryId)) {
        logRefusedId(entryId);
        return DeleteResult::Kept;
    }
    const auto path = d->filePathFor(entryId);
    if (!path)
        return DeleteResult::Kept;
    // The file goes first, so that an entry whose file cannot be removed stays listed rather than
    // coming back at the next start.
    FileError error;
    const entryfile::Removal removal =
        disposal == Disposal::Trash ? entryfile::Removal::Trash : entryfile::Removal::Erase;
    switch (entryfile::removeFile(*d->files, *d->tracker.containerUrl(), *path, d->tracker.getStamp(*path),
                                  removal, &error)) {
    case entryfile::RemoveResult::Removed:
        break;
    case entryfile::RemoveResult::ChangedOnDisk:
        qCInfo(lcDocstash).noquote()
            << QStringLiteral("Not deleting entry %1: its file was changed by another program").arg(entryId);
        d->tracker.requestListing();
        return DeleteResult::Kept;
    case entryfile::RemoveResult::NoTrash:
        qCInfo(lcDocstash).noquote()
            << QStringLiteral("Entry %1 cannot be moved to the trash: there is no trash for %2 (%3)")
                   .arg(entryId, *path, error.text);
        return DeleteResult::NoTrash;
    case entryfile::RemoveResult::Failed:
        qCWarning(lcDocstash).noquote() << QStringLiteral("Failed to delete entry %1 at %2: %3")
                                               .arg(entryId, *path, failureOf(error).reason);
        return DeleteResult::Kept;
    }
    qCInfo(lcDocstash).noquote() << (disposal == Disposal::Trash
                                         ? QStringLiteral("Entry %1 moved to the trash").arg(entryId)
                                         : QStringLiteral("Entry %1 deleted for good").arg(entryId));
    d->tracker.remove(*path);
    d->entries.remove(entryId);
    d->pending.remove(entryId);
    if (d->presenter)
        d->presenter->removeEntry(entryId);
    return DeleteResult::Deleted;
}

QHash<QString, EntryData> Docstash::allEntries() const
{
    QHash<QString, EntryData> result;
    for (auto it = d->entries.constBegin(); it != d->entries.constEnd(); ++it) {
        if (auto entry = (*this)[it.key()])
            result.insert(it.key(), std::move(*entry));
    }
    return result;
}

bool Docstash::isValidEntryId(QStringView entryId)
{
    if (entryId.size() != 36)
        return false;
    for (qsizetype i = 0; i < entryId.size(); ++i) {
        const char16_t c = entryId.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace docstash
