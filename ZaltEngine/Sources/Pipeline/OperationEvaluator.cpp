#include "OperationEvaluator.h"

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
    for (const Element &element : evaluated) {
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

} // namespace

std::optional<ElementList> OperationEvaluator::evaluate(const ElementList &elements, Context &context,
                                                        EvaluationContext &evaluationContext)
{
    QList<Value> operators;
    QList<ElementRange> spans;  // a zero-length span at 0 marks a missing operand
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
        return std::nullopt;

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

    for (qsizetype i = 0; i < operators.size(); ++i) {
        const QString *id = operators.at(i).string(keys::operation);
        if (id && *id == QLatin1String("-") && i < operands.size() && operands.at(i).isEmpty())
            operators[i] = operators.at(i).with(IsEquatable(Decimal(qint64{1000})), keys::opPriority);
    }

    const Value value = m_operationCalculator->calculate(operands, operators, context, forms).value_or(Value());
    return ElementList({Element(value, result.attributedText())});
}

} // namespace zalt
