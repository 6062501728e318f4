#pragma once

#include "Core/CalculatorResult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace zalt {

// What the last document run calculated, line by line, so that the next run of an edited text
// takes up every line the edit did not reach without asking the per-line cache.
//
// A new run is lined up with the kept one by their common first and last lines: the lines before
// and after the characters an edit replaced, or, for a new text, those found by comparing the two
// texts whole; the lines in between are lined up one to one when both runs have as many there. Along the way
// the run knows which context keys may hold another value than the kept run had at the same line: the keys
// that differ in the data the runs started from, those written by lines that are not lined up or whose writes
// came out otherwise, and the run's own "prev_result", "prev_results" and "grand_total" from the first line
// whose value differs. A common line none of whose dependencies is among them reads what it read before: its
// kept result holds as a cache hit would, and is taken without a look-up. Keys are their ids in the result
// cache's key table here, which a calculated line's dependencies come with, so that this check hashes
// nothing.
//
// The run's results and what it records per line are the kept run's, rearranged once at the
// start (the lines in between replaced) and changed in place: a line taken costs nothing there,
// and while nobody else holds the last run's results, no result is copied at all. Lines taken
// one after another that neither read a key that differs nor write anything but what they
// wrote before are taken as a stretch (takeStretch()): what they leave behind is the kept
// run's, so that unchanged lines around an edit cost next to nothing each.
//
// The run's context data is kept at two places too: before the first line the run calculated,
// and after its last line. The next run of an edit below the first starts there instead of
// writing every line's updates above it again; and once nothing differs from the kept run before
// a common last line (but the list of values), the rest is the kept run's, data and all. So an
// edit that changes nothing below its own lines costs the same in a long document as in a short
// one.
//
// Used by the calculator under the engine-wide lock; forgotten whenever the per-line result
// cache is emptied (new units or functions, a cache switched off).
class KeptDocument {
public:
    // Starts a run of `text`, cut into lines with their terminators (LF, CR, CR LF, NEL, LS
    // and PS end a line; only the last may come without one), from `startData` (the run's
    // context data before its first line). `change` tells how the text came from the kept run's:
    // an edit of it is taken as it stands; otherwise the two texts are compared whole (the kept
    // run's own text when it has no version, else `change.textBefore`). A text with a version is
    // not kept past the run: its owner edits it in place. `cacheClears` is the per-line result
    // cache's count of clearings; a kept run made under another count, or `usable` false, is not
    // taken up. `keys` gives the keys' ids (see KeyTable) until end(); a kept run whose ids came
    // from it before a clearing is not taken up either.
    void begin(const QString &text, const TextChange &change, const Dictionary &startData,
               quint64 cacheClears, bool usable, KeyTable &keys);

    qsizetype lineCount() const { return static_cast<qsizetype>(m_nextEnds.size()); }

    // Where the run may start instead of at its first line: the lines before it are the kept
    // run's, which took every one of them up, and the run starts from the same data, so that its
    // data before that line is the kept run's then (resumeData()). 0 when it starts at the first.
    qsizetype resumeLine() const;
    const Dictionary &resumeData() const { return m_resume.data; }
    // Takes up the lines before resumeLine() as they were, in place of a look at each.
    void resume();
    // Before line `index` is calculated, with the run's data then (its own keys written): kept
    // for the next run when no line before it was calculated (see resumeLine()).
    void keepDataBefore(qsizetype index, const Dictionary &data);
    // Whether every line from `index` on (a common last line) is taken and the run's data after
    // them is the kept run's after its last line (endData()), but for "prev_results", which is
    // valuesAfter(index, lineCount(), ...): nothing differs from the kept run before the line but
    // perhaps that list, and no line from it on reads that list or carries a script log.
    // `grandTotal` is the run's before the line. Then takeRest() ends the run there.
    bool restIsKept(qsizetype index, const IsEquatable &grandTotal);
    const Dictionary &endData() const { return m_end.data; }
    void takeRest();
    // Line `index` of the run's text, with its terminator.
    QString lineText(qsizetype index) const;
    // Whether line `index` is lined up with a line of the kept run (which take() may give).
    bool hasKeptLine(qsizetype index) const { return linedUp(index); }

