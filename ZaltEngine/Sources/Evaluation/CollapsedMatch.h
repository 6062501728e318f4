#pragma once

#include "ZaltEngine/ElementList.h"

namespace zalt {

// Replaces the elements of `range` in `list` by one element holding `value`, whose text is the
// typed text of the whole stretch (so that its pieces keep their colours). Evaluators that
// rewrite several matches of one search collapse them from the last to the first, so that the
// ranges still to come keep their indexes.
inline void collapseMatch(MutableElementList &list, ElementRange range, Value value)
{
    Element collapsed(std::move(value), list.attributedText(range));
    list.replace(range, {std::move(collapsed)});
}

} // namespace zalt
