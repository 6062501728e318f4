#include "EmptyValueSanitizer.h"

namespace zalt {

std::optional<ElementList> EmptyValueSanitizer::evaluate(const ElementList &elements, Context &,
                                                         EvaluationContext &)
{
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
