#include "FunctionExpressionEvaluator.h"

#include "CollapsedMatch.h"
#include "FunctionManager.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> FunctionExpressionEvaluator::evaluate(const ElementList &elements,
                                                                 Context &context, EvaluationContext &)
{
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &e) { return e.value().hasAttribute(keys::fn); }))
        return elements;
    MutableElementList result(elements);
    const MatchList matches = m_functionExpressionMatcher.findMatches(elements);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<ElementRange> function = match->firstRange(QStringLiteral("function"));
        if (!function)
            continue;
        const QString *functionId = result.at(function->location).value().string(keys::fn);
        if (!functionId)
            continue;
        QList<Value> arguments;
        for (const ElementRange &range : match->ranges(QStringLiteral("values"))) {
            if (range.length > 0)
                arguments.append(result.at(range.location).value());
        }
        std::optional<Value> value = m_functionManager.evaluate(*functionId, arguments, context);
        if (!value)
            continue;
        collapseMatch(result, match->range(), std::move(*value));
    }
    return ElementList(result);
}

} // namespace zalt
