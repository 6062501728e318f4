#pragma once

#include "Operation.h"

#include <memory>

namespace zalt {

class UnitConverter;

// "in": the left value converted into the right value's unit when a conversion path exists
// (NaN for incompatible units); otherwise the left value merged with the right one, so a
// numeral-system word asks for that display.
class ConversionOperation final : public Operation {
public:
    explicit ConversionOperation(UnitConverter &unitConverter)
        : m_unitConverter(unitConverter)
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    UnitConverter &m_unitConverter;
};

} // namespace zalt
