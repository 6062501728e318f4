#pragma once

#include "ZaltEngine/ElementList.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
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

// ---- Search ---------------------------------------------------------------------------------
//
// A FinderMatcher needs, at each index, only the first of the longest candidates. The types
// below let the combinators answer that without building every candidate: captures are joined
// in constant time, and composites remember what they found at a position for the rest of one
// search. Everything a search builds lives in its MatchMemo and goes with it.

// The captures of a candidate as a sequence of (name, range) events, left to right, shared
// between candidates: a single capture (`first` and `second` null; no range for a name without
// ranges) or the events of `first` followed by those of `second`. Owned by a MatchMemo.
struct CaptureNode {
    const QString *name = nullptr;
    ElementRange range;
    bool hasRange = false;
    const CaptureNode *first = nullptr;
    const CaptureNode *second = nullptr;
};

// A match as the search carries it. `headEnd` is where the part of a pattern that was asked to
// continue with a sequence's tail ends (see Matcher::longestThen()).
struct MatchCandidate {
    ElementRange range;
    const CaptureNode *captures = nullptr;
    qint64 headEnd = 0;

    qint64 end() const { return range.end(); }
    Match toMatch() const;
};

using CandidateList = QVarLengthArray<MatchCandidate, 4>;

class MatchMemo;
class SequenceMatcher;

// The rest of a sequence after one of its sub-matchers: sub-matchers `index` to the end.
struct SequenceTail {
    const SequenceMatcher *sequence;
    qsizetype index;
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

    // Search forms of matchWithElements(elements, from), for one search sharing `memo`. The
    // defaults derive them from the full list; composites compute them without it (the full list
    // can grow exponentially with the number of values in a line).
    //
    // For every distinct end, the first match that ends there, in the order of those first
    // matches in the full list.
    virtual CandidateList candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const;
    // The first of the matches with the greatest end; empty when nothing matches.
    virtual std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                                  MatchMemo &memo) const;
    // Among all joins of a match m (in order) with the first longest match of `tail` at m's end,
    // the first of those with the greatest end, with `headEnd` = m's end; empty when no match is
    // followed by a match of the tail.
    virtual std::optional<MatchCandidate> longestThen(const ElementList &elements, qsizetype from,
                                                      const SequenceTail &tail, MatchMemo &memo) const;
};

using MatcherPtr = std::shared_ptr<const Matcher>;

// What one search (one FinderMatcher::findMatches call) builds and finds: the capture events
// of its candidates, and what composites found at a position, keyed by node, position, state
// and query. Belongs to one thread for the duration of the search; a returned pointer stays
// valid only until the next store.
class MatchMemo {
public:
    enum class Query { CandidatesByEnd, Longest, LongestThen };
    struct Key {
        const void *node;
        qsizetype from;
        qint64 state;
        Query query;
        const void *tail = nullptr;
        qsizetype tailIndex = 0;
    };

    // `expectedPositions`: the length of the searched list, to size the tables of a long one.
    explicit MatchMemo(qsizetype expectedPositions = 0);
    ~MatchMemo();
    MatchMemo(const MatchMemo &) = delete;
    MatchMemo &operator=(const MatchMemo &) = delete;

    // Capture events. `name` must outlive the search (a matcher's own name) unless copied with
    // ownedName().
    const CaptureNode *capture(const QString *name, std::optional<ElementRange> range);
    const CaptureNode *joined(const CaptureNode *first, const CaptureNode *second);
    const QString *ownedName(const QString &name);
    // A candidate of a match made by matchWithElements().
    MatchCandidate candidate(const Match &match);

    // How deep the chains being followed recurse at the moment (see RepeatMatcher).
    int &chainDepth() { return m_chainDepth; }

