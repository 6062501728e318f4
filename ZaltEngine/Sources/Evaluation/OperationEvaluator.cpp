#include "Evaluation/OperationEvaluator.h"

#include "Functions/FunctionManager.h"
#include "Operations/OperationCalculator.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace zalt {

using reading::isOperator;

OperationEvaluator::OperationEvaluator(OperationCalculator &operationCalculator,
                                       const FunctionManager *functionManager)
    : m_operationCalculator(operationCalculator), m_functionManager(functionManager)
{
    if (functionManager) {
        m_givesMoment = [functionManager](const QString &function) {
            return functionManager->givesMoment(function);
        };
    }
}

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
        if (needed > 0 && isOperator(value, u"-")) {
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

ElementRange OperationEvaluator::Split::span(qsizetype g) const
{
    const qsizetype operators = operatorAt.size();
    const qsizetype from = g == 0 ? 0 : operatorAt[g - 1] + 1;
    const qsizetype to = g < operators ? operatorAt[g] : elements.size();
    return ElementRange{from, to - from};
}

void OperationEvaluator::findOperators(Split &split)
{
    split.operatorAt.clear();
    for (qsizetype i = 0; i < split.elements.size(); ++i) {
        const Value &value = split.elements.at(i).value();
        // Plain pieces are neither operators nor functions.
        if (value.isEmpty())
            continue;
        if (value.string(keys::operation))
            split.operatorAt.append(i);
        split.callsFunction = split.callsFunction || value.string(keys::fn);
    }
    const bool trailing = !split.operatorAt.isEmpty() && split.operatorAt.back() + 1 < split.elements.size();
    split.count = split.operatorAt.size() + (trailing ? 1 : 0);
}

OperationEvaluator::Operands OperationEvaluator::evaluatedOperands(const Split &split,
                                                                   EvaluationContext &evaluationContext)
{
    const QList<Element> &elements = split.elements;
    Operands operands;
    operands.values.resize(split.count);
    operands.forms.resize(split.count);
    // Last to first. One value that the evaluators would leave alone (a number, a unit), or a
    // number with the unit beside it ("450 cup"), is taken as they would make it.
    for (qsizetype g = split.count - 1; g >= 0; --g) {
        const ElementRange span = split.span(g);
        if (span.length == 0)
            continue;
        qsizetype valueAt[2] = {-1, -1};
        qsizetype values = 0;
        for (qsizetype i = span.location; i < span.end() && values <= 2; ++i) {
            if (!elements.at(i).value().isEmpty()) {
                if (values < 2)
                    valueAt[values] = i;
                ++values;
            }
        }
        std::optional<Value> known;
        if (values == 1 && evaluationContext.leavesAlone(elements.at(valueAt[0]).value()))
            known = elements.at(valueAt[0]).value();
        else if (values == 2)
            known = evaluationContext.joined(elements, valueAt[0], valueAt[1]);
        if (known) {
            operands.values[g] = std::move(*known);
            operands.forms[g] = reading::formOf(elements, span);
            continue;
        }
        ElementList group(elements.mid(span.location, span.length));
        ElementList result = evaluationContext.evaluate(group);
        if (!result.isEmpty())
            group = std::move(result);
        // An operand of values side by side ("3 days from 12" / "20") is no operand.
        operands.values[g] = reading::valueOf(group);
        operands.forms[g] = reading::formOf(group.elements(), ElementRange{0, group.count()});
        operands.rewritten.append({g, std::move(group)});
    }
    return operands;
}

std::optional<Value> OperationEvaluator::refusal(const Split &split, const Operands &operands) const
{
    // An operand that is a refusal is passed on by the reduction.
    return reading::sequenceRefusal({split.elements, split.operatorAt, operands.values, m_givesMoment});
}

Value OperationEvaluator::reduced(const Split &split, Operands &operands, Context &context) const
{
    // One operator fewer than operands; a last operator without an operand after it is dropped.
    const qsizetype count = split.count;
    QVarLengthArray<Value, 8> operations(count - 1);
    qsizetype signs = 0; // the signs right before operator i
    for (qsizetype i = 0; i < count - 1; ++i) {
        const Value &operation = split.elements.at(split.operatorAt[i]).value();
        const std::optional<qint64> sign = reading::signPriority(operation, operands.values[i], signs);
        operations[i] = sign ? operation.with(IsEquatable(Decimal(*sign)), keys::opPriority) : operation;
        signs = sign ? signs + 1 : 0;
    }
    return m_operationCalculator.reduce(operands.values, operations, operands.forms, context);
}

AttributedText OperationEvaluator::lineText(const Split &split, const Operands &operands)
{
    const auto forEachElement = [&](const auto &take) {
        qsizetype next = operands.rewritten.size() - 1;
        for (qsizetype g = 0; g < split.count; ++g) {
            if (next >= 0 && operands.rewritten[next].first == g) {
                for (const Element &element : operands.rewritten[next--].second)
                    take(element);
            } else {
                const ElementRange span = split.span(g);
                for (qsizetype i = span.location; i < span.end(); ++i)
                    take(split.elements.at(i));
            }
            if (g < split.operatorAt.size())
                take(split.elements.at(split.operatorAt[g]));
        }
    };
    qsizetype pieces = 0;
    forEachElement([&](const Element &element) { pieces += element.attributedText().elementsCount(); });
    AttributedText text;
    text.reserve(pieces);
    forEachElement([&](const Element &element) { text.append(element.attributedText()); });
    return text;
}

std::optional<ElementList> OperationEvaluator::evaluate(const ElementList &input, Context &context,
                                                        EvaluationContext &evaluationContext)
{
    // A line or an operand without an operator is left as it is.
    Split split{input.elements(), {}, 0, false};
    findOperators(split);
    if (split.operatorAt.isEmpty())
        return std::nullopt;
    // Signs are joined only after an operator ("-"), and only to a function's arguments; a line
    // without a function is read in one pass.
    const std::optional<ElementList> withSigns = split.callsFunction ? signedArguments(input) : std::nullopt;
    Split signedSplit{withSigns ? withSigns->elements() : input.elements(), {}, 0, false};
    if (withSigns)
        findOperators(signedSplit);
    const Split &line = withSigns ? signedSplit : split;
    if (line.count < 2)
        return withSigns;

    Operands operands = evaluatedOperands(line, evaluationContext);
    if (const std::optional<Value> refusal = OperationEvaluator::refusal(line, operands))
        return ElementList({Element(*refusal, lineText(line, operands))});
    // The text first: the reduction works on the operands in place.
    AttributedText text = lineText(line, operands);
    return ElementList({Element(reduced(line, operands, context), std::move(text))});
}

} // namespace zalt
