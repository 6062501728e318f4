// The evaluator table: the pipeline every line runs through, in its fixed order. A nested
// evaluation starts again at the position of the evaluator that asks for it, so the order below
// is also what the inside of a bracket or an operand goes through.
#include "Evaluation/EvaluatorTable.h"

#include "Core/DecimalParser.h"
#include "Core/Localizer.h"
#include "Evaluation/AssignmentEvaluator.h"
#include "Evaluation/EmptyDependenciesEvaluator.h"
#include "Evaluation/EmptyValueSanitizer.h"
#include "Evaluation/FunctionExpressionEvaluator.h"
#include "Evaluation/GeoNamesParser.h"
#include "Evaluation/LabelWordsEvaluator.h"
#include "Evaluation/LeadingScaleEvaluator.h"
#include "Evaluation/OperationEvaluator.h"
#include "Evaluation/ParenthesesEvaluator.h"
#include "Evaluation/ParenthesesSequenceMultiplicator.h"
#include "Evaluation/PostfixFunctionEvaluator.h"
#include "Evaluation/RelativeDateEvaluator.h"
#include "Evaluation/ScaleEvaluator.h"
#include "Evaluation/TimePrefixedByTimeZoneEvaluator.h"
#include "Evaluation/UnitEvaluators.h"

namespace zalt {

EvaluatorTable registerEvaluators(SortedList<std::unique_ptr<Evaluator>> &evaluators,
                                  const EvaluatorParts &parts)
{
    constexpr qint64 order = 100;
    EvaluatorTable table;
    const bool registryWasEmpty = evaluators.entries().empty();
    // 0: what the line's words would mean as variables (for the result cache).
    evaluators.add(
        std::make_unique<EmptyDependenciesEvaluator>(parts.stringRangeDetector, parts.readingWords), order);
    // 1: bracket groups, each evaluated as a line of its own.
    evaluators.add(std::make_unique<ParenthesesEvaluator>(), order);
    // 1a: words of a label as plain text, before anything gives them a role ("Tea without sugar
    // 2.50", "Size M shirt 25", "Cooking time 25 min").
    evaluators.add(std::make_unique<LabelWordsEvaluator>(parts.unitConverter, parts.functionManager,
                                                         parts.decimalParser.locale().language()),
                   order);
    // 2: place names before "time" and after "in", as time zones once their zone is known.
    evaluators.add(std::make_unique<GeoNamesParser>(parts.functionManager), order);
    // 3: assignments, before the operators split the line ("total += 3").
    evaluators.add(std::make_unique<AssignmentEvaluator>(parts.operationCalculator, parts.readingWords),
                   order);
    // 3b: a sign after a value that stands for a function of it ("5!", "2²"), before any operator.
    evaluators.add(
        std::make_unique<PostfixFunctionEvaluator>(parts.functionManager, parts.operationCalculator), order);
    // 4: operator sequences.
    table.loneValuesLeftFrom = static_cast<int>(evaluators.entries().size());
    evaluators.add(std::make_unique<OperationEvaluator>(parts.operationCalculator, &parts.functionManager),
                   order);
    // 5: scale words after their number, before the units ("5 million kg").
    evaluators.add(std::make_unique<ScaleEvaluator>(parts.scaleManager), order);
    // 6: a number between two currencies ("$ 5 CAD").
    evaluators.add(std::make_unique<DecimalSurroundByCurrencyEvaluator>(parts.unitConverter), order);
    // 7: numbers with the units beside them ("5 kg", "$ 5").
    auto units = std::make_unique<DecimalUnitEvaluator>(parts.readingWords);
    table.units = units.get();
    evaluators.add(std::move(units), order);
    // 8: runs of values with units summed ("5 feet 3 inches").
    evaluators.add(std::make_unique<ConvertableValueSequenceEvaluator>(
                       parts.operationCalculator, parts.unitConverter, parts.readingWords),
                   order);
    // 9: function calls, with arguments that already carry their units ("sqrt 16").
    evaluators.add(std::make_unique<FunctionExpressionEvaluator>(parts.functionManager, &parts.decimalParser),
                   order);
    // 9a: a scale word before its number, which takes the whole amount the steps above made
    // ("double $50", "twice sqrt 16").
    evaluators.add(std::make_unique<LeadingScaleEvaluator>(parts.scaleManager), order);
    // 9b: a duration measured from the present or a date ("3 days ago", "2 weeks from today",
    // "3 days after March 5").
    evaluators.add(std::make_unique<RelativeDateEvaluator>(parts.localizer, parts.functionManager,
                                                           parts.operationCalculator, parts.unitConverter),
                   order);
    // 10: implicit multiplication by bracketed values.
    evaluators.add(std::make_unique<ParenthesesSequenceMultiplicator>(parts.operationCalculator), order);
    // 11: a time zone followed by a date ("PST time", "PST 10:30").
    evaluators.add(std::make_unique<TimePrefixedByTimeZoneEvaluator>(parts.clock), order);
    // 12: empty pieces folded into their meaningful neighbours.
    evaluators.add(std::make_unique<EmptyValueSanitizer>(), order);
    table.count = registryWasEmpty ? evaluators.entries().size() : 0;
    return table;
}

bool EvaluatorTable::evaluatesFrom(size_t registered, int startEvaluatorIndex) const
{
    // Registries only grow: the same size means nothing was registered after the table.
    return count != 0 && registered == count && startEvaluatorIndex >= loneValuesLeftFrom;
}

bool EvaluatorTable::leavesAlone(const Value &value)
{
    // From the operator sequences on, every evaluator needs two values or more (a number and its
    // scale or unit, a run of quantities, a function and its arguments, a duration and its date
    // or relative word, a number and its bracketed factor, a zone and its time) but two: the
    // function evaluator calls a function word alone ("sum"), and a value that holds a zone and
    // a date may be read as both; a scale word alone is left to its evaluator too. The last
    // evaluator folds the empty pieces into the value's element. A refusal is left as it is.
    if (value.isEmpty())
        return false;
    // One look at each attribute: keys are nearly always the very strings of `keys`.
    const auto is = [](const QString &key, const QString &name) {
        return key.size() == name.size() && (key.constData() == name.constData() || key == name);
    };
    bool zone = false;
    bool date = false;
    for (const auto &[key, attribute] : value.attributes()) {
        if (is(key, keys::scale) || is(key, keys::fn))
            return false;
        zone = zone || is(key, keys::timeZone);
        date = date || is(key, keys::date);
    }
    return !(zone && date);
}

std::optional<Value> EvaluatorTable::joined(const QList<Element> &elements, qsizetype first,
                                            qsizetype second) const
{
    return units ? units->joinedPair(elements, first, second) : std::nullopt;
}

} // namespace zalt
