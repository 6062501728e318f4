#include "Evaluation/PostfixFunctionEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Functions/FunctionManager.h"
#include "Reading/Refusal.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

std::optional<ElementList> PostfixFunctionEvaluator::evaluate(const ElementList &elements, Context &context,
                                                              EvaluationContext &)
{
    std::optional<MutableElementList> result;
    // From the last sign to the first, so that the indexes still to come stay valid.
    for (qsizetype i = elements.count() - 1; i > 0; --i) {
        const QString *function = elements[i].value().string(keys::postfix);
        const Value &operand = elements[i - 1].value();
        if (!function || !operand.decimal())
            continue;
        std::optional<Value> value;
        if (elements[i].attributedText().compoundString().size() == 1)
            value = m_functionManager.evaluate(*function, {operand}, context);
        else
            value = refused(Refusal::NoSuchSign);
        if (!value)
            continue;
        if (!result)
            result.emplace(elements);
        collapseMatch(*result, ElementRange{i - 1, 2}, std::move(*value));
        --i;
    }
    if (!result)
        return std::nullopt;
    return ElementList(*result);
}

} // namespace zalt
