#pragma once

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

class FunctionManager;
class Localizer;
class OperationCalculator;
class UnitConverter;

// The seventh set-up step: the built-in functions in their fixed order (when two share a phrase
// through translated variants, the later one takes it), phrases from the tables "Operations" and
// "Dates". The aggregates combine values through `operations`, the trigonometric functions
// convert angles through `angles`, the date functions read `clock`.
void registerFunctions(FunctionManager &functions, const Localizer &strings, OperationCalculator &operations,
                       UnitConverter &angles, const std::shared_ptr<platform::Clock> &clock);

} // namespace zalt
