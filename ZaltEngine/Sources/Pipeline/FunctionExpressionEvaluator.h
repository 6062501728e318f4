#pragma once

#include "Evaluator.h"
#include "PatternTrees.h"

#include <memory>

namespace zalt {

class FunctionManager;

// A function word with the numbers that follow it ("sqrt 16", "log 2 8", "sum"): the function's
// result in place of the word and its arguments, which it takes in line order and with their
// units. A call that gives no result (unknown identifier, arguments the function does not take)
// stays as written. Calls are not nested in one pass: in "sqrt sqrt 16" only the inner one is
// made. Reads the manager on every call. Always returns a new list.
class FunctionExpressionEvaluator final : public Evaluator {
public:
    explicit FunctionExpressionEvaluator(FunctionManager &functionManager)
        : m_functionManager(functionManager)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    FunctionManager &functionManager() const { return m_functionManager; }

private:
    FunctionManager &m_functionManager;
    FunctionExpressionMatcher m_functionExpressionMatcher;
};

} // namespace zalt
