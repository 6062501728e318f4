/*
 * Tracks which store entry is current, routes saves, opens and deletions through the shared store,
 * and translates store callbacks into delegate events. The current id is the only state it keeps.
 * `save` creates it for new text, `open` and the first listing set it, and container changes and
 * deletions or unreadable files elsewhere clear it.
 */
#include "StorageController.h"

#include "StorageControllerDelegate.h"

namespace zaltapp {

StorageController::~StorageController()
{
    // The store's delegate is cleared only if it still points here, so a delegate set by someone
    // else is left alone.
    if (m_docstash && m_docstash->delegate() == this)
        m_docstash->setDelegate(nullptr);
}

void StorageController::setDocstash(std::shared_ptr<docstash::Docstash> docstash)
{
    // Only a store that is being replaced loses this controller as its delegate. Setting the new
    // store's delegate is left to the caller.
    if (m_docstash && m_docstash != docstash && m_docstash->delegate() == this)
        m_docstash->setDelegate(nullptr);
    m_docstash = std::move(docstash);
}

bool StorageController::save(const QString &text, bool force)
{
    if (!m_docstash || !m_docstash->initialIndexingCompleted())
        return false;
    // An existing entry takes every text, the empty text included, so clearing the calculator
    // empties the file instead of skipping the save.
    if (m_currentEntryID)
        return m_docstash->setEntryContent(text, *m_currentEntryID, force);
    if (text.isEmpty())
        return true;
    const QString entryId = m_docstash->addEntryContents(text);
    // A failed first write keeps the text pending under the new id; the next save writes it again.
    const bool written = m_docstash->getUpdateTimeFor(entryId).has_value();
    // The id becomes current even when the first write failed, so the next save goes through
    // setEntryContent under this id instead of creating a second entry.
    m_currentEntryID = entryId;
    if (m_delegate)
        m_delegate->storageControllerDidOpenEntry(*this, entryId);
    return written;
}

void StorageController::saveInBackground(const QString &text, std::function<void(bool saved)> done)
{
    // Without a store, a finished listing or a current entry, nothing can be written in the
    // background: the synchronous save decides, and `done` runs at once with its answer.
    if (!m_currentEntryID || !m_docstash || !m_docstash->initialIndexingCompleted()) {
        const bool saved = save(text, false);
        if (done)
            done(saved);
        return;
    }
    m_docstash->setEntryContentInBackground(text, *m_currentEntryID, std::move(done));
}

void StorageController::finishSaving()
{
    if (m_docstash)
        m_docstash->finishWriting();
}

bool StorageController::deleteEntry(const QString &entryId)
{
    if (!m_docstash)
        return false;
    using Docstash = docstash::Docstash;
    // The trash is always tried first. Erase is reached only after a NoTrash answer and the
    // delegate's consent.
    Docstash::DeleteResult result = m_docstash->deleteEntry(entryId, Docstash::Disposal::Trash);
    // Without a trash a deleted document could not be had back: only the person may decide that.
    if (result == Docstash::DeleteResult::NoTrash && m_delegate &&
        m_delegate->storageControllerShouldDeleteForGood(*this, entryId))
        result = m_docstash->deleteEntry(entryId, Docstash::Disposal::Erase);
    // NoTrash left standing after a refusal, and any failed erase, both count as not deleted, and
    // the entry stays current.
    const bool deleted = result == Docstash::DeleteResult::Deleted;
    if (deleted && isCurrent(entryId) && m_delegate)
        m_delegate->storageControllerCurrentEntryDeleted(*this);
    return deleted;
}

std::optional<QString> StorageController::keepAsNewEntry(const QString &text)
{
    if (!m_docstash || !m_docstash->initialIndexingCompleted())
        return std::nullopt;
    return m_docstash->addEntryContents(text);
}

void StorageController::open(const QString &entryId)
{
    // Both sides are optionals, so with no current entry any id counts as different and is opened.
    if (isCurrent(entryId))
        return;
    // WillOpen comes while the old id is still current, so the delegate's save lands in the old
    // entry.
    if (m_delegate)
        m_delegate->storageControllerWillOpenEntry(*this);
    m_currentEntryID = entryId;
    if (m_delegate)
        m_delegate->storageControllerDidOpenEntry(*this, entryId);
}

std::optional<QString> StorageController::latestEntryID() const
{
    if (!m_docstash)
        return std::nullopt;
    // Every listed entry counts, also one whose file claims a time before 1970.
    std::optional<QString> latest;
    std::optional<platform::Date> latestTime;
    const QHash<QString, docstash::EntryData> entries = m_docstash->allEntries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const std::optional<platform::Date> updateTime = m_docstash->getUpdateTimeFor(it.key());
        if (!updateTime || !updateTime->isValid())
            continue;
        // Example: with A at 10:00 and B at 10:05, B replaces A whichever of them the hash yields
        // first.
        const bool later = !latestTime || docstash::isLessThanDate(*latestTime, *updateTime);
        // With A and B both at 10:05 and "A" < "B", A wins in either order, because the smaller id
        // replaces an equal-time latest.
        const bool sameTimeSmallerId = latestTime && *latestTime == *updateTime && it.key() < *latest;
        if (later || sameTimeSmallerId) {
            latestTime = updateTime;
            latest = it.key();
        }
    }
    return latest;
}

void StorageController::containerDidChange(docstash::Docstash &)
{
    // The old id means nothing in a new folder, so it is dropped without a WillOpen save.
    m_currentEntryID.reset();
    if (m_delegate)
        m_delegate->storageControllerContainerChanged(*this);
}

void StorageController::initialIndexingCompleted(docstash::Docstash &)
{
    // Overwrites whatever was current before the listing finished with the newest listed entry.
    m_currentEntryID = latestEntryID();
    if (m_delegate)
        m_delegate->storageControllerReady(*this);
    // Unless the delegate cleared it, keeping the text it shows.
    if (m_currentEntryID && m_delegate)
        m_delegate->storageControllerDidOpenEntry(*this, *m_currentEntryID);
}

void StorageController::entryChanged(docstash::Docstash &, const QString &id, platform::Date, const QString &,
                                     const QString &previousContent)
{
    if (isCurrent(id) && m_delegate)
        m_delegate->storageControllerCurrentEntryChangedElsewhere(*this, id, previousContent);
}

// Additions never change the current entry, so there is nothing to report.
void StorageController::entryAdded(docstash::Docstash &, const QString &, platform::Date, const QString &)
{
}

void StorageController::entryDeleted(docstash::Docstash &, const QString &id)
{
    // Deleted by someone else: what the calculator shows is not given up with the file.
    if (!isCurrent(id))
        return;
    // Only the id is dropped, so the next save creates a fresh entry from the calculator's text.
    m_currentEntryID.reset();
    if (m_delegate)
        m_delegate->storageControllerCurrentEntryDeletedElsewhere(*this);
}

void StorageController::entryUnreadable(docstash::Docstash &, const QString &id, const QString &path,
                                        const QString &reason)
{
    // As for a deletion elsewhere: the calculator's text is not given up with the file.
    const bool wasCurrent = isCurrent(id);
    // wasCurrent is captured before the reset, because isCurrent would be false afterwards.
    if (wasCurrent)
        m_currentEntryID.reset();
    if (m_delegate)
        m_delegate->storageControllerEntryUnreadable(*this, path, reason, wasCurrent);
}

void StorageController::setDelegate(StorageControllerDelegate *delegate)
{
    m_delegate = delegate;
}

} // namespace zaltapp
