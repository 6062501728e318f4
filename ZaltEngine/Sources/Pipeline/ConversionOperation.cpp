#include "ConversionOperation.h"

#include "UnitConverter.h"

namespace zalt {

std::optional<Value> ConversionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    if (const QString *unit = rhs.unit()) {
        std::optional<Value> converted = m_unitConverter.convert(lhs, *unit, context);
        if (converted || lhs.unit())
            return converted;
    }
    return lhs.merging(rhs);
}

} // namespace zalt
