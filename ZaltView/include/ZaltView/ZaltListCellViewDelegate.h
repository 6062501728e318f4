#pragma once

#include <QString>

namespace zaltview {

class ZaltListCellView;

// What a row of the document list reports to the list that configured it. Main thread.
class ZaltListCellViewDelegate {
public:
    virtual ~ZaltListCellViewDelegate() = default;

    // The row's title was clicked (at the release of the mouse button).
    virtual void zaltListCellViewClicked(ZaltListCellView &cell, const QString &itemID) = 0;
    // The row's delete button was pressed (at the press of the mouse button).
    virtual void zaltListCellViewDeleteClicked(ZaltListCellView &cell, const QString &itemID) = 0;
    // The pointer entered the row.
    virtual void zaltListCellViewMouseEntered(ZaltListCellView &cell) = 0;
};

} // namespace zaltview
