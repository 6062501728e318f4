#include "ParenthesesSequenceMultiplicator.h"

#include "OperationCalculator.h"

#include <algorithm>

namespace zalt {

namespace {

// Whether the element's text holds "(" anywhere: true for every element that opens with one.
// The pieces are a few characters each: read in place rather than searched a call at a time.
bool holdsOpeningBracket(const Element &element)
{
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        for (const QChar c : piece.text()) {
            if (c == u'(')
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<ElementList> ParenthesesSequenceMultiplicator::evaluate(const ElementList &elements,
                                                                      Context &context, EvaluationContext &)
{
    // Without a number after an opening bracket every match is a single number, which stays
    // as it is; most lines have none.
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &e) { return e.value().decimal() && holdsOpeningBracket(e); }))
        return elements;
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
            product = m_operationCalculator.calculate({*product, result.at(values->at(i).location).value()},
                                                      {times}, context);
        if (!product)
            continue;
        Element multiplied(*product, result.attributedText(match->range()));
        result.replace(match->range(), {std::move(multiplied)});
    }
    return ElementList(result);
}

} // namespace zalt
