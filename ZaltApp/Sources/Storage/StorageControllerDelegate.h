#pragma once

#include <QString>

namespace zaltapp {

class StorageController;

// What the application hears from its document store, and the one question the store's controller
// asks it. Every call passes the storage controller first and arrives on the main thread,
// synchronously from inside the controller's own operations or the store's reports. Not owned by the
// controller.
class StorageControllerDelegate {
public:
    virtual ~StorageControllerDelegate() = default;

    // The store switched its storage folder; `currentEntryID` is already cleared.
    virtual void storageControllerContainerChanged(StorageController &controller) = 0;
    // The store finished its first listing; `currentEntryID` is already the latest entry (or none).
    // The entry still current afterwards is opened (`storageControllerDidOpenEntry`): clearing it
    // here keeps the text the calculator shows.
    virtual void storageControllerReady(StorageController &controller) = 0;
    // The current entry was deleted. Empty the calculator and clear `currentEntryID`.
    virtual void storageControllerCurrentEntryDeleted(StorageController &controller) = 0;
    // The entry `id` is to be deleted, but its file cannot go into a trash (the desktop has none for
    // its folder): whether to delete it for good, which cannot be undone. Nothing is deleted yet.
    virtual bool storageControllerShouldDeleteForGood(StorageController &controller, const QString &id) = 0;
    // Another entry is about to become current: save the current text now.
    virtual void storageControllerWillOpenEntry(StorageController &controller) = 0;
    // The entry `id` is current and its stored text should be shown: after opening it and after
    // unsaved text became this new entry.
    virtual void storageControllerDidOpenEntry(StorageController &controller, const QString &id) = 0;
    // Another program changed the current entry's file; the store already holds its text.
    // `previousContent` is the text the store held before: a calculator showing another text has
    // edits of its own, which must not be lost (`StorageController::keepAsNewEntry`).
    virtual void storageControllerCurrentEntryChangedElsewhere(StorageController &controller,
                                                               const QString &id,
                                                               const QString &previousContent) = 0;
    // Another program deleted the current entry's file; `currentEntryID` is already cleared. The
    // calculator keeps its text, which the next save stores as a new entry.
    virtual void storageControllerCurrentEntryDeletedElsewhere(StorageController &controller) = 0;
    // The document file at `path` holds no text the store can read (`reason`: "not UTF-8 text"); it
    // is left as it is. When it was the current entry's (`wasCurrent`), `currentEntryID` is already
    // cleared: the calculator keeps its text, which the next save stores as a new entry.
    virtual void storageControllerEntryUnreadable(StorageController &controller, const QString &path,
                                                  const QString &reason, bool wasCurrent) = 0;
};

} // namespace zaltapp
