#include "Evaluation/ParenthesesEvaluator.h"

#include "Reading/LineElements.h"
#include "Reading/Operands.h"

#include <algorithm>

namespace zalt {

using reading::isBracket;

namespace {

// Whether the element before `at`, past blank text, names a function.
bool followsFunction(const ElementList &elements, qsizetype at)
{
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Value &value = elements[i].value();
        if (!value.isEmpty())
            return value.string(keys::fn) != nullptr;
        if (!elements[i].attributedText().compoundString().trimmed().isEmpty())
            return false;
    }
    return false;
}

ElementList refusedList(const ElementList &elements, Refusal reason)
{
    return ElementList({Element(refused(reason), elements.attributedText())});
}

} // namespace

std::optional<ElementList> ParenthesesEvaluator::evaluate(const ElementList &elements, Context &,
                                                          EvaluationContext &evaluationContext)
{
    // Most lines have no bracket: nothing below would change them.
    if (!reading::holdsBracket(elements))
        return elements;
    if (const std::optional<Refusal> refusal = reading::bracketRefusal(elements))
        return refusedList(elements, *refusal);
    for (qsizetype i = 1; i < elements.count(); ++i) {
        const QString *bracket = elements[i].value().string(keys::parenthesis);
        if (!bracket || !isBracket(*bracket, u'('))
            continue;
        if (const std::optional<QString> function = reading::unknownFunctionCalled(elements.elements(), i))
            return ElementList(
                {Element(refused(Refusal::UnknownFunction, {*function}), elements.attributedText())});
    }

    // The line is rebuilt front to back, each outermost group replaced by its evaluation:
    // replacing groups in place would move the rest of a long line once per group.
    QList<Element> result;
    qsizetype copied = 0; // the elements before this one are in `result` or replaced
    qsizetype depth = 0;
    qsizetype open = -1;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        const QString *bracket = elements[i].value().string(keys::parenthesis);
        if (!bracket)
            continue;
        if (isBracket(*bracket, u'(')) {
            if (depth == 0)
                open = i;
            ++depth;
            continue;
        }
        if (!isBracket(*bracket, u')'))
            continue;
        // The brackets pair up: a group ends where the depth comes back to 0.
        if (--depth > 0)
            continue;

        const ElementList inner = elements.sublist(ElementRange{open + 1, i - open - 1});
        const ElementList evaluated = evaluationContext.evaluate(inner);
        QList<Element> replacement = evaluated.elements();
        // A bracket is read as a line is: one of values side by side ("(3, 7)") is refused, as a
        // line of them is, and one that holds a refusal is that refusal; unless it holds the
        // arguments of the function named before it ("hypot(6, 8)").
        if (!followsFunction(elements, open)) {
            const Value value = reading::valueOf(evaluated);
            if (isRefusal(value))
                replacement = {Element(value, evaluated.attributedText())};
        }
        if (replacement.isEmpty())
            replacement.append(Element());
        const Element &openBracket = elements[open];
        const Element &closeBracket = elements[i];
        {
            const Element &first = replacement.front();
            AttributedText text = openBracket.attributedText();
            text.append(first.attributedText());
            replacement.front() = Element(first.value(), text);
        }
        {
            const Element &last = replacement.back();
            AttributedText text = last.attributedText();
            text.append(closeBracket.attributedText());
            replacement.back() = Element(last.value(), text);
        }
        if (result.isEmpty())
            result.reserve(elements.count());
        result.append(elements.elements().sliced(copied, open - copied));
        result.append(std::move(replacement));
        copied = i + 1;
        depth = 0;
    }
    if (copied == 0)
        return elements;
    result.append(elements.elements().sliced(copied));
    return ElementList(std::move(result));
}

} // namespace zalt
