#include "Evaluation/AssignmentEvaluator.h"

#include "Operations/OperationCalculator.h"
#include "Reading/LineElements.h"
#include "Reading/Operands.h"
#include "ZaltEngine/IsEquatable.h"
#include "ZaltEngine/StringUtilities.h"

#include <algorithm>

namespace zalt {

namespace {

// Far beyond any chain a person writes ("a = b = 3").
constexpr qsizetype kMaxAssignmentSigns = 64;

} // namespace

std::optional<ElementList> AssignmentEvaluator::evaluate(const ElementList &elements, Context &context,
                                                         EvaluationContext &evaluationContext)
{
    // The pattern needs an assignment element; most lines have none.
    const auto signs = std::count_if(elements.begin(), elements.end(), [](const Element &e) {
        return e.value().hasAttribute(keys::assignment);
    });
    if (signs == 0)
        return std::nullopt;
    // Each sign after the first is one more nested evaluation, and each nesting level matches
    // the rest of the line again: a line of thousands of them would take quadratic time and
    // exhaust the stack. Such a line has no value and assigns nothing.
    if (signs > kMaxAssignmentSigns)
        return ElementList({Element(refused(Refusal::TooManyAssignments), elements.attributedText())});
    for (qsizetype i = 0; i < elements.count(); ++i) {
        if (!elements[i].value().hasAttribute(keys::assignment))
            continue;
        if (const std::optional<QChar> mark = reading::unreadMarkBeside(elements.elements(), i))
            return ElementList(
                {Element(refused(Refusal::UnreadMark, {QStringView(&*mark, 1)}), elements.attributedText())});
    }
    const MatchList matches = m_matcher.findMatches(elements);
    if (matches.isEmpty())
        return std::nullopt;
    const Match &match = matches.front();
    const std::optional<ElementRange> expressionRange = match.firstRange(QStringLiteral("expression"));
    const std::optional<ElementRange> nameRange = match.firstRange(QStringLiteral("varnameparts"));
    if (!expressionRange || !nameRange)
        return std::nullopt;

    MutableElementList working(elements);
    const ElementList evaluated = evaluationContext.evaluate(elements.sublist(*expressionRange));
    const QString name = nameRange->length > 0
                             ? trim(elements.attributedText(*nameRange).compoundString()).toLower()
                             : QString();
    std::optional<Value> value;
    if (!evaluated.isEmpty())
        value = reading::valueOf(evaluated);

    // A refusal is no value to keep: the variable stays as it was ("a = 3 5" assigns nothing).
    if (value && !isRefusal(*value) && isValidVariableName(name)) {
        if (const std::optional<ElementRange> operation = match.firstRange(QStringLiteral("operation"))) {
            const Value old = context.getVariable(name).value_or(Value());
            value = m_operationCalculator.calculate({old, *value}, {elements.at(operation->location).value()},
                                                    context);
            // Also when the variable does not exist yet: then the line depends on its absence,
            // or a cached "total += 3" would be reused once total exists.
            context.addDependencyOn(Context::varPrefix + name, IsEquatable(), IsEquatable::absent());
        }
        if (value && !isRefusal(*value)) {
            context.setVariable(*value, name);
            for (qint64 i = nameRange->location; i < nameRange->end(); ++i) {
                working.set(i,
                            Element(Value(), AttributedText(elements.at(i).attributedText().compoundString(),
                                                            AttributedText::variableAttributeName)));
            }
        }
    }

    working.replace(*expressionRange, evaluated.elements());
    return ElementList({Element(value.value_or(Value()), working.attributedText())});
}

} // namespace zalt
