#pragma once

#include "Docstash/Docstash.h"
#include "Docstash/DocstashDelegate.h"
#include "Platform/DelegatePointer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zaltapp {

class StorageControllerDelegate;

// The application's bridge to the document store: it knows which entry the calculator shows,
// saves the calculator's text into it (or into a new entry), opens and deletes entries, makes the
// most recently updated entry current once the store has listed its folder, and turns the store's
// reports into the events of `StorageControllerDelegate`. It keeps no document text; the store
// caches the texts.
//
// Entry ids are the store's 36-character UUID strings, compared as whole strings.
//
// Ownership: the store is shared with the composition root and the document list. This controller
// is meant to be the store's delegate (the composition root sets that); it clears the store's
// delegate when it goes away while still being it. The delegate is held weakly: a QObject
// delegate is forgotten when it is destroyed. Main thread only.
class StorageController final : public docstash::DocstashDelegate {
public:
    StorageController() = default;
    ~StorageController() override;

    StorageController(const StorageController &) = delete;
    StorageController &operator=(const StorageController &) = delete;

    StorageControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(StorageControllerDelegate *delegate);

    // The entry the calculator shows; empty while it shows text that belongs to no entry.
    const std::optional<QString> &currentEntryID() const { return m_currentEntryID; }
    void setCurrentEntryID(std::optional<QString> entryId) { m_currentEntryID = std::move(entryId); }

    // Set once before start-up.
    docstash::Docstash *docstash() const { return m_docstash.get(); }
    void setDocstash(std::shared_ptr<docstash::Docstash> docstash);

    // Saves `text` into the current entry; the store writes only when the text differs from its
    // cached one or `force` is set. Without a current entry a non-empty text (white space counts)
    // becomes a new entry, which turns current and is reported with `storageControllerDidOpenEntry`;
    // the empty text creates nothing. Nothing happens before the store has finished its first
    // listing, so no entry it has not seen yet can be shadowed by a new one.
    // True when the text is on disk afterwards (or there is nothing to keep: the empty text without a
    // current entry); false before the first listing and when the write failed (the store keeps the
    // text and writes it again at the next save; `docstash()->lastSaveFailure()` says why).
    bool save(const QString &text, bool force);
    // As `save` with force false, but a changed text of the current entry is written off this thread
    // (`Docstash::setEntryContentInBackground`), so that a long text never holds it: `done` runs on this
    // thread with what `save` would give, once the write is over (at once when nothing is written in the
    // background). Every other call that writes waits for it first.
    void saveInBackground(const QString &text, std::function<void(bool saved)> done);
    // Waits for a save of `saveInBackground` under way, if any: its `done` runs now.
    void finishSaving();
    // Deletes the entry from the store: its file goes into the desktop's trash. Where the folder has
    // no trash, the delegate is asked first (`storageControllerShouldDeleteForGood`) and the file is
    // removed for good only when it agrees. When it was the current entry and the store really
    // deleted it, the delegate hears `storageControllerCurrentEntryDeleted` (the store does not echo
    // its own deletions); a deletion refused by the store or the delegate (the file could not be
    // removed, the person said no) reports nothing and leaves the entry current. `currentEntryID` is
    // left for the delegate to clear. True when the entry is gone.
    bool deleteEntry(const QString &entryId);
    // Makes the entry current: `storageControllerWillOpenEntry` (the old text is saved), then
    // `storageControllerDidOpenEntry`. Opening the current entry again does nothing.
    void open(const QString &entryId);
    // Stores `text` as a new entry that does not become current (the calculator's own version of a
    // document another program changed meanwhile); its id, empty before the store's first listing.
    // A text the store could not write yet stays pending in it and is written with the next save.
    std::optional<QString> keepAsNewEntry(const QString &text);
    // The entry with the latest update time; empty for an empty store. Among entries with the same
    // latest time the smallest id wins, so the choice is the same on every run.
    std::optional<QString> latestEntryID() const;

    // DocstashDelegate
    void containerDidChange(docstash::Docstash &store) override;
    void initialIndexingCompleted(docstash::Docstash &store) override;
    void entryChanged(docstash::Docstash &store, const QString &id, platform::Date updateTime,
                      const QString &content, const QString &previousContent) override;
    void entryAdded(docstash::Docstash &store, const QString &id, platform::Date updateTime,
                    const QString &content) override;
    void entryDeleted(docstash::Docstash &store, const QString &id) override;
    void entryUnreadable(docstash::Docstash &store, const QString &id, const QString &path,
                         const QString &reason) override;

private:
    bool isCurrent(const QString &entryId) const { return m_currentEntryID == entryId; }

    platform::DelegatePointer<StorageControllerDelegate> m_delegate;
    std::optional<QString> m_currentEntryID;
    std::shared_ptr<docstash::Docstash> m_docstash;
};

} // namespace zaltapp
