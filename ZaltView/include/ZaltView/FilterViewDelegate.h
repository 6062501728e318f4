#pragma once

#include <QString>

namespace zaltview {

class FilterView;

// Told of every change of a `FilterView`'s search text made by the user (typing, deleting, pasting,
// the clear button), never of the owner's own changes. Main thread, synchronous.
class FilterViewDelegate {
public:
    virtual ~FilterViewDelegate() = default;

    // `text` is the field's whole text, untrimmed.
    virtual void filterViewTextChanged(FilterView &view, const QString &text) = 0;
};

} // namespace zaltview
