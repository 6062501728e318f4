/*
 * Implements the pattern combinators in two forms: matchWithElements() builds every match by plain
 * recursion, and the search forms (candidatesByEnd, longest, longestThen) give what a
 * FinderMatcher needs without the full list. Sequences and repetitions remember each answer in the
 * shared MatchMemo by node, position, state and query, so each position of each sub-pattern is
 * solved once per search. longestThen threads a sequence's remaining sub-matchers through a head,
 * so an alternative, group or repetition chooses its length together with what must follow it.
 * Repetitions follow long chains by recursion up to a fixed depth, then by an explicit stack.
 * FinderMatcher drives the search from index to index with one memo.
 */
#include "Evaluation/Matchers.h"

#include <QSet>
#include <QVarLengthArray>

namespace zalt {

namespace {

Match emptyMatch(qsizetype at)
{
    return Match(ElementRange{at, 0}, {});
}

MatchCandidate emptyCandidate(qsizetype at)
{
    // The end of an empty candidate is its start, which is also its headEnd.
    return MatchCandidate{ElementRange{at, 0}, {}, at};
}

// `head` followed by `tail`: from the head's start to the tail's end, the head's captures
// before the tail's.
Match joined(const Match &head, const Match &tail)
{
    // Head groups first, then the tail's ranges appended under matching names, so captures stay in
    // left-to-right order.
    MatchGroups groups = head.groups();
    Match::mergeGroups(groups, tail.groups());
    return Match(ElementRange{head.location(), tail.end() - head.location()}, std::move(groups));
}

// Replaces `best` by `candidate` when it ends strictly further: the earlier of equally long
// candidates stays.
void keepLongest(std::optional<MatchCandidate> &best, std::optional<MatchCandidate> candidate)
{
    if (candidate && (!best || candidate->end() > best->end()))
        best = std::move(candidate);
}

// The ends already taken by a first-match-per-end list. Lists are short; a long one switches to
// a hash set.
class EndSet {
public:
    // True when `end` was not there yet (and is now).
    bool insert(qint64 end)
    {
        // Once the set is in use it holds every end, and the small array is no longer read.
        if (!m_set.isEmpty()) {
            if (m_set.contains(end))
                return false;
            m_set.insert(end);
            return true;
        }
        if (std::find(m_small.cbegin(), m_small.cend(), end) != m_small.cend())
            return false;
        if (m_small.size() < kSmall) {
            m_small.append(end);
            return true;
        }
        // The 17th distinct end moves all 16 earlier ones into the set along with the new one.
        for (qint64 taken : m_small)
            m_set.insert(taken);
        m_set.insert(end);
        return true;
    }

private:
    static constexpr qsizetype kSmall = 16;
    QVarLengthArray<qint64, kSmall> m_small;
    QSet<qint64> m_set;
};

// Alternatives in order, the first candidate per end kept. With `all`, an alternative without a
// match makes the whole answer empty.
CandidateList candidatesOfAlternatives(const QList<MatcherPtr> &matchers, const ElementList &elements,
                                       qsizetype from, MatchMemo &memo, bool all)
{
    CandidateList result;
    EndSet ends;
    for (const MatcherPtr &matcher : matchers) {
        const CandidateList found = matcher->candidatesByEnd(elements, from, memo);
        // For an AndMatcher this mirrors matchWithElements(): one alternative with no match
        // empties the whole answer.
        if (found.isEmpty()) {
            if (all)
                return {};
            continue;
        }
        // Each alternative's list is already first per end and alternatives come in order, so
        // keeping the first per end across them gives the first per end of the concatenated full
        // list.
        for (const MatchCandidate &candidate : found) {
            if (ends.insert(candidate.end()))
                result.append(candidate);
        }
    }
    return result;
}

using Key = MatchMemo::Key;
using Query = MatchMemo::Query;

// Chains are followed by plain recursion up to this depth; deeper ones with an explicit stack.
constexpr int kDirectChainDepth = 128;

// One level of chain recursion for as long as it lives.
class ChainLevel {
public:
    // The level holds a reference to the memo's counter, so the memo must outlive it.
    explicit ChainLevel(MatchMemo &memo) : m_depth(memo.chainDepth()) { ++m_depth; }
    ~ChainLevel() { --m_depth; }
    ChainLevel(const ChainLevel &) = delete;
    ChainLevel &operator=(const ChainLevel &) = delete;

private:
    int &m_depth;
};

} // namespace

// SequenceMatcher

MatchList SequenceMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    return sequence(elements, from, 0);
}

