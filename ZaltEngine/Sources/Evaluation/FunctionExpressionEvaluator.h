#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class DecimalParser;
class FunctionManager;

// A function word with the numbers that follow it ("sqrt 16", "log 2 8", "sum"): the function's
// result in place of the word and its arguments, which it takes in line order and with their
// units. A call that gives no result (unknown identifier, arguments the function does not take)
// stays as written. A function given more numbers than it reads (reading::takesTooManyNumbers())
// gives that refusal in place of the call, a result that is not a number gives
// Refusal::NoResult, and one without any attribute (a script function's "no number")
// Refusal::FunctionWithoutResult. Calls are not nested in one pass: in
// "sqrt sqrt 16" only the inner one is made. Reads the manager on every call. Always returns a
// new list.
//
// White space joins digit groups into one number ("1 000 000"), but never across a function's
// arguments: when a function of a fixed argument count finds fewer numbers than it reads, the
// first groups of a grouped number become arguments of their own, one by one, until it has
// them all ("root 3 125" is the cube root of 125, "root 3 125 000" that of 125 000). Needs the
// decimal parser for that; without one, numbers stay as written.
class FunctionExpressionEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    explicit FunctionExpressionEvaluator(FunctionManager &functionManager,
                                         const DecimalParser *decimalParser = nullptr)
        : m_functionManager(functionManager), m_decimalParser(decimalParser)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    FunctionManager &functionManager() const { return m_functionManager; }

private:
    // `arguments`, with the first digit group of a grouped number split off as long as the
    // function reads more arguments than there are. `elements` are the arguments' elements.
    QList<Value> apartArguments(QList<Value> arguments, const QList<Element> &elements, int count) const;

    FunctionManager &m_functionManager;
    const DecimalParser *m_decimalParser;
    FunctionExpressionMatcher m_functionExpressionMatcher;
};

} // namespace zalt
