#include "Evaluation/OperationEvaluator.h"

#include "Evaluation/ValuesSideBySide.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperationCalculator.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace zalt {

namespace {

// Words and marks, but not spaces or the punctuation that ends a phrase ("5." is five).
bool hasUnreadMark(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'.':
        case u',':
        case u';':
        case u'!':
        case u'?':
            continue;
        default:
            if (!c.isSpace())
                return true;
        }
    }
    return false;
}

// Piece types are held once per process (see AttributedText): nearly always the very string.
bool isType(const QString &type, const QString &name)
{
    return type.size() == name.size() &&
           (type.constData() == name.constData() || QtPrivate::equalStrings(type, name));
}

// What an operand's typed pieces say about how it was written.
OperandForm formOf(const QList<Element> &elements, ElementRange range)
{
    OperandForm form;
    bool seenNumber = false;
    bool numberFirst = false;
    bool seenTyped = false;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        const Element &element = elements.at(i);
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            const std::optional<QString> &type = piece.type();
            if (!type) {
                if (seenNumber && hasUnreadMark(piece.text()))
                    form.unreadText = true;
                continue;
            }
            if (isType(*type, AttributedText::numberAttributeName)) {
                numberFirst = numberFirst || !seenTyped;
                seenNumber = true;
            } else if (numberFirst && isType(*type, AttributedText::unitAttributeName)) {
                form.unitAfterNumber = true;
            }
            seenTyped = true;
        }
    }
    return form;
}

// The values among the empty pieces of an operand, up to `room`; their count, or room + 1 when
// there are more.
qsizetype valuesIn(const QList<Element> &elements, ElementRange range, const Value **found, qsizetype room)
{
    qsizetype count = 0;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        const Value &value = elements.at(i).value();
        if (value.isEmpty())
            continue;
        if (count == room)
            return room + 1;
        found[count++] = &value;
    }
    return count;
}

// Whether an operator's id is `symbol`: most ids are one character, compared without a call.
bool isOperator(const QString *id, QStringView symbol)
{
    return id && id->size() == symbol.size() && QStringView(*id) == symbol;
}

bool isMinus(const Value &value)
{
    return isOperator(value.string(keys::operation), u"-");
}

// What an operand shows at one of its ends, next to an operator: labels, comments and spaces
// pass unseen.
enum class Edge { Blank, Word, Value };

// Whether a piece is text that only frames the line: a label, a comment, a header.
bool isFraming(const std::optional<QString> &type)
{
    return type && (isType(*type, AttributedText::labelAttributeName) ||
                    isType(*type, AttributedText::commentAttributeName) ||
                    isType(*type, AttributedText::headerAttributeName));
}

// The first (or last) thing an operand's pieces show: a word nothing read, or anything typed
// but framing text (a number, a unit, a bracket, a name).
Edge edgeOf(const QList<Element> &elements, ElementRange range, bool last)
{
    const auto visit = [](const AttributedTextElement &piece, bool fromEnd) {
        const std::optional<QString> &type = piece.type();
        if (isFraming(type))
            return Edge::Blank;
        if (type)
            return Edge::Value;
        const QStringView text = piece.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(fromEnd ? text.size() - 1 - i : i);
            if (!c.isSpace())
                return c.isLetter() ? Edge::Word : Edge::Value;
        }
        return Edge::Blank;
    };
    for (qsizetype n = 0; n < range.length; ++n) {
        const Element &element = elements.at(last ? range.end() - 1 - n : range.location + n);
        const AttributedText::Elements pieces = element.attributedText().elements();
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const Edge edge = visit(pieces.at(last ? pieces.size() - 1 - k : k), last);
            if (edge != Edge::Blank)
                return edge;
        }
    }
    return Edge::Blank;
}

// Whether an operand without a value holds a word nothing read ("rnet"), or what a calculation
// inside it failed to reduce ("(95 km/h)").
enum class Unread { Nothing, Word, Failed };
Unread unreadIn(const QList<Element> &elements, ElementRange range)
{
    Unread found = Unread::Nothing;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            const std::optional<QString> &type = piece.type();
            if (type && !isFraming(type))
                return Unread::Failed;
            if (!type &&
                std::any_of(piece.text().begin(), piece.text().end(), [](QChar c) { return c.isLetter(); }))
                found = Unread::Word;
        }
    }
    return found;
}

// A "-" or "+" written against the number after it, with a space before: the number's sign
// ("Balance -200"), not an operator between the words before it and that number.
bool isSignOfNumber(const QList<Element> &elements, qsizetype at)
{
    const Element &sign = elements.at(at);
    const QString *id = sign.value().string(keys::operation);
    if (!(isOperator(id, u"-") || isOperator(id, u"+")) || at == 0 || at + 1 >= elements.size())
        return false;
    const AttributedText::Elements before = elements.at(at - 1).attributedText().elements();
    const AttributedText::Elements after = elements.at(at + 1).attributedText().elements();
    if (before.isEmpty() || after.isEmpty())
        return false;
    const QStringView beforeText = before.at(before.size() - 1).text();
    if (beforeText.isEmpty() || !beforeText.back().isSpace())
        return false;
    const AttributedTextElement number = after.at(0);
    return number.type() && isType(*number.type(), AttributedText::numberAttributeName);
}

