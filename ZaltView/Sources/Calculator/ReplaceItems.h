// Per-row lists following an edit: items replaced in place, and which rows keep their results.
#pragma once

#include <QtGlobal>

#include <algorithm>

namespace zaltview {

// Items [first, first + removed) of `items` give way to `inserted` copies of `value`. Overwritten in
// place where the counts meet, so that typing within a line moves none of the items after it.
template <typename Items, typename Value>
void replaceItems(Items &items, qsizetype first, qsizetype removed, qsizetype inserted, const Value &value)
{
    const qsizetype overwritten = std::min(removed, inserted);
    const auto from = items.begin() + first;
    std::fill(from, from + overwritten, value);
    if (removed > overwritten)
        items.erase(from + overwritten, from + removed);
    else if (inserted > overwritten)
        items.insert(from + overwritten, size_t(inserted - overwritten), value);
}

// Of the rows a change reached (`removed` gave way to `inserted`), how many keep their results until
// new ones come: a row changed within keeps its own; whole lines put in place of whole lines keep
// none, since the results beside them would be those of other lines.
inline qsizetype rowsKeepingResults(qsizetype removed, qsizetype inserted, bool wholeLines)
{
    return wholeLines ? 0 : std::min(removed, inserted);
}

} // namespace zaltview
