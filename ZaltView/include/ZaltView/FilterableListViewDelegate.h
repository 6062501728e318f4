#pragma once

#include "ZaltView/ZaltListView.h"

#include <QString>

namespace zaltview {

class FilterableListView;

// The owner of the document list's rows (the application, over its document store). The view keeps
// no copy of the rows and does no filtering: the delegate applies the search text to its own entries
// and then reloads the view. Row indexes are the delegate's current (possibly filtered) rows, counted
// from 0; `filterableListItem` is asked only for indexes below the count it last gave.
// Main thread; every call is synchronous.
class FilterableListViewDelegate {
public:
    virtual ~FilterableListViewDelegate() = default;

    // A row's delete button was pressed. Delete the document, then `removeItemAt` (or reload).
    virtual void filterableListDeleteItem(FilterableListView &view, int index) = 0;
    // A row's title was clicked, or Return picked it.
    virtual void filterableListSelectItem(FilterableListView &view, int index) = 0;
    // The user edited or cleared the search text; `text` is the whole text.
    virtual void filterableListFilterChanged(FilterableListView &view, const QString &text) = 0;
    virtual int filterableListItemsCount() = 0;
    virtual ZaltListView::Item filterableListItem(int index) = 0;
};

} // namespace zaltview
