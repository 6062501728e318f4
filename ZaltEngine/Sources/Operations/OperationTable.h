#pragma once

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

class OperationCollection;
class UnitConverter;

// The second set-up step: each operator's candidate operations, in the order they are tried.
// Unit arithmetic converts through `converter`; date arithmetic reads `clock`.
void registerOperations(OperationCollection &operations, UnitConverter &converter,
                        const std::shared_ptr<platform::Clock> &clock);

} // namespace zalt
