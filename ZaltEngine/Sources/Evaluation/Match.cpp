/*
 * Implements the lookups, merging, equality and text of Match, and the search-side pieces that
 * stand in for full match lists. Candidates carry their captures as a tree of CaptureNode events
 * allocated in a MatchMemo, and toMatch() flattens that tree into named groups once a search has
 * chosen its answer. The default Matcher search forms build the full matchWithElements() list and
 * reduce it, keeping the first match per end. MatchMemo holds capture nodes, copied names and
 * remembered answers for one search, keyed by node, position, state and query.
 */
#include "Evaluation/Match.h"

#include "Evaluation/Matchers.h"

#include <QSet>

namespace zalt {

namespace {

QString rangeText(const ElementRange &range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

// Linear search by name; a missing name is appended with no ranges. The reference points into
// `groups`, so a later push_back may reallocate and leave it dangling: use it before the next
// call.
MatchGroup &groupNamed(MatchGroups &groups, const QString &name)
{
    auto existing = std::find_if(groups.begin(), groups.end(),
                                 [&](const MatchGroup &candidate) { return candidate.name == name; });
    if (existing != groups.end())
        return *existing;
    groups.push_back(MatchGroup{name, {}});
    return groups.back();
}

} // namespace

// Match

const QList<ElementRange> *Match::group(const QString &name) const
{
    for (const MatchGroup &group : m_groups) {
        if (group.name == name)
            return &group.ranges;
    }
    return nullptr;
}

QList<ElementRange> Match::ranges(const QString &name) const
{
    const QList<ElementRange> *found = group(name);
    return found ? *found : QList<ElementRange>();
}

std::optional<ElementRange> Match::firstRange(const QString &name) const
{
    const QList<ElementRange> *found = group(name);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->front();
}

// Each source group is appended under its name, in source order, so two source groups of one name
// end up in a single target group. E.g. target {a:[r1]} and source {a:[r2], b:[r3]} give {a:[r1,
// r2], b:[r3]}.
void Match::mergeGroups(MatchGroups &target, const MatchGroups &source)
{
    for (const MatchGroup &group : source)
        groupNamed(target, group.name).ranges.append(group.ranges);
}

bool Match::isEqual(const Match &other) const
{
    // With distinct names on each side, equal counts plus every name of this one found in `other`
    // means both have the same names.
    if (!(m_range == other.m_range) || m_groups.size() != other.m_groups.size())
        return false;
    for (const MatchGroup &group : m_groups) {
        const QList<ElementRange> *ranges = other.group(group.name);
        if (!ranges || *ranges != group.ranges)
            return false;
    }
    return true;
}

QString Match::description() const
{
    QString text = QStringLiteral("Match: {\n\trange: ") + rangeText(m_range) + QLatin1Char('\n');
    for (const MatchGroup &group : m_groups) {
        QStringList ranges;
        for (const ElementRange &range : group.ranges)
            ranges << rangeText(range);
        text += QStringLiteral("\tgroup ") + group.name + QStringLiteral(": [") +
                ranges.join(QStringLiteral(", ")) + QStringLiteral("]\n");
    }
    return text + QLatin1Char('}');
}

// MatchCandidate

// In order, without recursion: a long line makes deep capture sequences.
Match MatchCandidate::toMatch() const
{
    MatchGroups groups;
    QVarLengthArray<const CaptureNode *, 16> pending;
    if (captures)
        pending.append(captures);
    // A joined node pushes `second` before `first`, so `first` pops next and events come out left
    // to right. E.g. join(join(a, b), c) yields a, b, c.
    while (!pending.isEmpty()) {
        const CaptureNode *node = pending.back();
        pending.removeLast();
        if (node->first || node->second) {
            if (node->second)
                pending.append(node->second);
            if (node->first)
                pending.append(node->first);
            continue;
        }
        // A leaf without a range still creates its group, so a name captured with no ranges comes
        // back as an empty list, not as an absent name.
        MatchGroup &group = groupNamed(groups, *node->name);
        if (node->hasRange)
            group.ranges.append(node->range);
    }
    return Match(range, std::move(groups));
}

MatchCandidate joinedCandidate(const MatchCandidate &head, const MatchCandidate &tail, MatchMemo &memo)
{
    // E.g. head {2, 3} and tail {5, 4} give range {2, 7} with headEnd 5.
    return MatchCandidate{ElementRange{head.range.location, tail.end() - head.range.location},
                          memo.joined(head.captures, tail.captures), head.end()};
}

std::optional<MatchCandidate> firstLongest(const CandidateList &candidates)
{
    const MatchCandidate *longest = nullptr;
    for (const MatchCandidate &candidate : candidates) {
        if (!longest || candidate.end() > longest->end())
            longest = &candidate;
    }
    if (!longest)
        return std::nullopt;
    return *longest;
}

// Matcher defaults

CandidateList Matcher::candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const
{
    // The set keeps only the first match per end, in the full list's order.
    CandidateList firsts;
    QSet<qint64> ends;
    for (const Match &match : matchWithElements(elements, from)) {
        if (!ends.contains(match.end())) {
            ends.insert(match.end());
            firsts.append(memo.candidate(match));
        }
    }
    return firsts;
}

std::optional<MatchCandidate> Matcher::longest(const ElementList &elements, qsizetype from,
                                               MatchMemo &memo) const
{
    // The first match with the greatest end is also the first for its end, so reducing the
    // first-per-end list loses nothing.
    return firstLongest(candidatesByEnd(elements, from, memo));
}

std::optional<MatchCandidate> Matcher::longestThen(const ElementList &elements, qsizetype from,
                                                   const SequenceTail &tail, MatchMemo &memo) const
{
    std::optional<MatchCandidate> best;
    // Heads sharing an end have the same continuations, so only the first head per end asks the
    // tail. A later head replaces `best` only with a strictly greater end.
    for (const MatchCandidate &head : candidatesByEnd(elements, from, memo)) {
        const std::optional<MatchCandidate> rest =
            tail.sequence->longestFrom(elements, head.end(), tail.index, memo);
        if (rest && (!best || rest->end() > best->end()))
            best = joinedCandidate(head, *rest, memo);
    }
    return best;
}

// MatchMemo

MatchMemo::MatchMemo(qsizetype expectedPositions) : m_expectedPositions(expectedPositions)
{
}
MatchMemo::~MatchMemo() = default;

const CaptureNode *MatchMemo::capture(const QString *name, std::optional<ElementRange> range)
{
    CaptureNode &node = m_captures.add();
    node.name = name;
    node.hasRange = range.has_value();
    if (range)
        node.range = *range;
    return &node;
}

const CaptureNode *MatchMemo::joined(const CaptureNode *first, const CaptureNode *second)
{
    // Joining with null costs no node: the other side is returned unchanged.
    if (!first)
        return second;
    if (!second)
        return first;
    CaptureNode &node = m_captures.add();
    node.first = first;
    node.second = second;
    return &node;
}

const QString *MatchMemo::ownedName(const QString &name)
{
    // Copied into the memo so the pointer stays valid for the whole search.
    QString &owned = m_names.add();
    owned = name;
    return &owned;
}

MatchCandidate MatchMemo::candidate(const Match &match)
{
    // Groups are folded left to right into one chain; a group with no ranges becomes one rangeless
    // event, so toMatch() restores it as an empty group.
    const CaptureNode *captures = nullptr;
    for (const MatchGroup &group : match.groups()) {
        const QString *name = ownedName(group.name);
        if (group.ranges.isEmpty())
            captures = joined(captures, capture(name, std::nullopt));
        for (const ElementRange &range : group.ranges)
            captures = joined(captures, capture(name, range));
    }
    return MatchCandidate{match.range(), captures, match.end()};
}

bool MatchMemo::findList(const Key &key, CandidateList &candidates) const
{
    const PoolStretch *stretch = m_lists.find(key);
    if (!stretch)
        return false;
    candidates.clear();
    // A copy out of the pool, since the pool may reallocate on a later store.
    candidates.append(m_pool.constData() + stretch->offset, stretch->count);
    return true;
}

void MatchMemo::storeList(const Key &key, const CandidateList &candidates)
{
    // Growth at least doubles the capacity and leaves room for about two candidates per position.
    // E.g. capacity 64, size 60, 10 new, 100 expected positions: reserve max(128, 270) = 270.
    if (m_pool.size() + candidates.size() > m_pool.capacity())
        m_pool.reserve(
            std::max(2 * m_pool.capacity(), m_pool.size() + candidates.size() + 2 * m_expectedPositions));
    const PoolStretch stretch{static_cast<qint32>(m_pool.size()), static_cast<qint32>(candidates.size())};
    m_pool.append(candidates.constData(), candidates.size());
    m_lists.store(key, stretch, m_expectedPositions);
}

const std::optional<MatchCandidate> *MatchMemo::findOne(const Key &key) const
{
    // A stored empty optional is a hit too; only a null pointer means nothing was stored under
    // `key`.
    return m_ones.find(key);
}

void MatchMemo::storeOne(const Key &key, const std::optional<MatchCandidate> &candidate)
{
    m_ones.store(key, candidate, m_expectedPositions);
}

} // namespace zalt
