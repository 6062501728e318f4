#include "Evaluation/LabelWordsEvaluator.h"

#include "Functions/FunctionManager.h"
#include "Reading/ReadingRules.h"

namespace zalt {

std::optional<ElementList> LabelWordsEvaluator::evaluate(const ElementList &elements, Context &,
                                                         EvaluationContext &)
{
    const reading::TakesNoNumber takesNoNumber = [this](const QString &function) {
        return m_functions.givesMoment(function) || m_functions.readsLinesAbove(function);
    };
    const auto isLabelWord = [&](const QList<Element> &list, qsizetype at) {
        return !list.at(at).value().isEmpty() && reading::isLabelWord(list, at, m_units, takesNoNumber);
    };
    qsizetype i = elements.count() - 1;
    while (i >= 0 && !isLabelWord(elements.elements(), i))
        --i;
    if (i < 0)
        return std::nullopt;
    // A word that becomes prose may make its neighbour prose ("Total time 2 h": "time" before an
    // amount, then "Total" before a word): the rules are read again until nothing changes.
    MutableElementList result(elements);
    for (bool changed = true; changed;) {
        changed = false;
        for (; i >= 0; --i) {
            if (isLabelWord(result.elements(), i)) {
                result.set(i, reading::proseOf(result.at(i)));
                changed = true;
            }
        }
        i = result.count() - 1;
    }
    return ElementList(result);
}

} // namespace zalt
