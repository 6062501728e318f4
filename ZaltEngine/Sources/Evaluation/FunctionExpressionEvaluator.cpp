/*
 * Replaces each matched function word and its argument values with the function's result,
 * collapsed into one element. One argument is taken per non-empty "values" range. When the
 * function's argument count is known and not yet reached, apartArguments() first splits
 * white-space digit groups into leading arguments of their own, reading each argument element's
 * number text. Too many numbers, a not-a-number result or an empty result become a refusal in
 * place of the match.
 */
#include "Evaluation/FunctionExpressionEvaluator.h"

#include "Core/DecimalParser.h"
#include "Evaluation/CollapsedMatch.h"
#include "Functions/FunctionManager.h"
#include "Reading/LineElements.h"
#include "Reading/Operands.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

namespace {

QString withoutWhiteSpace(QStringView text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            cleaned.append(c);
    }
    return cleaned;
}

// The number piece of an argument's text that white space splits into groups, if any.
std::optional<QString> groupedNumber(const Element &element)
{
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (!reading::isPieceOfType(piece, AttributedText::numberAttributeName))
            continue;
        const QStringView text = piece.text().trimmed();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
            return text.toString();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QList<Value> FunctionExpressionEvaluator::apartArguments(QList<Value> arguments,
                                                         const QList<Element> &elements, int count) const
{
    // The text of each argument's grouped number; empty for an argument without one.
    QList<QString> texts(arguments.size());
    for (qsizetype i = 0; i < arguments.size(); ++i)
        texts[i] = groupedNumber(elements.at(i)).value_or(QString());
    // The loop stops as soon as the list reaches `count`, and the remainder of a split is tried
    // again: "3 125 000" with count 2 gives 3 and 125000, with count 3 gives 3, 125 and 0.
    for (qsizetype i = 0; i < arguments.size() && arguments.size() < count;) {
        const QString &text = texts.at(i);
        const Decimal *whole = arguments.at(i).decimal();
        // Only a number the literal alone made (no scale, no sign, no conversion) is taken apart.
        if (text.isEmpty() || !whole ||
            !(m_decimalParser->decimalNumberFromString(withoutWhiteSpace(text)) == *whole)) {
            ++i;
            continue;
        }
        // The text is trimmed and holds a space, so this scan stops inside it, at the end of the
        // first group.
        qsizetype gap = 0;
        while (!text.at(gap).isSpace())
            ++gap;
        const QString first = text.first(gap);
        const QString rest = text.sliced(gap).trimmed();
        const Decimal head = m_decimalParser->decimalNumberFromString(first);
        const Decimal tail = m_decimalParser->decimalNumberFromString(withoutWhiteSpace(rest));
        if (head.isNaN() || tail.isNaN()) {
            ++i;
            continue;
        }
        // The first group is a plain number; the rest keeps the argument's unit and attributes.
        arguments.insert(i, Value::fromDecimal(head));
        arguments[i + 1] = arguments.at(i + 1).with(IsEquatable(tail), keys::decimal);
        // `texts` stays parallel to `arguments`; the remainder keeps its text only while it still
        // holds a space, so "125 000" may be split again but "000" cannot.
        texts.insert(i, QString());
        texts[i + 1] =
            std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); }) ? rest : QString();
        ++i;
    }
    return arguments;
}

std::optional<ElementList> FunctionExpressionEvaluator::evaluate(const ElementList &elements,
                                                                 Context &context, EvaluationContext &)
{
    // Without any function word the input is returned as it is and the matcher is not run.
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &e) { return e.value().hasAttribute(keys::fn); }))
        return elements;
    MutableElementList result(elements);
    const MatchList matches = m_functionExpressionMatcher.findMatches(elements);
    // Matches are collapsed from last to first, so that collapsing one never moves the element
    // positions of the matches still to come.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<ElementRange> function = match->firstRange(QStringLiteral("function"));
        if (!function)
            continue;
        const QString *functionId = result.at(function->location).value().string(keys::fn);
        if (!functionId)
            continue;
        QList<Value> arguments;
        QList<Element> argumentElements;
        for (const ElementRange &range : match->ranges(QStringLiteral("values"))) {
            if (range.length > 0) {
                arguments.append(result.at(range.location).value());
                argumentElements.append(result.at(range.location));
            }
        }
        const std::optional<int> count = m_functionManager.argumentCount(*functionId);
        if (m_decimalParser && count && arguments.size() < *count)
            arguments = apartArguments(std::move(arguments), argumentElements, *count);
        if (reading::takesTooManyNumbers(count, arguments.size(),
                                         reading::isBracketedList(argumentElements))) {
            collapseMatch(result, match->range(), refused(Refusal::TooManyNumbers));
            continue;
        }
        std::optional<Value> value = m_functionManager.evaluateInLine(*functionId, arguments, context);
        // The manager made no call (unknown identifier, arguments it does not take): the match
        // stays as written.
        if (!value)
            continue;
        // A function whose number fails (tan 90), or that gives back no value at all (a script's),
        // gives nothing.
        if (reading::holdsNotANumber(*value))
            value = refused(Refusal::NoResult);
        else if (value->isEmpty())
            value = refused(Refusal::FunctionWithoutResult);
        collapseMatch(result, match->range(), std::move(*value));
    }
    return ElementList(result);
}

} // namespace zalt
