#pragma once

#include "ZaltView/ZaltListView.h"

namespace zaltview {

// The owner of a `ZaltListView`'s rows. Rows are counted from 0 in the delegate's own order. The list
// asks `itemAt` only for indexes below the count the delegate last gave it. Main thread; every call is
// synchronous.
class ZaltListViewDelegate {
public:
    virtual ~ZaltListViewDelegate() = default;

    // A row's delete button was pressed. The list does not remove the row itself.
    virtual void zaltListViewItemDeleted(ZaltListView &list, int index) = 0;
    // A row's title was clicked (or Return picked the row), also when it is the selected row already.
    virtual void zaltListViewItemSelected(ZaltListView &list, int index) = 0;
    virtual int itemsCount() = 0;
    virtual ZaltListView::Item itemAt(int index) = 0;
};

} // namespace zaltview
