#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class OperationCalculator;
class UnitConverter;
namespace reading {
class ReadingWords;
}

// The evaluators that join numbers with the units written beside them. Each always returns a
// new list: a copy of its input with every match collapsed into one element that keeps the
// text of the whole match (unrecognised words inside it included).

// A number between two currencies ("$ 5 CAD", "USD 5 EUR"): the number in the trailing
// currency. A currency is a unit whose base unit is "USD"; a match with another unit on either
// side is left to the evaluators after this one.
class DecimalSurroundByCurrencyEvaluator final : public Evaluator {
public:
    explicit DecimalSurroundByCurrencyEvaluator(UnitConverter &unitConverter) : m_unitConverter(unitConverter)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    UnitConverter &unitConverter() const { return m_unitConverter; }

private:
    UnitConverter &m_unitConverter;
    UnitAroundDecimalMatcher m_matcher;
};

// A number followed by a unit ("5 kg", "5kg", "5 apples kg"), then, over what that left, a unit
// followed by a number ("$ 5"): one value with that unit. The unit's attributes win over the
// number's. A number with units on both sides takes the one after it. A unit that measures a
// rate (reading::unitMeasuresRate(): "1200 per year", "100 a month") or that belongs to the
// number after it (reading::unitBelongsToNextNumber(): "Room 12 $80") stays apart from the
// number before it.
class DecimalUnitEvaluator final : public Evaluator {
public:
    // `words` must outlive the evaluator.
    explicit DecimalUnitEvaluator(const reading::ReadingWords &words) : m_words(words) {}
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

    // The value of the first element this evaluator, and those after it, make of elements whose
    // only two values, at `first` and `second` among empty pieces, are a plain number and a bare
    // unit: the number in that unit, or the number alone where the unit measures a rate. Empty
    // for any other pair.
    std::optional<Value> joinedPair(const QList<Element> &elements, qsizetype first, qsizetype second) const;

private:
    const reading::ReadingWords &m_words;
    DecimalFollowedByUnitMatcher m_decimalUnitMatcher;
    UnitFollowedByDecimalMatcher m_unitDecimalMatcher;
};

// Consecutive values with units of one amount ("5 feet 3 inches", "1 hour and 30 minutes"):
// their sum, pair by pair as "+" would combine them, so in the unit of the last value. Which
// values make one amount is the rule of reading::alikeQuantities() and reading::joinsOneAmount();
// a run in which some pair does not, or has no sum, is left as it was ("30 years 4.5%", "8 hours
// lunch 30 min").
class ConvertableValueSequenceEvaluator final : public Evaluator {
public:
    // None is owned; all must outlive the evaluator.
    ConvertableValueSequenceEvaluator(OperationCalculator &operationCalculator, UnitConverter &unitConverter,
                                      const reading::ReadingWords &words)
        : m_operationCalculator(operationCalculator), m_unitConverter(unitConverter), m_words(words)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    OperationCalculator &m_operationCalculator;
    UnitConverter &m_unitConverter;
    const reading::ReadingWords &m_words;
    ConvertableValueSequenceMatcher m_matcher;
};

} // namespace zalt
