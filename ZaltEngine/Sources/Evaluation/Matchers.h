#pragma once

#include "Evaluation/Match.h"

#include <optional>

namespace zalt {

// The combinators from which every pattern tree is built. Their matchWithElements() gives the
// full candidate list in the documented order (every combination, duplicates kept). Their search
// forms (see Matcher) give the answers a FinderMatcher needs from that list without building it:
// matches with the same end have the same continuations, so only the first per end is followed,
// and only the longest continuation of each; work done at a position is remembered for the rest
// of the search. A search therefore does a bounded amount of work per element and state.

// The sub-matchers one after another: every match of the first at `from`, combined with every
// match of the rest at its end (captures merged left to right). No sub-matchers: the empty
// match at `from`.
class SequenceMatcher final : public Matcher {
public:
    explicit SequenceMatcher(QList<MatcherPtr> matches) : m_matches(std::move(matches)) {}
    const QList<MatcherPtr> &matches() const { return m_matches; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;

    // The first longest match of sub-matchers `index` to the end, at `from`.
    std::optional<MatchCandidate> longestFrom(const ElementList &elements, qsizetype from, qsizetype index,
                                              MatchMemo &memo) const;

private:
    MatchList sequence(const ElementList &elements, qsizetype from, qsizetype index) const;
    CandidateList candidatesFrom(const ElementList &elements, qsizetype from, qsizetype index,
                                 MatchMemo &memo) const;

    QList<MatcherPtr> m_matches;
};

// The matches of every alternative at `from`, alternatives in order, duplicates kept.
class OrMatcher final : public Matcher {
public:
    explicit OrMatcher(QList<MatcherPtr> matches) : m_matches(std::move(matches)) {}
    const QList<MatcherPtr> &matches() const { return m_matches; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;
    std::optional<MatchCandidate> longestThen(const ElementList &elements, qsizetype from,
                                              const SequenceTail &tail, MatchMemo &memo) const override;

private:
    QList<MatcherPtr> m_matches;
};

// Nothing unless every sub-matcher matches at `from` (checked in order, stopping at the first
// that does not); then the matches of all of them, in order, so two passing single-element
// tests give two equal matches. No sub-matchers: nothing.
class AndMatcher final : public Matcher {
public:
    explicit AndMatcher(QList<MatcherPtr> matches) : m_matches(std::move(matches)) {}
    const QList<MatcherPtr> &matches() const { return m_matches; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;
    std::optional<MatchCandidate> longestThen(const ElementList &elements, qsizetype from,
                                              const SequenceTail &tail, MatchMemo &memo) const override;

private:
    QList<MatcherPtr> m_matches;
};

// The one element at `from` when it exists and the inner matcher finds nothing there.
class NotMatcher final : public Matcher {
public:
    explicit NotMatcher(MatcherPtr matcher) : m_matcher(std::move(matcher)) {}
    const MatcherPtr &matcher() const { return m_matcher; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;

private:
    MatcherPtr m_matcher;
};

// Every inner match, captured under `name` (the group's own range first, then any inner
// capture of the same name).
class GroupMatcher final : public Matcher {
public:
    GroupMatcher(MatcherPtr match, QString name) : m_match(std::move(match)), m_name(std::move(name)) {}
    const MatcherPtr &match() const { return m_match; }
    const QString &name() const { return m_name; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;
    std::optional<MatchCandidate> longestThen(const ElementList &elements, qsizetype from,
                                              const SequenceTail &tail, MatchMemo &memo) const override;

private:
    const CaptureNode *own(const MatchCandidate &inner, qint64 end, MatchMemo &memo) const;

    MatcherPtr m_match;
    QString m_name;
};

// Chains of consecutive inner matches: zero links first, then depth first, each chain before
// its extensions; with `min`, only chains of at least `min` links; with `max`, none longer.
// An absent bound is open. Links of zero length are not taken when `max` is open or negative
// (they would repeat forever).
class RepeatMatcher final : public Matcher {
public:
    RepeatMatcher(std::optional<qint64> min, std::optional<qint64> max, MatcherPtr match)
        : m_min(min), m_max(max), m_match(std::move(match))
    {
    }
    std::optional<qint64> min() const { return m_min; }
    std::optional<qint64> max() const { return m_max; }
    const MatcherPtr &match() const { return m_match; }

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;
    std::optional<MatchCandidate> longestThen(const ElementList &elements, qsizetype from,
                                              const SequenceTail &tail, MatchMemo &memo) const override;

private:
    bool acceptsChain(qint64 links) const;
    bool mayExtend(qint64 links, qsizetype from, const ElementList &elements) const;
    bool takesLink(qint64 length) const;
    // What the chains from a position depend on besides the position: the links taken so far,
    // as far as `min` and `max` tell them apart.
    qint64 stateOf(qint64 links) const;
    // Chains from `from` with `links` taken so far, already filtered by `min`.
    MatchList chains(const ElementList &elements, qsizetype from, qint64 links) const;
    CandidateList candidatesFrom(const ElementList &elements, qsizetype from, qint64 links,
                                 MatchMemo &memo) const;
    std::optional<MatchCandidate> longestFrom(const ElementList &elements, qsizetype from, qint64 links,
                                              MatchMemo &memo) const;
    std::optional<MatchCandidate> longestThenFrom(const ElementList &elements, qsizetype from, qint64 links,
                                                  const SequenceTail &tail, MatchMemo &memo) const;
    // The three queries' own work, once the chains after `from` are answered.
    CandidateList computeCandidates(const ElementList &elements, qsizetype from, qint64 links,
                                    const MatchMemo::Key &key, MatchMemo &memo) const;
    std::optional<MatchCandidate> computeLongest(const ElementList &elements, qsizetype from, qint64 links,
                                                 const MatchMemo::Key &key, MatchMemo &memo) const;
    std::optional<MatchCandidate> computeLongestThen(const ElementList &elements, qsizetype from,
                                                     qint64 links, const SequenceTail &tail,
                                                     const MatchMemo::Key &key, MatchMemo &memo) const;
    // For a chain too deep to follow by recursion: answers the chains after `from` first, deepest
    // first, with an explicit stack. `isKnown(at, links)` tells whether a
    // position is answered; `compute(at, links)` answers one whose continuations are.
    template <typename IsKnown, typename Compute>
    void answerChains(const ElementList &elements, qsizetype from, qint64 links, MatchMemo &memo,
                      const IsKnown &isKnown, const Compute &compute) const;

    std::optional<qint64> m_min;
    std::optional<qint64> m_max;
    MatcherPtr m_match;
};

// Searches the whole list: from index 0, the longest inner match at each index (the earliest
// in the inner order among equally long ones), resuming at its end; where nothing matches, at
// the next index. The matches never overlap and come left to right. `from` is ignored. A match
// of zero length is not reported (the search moves on by one element), so the search always
// ends.
class FinderMatcher final : public Matcher {
public:
    explicit FinderMatcher(MatcherPtr match) : m_match(std::move(match)) {}
    const MatcherPtr &match() const { return m_match; }

    MatchList findMatches(const ElementList &elements) const;
    MatchList findMatches(const ElementList &elements, MatchMemo &memo) const;

    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from,
                                  MatchMemo &memo) const override;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const override;

private:
    MatcherPtr m_match;
};

// The empty match at index 0, nothing elsewhere.
class SequenceStartMatcher final : public Matcher {
public:
    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override;
};

} // namespace zalt
