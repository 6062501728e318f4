#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class ScaleManager;

// A number followed by a scale word ("2 thousand", "5 million kg"): the number times ten to the
// scale's power, keeping the number's other attributes (unit, numeral system). Only the first
// scale word after a number applies ("5 thousand million" is 5000 and a lone "million"). Reads
// the manager on every call. Always returns a new list.
class ScaleEvaluator final : public Evaluator {
public:
    explicit ScaleEvaluator(ScaleManager &scaleManager) : m_scaleManager(scaleManager) {}
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    ScaleManager &scaleManager() const { return m_scaleManager; }

private:
    ScaleManager &m_scaleManager;
    ScaledExpressionMatcher m_matcher;
};

} // namespace zalt