MatchList SequenceMatcher::sequence(const ElementList &elements, qsizetype from, qsizetype index) const
{
    // Past the last sub-matcher, an empty match at `from` gives the last heads something to join
    // with.
    if (index == m_matches.size())
        return {emptyMatch(from)};
    MatchList result;
    for (const Match &head : m_matches.at(index)->matchWithElements(elements, from)) {
        for (const Match &tail : sequence(elements, head.end(), index + 1))
            result.append(joined(head, tail));
    }
    return result;
}

CandidateList SequenceMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                               MatchMemo &memo) const
{
    return candidatesFrom(elements, from, 0, memo);
}

// Every head with the same end has the same continuations, so the first head per end joined
// with the first continuation per end gives the first match per end of the whole sequence.
CandidateList SequenceMatcher::candidatesFrom(const ElementList &elements, qsizetype from, qsizetype index,
                                              MatchMemo &memo) const
{
    if (index == m_matches.size())
        return {emptyCandidate(from)};
    // The sub-matcher index is the key's state, so each suffix of the sequence is remembered per
    // position; an empty answer is stored too.
    const Key key{this, from, index, Query::CandidatesByEnd};
    CandidateList result;
    if (memo.findList(key, result))
        return result;
    EndSet ends;
    for (const MatchCandidate &head : m_matches.at(index)->candidatesByEnd(elements, from, memo)) {
        // Only the first tail per end is kept across all heads: a later head reaching the same end
        // adds nothing.
        for (const MatchCandidate &tail : candidatesFrom(elements, head.end(), index + 1, memo)) {
            if (ends.insert(tail.end()))
                result.append(joinedCandidate(head, tail, memo));
        }
    }
    memo.storeList(key, result);
    return result;
}

std::optional<MatchCandidate> SequenceMatcher::longest(const ElementList &elements, qsizetype from,
                                                       MatchMemo &memo) const
{
    return longestFrom(elements, from, 0, memo);
}

std::optional<MatchCandidate> SequenceMatcher::longestFrom(const ElementList &elements, qsizetype from,
                                                           qsizetype index, MatchMemo &memo) const
{
    if (index == m_matches.size())
        return emptyCandidate(from);
    const Key key{this, from, index, Query::Longest};
    if (const std::optional<MatchCandidate> *known = memo.findOne(key))
        return *known;
    const Matcher &head = *m_matches.at(index);
    // The last sub-matcher only has to be longest; an earlier one must be chosen together with the
    // rest of the sequence, which longestThen() gets back through longestFrom() at index + 1.
    const std::optional<MatchCandidate> result =
        index + 1 == m_matches.size() ? head.longest(elements, from, memo)
                                      : head.longestThen(elements, from, {this, index + 1}, memo);
    // An empty answer is stored as well, so a failing position is not searched again.
    memo.storeOne(key, result);
    return result;
}

// OrMatcher

MatchList OrMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    MatchList result;
    // The alternatives' full lists one after another, in matcher order.
    for (const MatcherPtr &matcher : m_matches)
        result.append(matcher->matchWithElements(elements, from));
    return result;
}

CandidateList OrMatcher::candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return candidatesOfAlternatives(m_matches, elements, from, memo, false);
}

std::optional<MatchCandidate> OrMatcher::longest(const ElementList &elements, qsizetype from,
                                                 MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    // Alternatives are tried in order, so on equal ends the earlier alternative wins, as in the
    // concatenated list.
    for (const MatcherPtr &matcher : m_matches)
        keepLongest(best, matcher->longest(elements, from, memo));
    return best;
}

std::optional<MatchCandidate> OrMatcher::longestThen(const ElementList &elements, qsizetype from,
                                                     const SequenceTail &tail, MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    for (const MatcherPtr &matcher : m_matches)
        keepLongest(best, matcher->longestThen(elements, from, tail, memo));
    return best;
}

