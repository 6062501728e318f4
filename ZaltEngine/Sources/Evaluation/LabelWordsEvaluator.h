#pragma once

#include "Evaluation/Evaluator.h"
#include "Reading/Labels.h"

namespace zalt {

class FunctionManager;
class UnitConverter;

// Words of a label are text: an operator word, a unit or a function word that reads as prose where
// it stands (reading::isLabelWord()) becomes plain text before any later evaluator gives it a role,
// so that a label never changes a value ("Tea without sugar 2.50", "Size M shirt 25", "Cooking
// time 25 min"). It runs after the brackets, so a bracket's inside is read the same way, and
// before the places, the operators, the units and the function calls. Reads the managers on
// every call; runs on the evaluating thread.
class LabelWordsEvaluator final : public Evaluator {
public:
    // Not owned; both must outlive the evaluator. `language` is the one the line is read in.
    LabelWordsEvaluator(const UnitConverter &units, const FunctionManager &functions,
                        QLocale::Language language);
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    const reading::LabelKnowledge m_knowledge;
};

} // namespace zalt
