#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace zalt {

class OperationCalculator;
class UnitConverter;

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
// number's. A number with units on both sides takes the one after it.
class DecimalUnitEvaluator final : public Evaluator {
public:
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    DecimalFollowedByUnitMatcher m_decimalUnitMatcher;
    UnitFollowedByDecimalMatcher m_unitDecimalMatcher;
};

// Consecutive values with units of one kind ("5 feet 3 inches", "1 hour 30 minutes"): their
// sum, pair by pair as "+" would combine them, so in the unit of the last value. A run in which
// some pair has no sum, or holds two kinds or a percentage ("30 years 4.5%"), is left as it was.
class ConvertableValueSequenceEvaluator final : public Evaluator {
public:
    ConvertableValueSequenceEvaluator(OperationCalculator &operationCalculator, UnitConverter &unitConverter)
        : m_operationCalculator(operationCalculator), m_unitConverter(unitConverter)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // Whether two quantities are of one kind that adds up as one amount.
    bool alike(const Value &first, const Value &second) const;

    OperationCalculator &m_operationCalculator;
    UnitConverter &m_unitConverter;
    ConvertableValueSequenceMatcher m_matcher;
};

} // namespace zalt
