#pragma once

#include "Core/CalculatorResult.h"

#include <QtGlobal>

#include <vector>

namespace zalt {

// The run's context data as the kept run left it at two places, so that the next run need not write
// every line's updates again: before the first line the run calculated (the next run of an edit at
// or below that line starts there), and after its last line (once nothing before a common last line
// differs from the kept run but the list of values, the rest of the run is the kept run's). Owns
// those two checkpoints, the kept run's "prev_results" (each line's value at its place, when nothing
// else wrote the list), the lines that must be looked at all the same (those that read that list or
// carry a script log, in order) and whether a line wrote one of the run's own keys.
//
// Used by the kept document, under the engine-wide lock.
class RunCheckpoints {
public:
    // A run starts: nothing of it checked in yet.
    void start();
    // Forgets what the kept run left.
    void drop();
    // The lines to look at follow `change` of the lines: where those in between are not lined up
    // one to one, the first ones in between keep their places, the others are no longer known.
    void lineUp(const LineChange &change);

    // Where the run may start instead of at its first line: the line before which the kept run's
    // data was kept, when it lies among the common first lines (`prefix`) and the runs start from
    // the same data (no key `startDiffers`). 0 when it starts at the first.
    qsizetype resumeLine(qsizetype prefix, bool startDiffers) const;
    // The kept run's data before that line: kept whole, or made from its data after its last line
    // with the keys the lines from that line on wrote put back as they stood (keepResumeAsChanges()).
    Dictionary resumeData() const;
    // The run starts at resumeLine(), from the kept data.
    void resume();
    // Before line `index` is calculated, with the run's data then: kept for the next run unless
    // an earlier line was calculated.
    void keepDataBefore(qsizetype index, const Dictionary &data, bool calculatedBefore);
    // Whether the kept run's data after its last line is at hand (endData()).
    bool hasEndData() const { return m_end.line >= 0; }
    const Dictionary &endData() const { return m_end.data; }
    // The run's data after its last line is now `data`: what it was with the formatted grand total
    // written (which a run that takes up the rest writes again, over it, as its total is the same).
    // Kept in place of what it was, so that the two are not held apart.
    void replaceEndData(const Dictionary &data)
    {
        if (m_end.line >= 0)
            m_end.data = data;
    }
    // Whether no line from `index` on must be looked at.
    bool looksAtNothingFrom(qsizetype index) const { return m_visits.empty() || m_visits.back() < index; }
    // The rest of the run is the kept run's.
    void takeRest();

    // Line `index` must be looked at (`visited`) or not; whether it wrote one of the run's own keys.
    void noteLine(qsizetype index, bool visited, bool writesRunKeys);

    // "prev_results" after the lines `from` up to `to` of the run, given `before`, the list before
    // `from`: the kept list's values where it is read from the same store, the first of those lines
    // lined up with the kept line at `keptFrom`.
    ValuesList valuesAfter(qsizetype keptFrom, qsizetype from, qsizetype to, const ValuesList *before,
                           const SharedResults &results) const;
    // The same after one line, whose value is `value`; `keptPosition` is the kept line lined up
    // with it that had the same value, -1 for none.
    ValuesList valuesAfter(qsizetype keptPosition, const Value &value, const ValuesList *before) const;

    // Ends the run after its first `done` lines (fewer than it has when it `stoppedEarly`): `values`
    // is its "prev_results" then, `data` its data when it got to the end.
    void end(qsizetype done, bool stoppedEarly, const ValuesList *values, const Dictionary *data);
    // The line the run's data is kept whole before, where its data after its last line is kept too;
    // -1 otherwise.
    qsizetype resumeLineKeptWhole() const
    {
        return m_resume.line >= 0 && !m_resumeAsChanges && m_end.line >= 0 ? m_resume.line : -1;
    }
    // Keeps the data before that line as what the data after the last line holds otherwise under
    // `written`, the keys the lines from there on wrote (the run's own among them), rather than whole:
    // the two are mostly the same data, of every variable of the document, and only the last is held.
    void keepResumeAsChanges(const std::vector<QString> &written);

private:
    // The run's data before a line, and whether a line before it wrote one of the run's own keys.
    struct KeptData {
        qsizetype line = -1;
        Dictionary data;
        bool runKeysWritten = false;
    };
    // Whether the kept list reads on from `before` at `position`.
    bool continuesKeptValues(qsizetype position, const ValuesList *before) const;

    // The kept run's data before the first line it calculated, and after its last line. The first
    // may be kept as the entries that differ from the second, as they stood (none: absent).
    KeptData m_resume;
    KeptData m_end;
    bool m_resumeAsChanges = false;
    std::vector<std::pair<QString, IsEquatable>> m_resumeChanges;
    // The kept run's "prev_results", when every line appended its value to the list the one before
    // left, and nothing else wrote it: the value of line k is at m_valuesBase + k.
    ValuesList m_values;
    bool m_valuesKept = false;
    qsizetype m_valuesBase = 0;
    // The lines a run looks at even when its data before them is the kept run's but for
    // "prev_results": those that read that list or carry a script log, in order.
    std::vector<qsizetype> m_visits;

    // The run under way.
    KeptData m_nextResume;
    // Whether a line of the run wrote one of the run's own keys.
    bool m_runKeysWritten = false;
};

} // namespace zalt
