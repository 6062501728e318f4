#pragma once

#include "Evaluation/ElementMatchers.h"
#include "Evaluation/Evaluator.h"
#include "Evaluation/PatternTrees.h"

#include <QTimeZone>

namespace zalt {

class FunctionManager;

// Turns a place named where a time zone is expected ("London time", "10:00 in Tokyo") into a
// time-zone element, once the global context knows the place's zone under "geo_name" + place
// (the place as written, trimmed, case kept). A time converted "in" a zone or place is read in
// the place written directly before or after it ("London 3pm in Tokyo", "3pm London in
// Tokyo"): that text is a place too, so that the time is never converted from the wrong zone.
//
// Every place of the line records a dependency on its key (the known identifier, or the empty
// text), so that all of them are looked up together, the line is calculated afresh until the
// identifiers arrive and its owner recalculates when they do. A place whose zone is unknown (or
// no zone the platform knows) makes the whole line one element of Refusal::UnknownPlace naming
// the first such place in the line ("place not found: Atlantis"): a place that was looked up,
// never one the line did not ask for. The place element becomes the zone's value with its own,
// untrimmed text typed "unit".
// Stateless; runs on the evaluating thread.
class GeoNamesParser final : public Evaluator {
public:
    // Not owned; must outlive the parser. It says which functions give a moment: a word after "in"
    // is a place only where the line converts a moment (reading::targetWordAfter()).
    explicit GeoNamesParser(const FunctionManager &functions) : m_functions(functions) {}

    const GeoNameSequenceMatcher &matcher() const { return m_matcher; }

    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // The text beside a time that the line converts "in" a zone or place, as above; the index of
    // each, in text order.
    QList<qsizetype> placesBesideConvertedTimes(const ElementList &elements) const;

    const FunctionManager &m_functions;
    const GeoNameSequenceMatcher m_matcher;
    // The pattern's two keywords, to pass over lines that hold neither.
    const FunctionMatcher m_time{QStringLiteral("time")};
    const OperationMatcher m_in{QStringLiteral("in")};
};

} // namespace zalt
