#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class OperationCalculator;

// Assignments: "price = 12", "my total = 3", "total += 3". The leftmost match of the assignment
// pattern is used: the stretch after the sign is evaluated as a sub-line (from this evaluator
// on, so "a = b = 3" assigns both), and its value is stored in the line's context under the
// name: the text of the name parts trimmed and lower-cased, inner spaces kept. A compound
// assignment combines the variable's current value (an empty value when it has none) with the
// expression's through the operator, and records the line's dependency on the variable.
//
// A name that is empty or starts with a digit ("= 5", "2a = 5", "1 + 2 = 4") stores nothing;
// the line then shows the expression's value. The name pieces are retyped "var". Whenever the
// line holds a match it becomes one element with the value (empty when none) and the whole
// line's text; otherwise it is left alone. A refusal is no value to keep: an expression or a
// compound operation that gives one ("a = 3 5", values side by side) assigns nothing, and the
// line shows the refusal. A line of more than 64 assignment signs assigns nothing and is refused.
class AssignmentEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    AssignmentEvaluator(OperationCalculator &operationCalculator, const reading::ReadingWords &words)
        : m_operationCalculator(operationCalculator), m_matcher(words)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    OperationCalculator &operationCalculator() const { return m_operationCalculator; }

private:
    OperationCalculator &m_operationCalculator;
    AssignmentSequenceMatcher m_matcher;
};

} // namespace zalt
