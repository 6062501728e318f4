/*
 * Connects the docstash store's presenter to the floating filterable list. reload builds a
 * presenter from passesFilter and searchRank bound to the search, swaps it into the store, and
 * only afterwards registers this controller as its delegate. The list-delegate methods read rows
 * from whichever presenter the store holds at that moment. The presenter-delegate callbacks turn
 * each placement or removal into an insert, move, update or removal on the popup window's list
 * view. entryTitle gives each row its title and also feeds export file naming.
 */
#include "DocumentListController.h"

#include "StorageController.h"

#include "Docstash/Docstash.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListWindowController.h"

#include <algorithm>

namespace zaltapp {

DocumentListController::~DocumentListController()
{
    // The presenter is detached only while it still reports to this controller, so one that has
    // been handed to another delegate is left alone.
    if (const auto current = presenter(); current && current->delegate() == this)
        current->setDelegate(nullptr);
}

void DocumentListController::setPopupListController(zaltview::ZaltListWindowController *controller)
{
    m_popupListController = controller;
}

std::shared_ptr<docstash::DocstashPresenter> DocumentListController::presenter() const
{
    // The presenter is fetched from the store on every call and never cached, so a presenter
    // installed by reload is seen at once.
    docstash::Docstash *store = m_storageController ? m_storageController->docstash() : nullptr;
    return store ? store->presenter() : nullptr;
}

void DocumentListController::reload(const std::optional<QString> &filter)
{
    docstash::Docstash *store = m_storageController ? m_storageController->docstash() : nullptr;
    if (!store)
        return;
    // The old presenter stops reporting here before the new one is installed, so the list gets no
    // changes from a search that has been replaced.
    if (const auto old = store->presenter())
        old->setDelegate(nullptr);
    // The filter is captured by value in both lambdas, so the presenter keeps its search after the
    // caller's optional is gone.
    auto fresh = std::make_shared<docstash::DocstashPresenter>(
        [filter](const QString &content) { return passesFilter(content, filter); },
        [filter](const QString &content) { return searchRank(content, filter); });
    store->setPresenter(fresh);
    // After the store has indexed its entries into it, so that the indexing reports nothing.
    fresh->setDelegate(this);
}

bool DocumentListController::holdsSearch(const QString &text, const QString &filter)
{
    // Both sides are lower-cased: "Rent" is found by "ENT", and the empty search matches every
    // text.
    return filter.isEmpty() || text.toLower().contains(filter.toLower());
}

bool DocumentListController::passesFilter(const QString &content, const std::optional<QString> &filter)
{
    // all_of is true for empty content, so an empty document counts as blank and is never listed,
    // even with no search.
    if (std::all_of(content.begin(), content.end(), [](QChar c) { return c.isSpace(); }))
        return false;
    // The title first: it is short, and it shows the search where the text may not (the marks a
    // title drops, as in "Bob's" found by "bobs").
    return !filter || searchRank(content, filter) == 0 || holdsSearch(content, *filter);
}

int DocumentListController::searchRank(const QString &content, const std::optional<QString> &filter)
{
    // With no search every document ranks 0, so all of them fall into a single group.
    return !filter || holdsSearch(entryTitle(content), *filter) ? 0 : 1;
}

QString DocumentListController::entryTitle(const QString &content)
{
    // Read line by line, and no further than a title shows: a document may be one line of
    // millions of characters.
    const auto isMark = [](QChar c) { return c == u'#' || c == u'"' || c == u'\''; };
    qsizetype start = 0;
    const auto endsLine = [&](qsizetype i) {
        // The size check comes first so that content[i] is never read past the end.
        return i == content.size() || zalt::isLineEnd(content[i].unicode());
    };
    // The <= lets a text ending in a line end try the empty line after it; the loop stops once
    // start passes the size.
    while (start <= content.size()) {
        QString line;
        qsizetype end = start;
        // The cap counts characters kept, not characters scanned, so marks and leading spaces do
        // not use it up.
        for (; !endsLine(end) && line.size() < kTitleLength; ++end) {
            // Leading spaces are skipped while nothing has been kept yet; trailing ones are
            // removed by trimmed() below.
            if (!isMark(content[end]) && !(line.isEmpty() && content[end].isSpace()))
                line += content[end];
        }
        line = line.trimmed();
        if (!line.isEmpty()) {
            // The cap can split a surrogate pair, so a lone high surrogate at the end is dropped.
            // For example, "# \n  'Budget' plan" skips the blank first line and returns "Budget
            // plan".
            if (line.back().isHighSurrogate())
                line.chop(1);
            return line;
        }
        // A line of marks and spaces only: on to the next.
        while (!endsLine(end))
            ++end;
        // Skips the one line-end character and starts the next line.
        start = end + 1;
    }
    return {};
}

std::optional<docstash::DocstashPresenter::Row> DocumentListController::rowAt(int index) const
{
    const auto current = presenter();
    // A storage controller is required too, because the callers act on it with the row's entry id.
    if (!current || !m_storageController)
        return std::nullopt;
    return (*current)[index];
}

void DocumentListController::filterableListDeleteItem(zaltview::FilterableListView &, int index)
{
    // A missing row, for example one the presenter no longer has, makes the delete do nothing.
    const std::optional<docstash::DocstashPresenter::Row> row = rowAt(index);
    if (!row)
        return;
    // The row leaves with the document (the presenter reports it); a deletion the store refused
    // leaves both where they are.
    m_storageController->deleteEntry(row->entryId);
}

void DocumentListController::filterableListSelectItem(zaltview::FilterableListView &view, int index)
{
    const std::optional<docstash::DocstashPresenter::Row> row = rowAt(index);
    if (!row)
        return;
    // The list selects the row before the document opens, and the popup closes only after opening.
    view.setSelectedID(row->entryId);
    m_storageController->open(row->entryId);
    if (m_popupListController)
        m_popupListController->close();
}

void DocumentListController::filterableListFilterChanged(zaltview::FilterableListView &view,
                                                         const QString &text)
{
    // A new presenter is installed, so the whole list is reloaded at once rather than row by row.
    reload(text);
    view.reloadData();
}

int DocumentListController::filterableListItemsCount()
{
    const auto current = presenter();
    // Zero under the same conditions in which rowAt gives no row, so the count and the rows agree.
    return current && m_storageController ? current->entriesCount() : 0;
}

zaltview::ZaltListView::Item DocumentListController::filterableListItem(int index)
{
    const auto current = presenter();
    // Unlike rowAt, a row is read here without a storage controller, since giving a title does not
    // act on the store.
    const std::optional<docstash::DocstashPresenter::Row> row = current ? (*current)[index] : std::nullopt;
    if (!row)
        return {};
    // The title is computed again on every request from the row's current content.
    return {row->entryId, entryTitle(row->entryData.content)};
}

zaltview::FilterableListView *DocumentListController::listView() const
{
    return m_popupListController ? m_popupListController->filterableListView() : nullptr;
}

void DocumentListController::entryPlaced(const QString &, const docstash::EntryData &, int index,
                                         std::optional<int> previousIndex)
{
    zaltview::FilterableListView *view = listView();
    if (!view)
        return;
    // No previous index means the entry is new to this presenter and is inserted at its place.
    if (!previousIndex) {
        view->insertItemAt(index, true);
        return;
    }
    // The row is moved only when its place changed, but it is updated either way.
    if (*previousIndex != index)
        view->moveItem(*previousIndex, index);
    // Its title may have changed with its text.
    view->updateItemAt(index);
}

void DocumentListController::entryRemoved(const QString &, int index)
{
    if (zaltview::FilterableListView *view = listView())
        view->removeItemAt(index);
}

} // namespace zaltapp
