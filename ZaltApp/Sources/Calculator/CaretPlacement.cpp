/*
 * Finds where the caret lands after a whole-text replacement by measuring how long a prefix and
 * suffix the old and new texts share.
 */
#include "CaretPlacement.h"

#include <algorithm>

namespace zaltapp {

qsizetype caretAfterReplacement(const QString &before, const QString &after, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, before.size());
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix: with "aa" replaced by "aaa", prefix is 2 and the
    // suffix stays 0.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;

    qsizetype placed = 0;
    if (caret <= prefix)
        placed = caret;
    else if (caret >= before.size() - suffix)
        placed = after.size() - (before.size() - caret);
    else
        placed = after.size() - suffix;
    // Step past a low surrogate so the caret never splits a pair.
    if (placed > 0 && placed < after.size() && after[placed - 1].isHighSurrogate() &&
        after[placed].isLowSurrogate())
        ++placed;
    return placed;
}

} // namespace zaltapp
