#pragma once

#include "ZaltEngine/QuickTypeEngine.h"

#include <memory>

namespace zalt {

// A new engine with the default hints: the currency codes (weight 0), "USD" and "EUR" (10),
// the conversion word "in" (20), and the names of the built-in functions and "GMT" (0).
std::shared_ptr<QuickTypeEngine> defaultQuickTypeEngine();

} // namespace zalt
