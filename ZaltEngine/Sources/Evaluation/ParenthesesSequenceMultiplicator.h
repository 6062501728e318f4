#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class OperationCalculator;

// Implicit multiplication of a value by the bracketed values that follow it: "2 (3)" and
// "(2)(3)" give 6, "2 (3) (4)" gives 24. Each run becomes one element holding the product with
// the text of the whole run; a run whose product cannot be formed, or with a bracket that holds
// a word nothing read ("1200 (incl. 50 water)"), stays as it was. Always returns a new list.
class ParenthesesSequenceMultiplicator final : public Evaluator {
public:
    explicit ParenthesesSequenceMultiplicator(OperationCalculator &operationCalculator)
        : m_operationCalculator(operationCalculator)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    OperationCalculator &m_operationCalculator;
    ValueWithParenthesesSequenceMatcher m_matcher;
};

} // namespace zalt
