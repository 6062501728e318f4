#include "Evaluation/LeadingScaleEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/ScaleManager.h"
#include "Reading/ReadingRules.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> LeadingScaleEvaluator::evaluate(const ElementList &elements, Context &,
                                                           EvaluationContext &)
{
    // The scale written before its number that `element` names; nullptr for anything else.
    const auto leadingScale = [this](const Element &element) -> const Scale * {
        const QString *id = element.value().string(keys::scale);
        const Scale *scale = id ? m_scaleManager.scale(*id) : nullptr;
        return scale && scale->placement() == Scale::Placement::BeforeNumber ? scale : nullptr;
    };
    if (std::none_of(elements.begin(), elements.end(), leadingScale))
        return std::nullopt;
    MutableElementList result(elements);
    // From the last to the first, so that "double twice 5" doubles the 10.
    for (qsizetype i = result.count() - 1; i >= 0; --i) {
        const Scale *scale = leadingScale(result.at(i));
        if (!scale)
            continue;
        const reading::LeadingScale reading = reading::leadingScaleReading(result.elements(), i);
        if (reading.reading == reading::LeadingScale::Prose) {
            result.set(i, Element(Value(), AttributedText(result.at(i).attributedText().compoundString(),
                                                          std::nullopt)));
        } else if (reading.reading == reading::LeadingScale::Sizes) {
            const Value &value = result.at(reading.value).value();
            collapseMatch(result, ElementRange{i, reading.value + 1 - i},
                          value.with(IsEquatable(scale->scaled(*value.decimal())), keys::decimal));
        }
    }
    return ElementList(result);
}

} // namespace zalt
