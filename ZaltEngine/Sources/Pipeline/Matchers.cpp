#include "Matchers.h"

#include <QSet>
#include <QVarLengthArray>

namespace zalt {

namespace {

Match emptyMatch(qsizetype at)
{
    return Match(ElementRange{at, 0}, {});
}

// `head` followed by `tail`: from the head's start to the tail's end, the head's captures
// before the tail's.
Match joined(const Match &head, const Match &tail)
{
    MatchGroups groups = head.groups();
    Match::mergeGroups(groups, tail.groups());
    return Match(ElementRange{head.location(), tail.end() - head.location()}, std::move(groups));
}

// The ends already taken by a first-match-per-end list. Lists are short; a long one switches to
// a hash set.
class EndSet {
public:
    // True when `end` was not there yet (and is now).
    bool insert(qint64 end)
    {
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

// Alternatives in order, the first match per end kept. With `all`, any alternative without a
// match makes the whole answer empty.
MatchList firstsOfAlternatives(const QList<MatcherPtr> &matchers, const ElementList &elements, qsizetype from,
                               MatchMemo &memo, bool all)
{
    MatchList result;
    EndSet ends;
    for (const MatcherPtr &matcher : matchers) {
        const MatchList found = matcher->firstMatchesByEnd(elements, from, memo);
        if (found.isEmpty()) {
            if (all)
                return {};
            continue;
        }
        for (const Match &match : found) {
            if (ends.insert(match.end()))
                result.append(match);
        }
    }
    return result;
}

} // namespace

// SequenceMatcher

MatchList SequenceMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    return sequence(elements, from, 0);
}

MatchList SequenceMatcher::sequence(const ElementList &elements, qsizetype from, qsizetype index) const
{
    if (index == m_matches.size())
        return {emptyMatch(from)};
    MatchList result;
    for (const Match &head : m_matches.at(index)->matchWithElements(elements, from)) {
        for (const Match &tail : sequence(elements, head.end(), index + 1))
            result.append(joined(head, tail));
    }
    return result;
}

MatchList SequenceMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return firstsFrom(elements, from, 0, memo);
}

// Every head with the same end has the same continuations, so the first head per end, joined
// with the first continuation per end, gives the first match per end of the whole sequence.
MatchList SequenceMatcher::firstsFrom(const ElementList &elements, qsizetype from, qsizetype index,
                                      MatchMemo &memo) const
{
    if (index == m_matches.size())
        return {emptyMatch(from)};
    if (const MatchList *known = memo.find(this, from, index))
        return *known;
    MatchList result;
    EndSet ends;
    for (const Match &head : m_matches.at(index)->firstMatchesByEnd(elements, from, memo)) {
        for (const Match &tail : firstsFrom(elements, head.end(), index + 1, memo)) {
            if (ends.insert(tail.end()))
                result.append(joined(head, tail));
        }
    }
    memo.store(this, from, index, result);
    return result;
}

// OrMatcher

MatchList OrMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    MatchList result;
    for (const MatcherPtr &matcher : m_matches)
        result.append(matcher->matchWithElements(elements, from));
    return result;
}

MatchList OrMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return firstsOfAlternatives(m_matches, elements, from, memo, false);
}

// AndMatcher

MatchList AndMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    MatchList result;
    for (const MatcherPtr &matcher : m_matches) {
        const MatchList found = matcher->matchWithElements(elements, from);
        if (found.isEmpty())
            return {};
        result.append(found);
    }
    return result;
}

MatchList AndMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return firstsOfAlternatives(m_matches, elements, from, memo, true);
}

// NotMatcher

MatchList NotMatcher::notMatch(bool innerMatched, const ElementList &elements, qsizetype from) const
{
    if (from < 0 || from >= elements.count() || innerMatched)
        return {};
    return {Match(ElementRange{from, 1}, {})};
}

MatchList NotMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    if (from < 0 || from >= elements.count())
        return {};
    return notMatch(!m_matcher->matchWithElements(elements, from).isEmpty(), elements, from);
}

MatchList NotMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    if (from < 0 || from >= elements.count())
        return {};
    return notMatch(!m_matcher->firstMatchesByEnd(elements, from, memo).isEmpty(), elements, from);
}

