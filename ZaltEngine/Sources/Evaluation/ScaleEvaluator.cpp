/*
 * Folds each number and the run of after-number scale words following it into one element whose
 * decimal is the number scaled by each word in turn. A line with no scale is returned at once.
 * Otherwise a copy is scanned left to right and each run is collapsed in place.
 */
#include "Evaluation/ScaleEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/ScaleManager.h"
#include "Reading/Numbers.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> ScaleEvaluator::evaluate(const ElementList &elements, Context &,
                                                    EvaluationContext &)
{
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &e) { return e.value().hasAttribute(keys::scale); }))
        return elements;
    MutableElementList result(elements);
    // The scale written after its number that `element` names; nullptr for anything else.
    const auto scaleAfterNumber = [this](const Element &element) -> const Scale * {
        const QString *id = element.value().string(keys::scale);
        const Scale *scale = id ? m_scaleManager.scale(*id) : nullptr;
        // A before-number scale yields nullptr here, so it ends the run.
        return scale && scale->placement() == Scale::Placement::AfterNumber ? scale : nullptr;
    };
    // Each scale right after the number or scale before it ("2 hundred thousand").
    const auto after = [&result](qsizetype at) { return reading::nextNonBlank(result.elements(), at); };
    for (qsizetype i = 0; i < result.count(); ++i) {
        const Decimal *decimal = result.at(i).value().decimal();
        if (!decimal)
            continue;
        Decimal scaled = *decimal;
        qsizetype end = i + 1;
        // Each step skips blanks after the run so far; the run ends at the first element that is
        // not such a scale, or at the end of the list.
        for (qsizetype next = after(end); next < result.count(); next = after(end)) {
            const Scale *scale = scaleAfterNumber(result.at(next));
            if (!scale)
                break;
            // For "2 hundred thousand", 2 becomes 200 and then 200,000.
            scaled = scale->scaled(scaled);
            end = next + 1;
        }
        // A number with no scale after it is left alone. with() keeps the number's other
        // attributes, and the loop goes on from the element after the merged one.
        if (end > i + 1)
            collapseMatch(result, ElementRange{i, end - i},
                          result.at(i).value().with(IsEquatable(scaled), keys::decimal));
    }
    return ElementList(result);
}

} // namespace zalt
