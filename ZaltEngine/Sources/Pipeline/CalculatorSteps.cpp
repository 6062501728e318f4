// Set-up steps and components whose parts are still being built. Each moves to the file of
// its own part as that part lands; this file then disappears.
#include "Calculator.h"

namespace zalt {

void Calculator::startGeoNameBatch() {}
void Calculator::resolveGeoNames(Context &) {}

} // namespace zalt
