#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

class FunctionManager;

// A value followed right away by a sign that stands for a function of it ("5!", "(2 + 1)!": the
// factorial): the pair becomes the function's result, computed by the function table, so the
// sign binds before every operator ("2 ^ 3!" is 2 ^ 6, "-3!" is -6). A run of two or more signs
// ("5!!") is no such function and gives Refusal::NoSuchSign: the line shows nothing rather than
// the number without its signs. A sign after anything else is left as it is. Reads the manager on
// every call; runs on the evaluating thread.
class PostfixFunctionEvaluator final : public Evaluator {
public:
    explicit PostfixFunctionEvaluator(FunctionManager &functionManager) : m_functionManager(functionManager)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    FunctionManager &m_functionManager;
};

} // namespace zalt
