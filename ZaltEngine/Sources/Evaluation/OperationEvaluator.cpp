#include "OperationEvaluator.h"

#include "FunctionManager.h"
#include "OperationCalculator.h"

namespace zalt {

namespace {

// Words and marks, but not spaces or the punctuation that ends a phrase ("5." is five).
bool hasUnreadMark(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace() && !QStringView(u".,;!?").contains(c))
            return true;
    }
    return false;
}

// What an operand's typed pieces say about how it was written.
OperandForm formOf(const ElementList &evaluated)
{
    OperandForm form;
    bool seenNumber = false;
    bool numberFirst = false;
    bool seenTyped = false;
    qsizetype values = 0;
    for (const Element &element : evaluated) {
        // A second value beside the first ("2 1") is left out of the operand's value.
        if (!element.value().isEmpty() && ++values > 1)
            form.unreadText = true;
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            const std::optional<QString> &type = piece.type();
            if (!type) {
                if (seenNumber && hasUnreadMark(piece.text()))
                    form.unreadText = true;
                continue;
            }
            if (*type == AttributedText::numberAttributeName) {
                numberFirst = numberFirst || !seenTyped;
                seenNumber = true;
            } else if (*type == AttributedText::unitAttributeName && numberFirst) {
                form.unitAfterNumber = true;
            }
            seenTyped = true;
        }
    }
    return form;
}

bool isMinus(const Value &value)
{
    const QString *id = value.string(keys::operation);
    return id && *id == QLatin1String("-");
}

} // namespace

std::optional<ElementList> OperationEvaluator::signedArguments(const ElementList &elements) const
{
    if (!m_functionManager)
        return std::nullopt;
    std::optional<MutableElementList> signedList;
    // The arguments the function last met still needs; 0 outside a call.
    int needed = 0;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        const Value &value = elements[i].value();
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
                if (!signedList)
                    signedList.emplace(elements);
                const qsizetype shift = elements.count() - signedList->count();
                const ElementRange range{i - shift, operand - i + 1};
                const Element joined(argument->with(IsEquatable(decimal->negated()), keys::decimal),
                                     signedList->attributedText(range));
                signedList->replace(range, {joined});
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
    if (!signedList)
        return std::nullopt;
    return ElementList(*signedList);
}

std::optional<ElementList> OperationEvaluator::evaluate(const ElementList &input, Context &context,
                                                        EvaluationContext &evaluationContext)
{
    const std::optional<ElementList> withSigns = signedArguments(input);
    const ElementList &elements = withSigns ? *withSigns : input;
    QList<Value> operators;
    QList<ElementRange> spans; // a zero-length span at 0 marks a missing operand
    qsizetype start = 0;
    qsizetype currentLength = 0;
    bool sawOperator = false;
    for (qsizetype i = 0; i < elements.count(); ++i) {
        const Value &value = elements[i].value();
        if (value.string(keys::operation)) {
            sawOperator = true;
            operators.append(value);
            spans.append(currentLength == 0 ? ElementRange{0, 0} : ElementRange{start, currentLength});
            currentLength = 0;
            continue;
        }
        if (currentLength == 0)
            start = i;
        ++currentLength;
    }
    if (sawOperator && currentLength > 0)
        spans.append(ElementRange{start, currentLength});
    if (spans.size() < 2)
        return withSigns;

    MutableElementList result(elements);
    QList<Value> operands(spans.size());
    QList<OperandForm> forms(spans.size());
    for (qsizetype g = spans.size() - 1; g >= 0; --g) {
        const ElementRange span = spans.at(g);
        if (span.length == 0)
            continue;
        const ElementList group = elements.sublist(span);
        ElementList evaluated = evaluationContext.evaluate(group);
        if (evaluated.isEmpty())
            evaluated = group;
        result.replace(span, evaluated.elements());
        operands[g] = evaluated[0].value();
        forms[g] = formOf(evaluated);
    }

    // An operand missing between two operators ("2 ** 3", "2 * rate * 100" with no rate) is not
    // skipped over: the line has no result rather than one computed from what is left. Before
    // a sign ("2 * -3") the operand is the signed number's.
    for (qsizetype i = 1; i < operators.size(); ++i) {
        const QString *id = operators.at(i).string(keys::operation);
        const bool sign = id && (*id == QLatin1String("-") || *id == QLatin1String("+"));
        if (operands.at(i).isEmpty() && !sign)
            return ElementList({Element(Value(), result.attributedText())});
    }

    for (qsizetype i = 0; i < operators.size(); ++i) {
        const QString *id = operators.at(i).string(keys::operation);
        if (id && *id == QLatin1String("-") && i < operands.size() && operands.at(i).isEmpty())
            operators[i] = operators.at(i).with(IsEquatable(Decimal(qint64{1000})), keys::opPriority);
    }

    const Value value =
        m_operationCalculator.calculate(operands, operators, context, forms).value_or(Value());
    return ElementList({Element(value, result.attributedText())});
}

} // namespace zalt
