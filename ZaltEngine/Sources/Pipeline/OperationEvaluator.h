#pragma once

#include "Evaluator.h"

#include <memory>

namespace zalt {

class OperationCalculator;

// Splits a line at its operator elements, evaluates each operand as a sub-line, gives a minus
// without a left operand the highest priority, and reduces the sequence to one element that
// keeps the whole line's text. Leaves a line with fewer than two operands alone.
class OperationEvaluator final : public Evaluator {
public:
    explicit OperationEvaluator(OperationCalculator &operationCalculator)
        : m_operationCalculator(operationCalculator)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    OperationCalculator &m_operationCalculator;
};

} // namespace zalt
