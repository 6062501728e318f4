#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

// Evaluates every outermost bracket group as a sub-line and puts its result in place of the
// group, keeping the bracket pieces in the text. Brackets that do not pair, or nest too deep,
// turn the whole line into their refusal (reading::bracketRefusal()); a bracket of values side
// by side becomes the refusal of reading::holdsValuesSideBySide().
class ParenthesesEvaluator final : public Evaluator {
public:
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;
};

} // namespace zalt