// Whether an operator is written as a word ("with", "to", "of") rather than a symbol.
bool isWordOperator(const Element &element)
{
    const AttributedText::Elements pieces = element.attributedText().elements();
    if (pieces.isEmpty())
        return false;
    const AttributedTextElement piece = pieces.at(0);
    return piece.type() && isType(*piece.type(), AttributedText::operatorAttributeName);
}

} // namespace

std::optional<ElementList> OperationEvaluator::signedArguments(const ElementList &elements) const
{
    // Signs are joined only to a function's arguments; most lines call none.
    if (!m_functionManager || std::none_of(elements.begin(), elements.end(), [](const Element &element) {
            return element.value().string(keys::fn) != nullptr;
        }))
        return std::nullopt;
    // The line rebuilt front to back with each signed argument joined to its sign: replacing
    // in place would move the rest of a long line once per argument.
    QList<Element> signedList;
    qsizetype copied = 0; // the elements before this one are in `signedList` or joined
    // The arguments the function last met still needs; 0 outside a call.
    int needed = 0;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        const Value &value = elements[i].value();
        // Plain pieces neither count as arguments nor end a call.
        if (value.isEmpty())
            continue;
        if (const QString *function = value.string(keys::fn)) {
            needed = m_functionManager->argumentCount(*function).value_or(0);
            continue;
        }
        if (needed > 0 && isMinus(value)) {
            qsizetype operand = i + 1;
            while (operand < elements.count() && elements[operand].value().isEmpty())
                ++operand;
            const Value *argument = operand < elements.count() ? &elements[operand].value() : nullptr;
            const Decimal *decimal = argument ? argument->decimal() : nullptr;
            if (decimal && !argument->string(keys::operation)) {
                if (copied == 0)
                    signedList.reserve(elements.count());
                signedList.append(elements.elements().sliced(copied, i - copied));
                signedList.append(Element(argument->with(IsEquatable(decimal->negated()), keys::decimal),
                                          elements.attributedText(ElementRange{i, operand - i + 1})));
                copied = operand + 1;
                --needed;
                i = operand;
                continue;
            }
        }
        if (value.decimal()) {
            if (needed > 0)
                --needed;
        } else if (!value.isEmpty() && !(value.unit() || value.hasAttribute(keys::scale))) {
            // An operator or anything else but a unit or a scale word ends the call.
            needed = 0;
        }
    }
    if (copied == 0)
        return std::nullopt;
    signedList.append(elements.elements().sliced(copied));
    return ElementList(std::move(signedList));
}

