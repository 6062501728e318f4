#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

// Evaluates every outermost bracket group as a sub-line and puts its result in place of the
// group, keeping the bracket pieces in the text. Unbalanced brackets turn the whole line into
// an error value.
class ParenthesesEvaluator final : public Evaluator {
public:
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;
};

} // namespace zalt