// AndMatcher

MatchList AndMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    MatchList result;
    for (const MatcherPtr &matcher : m_matches) {
        const MatchList found = matcher->matchWithElements(elements, from);
        // Every alternative must match at `from`; the result is then all their matches,
        // concatenated.
        if (found.isEmpty())
            return {};
        result.append(found);
    }
    return result;
}

CandidateList AndMatcher::candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return candidatesOfAlternatives(m_matches, elements, from, memo, true);
}

std::optional<MatchCandidate> AndMatcher::longest(const ElementList &elements, qsizetype from,
                                                  MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    for (const MatcherPtr &matcher : m_matches) {
        std::optional<MatchCandidate> found = matcher->longest(elements, from, memo);
        // longest() is empty only when the alternative has no match, so this is the same
        // all-must-match test.
        if (!found)
            return std::nullopt;
        keepLongest(best, std::move(found));
    }
    return best;
}

std::optional<MatchCandidate> AndMatcher::longestThen(const ElementList &elements, qsizetype from,
                                                      const SequenceTail &tail, MatchMemo &memo) const
{
    for (const MatcherPtr &matcher : m_matches) {
        // longestThen() can be empty for an alternative that matches but cannot be followed by the
        // tail, so whether every alternative matches at all is asked separately first.
        if (!matcher->longest(elements, from, memo))
            return std::nullopt;
    }
    std::optional<MatchCandidate> best;
    for (const MatcherPtr &matcher : m_matches)
        keepLongest(best, matcher->longestThen(elements, from, tail, memo));
    return best;
}

// NotMatcher

MatchList NotMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    // Out of range, or where the inner pattern matches, there is nothing; otherwise exactly the
    // one element at `from`.
    if (from < 0 || from >= elements.count() || !m_matcher->matchWithElements(elements, from).isEmpty())
        return {};
    return {Match(ElementRange{from, 1}, {})};
}

CandidateList NotMatcher::candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    // Only whether the inner pattern matches at all is asked: its longest() is empty exactly when
    // it has no match.
    if (from < 0 || from >= elements.count() || m_matcher->longest(elements, from, memo))
        return {};
    return {MatchCandidate{ElementRange{from, 1}, {}, from + 1}};
}

// GroupMatcher

const CaptureNode *GroupMatcher::own(const MatchCandidate &inner, qint64 end, MatchMemo &memo) const
{
    // The group's own range is a leaf placed before the inner captures, so its name comes first
    // when toMatch() flattens them, as in matchWithElements().
    const ElementRange range{inner.range.location, end - inner.range.location};
    return memo.joined(memo.capture(&m_name, range), inner.captures);
}

MatchList GroupMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    MatchList result;
    for (const Match &match : m_match->matchWithElements(elements, from)) {
        // The group's name comes first with the whole match; inner groups, including any of the
        // same name, are merged after it.
        MatchGroups groups{MatchGroup{m_name, {match.range()}}};
        Match::mergeGroups(groups, match.groups());
        result.append(Match(match.range(), std::move(groups)));
    }
    return result;
}

CandidateList GroupMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                            MatchMemo &memo) const
{
    CandidateList result = m_match->candidatesByEnd(elements, from, memo);
    for (MatchCandidate &candidate : result)
        candidate.captures = own(candidate, candidate.end(), memo);
    return result;
}

std::optional<MatchCandidate> GroupMatcher::longest(const ElementList &elements, qsizetype from,
                                                    MatchMemo &memo) const
{
    std::optional<MatchCandidate> found = m_match->longest(elements, from, memo);
    if (found)
        found->captures = own(*found, found->end(), memo);
    return found;
}

// The group covers only the inner match, which ends where the tail begins.
std::optional<MatchCandidate> GroupMatcher::longestThen(const ElementList &elements, qsizetype from,
                                                        const SequenceTail &tail, MatchMemo &memo) const
{
    std::optional<MatchCandidate> found = m_match->longestThen(elements, from, tail, memo);
    if (found)
        found->captures = own(*found, found->headEnd, memo);
    return found;
}

// RepeatMatcher

bool RepeatMatcher::acceptsChain(qint64 links) const
{
    return !m_min || links >= *m_min;
}