std::optional<ElementList> OperationEvaluator::evaluate(const ElementList &input, Context &context,
                                                        EvaluationContext &evaluationContext)
{
    // Operand g lies between operator g - 1 and operator g; the one after the last operator
    // counts only when it holds something. An empty span marks a missing operand.
    QVarLengthArray<qsizetype, 8> operatorAt;
    QVarLengthArray<const QString *, 8> operatorIds;
    bool callsFunction = false;
    const auto findOperators = [&](const QList<Element> &list) {
        operatorAt.clear();
        operatorIds.clear();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Value &value = list.at(i).value();
            // Plain pieces are neither operators nor functions.
            if (value.isEmpty())
                continue;
            if (const QString *id = value.string(keys::operation)) {
                operatorAt.append(i);
                operatorIds.append(id);
            }
            callsFunction = callsFunction || value.string(keys::fn) != nullptr;
        }
    };
    // Signs are joined only after an operator ("-"), and only to a function's arguments: a line
    // or an operand without an operator is left as it is, and one without a function is read in
    // one pass.
    findOperators(input.elements());
    if (operatorAt.isEmpty())
        return std::nullopt;
    const std::optional<ElementList> withSigns = callsFunction ? signedArguments(input) : std::nullopt;
    if (withSigns)
        findOperators(withSigns->elements());
    const QList<Element> &elements = (withSigns ? *withSigns : input).elements();
    if (operatorAt.isEmpty())
        return withSigns;
    const qsizetype operators = operatorAt.size();
    const bool trailing = operatorAt.back() + 1 < elements.size();
    const qsizetype count = operators + (trailing ? 1 : 0);
    if (count < 2)
        return withSigns;
    const auto spanOf = [&](qsizetype g) {
        const qsizetype from = g == 0 ? 0 : operatorAt[g - 1] + 1;
        const qsizetype to = g < operators ? operatorAt[g] : elements.size();
        return ElementRange{from, to - from};
    };

    // Each operand is a line of its own for the evaluators after this one, last to first; one
    // value they would leave alone (a number, a unit) is taken as it stands.
    QVarLengthArray<Value, 8> operands(count);
    QVarLengthArray<OperandForm, 8> forms(count);
    // The operands the evaluators rewrote, from the last one on.
    QVarLengthArray<std::pair<qsizetype, ElementList>, 8> rewritten;
    // Whether some operand holds values side by side ("3 days from 12" / "20").
    bool unjoined = false;
    for (qsizetype g = count - 1; g >= 0; --g) {
        const ElementRange span = spanOf(g);
        if (span.length == 0)
            continue;
        const Value *values[2];
        const qsizetype valueCount = valuesIn(elements, span, values, 2);
        if (valueCount == 1 && evaluationContext.leavesAlone(*values[0])) {
            operands[g] = *values[0];
            forms[g] = formOf(elements, span);
            continue;
        }
        // A number with its unit ("450 cup"), which the evaluators would join the same way.
        if (valueCount == 2) {
            if (std::optional<Value> joined = evaluationContext.joined(*values[0], *values[1])) {
                operands[g] = std::move(*joined);
                forms[g] = formOf(elements, span);
                continue;
            }
        }
        ElementList group(elements.mid(span.location, span.length));
        ElementList result = evaluationContext.evaluate(group);
        if (!result.isEmpty())
            group = std::move(result);
        unjoined = unjoined || holdsValuesSideBySide(group);
        operands[g] = group[0].value();
        forms[g] = formOf(group.elements(), ElementRange{0, group.count()});
        rewritten.append({g, std::move(group)});
    }

    // The line's pieces: each operand's as evaluated, the operators' as they were.
    const auto lineText = [&] {
        const auto forEachElement = [&](const auto &take) {
            qsizetype next = rewritten.size() - 1;
            for (qsizetype g = 0; g < count; ++g) {
                if (next >= 0 && rewritten[next].first == g) {
                    for (const Element &element : rewritten[next--].second)
                        take(element);
                } else {
                    const ElementRange span = spanOf(g);
                    for (qsizetype i = span.location; i < span.end(); ++i)
                        take(elements.at(i));
                }
                if (g < operators)
                    take(elements.at(operatorAt[g]));
            }
        };
        qsizetype pieces = 0;
        forEachElement([&](const Element &element) { pieces += element.attributedText().elementsCount(); });
        AttributedText text;
        text.reserve(pieces);
        forEachElement([&](const Element &element) { text.append(element.attributedText()); });
        return text;
    };

    if (unjoined)
        return ElementList({Element(Value(), lineText())});

    // A word that names nothing standing as an operand ("rnet * 12", "8.25% of subtotal"), or a
    // bracket whose calculation failed ("735 km / (95 km/h)"): the line has no result rather than
    // one computed without it. Words after a number ("5 apples * 2"), labels and comments stay
    // text; so does a word beside an operator word with another word on its other side, which
    // reads as prose ("Dinner with friends 45"), and a word before a sign ("Balance -200").
    for (qsizetype g = 0; g < count; ++g) {
        const ElementRange span = spanOf(g);
        if (span.length == 0 || !operands[g].isEmpty())
            continue;
        const Unread unread = unreadIn(elements, span);
        if (unread == Unread::Failed)
            return ElementList({Element(Value(), lineText())});
        if (unread == Unread::Nothing)
            continue;
        const auto isProse = [&](qsizetype op, qsizetype other, bool otherIsLeft) {
            return isWordOperator(elements.at(operatorAt[op])) &&
                   edgeOf(elements, spanOf(other), otherIsLeft) == Edge::Word;
        };
        // The operator before it, of which it is the right operand.
        const bool afterOperator = g > 0 && !isProse(g - 1, g - 1, true);
        // The operator after it, of which it is the left operand.
        const bool beforeOperator = g < count - 1 && !isSignOfNumber(elements, operatorAt[g]) &&
                                    !(g + 1 < count && isProse(g, g + 1, false));
        if (afterOperator || beforeOperator)
            return ElementList({Element(Value(), lineText())});
    }

    // An operand missing between two operators ("2 ** 3", "2 * rate * 100" with no rate) is not
    // skipped over: the line has no result rather than one computed from what is left. Before
    // a sign ("2 * -3") the operand is the signed number's.
    for (qsizetype i = 1; i < operators; ++i) {
        const QString *id = operatorIds[i];
        const bool sign = isOperator(id, u"-") || isOperator(id, u"+");
        if (operands[i].isEmpty() && !sign)
            return ElementList({Element(Value(), lineText())});
    }

    // The reduction takes one operator fewer than operands; a last operator without an
    // operand after it is dropped.
    QVarLengthArray<Value, 8> operations(count - 1);
    for (qsizetype i = 0; i < count - 1; ++i) {
        const Value &operation = elements.at(operatorAt[i]).value();
        const QString *id = operatorIds[i];
        // A minus without a left operand is a sign, which binds before everything else.
        if (isOperator(id, u"-") && operands[i].isEmpty())
            operations[i] = operation.with(IsEquatable(Decimal(qint64{1000})), keys::opPriority);
        else
            operations[i] = operation;
    }

    const Value value = m_operationCalculator.reduce(operands, operations, forms, context).value_or(Value());
    return ElementList({Element(value, lineText())});
}

} // namespace zalt
