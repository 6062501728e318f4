#include "ZaltEngine/CalculatorResult.h"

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

void SharedCalculatorResult::release() noexcept
{
    if (d && d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete d;
    d = nullptr;
}

} // namespace zalt
