#pragma once

#include "Evaluation/Evaluator.h"

#include <memory>

namespace zalt {

class FunctionManager;
class OperationCalculator;

// Splits a line at its operator elements, evaluates each operand as a sub-line, gives a minus
// without a left operand the highest priority, and reduces the sequence to one element that
// keeps the whole line's text; the reduction is told how each operand was written (its typed
// pieces), which its value alone does not say. Leaves a line with fewer than two operands alone.
//
// A minus right before an argument that a function of a fixed argument count still needs is no
// operator but that argument's sign ("abs -2.5", "root 3 -27"); "sqrt 16 - 2" and "sum - 5"
// subtract. Without a function manager every minus is an operator.
class OperationEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    explicit OperationEvaluator(OperationCalculator &operationCalculator,
                                const FunctionManager *functionManager = nullptr)
        : m_operationCalculator(operationCalculator), m_functionManager(functionManager)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // `elements` with each sign of an argument joined to its operand; empty when there is none.
    std::optional<ElementList> signedArguments(const ElementList &elements) const;

    OperationCalculator &m_operationCalculator;
    const FunctionManager *m_functionManager;
};

} // namespace zalt
