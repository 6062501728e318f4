#pragma once

#include "Evaluation/Matchers.h"

#include <QVarLengthArray>

#include <utility>

namespace zalt {

namespace reading {
class ReadingWords;
}

// The ready-made patterns the evaluators hold. Each class builds its fixed tree once, rooted in
// a FinderMatcher; matchWithElements() ignores `from` and gives findMatches() over the whole
// list: non-overlapping longest matches, left to right. The group names are the keys under
// which an evaluator finds the parts of a match. "Empty" below is an element without
// attributes (a space, an unrecognised word); the parts of a pattern may be separated by any
// number of them, which the match covers but no group holds.
class PatternTreeMatcher : public Matcher {
public:
    const std::shared_ptr<const FinderMatcher> &matcher() const { return m_matcher; }

    // The tree's matches. Most patterns are a few single elements with empty ones between them:
    // those answer by a direct scan of the list, which gives exactly the tree's matches without
    // the general search's bookkeeping.
    virtual MatchList findMatches(const ElementList &elements) const { return treeMatches(elements); }
    // The search over the tree itself, whatever the pattern.
    MatchList treeMatches(const ElementList &elements) const { return m_matcher->findMatches(elements); }
    MatchList matchWithElements(const ElementList &elements, qsizetype from) const final;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const final;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const final;

protected:
    explicit PatternTreeMatcher(MatcherPtr tree);

private:
    std::shared_ptr<const FinderMatcher> m_matcher;
};

// The indexes of the two single-element parts of each match, in the order findMatches() gives
// the matches; a match runs from its first part to its second.
using PartPairs = QVarLengthArray<std::pair<qsizetype, qsizetype>, 4>;

// A number without a unit, then a unit word: "value", "unit".
class DecimalFollowedByUnitMatcher final : public PatternTreeMatcher {
public:
    DecimalFollowedByUnitMatcher();
    MatchList findMatches(const ElementList &elements) const override;
    // (value, unit) of each match, without building the matches.
    PartPairs partPairs(const ElementList &elements) const;
};

// A unit word, then a number without a unit: "unit", "value".
class UnitFollowedByDecimalMatcher final : public PatternTreeMatcher {
public:
    UnitFollowedByDecimalMatcher();
    MatchList findMatches(const ElementList &elements) const override;
    // (unit, value) of each match, without building the matches.
    PartPairs partPairs(const ElementList &elements) const;
};

// A number followed by bracketed numbers (2 (3) (4)): "value" holds the head's range, then one
// range per bracketed number, left to right.
class ValueWithParenthesesSequenceMatcher final : public PatternTreeMatcher {
public:
    ValueWithParenthesesSequenceMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

// Each element with attributes together with the empty elements around it: the first match also
// takes the empty elements that open the line; every match takes those that follow its element.
// "value" holds the attributed element.
class EmptyValueSurroundMatcher final : public PatternTreeMatcher {
public:
    EmptyValueSurroundMatcher();
};

// A number between two unit words ($ 5 €): "unit1", "decimal", "unit2".
class UnitAroundDecimalMatcher final : public PatternTreeMatcher {
public:
    UnitAroundDecimalMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

// One or more numbers with units: "value" holds each, left to right.
class ConvertableValueSequenceMatcher final : public PatternTreeMatcher {
public:
    ConvertableValueSequenceMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

// A time-zone piece, then a date ("PST 10:30"), which may carry a zone of its own ("PST time"):
// "timezone", "time".
class TimePrefixedByTimeZoneMatcher final : public PatternTreeMatcher {
public:
    TimePrefixedByTimeZoneMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

// A date without a zone, then a time-zone piece ("3pm London" once the place is a zone): "time",
// "timezone". Searched over the tree.
class TimeFollowedByTimeZoneMatcher final : public PatternTreeMatcher {
public:
    TimeFollowedByTimeZoneMatcher();
};

// A place name: non-blank text followed by the function "time" (with white space alone between,
// where the text is a joined word of its own: "Europe/Atlantis time"), or the operator "in"
// directly followed by non-blank text: "text".
class GeoNameSequenceMatcher final : public PatternTreeMatcher {
public:
    GeoNameSequenceMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

// Name parts, an optional operator other than a multiplication letter of `words`, the
// assignment sign and everything after it: "varnameparts" (always present; a zero-length range
// when no part precedes), "operation" (only when present), "assignment", "expression". `words`
// must outlive the matcher.
class AssignmentSequenceMatcher final : public PatternTreeMatcher {
public:
    explicit AssignmentSequenceMatcher(const reading::ReadingWords &words);
};

// A function, then its number arguments: "function", "values" (each argument, left to right;
// absent when there is none).
class FunctionExpressionMatcher final : public PatternTreeMatcher {
public:
    FunctionExpressionMatcher();
    MatchList findMatches(const ElementList &elements) const override;
};

} // namespace zalt
