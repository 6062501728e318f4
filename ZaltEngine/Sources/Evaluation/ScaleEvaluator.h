#pragma once

#include "Evaluation/Evaluator.h"

#include <memory>

namespace zalt {

class ScaleManager;

// A number followed by the scale words written after their number ("2 thousand", "5 million kg",
// "2 dozen"): the number times each scale in turn, so that "2 hundred thousand" is 200,000 and
// "5 thousand million" 5 × 10^9; the number keeps its other attributes (unit, numeral system).
// White space may stand between them, no word ("12.5 size thousand" is apart from its number:
// reading::sizesNumber()). A scale word written before its number ("double") is left
// to LeadingScaleEvaluator, and one with no number before it stays, which gives its line nothing
// (reading::valueOf()). Reads the manager on every call. Always returns a new list.
class ScaleEvaluator final : public Evaluator {
public:
    explicit ScaleEvaluator(ScaleManager &scaleManager) : m_scaleManager(scaleManager) {}
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    ScaleManager &scaleManager() const { return m_scaleManager; }

private:
    ScaleManager &m_scaleManager;
};

} // namespace zalt
