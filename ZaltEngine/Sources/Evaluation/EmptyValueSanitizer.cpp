#include "EmptyValueSanitizer.h"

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
    // Without empty pieces every element is a group of its own, which folds into itself.
    if (attributed.size() == elements.count())
        return elements;
    MutableElementList result(elements);
    // Last to first, so that the ranges still to be folded keep their indexes.
    for (qsizetype m = attributed.size() - 1; m >= 0; --m) {
        const qsizetype start = m == 0 ? 0 : attributed[m];
        const qsizetype end = m + 1 < attributed.size() ? attributed[m + 1] : elements.count();
        const ElementRange range{start, end - start};
        Element folded(result.at(attributed[m]).value(), result.attributedText(range));
        result.replace(range, {std::move(folded)});
    }
    return ElementList(result);
}

} // namespace zalt
