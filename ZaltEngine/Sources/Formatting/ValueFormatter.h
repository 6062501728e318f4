#pragma once

#include "ZaltEngine/Context.h"

#include <optional>

namespace zalt {

// Makes the display strings of a value; empty when this formatter does not apply. Records
// in the context the keys it reads (such as "precision"), so that their change recalculates
// the line.
class ValueFormatter {
public:
    virtual ~ValueFormatter() = default;
    virtual std::optional<FormattedValue> format(const Value &value, Context &context) = 0;
};

} // namespace zalt
