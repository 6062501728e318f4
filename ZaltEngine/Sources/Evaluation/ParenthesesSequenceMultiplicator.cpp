#include "Evaluation/ParenthesesSequenceMultiplicator.h"

#include "Operations/OperationCalculator.h"
#include "Reading/Operands.h"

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
    const MatchList matches = m_matcher.findMatches(elements);
    if (matches.isEmpty())
        return elements;
    const Value times = Value().with(IsEquatable(QStringLiteral("*")), keys::operation);
    // The products, last match first as they have always been worked out.
    QList<std::optional<Value>> products(matches.size());
    for (qsizetype m = matches.size() - 1; m >= 0; --m) {
        const QList<ElementRange> *values = matches[m].group(QStringLiteral("value"));
        if (!values || values->isEmpty())
            continue;
        std::optional<Value> product = elements.at(values->front().location).value();
        for (qsizetype i = 1; i < values->size() && product; ++i) {
            const Element &factor = elements.at(values->at(i).location);
            product = reading::bracketIsNote(factor)
                          ? std::nullopt
                          : m_operationCalculator.calculate({*product, factor.value()}, {times}, context);
            // A product that cannot be made leaves the run as it was written.
            if (product && isRefusal(*product))
                product.reset();
        }
        products[m] = std::move(product);
    }
    // The line rebuilt front to back, each match with a product replaced by it: replacing in
    // place would move the rest of a long line once per match.
    QList<Element> result;
    result.reserve(elements.count());
    qsizetype copied = 0; // the elements before this one are in `result` or replaced
    for (qsizetype m = 0; m < matches.size(); ++m) {
        if (!products[m])
            continue;
        const ElementRange range = matches[m].range();
        result.append(elements.elements().sliced(copied, range.location - copied));
        result.append(Element(*products[m], elements.attributedText(range)));
        copied = range.end();
    }
    result.append(elements.elements().sliced(copied));
    return ElementList(std::move(result));
}

} // namespace zalt
