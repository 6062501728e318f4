#include "Evaluation/ScaleEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/ScaleManager.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>
#include <limits>

namespace zalt {

std::optional<ElementList> ScaleEvaluator::evaluate(const ElementList &elements, Context &,
                                                    EvaluationContext &)
{
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &e) { return e.value().hasAttribute(keys::scale); }))
        return elements;
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<ElementRange> valueRange = match->firstRange(QStringLiteral("value"));
        const std::optional<ElementRange> scaleRange = match->firstRange(QStringLiteral("scale"));
        if (!valueRange || !scaleRange)
            continue;
        const Value &number = result.at(valueRange->location).value();
        const QString *scaleId = result.at(scaleRange->location).value().string(keys::scale);
        const Scale *scale = scaleId ? m_scaleManager.scale(*scaleId) : nullptr;
        const Decimal *decimal = number.decimal();
        // The pattern only asks for the attribute; a number is needed to scale it, and a
        // scale's power must fit the exponent the decimal type takes.
        if (!scale || !decimal || scale->ratio() < std::numeric_limits<std::int16_t>::min() ||
            scale->ratio() > std::numeric_limits<std::int16_t>::max())
            continue;
        const Decimal scaled = Decimal::multiplyByPowerOf10(
            *decimal, static_cast<std::int16_t>(scale->ratio()), platform::RoundingBehavior::engine());
        collapseMatch(result, match->range(), number.with(IsEquatable(scaled), keys::decimal));
    }
    return ElementList(result);
}

} // namespace zalt
