#include "Core/CalculatorResult.h"

namespace zalt {

bool CalculatorResult::operator==(const CalculatorResult &other) const
{
    return value == other.value && formattedString.isEqual(other.formattedString) &&
           formattedValue.isEqual(other.formattedValue) &&
           equalDictionaries(dependencies, other.dependencies) && equalDictionaries(updates, other.updates);
}

SharedCalculatorResult::SharedCalculatorResult(CalculatorResult result) : d(new Block(std::move(result)))
{
}

const CalculatorResult &SharedCalculatorResult::empty()
{
    static const CalculatorResult none;
    return none;
}

} // namespace zalt
