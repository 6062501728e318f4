#pragma once

#include "ZaltEngine/Context.h"

#include <optional>

namespace zalt {

// One meaning of an operator for a pair of operands; empty when it does not apply, so the
// next candidate of the operator is tried. Stateless; runs on the evaluating thread.
class Operation {
public:
    virtual ~Operation() = default;
    virtual std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) = 0;
};

} // namespace zalt
