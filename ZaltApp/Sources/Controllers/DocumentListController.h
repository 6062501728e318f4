#pragma once

#include "Docstash/DocstashPresenter.h"
#include "Docstash/DocstashPresenterDelegate.h"
#include "ZaltView/FilterableListViewDelegate.h"
#include "ZaltView/ZaltListWindowController.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace zaltapp {

class StorageController;

// Feeds the floating document list from the document store. For every search text it installs a
// new presenter in the store, which keeps the stored documents that pass the search (a blank
// document is never listed), those whose title holds it before those where only the text does, each
// group newest first; it answers the list's questions from that presenter, titles each row with the
// document's first non-blank line, and opens (closing the list window) or deletes the row the person
// picks.
//
// The list follows the presenter: a document saved, added, changed or deleted here or by another
// program (one put back from the trash, say) is placed, moved or removed in the list row by row,
// also while the window is open. A row the presenter no longer has shows as an empty item and
// does nothing when picked.
//
// Main thread only. The storage controller and the list window controller are not owned: the
// composition root owns them and this controller, and keeps them alive as long as it.
class DocumentListController final : public zaltview::FilterableListViewDelegate,
                                     public docstash::DocstashPresenterDelegate {
public:
    DocumentListController() = default;
    // Stops listening to the store's presenter when it is still this controller's.
    ~DocumentListController() override;

    DocumentListController(const DocumentListController &) = delete;
    DocumentListController &operator=(const DocumentListController &) = delete;

    zaltview::ZaltListWindowController *popupListController() const { return m_popupListController; }
    void setPopupListController(zaltview::ZaltListWindowController *controller);
    StorageController *storageController() const { return m_storageController; }
    void setStorageController(StorageController *controller) { m_storageController = controller; }

    // Installs a new presenter in the store that keeps the documents whose title or text contains
    // `filter` (see `holdsSearch`), those with a title that holds it first; none or the empty text
    // keeps every non-blank document, newest first. Does nothing without a storage controller or
    // store.
    void reload(const std::optional<QString> &filter);

    // The list title of a document: its first line that is not blank once the characters '#', '"'
    // and '\'' are removed, trimmed, and at most kTitleLength characters of it; the empty string
    // when there is none.
    static constexpr qsizetype kTitleLength = 1000;
    static QString entryTitle(const QString &content);
    // Whether `text` holds the search `filter`: compared in lower case, as typed (no trimming, no word
    // matching); the empty search is held by every text.
    static bool holdsSearch(const QString &text, const QString &filter);
    // Whether a document passes `filter` (see `reload`).
    static bool passesFilter(const QString &content, const std::optional<QString> &filter);
    // Where a document that passes `filter` is listed: 0 when its title holds the search (or there is
    // none), 1 when only its text does.
    static int searchRank(const QString &content, const std::optional<QString> &filter);

    // FilterableListViewDelegate
    void filterableListDeleteItem(zaltview::FilterableListView &view, int index) override;
    void filterableListSelectItem(zaltview::FilterableListView &view, int index) override;
    void filterableListFilterChanged(zaltview::FilterableListView &view, const QString &text) override;
    int filterableListItemsCount() override;
    zaltview::ZaltListView::Item filterableListItem(int index) override;

    // DocstashPresenterDelegate: each change is passed on to the list window's list.
    void entryPlaced(const QString &entryId, const docstash::EntryData &entryData, int index,
                     std::optional<int> previousIndex) override;
    void entryRemoved(const QString &entryId, int index) override;

private:
    std::shared_ptr<docstash::DocstashPresenter> presenter() const;
    // The list of the list window; none without one.
    zaltview::FilterableListView *listView() const;
    // The row at `index` of the list shown; none without a store, a storage controller or such a row.
    std::optional<docstash::DocstashPresenter::Row> rowAt(int index) const;

    QPointer<zaltview::ZaltListWindowController> m_popupListController;
    StorageController *m_storageController = nullptr;
};

} // namespace zaltapp
