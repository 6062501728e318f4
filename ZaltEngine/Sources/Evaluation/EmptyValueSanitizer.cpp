#include "Evaluation/EmptyValueSanitizer.h"

#include <QVarLengthArray>

namespace zalt {

// The folding is what the surround pattern finds searched left to right: at each start the
// longest match takes the empty pieces there, the next attributed element and every empty
// piece up to the attributed element after it. So each attributed element gets the empty
// pieces after it, the first also those before it, and the groups are cut here directly
// instead of by a search of the pattern.
std::optional<ElementList> EmptyValueSanitizer::evaluate(const ElementList &elements, Context &,
                                                         EvaluationContext &)
{
    QVarLengthArray<qsizetype, 16> attributed;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        if (!elements[i].value().isEmpty())
            attributed.append(i);
    }
    // Without empty pieces every element is a group of its own, which folds into itself; without
    // attributed ones there is nothing to fold into.
    if (attributed.size() == elements.count() || attributed.isEmpty())
        return elements;
    QList<Element> folded;
    folded.reserve(attributed.size());
    for (qsizetype m = 0; m < attributed.size(); ++m) {
        const qsizetype start = m == 0 ? 0 : attributed[m];
        const qsizetype end = m + 1 < attributed.size() ? attributed[m + 1] : elements.count();
        folded.append(Element(elements[attributed[m]].value(),
                              elements.attributedText(ElementRange{start, end - start})));
    }
    return ElementList(std::move(folded));
}

} // namespace zalt
