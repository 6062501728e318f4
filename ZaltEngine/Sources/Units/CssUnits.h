#pragma once

namespace zalt {

class Context;
class UnitRegistrar;

// The twelfth set-up step: the CSS units. Pixels convert through the pixel density, the global
// variable "ppi" (96), and ems through the size "em" (16 pixels), which is hidden from the
// variables extractor so that the word "em" is left to the unit.
void registerCssUnits(UnitRegistrar &units, Context &global);

} // namespace zalt