    // Whether the kept result in result(index) holds for line `index` of the run; `grandTotal`
    // is the run's before the line. Call once per line, in order, each followed by finishLine().
    bool take(qsizetype index, const IsEquatable &grandTotal);
    // The lines from `index` on that are taken and finished at once, in place of take() and
    // finishLine() for each: common lines whose kept results hold, that write nothing but
    // what they wrote before (none of the run's own keys), carry no script log, and, when they
    // add to the grand total, leave the kept total without reading anything, and only if
    // `totalDeferred` (the run's total is present and may be replaced by value). `grandTotal`
    // is the run's before line `index`. Returns the end of the stretch: `index` when it is
    // empty. The run's keys after it are the kept run's after its last line: see
    // stretchUpdates(), stretchAdds() and valuesAfter().
    qsizetype takeStretch(qsizetype index, const IsEquatable &grandTotal, bool totalDeferred);
    // The lines of the last stretch with updates, in order.
    const std::vector<qsizetype> &stretchUpdates() const { return m_stretchUpdates; }
    // Whether a line of the last stretch adds to the grand total: then the total after it is
    // grandTotalAfter() of its last line.
    bool stretchAdds() const { return m_stretchAdds; }
    // The grand total recorded after line `index`, which stays where it is for the rest of the run.
    const IsEquatable &grandTotalAfter(qsizetype index) const { return m_lines[index].grandTotal; }
    // "prev_results" after lines `from` up to `to` (taken), given `before`, the list before
    // `from`: the kept list's values where that list is read from the same store.
    ValuesList valuesAfter(qsizetype from, qsizetype to, const ValuesList *before) const;
    // The same after line `index` alone, whose result is set (taken or calculated).
    ValuesList valuesAfter(qsizetype index, const ValuesList *before) const;

    // The result of line `index`: the kept one lined up with it (if any) until setResult().
    const CalculatorResult &result(qsizetype index) const { return *m_out.at(index); }
    // The run's results, in place until end().
    const SharedResults &results() const { return m_out; }
    // The result calculated for line `index` (after take() said no).
    void setResult(qsizetype index, SharedCalculatorResult result);
    // The grand total after line `index`, when the kept run's applies: the line gave what its
    // lined-up kept line gave, the totals before them were the same, and adding read nothing.
    // It stays where it is for the rest of the run.
    const IsEquatable *keptGrandTotal(qsizetype index) const;
    // Whether the value of line `index`, taken from the kept run, goes into the grand total.
    bool keptAddsToTotal(qsizetype index) const { return m_marks[index] & kAdds; }
    // Records line `index`, taken or calculated: whether its value goes into the grand total,
    // the grand total after it, and whether adding its value to the total recorded no
    // dependency (so that the same addition gives the same total in any context).
    // Returns the grand total as recorded, which stays where it is for the rest of the run.
    const IsEquatable &finishLine(qsizetype index, bool taken, bool addsToTotal,
                                  const IsEquatable &grandTotal, bool totalReadNothing);
    // Takes up nothing more in this run (the per-line cache was emptied while it ran).
    void forget();
    // Ends the run after its first `done` lines, which become the kept run (also when it
    // stopped early), and hands over their results. `values` is the run's "prev_results" then,
    // `data` the run's data (its own keys written) when it got to the end.
    SharedResults end(qsizetype done, const ValuesList *values, const Dictionary *data);
    // Which lines the run ended last changed (see CalculatorLineChanges).
    const CalculatorLineChanges &changes() const { return m_changes; }

private:
    struct Line {
        // The line's dependency ids, then its update ids: m_ids[idsStart, idsStart + idsCount).
        quint32 idsStart = 0;
        quint32 idsCount = 0;
        quint32 dependencyCount = 0;
        // "grand_total" after the line.
        IsEquatable grandTotal;
    };

    // A line's marks: a bit per dependency (see bitOf()), so that most lines are found
    // unaffected without reading their ids, and what it is.
    static constexpr quint64 kDependencyBits = (quint64(1) << 58) - 1;
    static constexpr quint64 kReadsForTotal = quint64(1) << 58; // adding it recorded a dependency
    static constexpr quint64 kTotalNotKept = quint64(1) << 59;  // adds, read or left no total
    static constexpr quint64 kAdds = quint64(1) << 60;
    static constexpr quint64 kWritesRunKeys = quint64(1) << 61;
    static constexpr quint64 kUpdates = quint64(1) << 62;
    static constexpr quint64 kLogged = quint64(1) << 63;

    // The run's data before a line, and whether a line before it wrote one of the run's own keys.
    struct KeptData {
        qsizetype line = -1;
        Dictionary data;
        bool runKeysWritten = false;
    };