bool RepeatMatcher::mayExtend(qint64 links, qsizetype from, const ElementList &elements) const
{
    // Stops at the maximum number of links or at the end of the list; a negative maximum never
    // equals a count, so it bounds nothing.
    return (!m_max || *m_max != links) && from != elements.count();
}

bool RepeatMatcher::takesLink(qint64 length) const
{
    // Empty links are taken only under a non-negative maximum; without one, an empty link would
    // return to the same position with nothing to stop the chain.
    return length != 0 || (m_max && *m_max >= 0);
}

qint64 RepeatMatcher::stateOf(qint64 links) const
{
    // Under a non-negative maximum the exact count matters and is kept. Otherwise counts at or
    // past the minimum behave alike and share one memo entry: with minimum 2, counts 0, 1, 2, 3
    // give states 0, 1, 2, 2; with no minimum every count gives 0.
    if (m_max && *m_max >= 0)
        return links;
    return std::min(links, std::max<qint64>(m_min.value_or(0), 0));
}

MatchList RepeatMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    return chains(elements, from, 0);
}

MatchList RepeatMatcher::chains(const ElementList &elements, qsizetype from, qint64 links) const
{
    MatchList result;
    // The empty chain comes first, as the search forms also put it first.
    if (acceptsChain(links))
        result.append(emptyMatch(from));
    if (!mayExtend(links, from, elements))
        return result;
    for (const Match &link : m_match->matchWithElements(elements, from)) {
        if (!takesLink(link.length()))
            continue;
        for (const Match &rest : chains(elements, link.end(), links + 1))
            result.append(joined(link, rest));
    }
    return result;
}

CandidateList RepeatMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                             MatchMemo &memo) const
{
    return candidatesFrom(elements, from, 0, memo);
}

std::optional<MatchCandidate> RepeatMatcher::longest(const ElementList &elements, qsizetype from,
                                                     MatchMemo &memo) const
{
    return longestFrom(elements, from, 0, memo);
}

std::optional<MatchCandidate> RepeatMatcher::longestThen(const ElementList &elements, qsizetype from,
                                                         const SequenceTail &tail, MatchMemo &memo) const
{
    return longestThenFrom(elements, from, 0, tail, memo);
}

template <typename IsKnown, typename Compute>
void RepeatMatcher::answerChains(const ElementList &elements, qsizetype from, qint64 links, MatchMemo &memo,
                                 const IsKnown &isKnown, const Compute &compute) const
{
    // One frame per (position, link count) still to answer; `next` holds its links and `index` the
    // next one to look at.
    struct Frame {
        qsizetype from;
        qint64 links;
        CandidateList next;
        qsizetype index = 0;
        bool expanded = false;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{from, links, {}});
    while (!stack.empty()) {
        const std::size_t top = stack.size() - 1;
        if (!stack[top].expanded) {
            // Already answered, possibly by a frame reached earlier through another link.
            if (isKnown(stack[top].from, stack[top].links)) {
                stack.pop_back();
                continue;
            }
            stack[top].expanded = true;
            // Links are fetched once per frame; a frame that may not extend gets none and is
            // computed from its empty chain alone.
            if (mayExtend(stack[top].links, stack[top].from, elements))
                stack[top].next = m_match->candidatesByEnd(elements, stack[top].from, memo);
        }
        bool descended = false;
        while (stack[top].index < stack[top].next.size()) {
            // `index` moves on before descending, so this link is not looked at again when the
            // frame resumes; its continuation is known by then.
            const MatchCandidate link = stack[top].next[stack[top].index++];
            const qint64 deeper = stack[top].links + 1;
            if (takesLink(link.range.length) && !isKnown(link.end(), deeper)) {
                stack.push_back(Frame{link.end(), deeper, {}});
                descended = true;
                break;
            }
        }
        if (descended)
            continue;
        // All continuations are in the memo now, so compute() finds them there instead of
        // recursing deeply.
        compute(stack[top].from, stack[top].links);
        stack.pop_back();
    }
}

