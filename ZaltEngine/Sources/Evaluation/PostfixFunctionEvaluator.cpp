/*
 * Replaces each operand and the postfix sign after it with the sign's result, working left to
 * right on a mutable copy of the line. A "^" sign raises the value found by
 * reading::valueBeforePower() to the exponent the sign carries; any other sign applies its
 * function to the number directly before it. Returns nullopt when nothing was replaced.
 */
#include "Evaluation/PostfixFunctionEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperationCalculator.h"
#include "Reading/LineElements.h"
#include "Reading/Numbers.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> PostfixFunctionEvaluator::evaluate(const ElementList &elements, Context &context,
                                                              EvaluationContext &)
{
    // Most lines hold no such sign.
    if (std::none_of(elements.begin(), elements.end(),
                     [](const Element &element) { return element.value().string(keys::postfix); }))
        return std::nullopt;
    static const Value power = Value().with(IsEquatable(QStringLiteral("^")), keys::operation);
    MutableElementList result(elements);
    bool changed = false;
    // Starts at 1: a sign at index 0 has nothing before it.
    for (qsizetype i = 1; i < result.count(); ++i) {
        const Value &sign = result.at(i).value();
        const QString *function = sign.string(keys::postfix);
        if (!function)
            continue;
        std::optional<qsizetype> operand;
        std::optional<Value> value;
        if (reading::isOperator(function, u"^")) {
            const IsEquatable exponent = sign.attribute(keys::power);
            operand = reading::valueBeforePower(result.elements(), i);
            // Without an operand or a number exponent nothing is computed, and the sign stays as
            // written.
            if (operand && exponent.decimal())
                value = m_operationCalculator.calculate(
                    {result.at(*operand).value(), Value::fromDecimal(*exponent.decimal())}, {power}, context);
        } else if (result.at(i - 1).value().decimal()) {
            operand = i - 1;
            // Only a one-character sign is evaluated; a longer one becomes a NoSuchSign refusal,
            // which still replaces operand and sign.
            if (result.at(i).attributedText().compoundString().size() == 1)
                value = m_functionManager.evaluateInLine(*function, {result.at(i - 1).value()}, context);
            else
                value = refused(Refusal::NoSuchSign);
        }
        if (!operand || !value)
            continue;
        collapseMatch(result, ElementRange{*operand, i + 1 - *operand}, std::move(*value));
        changed = true;
        // Back to the collapsed element, which now holds the result: a sign right after it takes
        // that result as its operand, so chained signs apply left to right.
        i = *operand;
    }
    if (!changed)
        return std::nullopt;
    return ElementList(result);
}

} // namespace zalt
