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

} // namespace zaltview
