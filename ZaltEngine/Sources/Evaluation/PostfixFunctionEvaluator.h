#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

class FunctionManager;
class OperationCalculator;

// A value followed by a sign that stands for a function of it, which binds before every
// operator, so "2 ^ 3!" is 2 ^ 6 and "-3!" is -6:
// - "!" right after the value ("5!", "(2 + 1)!") is the factorial, computed by the function
//   table. A run of two or more ("5!!") is no such function and gives Refusal::NoSuchSign: the
//   line shows nothing rather than the number without its signs.
// - A power ("²", "⁻³", "squared", "cubed"; "^" and keys::power), with only white space before it
//   (reading::valueBeforePower()), raises the value as "^" does: "2²" is 4, "(3 m)²" 9 m², "2^3²"
//   2^9, "-2²" -4.
// Signs apply left to right ("3!²" is 36). A sign after anything else is left as it is; a power
// left so gives its line nothing (reading::valueOf()). Reads the manager on every call; runs on
// the evaluating thread.
class PostfixFunctionEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    PostfixFunctionEvaluator(FunctionManager &functionManager, OperationCalculator &operationCalculator)
        : m_functionManager(functionManager), m_operationCalculator(operationCalculator)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    FunctionManager &m_functionManager;
    OperationCalculator &m_operationCalculator;
};

} // namespace zalt
