// The evaluator table: the pipeline every line runs through, in its fixed order. A nested
// evaluation starts again at the position of the evaluator that asks for it, so the order below
// is also what the inside of a bracket or an operand goes through.
#include "AssignmentEvaluator.h"
#include "Calculator.h"
#include "EmptyDependenciesEvaluator.h"
#include "EmptyValueSanitizer.h"
#include "FunctionExpressionEvaluator.h"
#include "GeoNamesParser.h"
#include "OperationEvaluator.h"
#include "ParenthesesEvaluator.h"
#include "ParenthesesSequenceMultiplicator.h"
#include "ScaleEvaluator.h"
#include "TimePrefixedByTimeZoneEvaluator.h"
#include "UnitEvaluators.h"

namespace zalt {

void Calculator::initializeEvaluators()
{
    constexpr qint64 order = 100;
    // 0: what the line's words would mean as variables (for the result cache).
    m_evaluators.add(std::make_shared<EmptyDependenciesEvaluator>(stringRangeDetector()), order);
    // 1: bracket groups, each evaluated as a line of its own.
    m_evaluators.add(std::make_shared<ParenthesesEvaluator>(), order);
    // 2: place names before "time" and after "in", as time zones once their zone is known.
    m_evaluators.add(std::make_shared<GeoNamesParser>(), order);
    // 3: assignments, before the operators split the line ("total += 3").
    m_evaluators.add(std::make_shared<AssignmentEvaluator>(operationCalculator()), order);
    // 4: operator sequences.
    m_evaluators.add(std::make_shared<OperationEvaluator>(operationCalculator(), functionManager()), order);
    // 5: scale words, before the units ("5 million kg").
    m_evaluators.add(std::make_shared<ScaleEvaluator>(scaleManager()), order);
    // 6: a number between two currencies ("$ 5 CAD").
    m_evaluators.add(std::make_shared<DecimalSurroundByCurrencyEvaluator>(unitConverter()), order);
    // 7: numbers with the units beside them ("5 kg", "$ 5").
    m_evaluators.add(std::make_shared<DecimalUnitEvaluator>(), order);
    // 8: runs of values with units summed ("5 feet 3 inches").
    m_evaluators.add(std::make_shared<ConvertableValueSequenceEvaluator>(operationCalculator()), order);
    // 9: function calls, with arguments that already carry their units ("sqrt 16").
    m_evaluators.add(std::make_shared<FunctionExpressionEvaluator>(functionManager(), decimalParser()),
                     order);
    // 10: implicit multiplication by bracketed values.
    m_evaluators.add(std::make_shared<ParenthesesSequenceMultiplicator>(operationCalculator()), order);
    // 11: a time zone followed by a date ("PST time", "PST 10:30").
    m_evaluators.add(std::make_shared<TimePrefixedByTimeZoneEvaluator>(clock()), order);
    // 12: empty pieces folded into their meaningful neighbours.
    m_evaluators.add(std::make_shared<EmptyValueSanitizer>(), order);
}

} // namespace zalt
