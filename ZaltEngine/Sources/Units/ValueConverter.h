#pragma once

#include "ZaltEngine/Context.h"

#include <optional>

namespace zalt {

// Converts a value from one fixed unit to another; empty when it does not apply (the value is
// not in the unit it accepts). Reads the context only where its factor lives there.
class ValueConverter {
public:
    virtual ~ValueConverter() = default;
    virtual std::optional<Value> convert(const Value &value, Context &context) = 0;
};

} // namespace zalt
