#pragma once

#include "Evaluator.h"

#include <memory>

namespace zalt {

class OperationCalculator;

// Splits a line at its operator elements, evaluates each operand as a sub-line, gives a minus
// without a left operand the highest priority, and reduces the sequence to one element that
// keeps the whole line's text; the reduction is told how each operand was written (its typed
// pieces), which its value alone does not say. Leaves a line with fewer than two operands alone.
class OperationEvaluator final : public Evaluator {
public:
    explicit OperationEvaluator(std::shared_ptr<OperationCalculator> operationCalculator)
        : m_operationCalculator(std::move(operationCalculator))
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    std::shared_ptr<OperationCalculator> m_operationCalculator;
};

} // namespace zalt
