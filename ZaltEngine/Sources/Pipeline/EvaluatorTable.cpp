// The evaluator table: the pipeline every line runs through, in its fixed order. A nested
// evaluation starts again at the position of the evaluator that asks for it, so the order below
// is also what the inside of a bracket or an operand goes through.
#include "Calculator.h"
#include "EmptyDependenciesEvaluator.h"
#include "EmptyValueSanitizer.h"
#include "OperationEvaluator.h"
#include "ParenthesesEvaluator.h"
#include "ParenthesesSequenceMultiplicator.h"
#include "TimePrefixedByTimeZoneEvaluator.h"

namespace zalt {

void Calculator::initializeEvaluators()
{
    constexpr qint64 order = 100;
    // 0: what the line's words would mean as variables (for the result cache).
    m_evaluators.add(std::make_shared<EmptyDependenciesEvaluator>(stringRangeDetector()), order);
    // 1: bracket groups, each evaluated as a line of its own.
    m_evaluators.add(std::make_shared<ParenthesesEvaluator>(), order);
    // 2: GeoNamesParser (place names before "time", after "in") goes here.
    // 3: AssignmentEvaluator goes here.
    // 4: operator sequences.
    m_evaluators.add(std::make_shared<OperationEvaluator>(operationCalculator()), order);
    // 5: ScaleEvaluator goes here.
    // 6: DecimalSurroundByCurrencyEvaluator goes here.
    // 7: DecimalUnitEvaluator goes here.
    // 8: ConvertableValueSequenceEvaluator goes here.
    // 9: FunctionExpressionEvaluator goes here.
    // 10: implicit multiplication by bracketed values.
    m_evaluators.add(std::make_shared<ParenthesesSequenceMultiplicator>(operationCalculator()), order);
    // 11: a time zone followed by a date ("PST time", "PST 10:30").
    m_evaluators.add(std::make_shared<TimePrefixedByTimeZoneEvaluator>(clock()), order);
    // 12: empty pieces folded into their meaningful neighbours.
    m_evaluators.add(std::make_shared<EmptyValueSanitizer>(), order);
}

} // namespace zalt
