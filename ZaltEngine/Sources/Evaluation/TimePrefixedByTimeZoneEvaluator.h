#pragma once

#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

// A time zone followed by a date, as one date read in that zone (the pair and the untyped pieces
// between them become one element keeping their text):
// - "PST time": the date carries a zone of its own (the "time" function's local zone); it is
//   moved to show the named zone's wall clock at the same moment, with the offsets of that
//   moment;
// - "PST 10:30": the date carries no zone; its reading is taken as the named zone's, unmoved.
// Either way the result carries the named zone, for a later "in". A date without a zone followed
// by a zone ("3pm London" once the place is known) is read in that zone the same way. Dates are
// shown in the clock's zone. Matches are replaced from the last to the first; a line without a
// match comes back with the same elements. Stateless; runs on the evaluating thread.
class TimePrefixedByTimeZoneEvaluator final : public Evaluator {
public:
    explicit TimePrefixedByTimeZoneEvaluator(std::shared_ptr<const platform::Clock> clock)
        : m_clock(std::move(clock))
    {
    }

    const TimePrefixedByTimeZoneMatcher &matcher() const { return m_matcher; }

    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    TimePrefixedByTimeZoneMatcher m_matcher;
    TimeFollowedByTimeZoneMatcher m_suffixMatcher;
    std::shared_ptr<const platform::Clock> m_clock;
};

} // namespace zalt