    // The candidates remembered under `key` into `candidates`; false when none are.
    bool findList(const Key &key, CandidateList &candidates) const;
    void storeList(const Key &key, const CandidateList &candidates);
    const std::optional<MatchCandidate> *findOne(const Key &key) const;
    void storeOne(const Key &key, const std::optional<MatchCandidate> &candidate);

private:
    // Items at stable addresses: the first few in place, the rest in heap chunks.
    template <typename T, qsizetype InPlace> class Store {
    public:
        T &add()
        {
            if (m_inPlaceUsed < InPlace)
                return m_inPlace[m_inPlaceUsed++];
            if (m_chunks.empty() || m_chunkUsed == kChunk) {
                m_chunks.push_back(std::make_unique<T[]>(kChunk));
                m_chunkUsed = 0;
            }
            return m_chunks.back()[m_chunkUsed++];
        }

    private:
        static constexpr qsizetype kChunk = 256;
        std::array<T, InPlace> m_inPlace;
        qsizetype m_inPlaceUsed = 0;
        std::vector<std::unique_ptr<T[]>> m_chunks;
        qsizetype m_chunkUsed = 0;
    };

    // Answers by family (node, state, query, tail) and position. A family holds one entry per
    // position of the list; short lists keep everything in place. T is a small, trivially
    // copyable value.
    template <typename T> class Entries {
    public:
        const T *find(const Key &key) const
        {
            const qsizetype index = familyIndex(key);
            if (index < 0 || key.from < 0 || key.from >= m_families[index].answerAt.size())
                return nullptr;
            const qint32 slot = m_families[index].answerAt[key.from];
            return slot ? &m_values[slot - 1] : nullptr;
        }
        // `positions`: the list's length, so that a family's answers are sized once.
        void store(const Key &key, const T &value, qsizetype positions)
        {
            if (key.from < 0)
                return; // a position no matcher answers for
            qsizetype index = familyIndex(key);
            if (index < 0) {
                m_families.append(Family{key, {}});
                index = m_families.size() - 1;
            }
            QVarLengthArray<qint32, 32> &answers = m_families[index].answerAt;
            if (key.from >= answers.size()) {
                const qsizetype filled = answers.size();
                answers.resize(std::max<qsizetype>(key.from, positions) + 1);
                std::fill(answers.begin() + filled, answers.end(), 0);
            }
            if (m_values.size() == m_values.capacity()) // geometric growth, sized for a long list
                m_values.reserve(std::max(2 * m_values.capacity(), 2 * positions));
            m_values.append(value);
            answers[key.from] = static_cast<qint32>(m_values.size());
        }

    private:
        struct Family {
            Key key;
            QVarLengthArray<qint32, 32> answerAt;
        };
        qsizetype familyIndex(const Key &key) const
        {
            for (qsizetype i = 0; i < m_families.size(); ++i) {
                const Key &k = m_families[i].key;
                if (k.node == key.node && k.state == key.state && k.query == key.query &&
                    k.tail == key.tail && k.tailIndex == key.tailIndex)
                    return i;
            }
            return -1;
        }
        QVarLengthArray<Family, 8> m_families;
        QVarLengthArray<T, 32> m_values;
    };

    qsizetype m_expectedPositions;
    int m_chainDepth = 0;
    Store<CaptureNode, 32> m_captures;
    Store<QString, 4> m_names;
    // A remembered list: a stretch of the candidate pool.
    struct PoolStretch {
        qint32 offset;
        qint32 count;
    };
    Entries<PoolStretch> m_lists;
    QVarLengthArray<MatchCandidate, 64> m_pool;
    Entries<std::optional<MatchCandidate>> m_ones;
};

// The first of the candidates with the greatest end (ties to the earlier); empty for none.
std::optional<MatchCandidate> firstLongest(const CandidateList &candidates);
// `head` followed by `tail`: from the head's start to the tail's end, captures in order, with
// `headEnd` = the end of `head`.
MatchCandidate joinedCandidate(const MatchCandidate &head, const MatchCandidate &tail, MatchMemo &memo);

} // namespace zalt
