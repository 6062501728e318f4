#pragma once

#include "ZaltEngine/ElementList.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace zalt {

// One capture of a pattern: a name with its ranges, left to right.
struct MatchGroup {
    QString name;
    QList<ElementRange> ranges;
};

// Named captures. The order of names carries no meaning; the order of ranges under one name
// does.
using MatchGroups = std::vector<MatchGroup>;

// A stretch of an element list found by a pattern: the element indexes [location, end) with the
// named captures inside it. A zero-length range is an empty match at its location. Immutable
// once built; cheap to copy.
class Match {
public:
    Match(ElementRange range, MatchGroups groups) : m_range(range), m_groups(std::move(groups)) {}

    const ElementRange &range() const { return m_range; }
    qint64 location() const { return m_range.location; }
    qint64 length() const { return m_range.length; }
    qint64 end() const { return m_range.end(); }
    const MatchGroups &groups() const { return m_groups; }

    // The ranges captured under `name`; nullptr when the name is absent (an empty list is
    // not the same as an absent name).
    const QList<ElementRange> *group(const QString &name) const;
    // The ranges under `name`, or an empty list when absent.
    QList<ElementRange> ranges(const QString &name) const;
    // The first range under `name`, when there is one.
    std::optional<ElementRange> firstRange(const QString &name) const;

    // For every name of `source`, `target`'s ranges for it (none when absent) followed by
    // `source`'s. Names only `target` has stay as they are.
    static void mergeGroups(MatchGroups &target, const MatchGroups &source);

    // Equal ranges, the same names, and under each name equal ranges position by position.
    bool isEqual(const Match &other) const;
    bool operator==(const Match &other) const { return isEqual(other); }
    // "Match: {", then tab-indented lines "range: {l, n}" and "group <name>: [{l, n}, ...]", "}".
    QString description() const;

private:
    ElementRange m_range;
    MatchGroups m_groups;
};

using MatchList = QList<Match>;

// Scratch memory of one search (one FinderMatcher::findMatches call): remembers what composite
// matchers found at a position so that a search over a long line does each piece of work once.
// Belongs to one thread for the duration of the search.
class MatchMemo {
public:
    // What `node` found at `from` in `state`; nullptr when not yet known.
    const MatchList *find(const void *node, qsizetype from, qsizetype state) const;
    const MatchList &store(const void *node, qsizetype from, qsizetype state, MatchList matches);

private:
    struct Key {
        const void *node;
        qsizetype from;
        qsizetype state;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed) noexcept
        {
            return qHashMulti(seed, key.node, key.from, key.state);
        }
    };
    QHash<Key, MatchList> m_entries;
};

// A pattern over element lists. Matching is a pure function of the list: a matcher never
// changes the list, keeps no state between calls and never looks at the context. Trees of
// matchers are built once by their owner, shared by reference and never changed; any thread may
// use them.
class Matcher {
public:
    virtual ~Matcher() = default;

    // Every match of the pattern at index `from` (for a FinderMatcher: anywhere in the list), in
    // the pattern's order, duplicates included; empty when nothing matches. `from` may lie at or
    // beyond the end of the list.
    virtual MatchList matchWithElements(const ElementList &elements, qsizetype from) const = 0;

    // The search form of matchWithElements(): for every distinct end, the first match of
    // matchWithElements(elements, from) that ends there, in the order those first matches come
    // in the full list. Composites compute it without enumerating the full list (whose length
    // grows exponentially with repeated duplicates); the default takes the full list.
    virtual MatchList firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const;
};

using MatcherPtr = std::shared_ptr<const Matcher>;

// For every distinct end in `matches`, the first match with that end, in order.
MatchList firstMatchByEnd(const MatchList &matches);

} // namespace zalt
