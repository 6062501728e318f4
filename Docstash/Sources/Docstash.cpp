#include "Docstash/Docstash.h"

#include "DocstashFileTracker.h"
#include "DocstashLog.h"
#include "EntryFile.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QUuid>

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

} // namespace

struct Docstash::Impl final : DocstashFileTrackerDelegate {
    Impl(Docstash &store, Options options)
        : q(store),
          clock(options.clock ? std::move(options.clock) : std::make_shared<platform::SystemClock>()),
          tracker(std::move(options.storageFolder))
    {
        tracker.setFileExtension(fileExtension.toString());
        tracker.setDelegate(this);
    }

    // The file of a valid id inside the storage folder; empty without a folder.
    std::optional<QString> filePathFor(const QString &entryId) const
    {
        return tracker.filePath(entryId + u'.' + fileExtension.toString());
    }

    std::optional<QString> readEntryFile(const QString &entryId) const
    {
        const auto path = filePathFor(entryId);
        if (!path || !QFileInfo(*path).isFile())
            return std::nullopt;
        return entryfile::readText(*path);
    }

    // Writes the cached text of a valid id; on success records the save time and places the entry in
    // the presenter, on failure keeps it pending. The presenter hears only what `allEntries` would say.
    bool writeEntry(const QString &entryId)
    {
        const auto path = filePathFor(entryId);
        const auto content = entries.constFind(entryId);
        if (!path || content == entries.constEnd())
            return false;
        const platform::Date saveTime = clock->now();
        QString error;
        if (!entryfile::writeText(*tracker.containerUrl(), *path, *content, &error)) {
            pending.insert(entryId);
            lastSaveError = error;
            qCWarning(lcDocstash).noquote()
                << QStringLiteral("Failed to save entry %1 at %2: %3; the text stays pending")
                       .arg(entryId, *path, error);
            if (presenter) {
                if (const auto entry = q[entryId])
                    presenter->indexEntry(entryId, *entry);
            }
            return false;
        }
        tracker.set(saveTime, *path);
        pending.remove(entryId);
        lastSaveError.clear();
        if (presenter)
            presenter->indexEntry(entryId, EntryData{*content, saveTime});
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

    void initialIndexingCompleted(DocstashFileTracker &) override
    {
        if (delegate)
            delegate->initialIndexingCompleted(q);
    }

    void fileAdded(DocstashFileTracker &, const QString &path, platform::Date updateTime) override
    {
        const QString entryId = QFileInfo(path).completeBaseName();
        if (!isValidEntryId(entryId)) {
            qCInfo(lcDocstash).noquote() << "Skipping" << path << "(not named by a document identifier)";
            return;
        }
        const auto content = readEntryFile(entryId);
        if (!content) {
            qCWarning(lcDocstash).noquote() << QStringLiteral("Can't get contents of item at ") +
                                                   QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
            return;
        }
        entries.insert(entryId, *content);
        if (presenter)
            presenter->indexEntry(entryId, EntryData{*content, updateTime});
        if (delegate)
            delegate->entryAdded(q, entryId, updateTime, *content);
    }

    Docstash &q;
    std::shared_ptr<platform::Clock> clock;
    DocstashDelegate *delegate = nullptr;
    std::shared_ptr<DocstashPresenter> presenter;
    // The last known text of every known entry, saved or pending.
    QHash<QString, QString> entries;
    // Entries whose cached text has not reached their file.
    QSet<QString> pending;
    QString lastSaveError;
    DocstashFileTracker tracker;
};

Docstash::Docstash() : Docstash(Options{})
{
}

Docstash::Docstash(Options options) : d(std::make_unique<Impl>(*this, std::move(options)))
{
}

Docstash::~Docstash() = default;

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

QString Docstash::lastSaveError() const
{
    return d->lastSaveError;
}

bool Docstash::setEntryContent(const QString &content, const QString &entryId, bool force)
{
    if (!isValidEntryId(entryId)) {
        logRefusedId(entryId);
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
        d->entries.insert(entryId, content);
        if (!d->writeEntry(entryId))
            return false;
    }
    // This entry's file is current, so the folder takes writes again: bring pending texts to disk.
    d->retryPendingExcept(entryId);
    return true;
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

bool Docstash::deleteEntry(const QString &entryId)
{
    if (!isValidEntryId(entryId)) {
        logRefusedId(entryId);
        return false;
    }
    const auto path = d->filePathFor(entryId);
    if (!path)
        return false;
    // The file goes first, so that an entry whose file cannot be removed stays listed rather than
    // coming back at the next start.
    QString error;
    if (!entryfile::removeFile(*d->tracker.containerUrl(), *path, &error)) {
        qCWarning(lcDocstash).noquote()
            << QStringLiteral("Failed to delete entry %1 at %2: %3").arg(entryId, *path, error);
        return false;
    }
    d->tracker.remove(*path);
    d->entries.remove(entryId);
    d->pending.remove(entryId);
    if (d->presenter)
        d->presenter->removeEntry(entryId);
    return true;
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
