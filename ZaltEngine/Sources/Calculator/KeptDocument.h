#pragma once

#include "Calculator/ChangedKeys.h"
#include "Calculator/KeptLines.h"
#include "Calculator/RunCheckpoints.h"
#include "Core/CalculatorResult.h"

#include <QString>

#include <vector>

namespace zalt {

class KeyTable;

// What the last document run calculated, line by line, so that the next run of an edited text
// takes up every line the edit did not reach without asking the per-line cache. Owns the kept run's
// results and the grand total after each of its lines, and the three parts that decide what a run
// may take up: how its lines line up with the kept ones (KeptLines), which keys may read otherwise
// (ChangedKeys), and the run's data kept at two places (RunCheckpoints). It tells which lines the
// run ended last changed (CalculatorLineChanges).
//
// A common line (one the change left alone) none of whose dependencies may differ reads what it
// read before: its kept result holds as a cache hit would, and is taken without a look-up. The
// run's results are the kept run's, rearranged once at the start (the lines in between replaced)
// and changed in place: a line taken costs nothing there, and while nobody else holds the last
// run's results, no result is copied at all. Lines taken one after another that neither read a key
// that differs nor write anything but what they wrote before are taken as a stretch
// (takeStretch()), so that unchanged lines around an edit cost next to nothing each; and once
// nothing differs from the kept run before a common last line, the rest is the kept run's
// (restIsKept()). So an edit that changes nothing below its own lines costs the same in a long
// document as in a short one.
//
// Used by the calculator under the engine-wide lock; forgotten whenever the per-line result cache
// is emptied (new units or functions, a cache switched off).
class KeptDocument {
public:
    // Starts a run of `text`, cut into lines with their line ends, from `startData` (the run's
    // context data before its first line). `change` tells how the text came from the kept run's
    // (see KeptLines). `cacheClears` is the per-line result cache's count of clearings; a kept run
    // made under another count, or `usable` false, is not taken up. `keys` gives the keys' ids until
    // end() (see ChangedKeys).
    void begin(const QString &text, const TextChange &change, const Dictionary &startData,
               quint64 cacheClears, bool usable, KeyTable &keys);

    qsizetype lineCount() const { return m_lines.lineCount(); }
    // How many key ids the kept run holds (see ChangedKeys::idsHeld()).
    qsizetype keyIdsHeld() const { return m_keys.idsHeld(); }
    // Line `index` of the run's text, with its line end.
    QString lineText(qsizetype index) const { return m_lines.lineText(index); }
    // Lines [first, end) of the run's text, with their line ends, until end().
    QStringView linesText(qsizetype first, qsizetype end) const { return m_lines.linesText(first, end); }
    // The line that holds the unit `offset` units into linesText() from line `first` on.
    qsizetype lineAt(qsizetype first, qsizetype offset) const { return m_lines.lineAt(first, offset); }

    // Where the run may start instead of at its first line: the lines before it are the kept
    // run's, which took every one of them up, and the run starts from the same data, so that its
    // data before that line is the kept run's then (resumeData()). 0 when it starts at the first.
    qsizetype resumeLine() const;
    Dictionary resumeData() const { return m_checkpoints.resumeData(); }
    // Takes up the lines before resumeLine() as they were, in place of a look at each.
    void resume();
    // Before line `index` is calculated, with the run's data then (its own keys written).
    void keepDataBefore(qsizetype index, const Dictionary &data);
    // Whether every line from `index` on (a common last line) is taken and the run's data after
    // them is the kept run's after its last line (endData()), but for "prev_results", which is
    // valuesAfter(index, lineCount(), ...): nothing differs from the kept run before the line but
    // perhaps that list, and no line from it on reads that list or carries a script log.
    // `grandTotal` is the run's before the line. Then takeRest() ends the run there.
    bool restIsKept(qsizetype index, const IsEquatable &grandTotal);
    const Dictionary &endData() const { return m_checkpoints.endData(); }
    void replaceEndData(const Dictionary &data) { m_checkpoints.replaceEndData(data); }
    void takeRest() { m_checkpoints.takeRest(); }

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
    const IsEquatable &grandTotalAfter(qsizetype index) const { return m_totals[index]; }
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
    bool keptAddsToTotal(qsizetype index) const
    {
        return m_keys.marks()[index].hasAnyOf(LineMarks::addsToTotal());
    }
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
    // Forgets the kept run.
    void drop();
    // The kept results and totals follow `change` of the lines (see ChangedKeys::lineUp()).
    void lineUp(const LineChange &change);
    // The run's own keys, as they stand before line `index` (lined up) in either run.
    void markRunKeys(qsizetype index, const IsEquatable &grandTotal);

    KeptLines m_lines;
    ChangedKeys m_keys;
    RunCheckpoints m_checkpoints;
    quint64 m_cacheClears = 0;
    // The kept run's results, and the grand total after each of its lines; during a run, in place,
    // the run's.
    SharedResults m_results;
    SharedResults m_out;
    std::vector<IsEquatable> m_totals;
    CalculatorLineChanges m_changes;

    // The run's own keys: whether each differed at the start, whether every value so far equals
    // the kept line's at the same position, and the last line finished: lined up, and giving the
    // value and grand total its kept line gave.
    bool m_startPrevResultChanged = false;
    bool m_startTotalChanged = false;
    bool m_valuesSame = false;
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
