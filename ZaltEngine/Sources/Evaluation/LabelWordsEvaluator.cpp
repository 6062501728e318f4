#include "Evaluation/LabelWordsEvaluator.h"

#include "Functions/FunctionManager.h"
#include "Functions/ScalesAndConstants.h"
#include "Reading/Refusal.h"

namespace zalt {

LabelWordsEvaluator::LabelWordsEvaluator(const UnitConverter &units, const FunctionManager &functions,
                                         QLocale::Language language)
    : m_knowledge{units,
                  [&functions](const QString &function) {
                      return functions.givesMoment(function) || functions.readsLinesAbove(function);
                  },
                  [](QStringView name) { return isConstantName(name); }, language}
{
}

std::optional<ElementList> LabelWordsEvaluator::evaluate(const ElementList &elements, Context &,
                                                         EvaluationContext &)
{
    const auto isLabelWord = [&](const QList<Element> &list, qsizetype at) {
        return !list.at(at).value().isEmpty() && reading::isLabelWord(list, at, m_knowledge);
    };
    // A unit's abbreviation that reads as another unit in this language gives nothing.
    for (const Element &element : elements) {
        if (!element.value().isEmpty() &&
            reading::symbolWordReading(element, m_knowledge.language) == reading::SymbolWord::UnknownUnit)
            return ElementList(
                {Element(refused(Refusal::UnknownUnit, {element.attributedText().compoundString().trimmed()}),
                         elements.attributedText())});
    }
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
