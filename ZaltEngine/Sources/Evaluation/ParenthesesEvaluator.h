#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

// Evaluates every outermost bracket group as a sub-line and puts its result in place of the
// group, keeping the bracket pieces in the text. Brackets that do not pair, or nest too deep,
// turn the whole line into their refusal (reading::bracketRefusal()). A bracket's inside is read
// as a line's (reading::valueOf()): one that is refused (values side by side, a refusal within)
// becomes that refusal, unless it holds the arguments of a function named before it.
class ParenthesesEvaluator final : public Evaluator {
public:
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;
};

} // namespace zalt