CandidateList RepeatMatcher::candidatesFrom(const ElementList &elements, qsizetype from, qint64 links,
                                            MatchMemo &memo) const
{
    const auto keyOf = [&](qsizetype at, qint64 taken) {
        return Key{this, at, stateOf(taken), Query::CandidatesByEnd};
    };
    CandidateList known;
    if (memo.findList(keyOf(from, links), known))
        return known;
    // Below the depth limit, plain recursion counted by the ChainLevel; deeper, answerChains()
    // fills the memo bottom-up and the answer is read back from it.
    if (memo.chainDepth() < kDirectChainDepth) {
        ChainLevel level(memo);
        return computeCandidates(elements, from, links, keyOf(from, links), memo);
    }
    // `known` is scratch for the lookups inside answerChains() and is refilled from the memo
    // afterwards.
    answerChains(
        elements, from, links, memo,
        [&](qsizetype at, qint64 taken) { return memo.findList(keyOf(at, taken), known); },
        [&](qsizetype at, qint64 taken) { computeCandidates(elements, at, taken, keyOf(at, taken), memo); });
    memo.findList(keyOf(from, links), known);
    return known;
}

// As in a sequence, links with the same end share their continuations.
CandidateList RepeatMatcher::computeCandidates(const ElementList &elements, qsizetype from, qint64 links,
                                               const Key &key, MatchMemo &memo) const
{
    CandidateList result;
    EndSet ends;
    // The empty chain's end is taken first, so a chain ending back at `from` adds nothing. E.g.
    // one element per link, no bounds, two elements, from 0: the empty {0, 0}, then link {0, 1}
    // joined with the continuations {1, 0} and {1, 1}, giving {0, 1} and {0, 2}.
    if (acceptsChain(links)) {
        result.append(emptyCandidate(from));
        ends.insert(from);
    }
    if (mayExtend(links, from, elements)) {
        for (const MatchCandidate &link : m_match->candidatesByEnd(elements, from, memo)) {
            if (!takesLink(link.range.length))
                continue;
            for (const MatchCandidate &rest : candidatesFrom(elements, link.end(), links + 1, memo)) {
                if (ends.insert(rest.end()))
                    result.append(joinedCandidate(link, rest, memo));
            }
        }
    }
    memo.storeList(key, result);
    return result;
}

std::optional<MatchCandidate> RepeatMatcher::longestFrom(const ElementList &elements, qsizetype from,
                                                         qint64 links, MatchMemo &memo) const
{
    const auto keyOf = [&](qsizetype at, qint64 taken) {
        return Key{this, at, stateOf(taken), Query::Longest};
    };
    if (const std::optional<MatchCandidate> *known = memo.findOne(keyOf(from, links)))
        return *known;
    if (memo.chainDepth() < kDirectChainDepth) {
        ChainLevel level(memo);
        return computeLongest(elements, from, links, keyOf(from, links), memo);
    }
    answerChains(
        elements, from, links, memo,
        [&](qsizetype at, qint64 taken) { return memo.findOne(keyOf(at, taken)) != nullptr; },
        [&](qsizetype at, qint64 taken) { computeLongest(elements, at, taken, keyOf(at, taken), memo); });
    return *memo.findOne(keyOf(from, links));
}

std::optional<MatchCandidate> RepeatMatcher::computeLongest(const ElementList &elements, qsizetype from,
                                                            qint64 links, const Key &key,
                                                            MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    // The empty chain is the baseline only where it is accepted; below the minimum, a chain that
    // cannot reach it gives no answer.
    if (acceptsChain(links))
        best = emptyCandidate(from);
    if (mayExtend(links, from, elements)) {
        for (const MatchCandidate &link : m_match->candidatesByEnd(elements, from, memo)) {
            if (!takesLink(link.range.length))
                continue;
            // Empty when no chain from the link's end reaches the minimum.
            if (const std::optional<MatchCandidate> rest = longestFrom(elements, link.end(), links + 1, memo))
                keepLongest(best, joinedCandidate(link, *rest, memo));
        }
    }
    memo.storeOne(key, best);
    return best;
}

