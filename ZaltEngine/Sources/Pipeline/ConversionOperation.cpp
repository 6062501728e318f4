#include "ConversionOperation.h"

#include "UnitConverter.h"

namespace zalt {

std::optional<Value> ConversionOperation::calculate(const Value &lhs, const Value &rhs, Context &context)
{
    if (const QString *unit = rhs.unit()) {
        if (std::optional<Value> converted = m_unitConverter.convert(lhs, *unit, context))
            return converted;
    }
    return lhs.merging(rhs);
}

} // namespace zalt
