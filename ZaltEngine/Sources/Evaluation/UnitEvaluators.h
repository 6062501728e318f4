#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <QSet>
#include <QStringList>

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
// number's. A number with units on both sides takes the one after it. A unit after a word of
// `rateWords` ("1200 per year", "100 a month") measures a rate, not the number: it stays apart.
class DecimalUnitEvaluator final : public Evaluator {
public:
    explicit DecimalUnitEvaluator(const QStringList &rateWords = {});
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // Whether the last word of the plain pieces of [from, to) is a rate word.
    bool endsWithRateWord(const ElementList &elements, qsizetype from, qsizetype to) const;

    QSet<QString> m_rateWords; // lower-cased
    DecimalFollowedByUnitMatcher m_decimalUnitMatcher;
    UnitFollowedByDecimalMatcher m_unitDecimalMatcher;
};

// Consecutive values with units of one kind ("5 feet 3 inches", "1 hour 30 minutes"): their
// sum, pair by pair as "+" would combine them, so in the unit of the last value. Between two of
// them stand only white space, commas and the words of `joiningWords` ("1 hour and 30
// minutes"). A run in which some pair has no sum, holds two kinds or a percentage ("30 years
// 4.5%"), or has other words between ("8 hours lunch 30 min"), is left as it was.
class ConvertableValueSequenceEvaluator final : public Evaluator {
public:
    ConvertableValueSequenceEvaluator(OperationCalculator &operationCalculator, UnitConverter &unitConverter,
                                      const QStringList &joiningWords = {});
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // Whether two quantities are of one kind that adds up as one amount.
    bool alike(const Value &first, const Value &second) const;
    // Whether the pieces of [from, to) join two values of one amount.
    bool joins(const ElementList &elements, qsizetype from, qsizetype to) const;

    OperationCalculator &m_operationCalculator;
    UnitConverter &m_unitConverter;
    QSet<QString> m_joiningWords; // lower-cased
    ConvertableValueSequenceMatcher m_matcher;
};

} // namespace zalt