// GroupMatcher

MatchList GroupMatcher::grouped(const MatchList &inner) const
{
    MatchList result;
    result.reserve(inner.size());
    for (const Match &match : inner) {
        MatchGroups groups{MatchGroup{m_name, {match.range()}}};
        Match::mergeGroups(groups, match.groups());
        result.append(Match(match.range(), std::move(groups)));
    }
    return result;
}

MatchList GroupMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    return grouped(m_match->matchWithElements(elements, from));
}

MatchList GroupMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return grouped(m_match->firstMatchesByEnd(elements, from, memo));
}

// RepeatMatcher

bool RepeatMatcher::mayExtend(qint64 links, qsizetype from, const ElementList &elements) const
{
    return (!m_max || *m_max != links) && from != elements.count();
}

bool RepeatMatcher::takesLink(const Match &link) const
{
    return link.length() != 0 || (m_max && *m_max >= 0);
}

MatchList RepeatMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    return chains(elements, from, 0);
}

MatchList RepeatMatcher::chains(const ElementList &elements, qsizetype from, qint64 links) const
{
    MatchList result;
    if (!m_min || links >= *m_min)
        result.append(emptyMatch(from));
    if (!mayExtend(links, from, elements))
        return result;
    for (const Match &link : m_match->matchWithElements(elements, from)) {
        if (!takesLink(link))
            continue;
        for (const Match &rest : chains(elements, link.end(), links + 1))
            result.append(joined(link, rest));
    }
    return result;
}

MatchList RepeatMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    return firstChains(elements, from, 0, memo);
}

// As in a sequence, links with the same end share their continuations. What a position yields
// depends on the links taken only through `min` and `max`, which bounds the remembered states.
MatchList RepeatMatcher::firstChains(const ElementList &elements, qsizetype from, qint64 links,
                                     MatchMemo &memo) const
{
    const qint64 minLinks = std::max<qint64>(m_min.value_or(0), 0);
    const qint64 state = (m_max && *m_max >= 0) ? links : std::min(links, minLinks);
    if (const MatchList *known = memo.find(this, from, state))
        return *known;
    MatchList result;
    EndSet ends;
    if (!m_min || links >= *m_min) {
        result.append(emptyMatch(from));
        ends.insert(from);
    }
    if (mayExtend(links, from, elements)) {
        for (const Match &link : m_match->firstMatchesByEnd(elements, from, memo)) {
            if (!takesLink(link))
                continue;
            for (const Match &rest : firstChains(elements, link.end(), links + 1, memo)) {
                if (ends.insert(rest.end()))
                    result.append(joined(link, rest));
            }
        }
    }
    memo.store(this, from, state, result);
    return result;
}

// FinderMatcher

MatchList FinderMatcher::findMatches(const ElementList &elements) const
{
    MatchMemo memo;
    return findMatches(elements, memo);
}

MatchList FinderMatcher::findMatches(const ElementList &elements, MatchMemo &memo) const
{
    MatchList result;
    const qsizetype count = elements.count();
    qsizetype i = 0;
    while (i < count) {
        const MatchList candidates = m_match->firstMatchesByEnd(elements, i, memo);
        const Match *longest = nullptr;
        for (const Match &candidate : candidates) {
            if (!longest || candidate.end() > longest->end())
                longest = &candidate;
        }
        // Only a match that reaches past `i` moves the search on.
        if (!longest || longest->end() <= i) {
            ++i;
            continue;
        }
        result.append(*longest);
        i = longest->end();
    }
    return result;
}

MatchList FinderMatcher::matchWithElements(const ElementList &elements, qsizetype) const
{
    return findMatches(elements);
}

MatchList FinderMatcher::firstMatchesByEnd(const ElementList &elements, qsizetype, MatchMemo &memo) const
{
    return findMatches(elements, memo);
}

// SequenceStartMatcher

MatchList SequenceStartMatcher::matchWithElements(const ElementList &, qsizetype from) const
{
    if (from != 0)
        return {};
    return {emptyMatch(0)};
}

} // namespace zalt