    int idOf(const QString &key);
    // Line `index` now has `marks`: whether it is among m_visits.
    void noteMarks(qsizetype index, quint64 marks);
    void addIds(const Dictionary &dictionary);
    const int *idsOf(const Line &line) const { return m_ids.data() + line.idsStart; }
    // Lines no longer recorded: their ids are left where they are, to be given back later.
    void dropIds(const Line *from, const Line *to);
    // The ids of the lines, packed in their order, once as many are left behind as in use.
    void packIds();
    void mark(int id, bool changed);
    bool changed(int id) const { return id < static_cast<int>(m_changed.size()) && m_changed[id]; }
    // The run's own keys have bits of their own; the rest share the others.
    int bitOf(int id) const
    {
        if (id == m_prevResultId)
            return 0;
        if (id == m_prevResultsId)
            return 1;
        return id == m_grandTotalId ? 2 : 3 + id % 55;
    }
    bool isRunKey(int id) const
    {
        return id == m_prevResultId || id == m_prevResultsId || id == m_grandTotalId;
    }
    // Whether line `index` has the same text as its kept line (one of the common first or last).
    bool common(qsizetype index) const { return index < m_prefix || index >= lineCount() - m_suffix; }
    // Whether line `index` has a kept line lined up with it (at the same place in the lists).
    bool linedUp(qsizetype index) const { return m_middleLinedUp || common(index); }
    // Where the line lined up with line `index` was in the kept run.
    qsizetype keptPosition(qsizetype index) const
    {
        return index >= lineCount() - m_suffix ? index - m_shift : index;
    }
    // Before line `index` is looked at: past the common first lines, what the kept lines in
    // between wrote may differ now.
    void enter(qsizetype index);
    // The run's own keys, as they stand before line `index` (lined up) in either run.
    void markRunKeys(qsizetype index, const IsEquatable &grandTotal);
    bool readsChanged(qsizetype index) const;
    bool writesChanged(qsizetype index) const;
    qsizetype startOf(const std::vector<qsizetype> &ends, qsizetype index) const
    {
        return index == 0 ? 0 : ends[index - 1];
    }

    KeyTable *m_keys = nullptr;
    quint64 m_keysSerial = 0;
    int m_prevResultId = -1;
    int m_prevResultsId = -1;
    int m_grandTotalId = -1;

    // The kept run: the version of its text (0 for none: then the text itself is kept), whether
    // it stopped before the end of that text, and how long that text was.
    quint64 m_version = 0;
    bool m_partial = false;
    qsizetype m_versionLength = 0;
    // The kept run: its text (of a run without version), where its lines end and its "prev_results" (when
    // every line appended its value to the list the one before left, and nothing else wrote it; the values of
    // line k are at m_valuesBase + k). During a run, the text and line ends are the new run's in m_nextText
    // and m_nextEnds.
    QString m_text;
    std::vector<qsizetype> m_ends;
    ValuesList m_values;
    bool m_valuesKept = false;
    qsizetype m_valuesBase = 0;
    Dictionary m_startData;
    quint64 m_cacheClears = 0;
    // Per line, of the kept run and then, in place, of the run under way: what it recorded,
    // its marks and its result.
    std::vector<Line> m_lines;
    // The lines' ids, one stretch each: a line rewritten with more ids than it had gets a new
    // stretch at the end, so that recording a line allocates nothing of its own.
    std::vector<int> m_ids;
    size_t m_idsLeft = 0;
    std::vector<quint64> m_marks;
    SharedResults m_results;
    // The lines a run looks at even when its data before them is the kept run's but for
    // "prev_results": those that read that list or carry a script log, in order.
    std::vector<qsizetype> m_visits;
    // The kept run's data before the first line it calculated, and after its last line.
    KeptData m_resume;
    KeptData m_end;

    // The run under way.
    KeptData m_nextResume;
    QString m_nextText;
    quint64 m_nextVersion = 0;
    CalculatorLineChanges m_changes;
    std::vector<qsizetype> m_nextEnds;
    SharedResults m_out;
    Dictionary m_nextStartData;
    qsizetype m_prefix = 0;
    qsizetype m_suffix = 0;
    // The run's lines less the kept run's: a common last line's kept line is that far before it.
    qsizetype m_shift = 0;
    // Whether the lines between the common ones are lined up one to one.
    bool m_middleLinedUp = false;
    // The ids the kept lines between the common ones wrote, when not lined up, until entered.
    std::vector<int> m_betweenWrites;
    bool m_entered = false;
    // Whether a line of the run wrote one of the run's own keys.
    bool m_runKeysWritten = false;
    // Whether the key may differ from the kept run's at the current line, by id.
    std::vector<char> m_changed;
    // The ids marked changed in this run (some perhaps since unmarked).
    std::vector<int> m_marked;
    // How many changed ids have each bit, and the bits of all of them.
    int m_bitCounts[64] = {};
    quint64 m_changedBits = 0;
    // Every value so far equal to the kept line's at the same position.
    bool m_valuesSame = false;
    bool m_startPrevResultChanged = false;
    bool m_startTotalChanged = false;
    // The last line finished: lined up, and giving the value and grand total its kept line gave.
    bool m_lastLinedUp = false;
    bool m_lastValueSame = false;
    bool m_lastTotalSame = false;
    // The kept line just before the common last lines, when the lines between are not lined
    // up: its value and grand total.
    Value m_valueBeforeSuffix;
    IsEquatable m_totalBeforeSuffix;
    // The kept result a calculated line replaced, until its line is finished.
    SharedCalculatorResult m_replaced;
    qsizetype m_replacedIndex = -1;
    // The last stretch.
    std::vector<qsizetype> m_stretchUpdates;
    bool m_stretchAdds = false;
};

} // namespace zalt