std::optional<MatchCandidate> RepeatMatcher::longestThenFrom(const ElementList &elements, qsizetype from,
                                                             qint64 links, const SequenceTail &tail,
                                                             MatchMemo &memo) const
{
    const auto keyOf = [&](qsizetype at, qint64 taken) {
        return Key{this, at, stateOf(taken), Query::LongestThen, tail.sequence, tail.index};
    };
    if (const std::optional<MatchCandidate> *known = memo.findOne(keyOf(from, links)))
        return *known;
    if (memo.chainDepth() < kDirectChainDepth) {
        ChainLevel level(memo);
        return computeLongestThen(elements, from, links, tail, keyOf(from, links), memo);
    }
    answerChains(
        elements, from, links, memo,
        [&](qsizetype at, qint64 taken) { return memo.findOne(keyOf(at, taken)) != nullptr; },
        [&](qsizetype at, qint64 taken) {
            computeLongestThen(elements, at, taken, tail, keyOf(at, taken), memo);
        });
    return *memo.findOne(keyOf(from, links));
}

// The chain and what follows it are chosen together: a shorter chain may leave the tail more
// room.
std::optional<MatchCandidate> RepeatMatcher::computeLongestThen(const ElementList &elements, qsizetype from,
                                                                qint64 links, const SequenceTail &tail,
                                                                const Key &key, MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    if (acceptsChain(links)) {
        // Stopping here lets the tail start at `from`; the joined answer then has headEnd `from`.
        if (const std::optional<MatchCandidate> rest =
                tail.sequence->longestFrom(elements, from, tail.index, memo))
            best = joinedCandidate(emptyCandidate(from), *rest, memo);
    }
    if (mayExtend(links, from, elements)) {
        for (const MatchCandidate &link : m_match->candidatesByEnd(elements, from, memo)) {
            if (!takesLink(link.range.length))
                continue;
            const std::optional<MatchCandidate> rest =
                longestThenFrom(elements, link.end(), links + 1, tail, memo);
            if (!rest)
                continue;
            MatchCandidate chained = joinedCandidate(link, *rest, memo);
            // joinedCandidate() sets headEnd to the link's end, but the repeated part ends where
            // the rest of the chain stopped, which `rest` carries. E.g. link {0, 1} and rest {1,
            // 3} with headEnd 2 give {0, 4} with headEnd 2.
            chained.headEnd = rest->headEnd;
            keepLongest(best, chained);
        }
    }
    memo.storeOne(key, best);
    return best;
}

// FinderMatcher

MatchList FinderMatcher::findMatches(const ElementList &elements) const
{
    // One memo for the whole search, sized by the list's length.
    MatchMemo memo(elements.count());
    return findMatches(elements, memo);
}

MatchList FinderMatcher::findMatches(const ElementList &elements, MatchMemo &memo) const
{
    MatchList result;
    const qsizetype count = elements.count();
    qsizetype i = 0;
    while (i < count) {
        // Leftmost-longest and non-overlapping: after a match the search resumes at its end. E.g.
        // in five elements, a match {1, 2} found at 1 makes 3 the next index.
        const std::optional<MatchCandidate> longest = m_match->longest(elements, i, memo);
        // Only a match that reaches past `i` moves the search on.
        if (!longest || longest->end() <= i) {
            ++i;
            continue;
        }
        result.append(longest->toMatch());
        i = longest->end();
    }
    return result;
}

MatchList FinderMatcher::matchWithElements(const ElementList &elements, qsizetype) const
{
    // `from` is ignored: the finder always searches the whole list.
    return findMatches(elements);
}

CandidateList FinderMatcher::candidatesByEnd(const ElementList &elements, qsizetype, MatchMemo &memo) const
{
    CandidateList result;
    // The matches are non-empty and do not overlap, so their ends are already distinct and
    // increasing.
    for (const Match &match : findMatches(elements, memo))
        result.append(memo.candidate(match));
    return result;
}

std::optional<MatchCandidate> FinderMatcher::longest(const ElementList &elements, qsizetype,
                                                     MatchMemo &memo) const
{
    const MatchList found = findMatches(elements, memo);
    if (found.isEmpty())
        return std::nullopt;
    // The last match has the greatest end.
    return memo.candidate(found.back());
}

// SequenceStartMatcher

MatchList SequenceStartMatcher::matchWithElements(const ElementList &, qsizetype from) const
{
    // An empty match at index 0 only.
    if (from != 0)
        return {};
    return {emptyMatch(0)};
}

} // namespace zalt
