#include "EmptyValueSanitizer.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> EmptyValueSanitizer::evaluate(const ElementList &elements, Context &,
                                                         EvaluationContext &)
{
    // Without an empty piece every match is a single element, which folds into itself.
    if (std::none_of(elements.begin(), elements.end(), [](const Element &e) { return e.value().isEmpty(); }))
        return elements;
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    // Last to first, so that the ranges still to be folded keep their indexes.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<ElementRange> value = match->firstRange(QStringLiteral("value"));
        if (!value)
            continue;
        Element folded(result.at(value->location).value(), result.attributedText(match->range()));
        result.replace(match->range(), {std::move(folded)});
    }
    return ElementList(result);
}

} // namespace zalt
