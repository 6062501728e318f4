#include "ParenthesesEvaluator.h"

#include <algorithm>

namespace zalt {

namespace {

// Brackets nested deeper than this make the line an error: every level is one more nested
// evaluation (stack and time grow with it), and no one writes such a line by hand.
constexpr qsizetype kMaxDepth = 128;

ElementList errorList(const ElementList &elements)
{
    return ElementList({Element(Value::fromError(QString()), elements.attributedText())});
}

} // namespace

std::optional<ElementList> ParenthesesEvaluator::evaluate(const ElementList &elements, Context &,
                                                          EvaluationContext &evaluationContext)
{
    qsizetype deepest = 0;
    qsizetype level = 0;
    bool brackets = false;
    for (const Element &element : elements) {
        if (const QString *bracket = element.value().string(keys::parenthesis)) {
            brackets = true;
            level += *bracket == QLatin1String("(") ? 1 : (*bracket == QLatin1String(")") ? -1 : 0);
        }
        deepest = std::max(deepest, level);
    }
    // Most lines have no bracket: nothing below would change them.
    if (!brackets)
        return elements;
    if (deepest > kMaxDepth)
        return errorList(elements);

    MutableElementList result(elements);
    qsizetype depth = 0;
    qsizetype open = -1;
    qsizetype shift = 0;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        const QString *bracket = elements[i].value().string(keys::parenthesis);
        if (!bracket)
            continue;
        if (*bracket == QLatin1String("(")) {
            if (depth == 0)
                open = i;
            ++depth;
            continue;
        }
        if (*bracket != QLatin1String(")"))
            continue;
        --depth;
        if (depth < 0)
            return errorList(elements);
        if (depth > 0)
            continue;

        const ElementList inner = elements.sublist(ElementRange{open + 1, i - open - 1});
        QList<Element> replacement = evaluationContext.evaluate(inner).elements();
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
        const qsizetype groupLength = i - open + 1;
        result.replace(ElementRange{open + shift, groupLength}, replacement);
        shift += replacement.size() - groupLength;
        depth = 0;
    }
    if (depth > 0)
        return errorList(elements);
    return ElementList(result);
}

} // namespace zalt
