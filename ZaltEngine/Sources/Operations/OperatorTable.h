#pragma once

namespace zalt {

class Localizer;
class OperatorCollection;

// The first set-up step: the operators in their fixed order, each with its identifier, its word
// phrases (tables "Operations" and "Percent"), its symbols and its priority.
void registerOperators(OperatorCollection &operators, const Localizer &strings);

} // namespace zalt
