#pragma once

#include "Evaluation/Evaluator.h"

#include <QHash>

namespace zalt {

class FunctionManager;
class Localizer;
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
// word after anything but a duration (reading::durationOf()) makes that stretch
// Refusal::NotADuration: the line shows nothing.
//
// A duration, one of the words of kDateCountWords and a date after it count from that date:
// "3 days after March 5" is March 8, "2 weeks before deadline" (a variable holding a date) two
// weeks before it. The three become one element with the date. Without a date after the word
// ("3 days after the party") the line is left as it is.
//
// Runs on the evaluating thread; the components outlive it. The words are read from the
// localizer once, when the evaluator is built.
// Words that count a duration from the date after them, with their direction: the "Dates"
// table's phrases under `key` + ".variants".
struct DateCountWord {
    const char *key;
    int sign;
};
inline constexpr DateCountWord kDateCountWords[] = {{"after", 1}, {"from", 1}, {"before", -1}};

class RelativeDateEvaluator final : public Evaluator {
public:
    RelativeDateEvaluator(const Localizer &localizer, FunctionManager &functionManager,
                          OperationCalculator &operationCalculator, UnitConverter &unitConverter);
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // The date `kind` measures `duration` from; empty when no date can be had.
    std::optional<Value> measured(const QString &kind, const Value &duration, Context &context) const;
    // The direction of the count word that the plain pieces of [from, to) spell, or 0.
    int countWordSign(const ElementList &elements, qsizetype from, qsizetype to) const;
    // Rewrites each duration counted from a date after it in `elements`; empty when none is.
    std::optional<MutableElementList> countedFromDates(const ElementList &elements, Context &context) const;

    // Each count word, lower-cased with single spaces, to its direction.
    QHash<QString, int> m_countWords;

    FunctionManager &m_functionManager;
    OperationCalculator &m_operationCalculator;
    UnitConverter &m_unitConverter;
};

} // namespace zalt
