#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

class ScaleManager;

// A scale word written before its number ("double 50", "twice 30", "triple 5 kg"): the value
// right after it, with only white space between, times the scale, keeping the value's other
// attributes. It runs after the units, runs of quantities and function calls are read, so it
// takes the whole amount: "double $50" is $100, "double 5 feet 3 inches" 126 in. Before a word
// the scale word is prose and becomes plain text ("Double room 120"); anywhere else it stays, and
// its line gives nothing (reading::leadingScaleReading(), reading::valueOf()). A scale written
// after its number that no number took is prose on the same terms where no value stands before it
// ("Dozen eggs 4.50"; reading::scaleWordIsProse()). Reads the manager on every call.
class LeadingScaleEvaluator final : public Evaluator {
public:
    // Not owned; must outlive the evaluator.
    explicit LeadingScaleEvaluator(const ScaleManager &scaleManager) : m_scaleManager(scaleManager) {}
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    const ScaleManager &m_scaleManager;
};

} // namespace zalt
