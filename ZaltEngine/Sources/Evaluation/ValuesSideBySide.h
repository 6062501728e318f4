#pragma once

#include "ZaltEngine/ElementList.h"

namespace zalt {

// Whether a value stands for an amount or a moment: a number (with or without a unit) or a date,
// or an error where a reading of one failed. Units, scales, operators, functions and zones alone
// do not.
inline bool carriesValue(const Value &value)
{
    return !value.isEmpty() &&
           (value.decimal() || value.hasAttribute(keys::date) || value.hasAttribute(keys::error));
}

// Whether an evaluated line (or an operand, or the inside of a bracket) still holds two values
// or more that nothing joined: no operator, unit, date, function or label made them one
// ("Room 12 $80", "3 5", "March 5 3 days"). Which one the writer meant cannot be told, so such
// a stretch has no value rather than the first one's.
inline bool holdsValuesSideBySide(const ElementList &elements)
{
    bool seen = false;
    for (const Element &element : elements) {
        if (!carriesValue(element.value()))
            continue;
        if (seen)
            return true;
        seen = true;
    }
    return false;
}

} // namespace zalt
