#include "ParenthesesSequenceMultiplicator.h"

#include "OperationCalculator.h"

namespace zalt {

std::optional<ElementList> ParenthesesSequenceMultiplicator::evaluate(const ElementList &elements,
                                                                      Context &context, EvaluationContext &)
{
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    if (matches.isEmpty())
        return ElementList(result);
    const Value times = Value().with(IsEquatable(QStringLiteral("*")), keys::operation);
    // Last to first, so that earlier matches keep their indexes.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QList<ElementRange> *values = match->group(QStringLiteral("value"));
        if (!values || values->isEmpty())
            continue;
        std::optional<Value> product = result.at(values->front().location).value();
        for (qsizetype i = 1; i < values->size() && product; ++i)
            product = m_operationCalculator->calculate({*product, result.at(values->at(i).location).value()},
                                                       {times}, context);
        if (!product)
            continue;
        Element multiplied(*product, result.attributedText(match->range()));
        result.replace(match->range(), {std::move(multiplied)});
    }
    return ElementList(result);
}

} // namespace zalt
