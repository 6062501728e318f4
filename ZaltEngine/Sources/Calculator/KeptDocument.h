#pragma once

#include "ZaltEngine/CalculatorResult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace zalt {

// What the last document run calculated, line by line, so that the next run of an edited text
// takes up every line the edit did not reach without asking the per-line cache.
//
// A new run is lined up with the kept one by their common first and last lines, found by
// comparing the two texts whole. Along the way the run knows which context keys may hold
// another value than the kept run had at the same line: the keys that differ in the data the
// runs started from, those written by lines that are not lined up or whose writes came out
// otherwise, and the run's own "prev_result", "prev_results" and "grand_total" from the first
// line whose value differs. A lined-up line none of whose dependencies is among them reads what
// it read before: its kept result holds as a cache hit would, and is taken without a look-up.
// Keys are their ids in the result cache's key table here, which a calculated line's
// dependencies come with, so that this check hashes nothing.
//
// The run's results are the kept run's list, rearranged once at the start (the lines between
// the common first and last ones replaced): a line taken costs nothing there, and while nobody
// else holds the last run's results, no result is copied at all.
//
// Used by the calculator under the engine-wide lock; forgotten whenever the per-line result
// cache is emptied (new units or functions, a cache switched off).
class KeptDocument {
public:
    // Starts a run of `text`, cut into lines with their terminators (LF, CR, CR LF, NEL, LS
    // and PS end a line; only the last may come without one), from `startData` (the run's
    // context data before its first line). `cacheClears` is the per-line result cache's count
    // of clearings; a kept run made under another count, or `usable` false, is not taken up.
    // `keys` gives the keys' ids (see KeyTable) until end(); a kept run whose ids came from it
    // before a clearing is not taken up either.
    void begin(const QString &text, const Dictionary &startData, quint64 cacheClears, bool usable,
               KeyTable &keys);

    qsizetype lineCount() const { return static_cast<qsizetype>(m_nextEnds.size()); }
    // Line `index` of the run's text, with its terminator.
    QString lineText(qsizetype index) const;
    // Whether line `index` is lined up with a line of the kept run (which take() may give).
    bool linedUp(qsizetype index) const { return keptIndex(index) >= 0; }

    // Whether the kept result in result(index) holds for line `index` of the run; `grandTotal`
    // is the run's before the line. Call once per line, in order, each followed by finishLine().
    bool take(qsizetype index, const IsEquatable &grandTotal);
    // The result of line `index`: the kept one lined up with it (if any) until setResult().
    const CalculatorResult &result(qsizetype index) const { return *m_out.at(index); }
    // The run's results, in place until end().
    const QList<SharedCalculatorResult> &results() const { return m_out; }
    // The result calculated for line `index` (after take() said no).
    void setResult(qsizetype index, SharedCalculatorResult result);
    // The grand total after line `index`, when the kept run's applies: the line gave what its
    // lined-up kept line gave, the totals before them were the same, and adding read nothing.
    // It stays where it is until finishLine().
    const IsEquatable *keptGrandTotal(qsizetype index) const;
    // Whether the value of line `index`, taken from the kept run, goes into the grand total.
    bool keptAddsToTotal(qsizetype index) const { return m_lines[keptIndex(index)].addsToTotal; }
    // Records line `index`, taken or calculated: whether its value goes into the grand total,
    // the grand total after it, and whether adding its value to the total recorded no
    // dependency (so that the same addition gives the same total in any context).
    // Returns the grand total as recorded, which stays where it is for the rest of the run.
    const IsEquatable &finishLine(qsizetype index, bool taken, bool addsToTotal,
                                  const IsEquatable &grandTotal, bool totalReadNothing);
    // Takes up nothing more in this run (the per-line cache was emptied while it ran).
    void forget();
    // Ends the run after its first `done` lines, which become the kept run (also when it
    // stopped early), and hands over their results.
    QList<SharedCalculatorResult> end(qsizetype done);

private:
    struct Line {
        // The line's dependency ids, then its update ids.
        std::vector<int> ids;
        quint32 dependencyCount = 0;
        bool addsToTotal = false;
        bool totalReadNothing = false;
        // A bit per dependency (see bitOf()), so that most lines are found unaffected without
        // reading their ids.
        quint64 dependencyBits = 0;
        // "grand_total" after the line.
        IsEquatable grandTotal;
    };

    int idOf(const QString &key);
    void addIds(std::vector<int> &ids, const Dictionary &dictionary);
    void mark(int id, bool changed);
    bool changed(int id) const { return id < static_cast<int>(m_changed.size()) && m_changed[id]; }
    // The run's own keys have bits of their own; the rest share the others.
    int bitOf(int id) const
    {
        if (id == m_prevResultId)
            return 0;
        if (id == m_prevResultsId)
            return 1;
        return id == m_grandTotalId ? 2 : 3 + id % 61;
    }
    // The kept line lined up with line `index` of the run, or -1.
    qsizetype keptIndex(qsizetype index) const;
    qsizetype startOf(const std::vector<qsizetype> &ends, qsizetype index) const
    {
        return index == 0 ? 0 : ends[index - 1];
    }

    KeyTable *m_keys = nullptr;
    quint64 m_keysSerial = 0;
    int m_prevResultId = -1;
    int m_prevResultsId = -1;
    int m_grandTotalId = -1;

    // The kept run: its text, where its lines end, what it recorded per line and its results.
    QString m_text;
    std::vector<qsizetype> m_ends;
    std::vector<Line> m_lines;
    QList<SharedCalculatorResult> m_results;
    Dictionary m_startData;
    quint64 m_cacheClears = 0;

    // The run under way.
    QString m_nextText;
    std::vector<qsizetype> m_nextEnds;
    std::vector<Line> m_next;
    QList<SharedCalculatorResult> m_out;
    Dictionary m_nextStartData;
    qsizetype m_prefix = 0;
    qsizetype m_suffix = 0;
    // Whether the key may differ from the kept run's at the current line, by id.
    std::vector<char> m_changed;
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
    // The kept line just before the common last lines: its value and grand total.
    Value m_valueBeforeSuffix;
    IsEquatable m_totalBeforeSuffix;
    // The kept result a calculated line replaced, until its line is finished.
    SharedCalculatorResult m_replaced;
    qsizetype m_replacedIndex = -1;
};

} // namespace zalt
