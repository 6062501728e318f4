#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

class FunctionManager;
class OperationCalculator;
class UnitConverter;

// A duration followed by a word that measures it from a day or the present moment (the words of
// RelativeDateWordExtractor): "3 days ago" is today minus 3 days, "2 weeks from today" today plus
// 2 weeks, "1 month from now" the present moment plus a month, "2 days before tomorrow" tomorrow
// minus 2 days. "Ago" counts from today (a date without a time of day) when the duration is a
// whole number of days written in days, weeks, months or years, and from the present moment
// otherwise ("3 hours ago"). A time unit without a number counts one ("a week ago"). The days
// and the present moment are the function table's ("today", "time", ...), so the line follows
// the minute clock; the date is reckoned by the operation table's "+" and "-". The
// duration, the word and the untyped pieces between them become one element with the date. A
// word after anything but a duration makes that stretch NaN: the line shows nothing. Runs on
// the evaluating thread; the components outlive it.
class RelativeDateEvaluator final : public Evaluator {
public:
    RelativeDateEvaluator(FunctionManager &functionManager, OperationCalculator &operationCalculator,
                          UnitConverter &unitConverter)
        : m_functionManager(functionManager), m_operationCalculator(operationCalculator),
          m_unitConverter(unitConverter)
    {
    }
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // The date `kind` measures `duration` from; empty when no date can be had.
    std::optional<Value> measured(const QString &kind, const Value &duration, Context &context) const;

    FunctionManager &m_functionManager;
    OperationCalculator &m_operationCalculator;
    UnitConverter &m_unitConverter;
};

} // namespace zalt
