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
    explicit ConversionOperation(std::shared_ptr<UnitConverter> unitConverter)
        : m_unitConverter(std::move(unitConverter))
    {
    }
    std::optional<Value> calculate(const Value &lhs, const Value &rhs, Context &context) override;

private:
    std::shared_ptr<UnitConverter> m_unitConverter;
};

} // namespace zalt
