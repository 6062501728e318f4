#pragma once

#include "Operations/Operation.h"

#include <memory>

namespace zalt {

class UnitConverter;

// "in": the left value converted into the right value's unit (NaN for incompatible units; a
// value without unit simply takes it). A value with a unit that has no conversion path (no rate
// for a currency, a unit without a base) gives nothing: showing it relabelled would be a wrong
// number. Without a unit on the right, the left value merged with the right one, so a
// numeral-system word asks for that display. A date after the word ends a span
// (reading::namesSpanEnd()): the two values stand side by side; a number after it makes a range
// or a ratio (reading::namesRangeOrRatio()), which converts nothing.
class ConversionOperation final : public Operation {
public:
    explicit ConversionOperation(UnitConverter &unitConverter) : m_unitConverter(unitConverter) {}
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

} // namespace zalt
