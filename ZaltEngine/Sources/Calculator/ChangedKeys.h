#pragma once

#include "Calculator/LineMarks.h"
#include "Core/CalculatorResult.h"

#include <QtGlobal>

#include <vector>

namespace zalt {

class KeyTable;

// Which context keys may hold another value in the run under way than in the kept run at the same
// line: the keys that differ in the data the two runs started from, those written by lines that are
// not lined up or whose writes came out otherwise, and the run's own "prev_result", "prev_results"
// and "grand_total" where they differ. A line none of whose dependencies is among them reads what
// it read before. Owns, per line of the kept run (and in place, of the run under way), the ids of
// the keys it read and wrote and its marks (LineMarks): a bit per key read, so that most lines are
// found unaffected without reading their ids, and what the line is (it adds to the total, writes,
// logs).
//
// Keys are their ids in the result cache's key table (KeyTable), which a calculated line's
// dependencies come with, so that the checks hash nothing; ids of another table or of one cleared
// since are not taken up. Used by the kept document, under the engine-wide lock.
class ChangedKeys {
public:
    // Whether two context entries hold the same (none is the same as none only).
    static bool sameEntry(const IsEquatable &a, const IsEquatable &b);

    // Starts a run with the ids of `keys` (until end()). False when the kept lines' ids are of
    // another table or series: then drop() them.
    bool begin(KeyTable &keys);
    // The run starts from `startData`: the keys whose values differ from the kept run's start are
    // marked changed, and nothing else yet.
    void start(const Dictionary &startData);
    // Forgets the kept lines.
    void drop();
    // The kept lines follow `change` of the lines. Where those in between are not lined up one to
    // one (the change removed another number of lines than it inserted), the first ones in between
    // keep their records and the others give way to empty ones, and what the kept lines in between
    // wrote may differ from the first line in between on (enter()).
    void lineUp(const LineChange &change);
    // Before line `index` is looked at.
    void enter(qsizetype index);
    // Nothing is lined up from here on.
    void forget();
    // Ends the run after its first `done` lines.
    void end(qsizetype done);

    int prevResultId() const { return m_prevResultId; }
    int prevResultsId() const { return m_prevResultsId; }
    int grandTotalId() const { return m_grandTotalId; }
    void mark(int id, bool changed);
    bool changed(int id) const { return id < static_cast<int>(m_changed.size()) && m_changed[id]; }
    // The bits of the keys marked changed, and the bit of a key.
    quint64 changedBits() const { return m_changedBits; }
    quint64 bit(int id) const { return quint64(1) << bitOf(id); }
    // Whether a key differed in the data the two runs started from.
    bool startDiffers() const { return !m_marked.empty(); }
    // How many ids the kept lines hold, counted once per line that holds one.
    qsizetype idsHeld() const { return static_cast<qsizetype>(m_ids.size() - m_idsLeft); }

    // Line `index`'s marks.
    LineMarks &marks(qsizetype index) { return m_marks[index]; }
    const LineMarks *marks() const { return m_marks.data(); }
    // Whether line `index` read / wrote a key marked changed.
    bool readsChanged(qsizetype index) const;
    bool writesChanged(qsizetype index) const;
    // Line `index` wrote what its kept line wrote.
    void writtenAgain(qsizetype index);
    // Line `index` was calculated anew to `result`; `kept` is the result of the kept line lined up
    // with it (none when none is). Marks what its writes changed and records what it read and
    // wrote; its marks become the bits of what it read and whether it wrote the run's own keys,
    // wrote anything and logged.
    void calculated(qsizetype index, const CalculatorResult &result, const CalculatorResult *kept);

private:
    struct Line {
        // The line's dependency ids, then its update ids: m_ids[idsStart, idsStart + idsCount).
        quint32 idsStart = 0;
        quint32 idsCount = 0;
        quint32 dependencyCount = 0;
    };

    int idOf(const QString &key);
    void addIds(const Dictionary &dictionary);
    const int *idsOf(const Line &line) const { return m_ids.data() + line.idsStart; }
    // Lines no longer recorded: their ids are left where they are, to be given back later.
    void dropIds(const Line *from, const Line *to);
    // The ids of the lines, packed in their order, once as many are left behind as in use.
    void packIds();
    // The run's own keys have bits of their own; the rest share the others.
    int bitOf(int id) const
    {
        if (id == m_prevResultId)
            return 0;
        if (id == m_prevResultsId)
            return 1;
        return id == m_grandTotalId ? 2 : 3 + id % (LineMarks::keyBitCount - 3);
    }
    bool isRunKey(int id) const
    {
        return id == m_prevResultId || id == m_prevResultsId || id == m_grandTotalId;
    }

    KeyTable *m_keys = nullptr;
    quint64 m_keysSerial = 0;
    int m_prevResultId = -1;
    int m_prevResultsId = -1;
    int m_grandTotalId = -1;
    // The data the kept run started from, and the run under way.
    Dictionary m_startData;
    Dictionary m_nextStartData;
    // Per line, of the kept run and then, in place, of the run under way.
    std::vector<Line> m_lines;
    std::vector<LineMarks> m_marks;
    // The lines' ids, one stretch each: a line rewritten with more ids than it had gets a new
    // stretch at the end, so that recording a line allocates nothing of its own.
    std::vector<int> m_ids;
    size_t m_idsLeft = 0;
    // The first line in between, and the ids the kept lines in between wrote, when they are not
    // lined up, until entered.
    qsizetype m_betweenFrom = 0;
    std::vector<int> m_betweenWrites;
    // Whether the key may differ from the kept run's at the current line, by id.
    std::vector<char> m_changed;
    // The ids marked changed in this run (some perhaps since unmarked).
    std::vector<int> m_marked;
    // How many changed ids have each bit, and the bits of all of them.
    int m_bitCounts[64] = {};
    quint64 m_changedBits = 0;
};

} // namespace zalt
