#pragma once

#include "ZaltEngine/CalculatorResult.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

namespace zalt {

// What the last document run calculated, line by line, so that the next run of an edited text
// takes up every line the edit did not reach without asking the per-line cache.
//
// A new run is lined up with the kept one by their common first and last lines. Along the way
// the run knows which context keys may hold another value than the kept run had at the same
// line: the keys that differ in the data the runs started from, those written by lines that
// are not lined up or whose writes came out otherwise, and the run's own "prev_result",
// "prev_results" and "grand_total" from the first line whose value differs. A lined-up line
// none of whose dependencies is among them reads what it read before: its kept result holds
// as a cache hit would, and is taken without a look-up. Keys are small integers here, interned
// once per key, so that this check hashes nothing.
//
// Used by the calculator under the engine-wide lock; forgotten whenever the per-line result
// cache is emptied (new units or functions, a cache switched off).
class KeptDocument {
public:
    struct Line {
        QString text;
        // As the per-line cache keeps it: without the script log.
        CalculatorResult result;
        std::vector<int> dependencies;
        std::vector<int> updates;
        // "grand_total" after the line, and whether adding the line's value to it recorded no
        // dependency (so that the same addition gives the same total in any context).
        IsEquatable grandTotal;
        bool totalReadNothing = false;
    };

    // Starts a run of `lines` from `startData` (the run's context data before its first line).
    // `cacheClears` is the per-line result cache's count of clearings; a kept run made under
    // another count, or `usable` false, is not taken up.
    void begin(const QList<QString> &lines, const Dictionary &startData, quint64 cacheClears, bool usable);

    // The kept line whose result holds for line `index` of the run, or null; `grandTotal` is
    // the run's before the line. Call once per line, in order, each followed by finishLine().
    const Line *take(qsizetype index, const IsEquatable &grandTotal);
    // The grand total after line `index`, when the kept run's applies: the line gave what its
    // lined-up kept line gave, the totals before them were the same, and adding read nothing.
    std::optional<IsEquatable> keptGrandTotal(qsizetype index, const CalculatorResult &result) const;
    // Records line `index` (`text`): its result, taken from the kept line or calculated, and
    // the grand total after it.
    void finishLine(qsizetype index, const QString &text, const CalculatorResult &result, bool taken,
                    const IsEquatable &grandTotal, bool totalReadNothing);
    // Takes up nothing more in this run (the per-line cache was emptied while it ran).
    void forget()
    {
        m_lines.clear();
        m_movedIndex = -1;
        m_prefix = 0;
        m_suffix = 0;
    }
    // Ends the run: what it recorded becomes the kept run (also when it stopped early).
    void end();

private:
    int idOf(const QString &key);
    std::vector<int> idsOf(const Dictionary &dictionary);
    void mark(int id, bool changed);
    bool changed(int id) const { return id < static_cast<int>(m_changed.size()) && m_changed[id]; }
    // The kept line lined up with line `index` of the run, or -1.
    qsizetype keptIndex(qsizetype index) const;

    QHash<QString, int> m_ids;
    int m_prevResultId = -1;
    int m_prevResultsId = -1;
    int m_grandTotalId = -1;

    // The kept run.
    std::vector<Line> m_lines;
    Dictionary m_startData;
    quint64 m_cacheClears = 0;

    // The run under way.
    std::vector<Line> m_next;
    Dictionary m_nextStartData;
    qsizetype m_lineCount = 0;
    qsizetype m_prefix = 0;
    qsizetype m_suffix = 0;
    // Whether the key may differ from the kept run's at the current line, by id.
    std::vector<char> m_changed;
    // Every value so far equal to the kept line's at the same position.
    bool m_valuesSame = false;
    bool m_startPrevResultChanged = false;
    bool m_startTotalChanged = false;
    // The last kept line taken whole (moved to m_next), with its value and grand total.
    qsizetype m_movedIndex = -1;
    Value m_movedValue;
    IsEquatable m_movedTotal;
};

} // namespace zalt
