/*
 * Multiplies the value after a leading scale word by that scale, and turns scale words that read
 * as prose into plain text. It walks the elements backwards, asks the reading helpers how each
 * scale word reads, and collapses a word with its value into one element whose decimal is scaled.
 */
#include "Evaluation/LeadingScaleEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/ScaleManager.h"
#include "Reading/Labels.h"
#include "Reading/Numbers.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> LeadingScaleEvaluator::evaluate(const ElementList &elements, Context &,
                                                           EvaluationContext &)
{
    const auto scaleOf = [this](const Element &element) -> const Scale * {
        const QString *id = element.value().string(keys::scale);
        return id ? m_scaleManager.scale(*id) : nullptr;
    };
    // When no element holds a scale the manager knows, nullopt is returned instead of a copy.
    if (std::none_of(elements.begin(), elements.end(), scaleOf))
        return std::nullopt;
    MutableElementList result(elements);
    // From the last to the first, so that "double twice 5" doubles the 10.
    for (qsizetype i = result.count() - 1; i >= 0; --i) {
        const Scale *scale = scaleOf(result.at(i));
        if (!scale)
            continue;
        // A scale written after its number is left here only where no number took it.
        if (scale->placement() == Scale::Placement::AfterNumber) {
            if (reading::scaleWordIsProse(result.elements(), i))
                result.set(i, reading::proseOf(result.at(i)));
            continue;
        }
        const reading::LeadingScale reading = reading::leadingScaleReading(result.elements(), i);
        if (reading.reading == reading::LeadingScale::Prose) {
            result.set(i, reading::proseOf(result.at(i)));
        } else if (reading.reading == reading::LeadingScale::Sizes) {
            const Value &value = result.at(reading.value).value();
            // The range runs from the scale word through its value: a word at 0 and its value at 2
            // gives length 3.
            collapseMatch(result, ElementRange{i, reading.value + 1 - i},
                          value.with(IsEquatable(scale->scaled(*value.decimal())), keys::decimal));
        }
    }
    return ElementList(result);
}

} // namespace zalt
