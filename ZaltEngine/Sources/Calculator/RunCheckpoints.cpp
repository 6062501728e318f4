/*
 * Keeps, from one run to the next, the run's data before the first line it calculated and after
 * its last line, the kept "prev_results" list, and the sorted lines that must be looked at anyway.
 * A run calls start(), then resume() if it starts at resumeLine(), then keepDataBefore() and
 * noteLine() as its lines go, takeRest() if it takes the kept run's rest, and finally end(). end()
 * turns the run's pending checkpoint into the kept one and decides whether its list of values can
 * be kept. lineUp(), drop() and keepResumeAsChanges() work between runs. m_runKeysWritten is
 * shared by every step of a run and only ever turns true during it.
 */
#include "Calculator/RunCheckpoints.h"

#include <algorithm>

namespace zalt {

void RunCheckpoints::start()
{
    m_runKeysWritten = false;
    // A line of -1 means no checkpoint, so end() keeps none unless keepDataBefore() sets one
    // first.
    m_nextResume = KeptData();
}

void RunCheckpoints::drop()
{
    m_resumeAsChanges = false;
    m_resumeChanges.clear();
    m_values = ValuesList();
    m_valuesKept = false;
    m_visits.clear();
    m_resume = KeptData();
    m_end = KeptData();
}

void RunCheckpoints::lineUp(const LineChange &change)
{
    // Equal counts line the lines up one to one, so no visit moves or is dropped.
    if (change.removed == change.inserted)
        return;
    // Example: first 10, removed 3, inserted 1 gives kept 11. With visits {5, 10, 11, 12, 14},
    // `from` finds 11 and `after` finds 14. So 14 moves by change.shift(), and 11 and 12 are
    // dropped.
    const qsizetype kept = change.first + std::min(change.removed, change.inserted);
    const auto from = std::lower_bound(m_visits.begin(), m_visits.end(), kept);
    // The list is sorted and first + removed is never below `kept`, so the search can start at
    // `from`.
    const auto after = std::lower_bound(from, m_visits.end(), change.first + change.removed);
    // Shifting comes before erasing because the erase would invalidate `after`.
    for (auto it = after; it != m_visits.end(); ++it)
        *it += change.shift();
    m_visits.erase(from, after);
}

qsizetype RunCheckpoints::resumeLine(qsizetype prefix, bool startDiffers) const
{
    return m_resume.line > 0 && m_resume.line <= prefix && !startDiffers ? m_resume.line : 0;
}

Dictionary RunCheckpoints::resumeData() const
{
    if (!m_resumeAsChanges)
        return m_resume.data;
    // The data is rebuilt from the end data by putting back each written key's earlier value. A
    // none means the key was absent then, so it is removed.
    Dictionary data = m_end.data;
    for (const auto &[key, before] : m_resumeChanges) {
        if (before.isNone())
            data.remove(key);
        else
            data.insert(key, before);
    }
    return data;
}

void RunCheckpoints::keepResumeAsChanges(const std::vector<QString> &written)
{
    m_resumeChanges.clear();
    m_resumeChanges.reserve(written.size());
    for (const QString &key : written) {
        // A key absent from the resume data is recorded as a none value, which resumeData() reads
        // as "remove".
        const IsEquatable *before = m_resume.data.find(key);
        m_resumeChanges.emplace_back(key, before ? *before : IsEquatable());
    }
    // From here only the changes are held. They stay valid only together with m_end.data, and
    // end() clears both together.
    m_resume.data = Dictionary();
    m_resumeAsChanges = true;
}

void RunCheckpoints::resume()
{
    // A resumed run carries on from whether the lines before the resume line wrote one of the
    // run's own keys.
    m_runKeysWritten = m_resume.runKeysWritten;
}

void RunCheckpoints::keepDataBefore(qsizetype index, const Dictionary &data, bool calculatedBefore)
{
    // Only the first calculated line's data is kept, along with m_runKeysWritten as it stood then.
    // Later calls pass calculatedBefore and change nothing.
    if (!calculatedBefore)
        m_nextResume = KeptData{index, data, m_runKeysWritten};
}

void RunCheckpoints::takeRest()
{
    // Whether a line of the rest writes one of the run's own keys is not known: perhaps.
    m_runKeysWritten = m_runKeysWritten || m_end.runKeysWritten;
}

void RunCheckpoints::noteLine(qsizetype index, bool visited, bool writesRunKeys)
{
    // The binary search keeps m_visits sorted and free of duplicates: an index is inserted only
    // where it is missing, and erased only where it is listed.
    const auto at = std::lower_bound(m_visits.begin(), m_visits.end(), index);
    const bool listed = at != m_visits.end() && *at == index;
    if (visited && !listed)
        m_visits.insert(at, index);
    else if (!visited && listed)
        m_visits.erase(at);
    // The flag is sticky: once any line writes a run key, it stays true until start().
    m_runKeysWritten = m_runKeysWritten || writesRunKeys;
}

bool RunCheckpoints::continuesKeptValues(qsizetype position, const ValuesList *before) const
{
    // A null `before` counts as an empty list. A non-empty list continues the kept values only if
    // it is exactly `position` long and reads from the kept list's store.
    const qsizetype count = before ? before->count() : 0;
    return m_valuesKept && count == position && (count == 0 || before->sharesStoreWith(m_values));
}

ValuesList RunCheckpoints::valuesAfter(qsizetype keptFrom, qsizetype from, qsizetype to,
                                       const ValuesList *before, const SharedResults &results) const
{
    // Line k of the kept run sits at m_valuesBase + k. Example: base 2 and keptFrom 3 give
    // position 5; with from 3 and to 6, the result is the first 8 kept values.
    const qsizetype position = m_valuesBase + keptFrom;
    if (continuesKeptValues(position, before))
        return m_values.first(position + to - from);
    const ValuesList list = before ? *before : ValuesList();
    // The caller's list is not the kept one, but the kept values for these lines still hold, so
    // their slice is appended to it.
    if (m_valuesKept)
        return list.appending(m_values, position, position + to - from);
    // Without a kept list, each line's value is appended from `results`, one at a time.
    ValuesList values = list;
    for (qsizetype line = from; line < to; ++line)
        values = values.appending(results.at(line)->value);
    return values;
}

ValuesList RunCheckpoints::valuesAfter(qsizetype keptPosition, const Value &value,
                                       const ValuesList *before) const
{
    // The kept list goes on while every value in it is the one this run has.
    if (keptPosition >= 0 && continuesKeptValues(m_valuesBase + keptPosition, before))
        return m_values.first(m_valuesBase + keptPosition + 1);
    // With no kept line lined up (-1) or a list that does not continue the kept one, the value is
    // appended to the caller's list.
    return (before ? *before : ValuesList()).appending(value);
}

void RunCheckpoints::end(qsizetype done, bool stoppedEarly, const ValuesList *values, const Dictionary *data)
{
    // A resume data kept as changes stays valid only with the end data it changes: the run took it
    // up (resumeData()) before this.
    m_resumeAsChanges = false;
    m_resumeChanges.clear();
    // A checkpoint past `done` was never reached by a run that stopped early, so it is dropped.
    m_resume = m_nextResume.line >= 0 && m_nextResume.line <= done ? std::move(m_nextResume) : KeptData();
    m_nextResume = KeptData();
    // The end data is kept only when the run got to its end and has data.
    m_end = !stoppedEarly && data ? KeptData{done, *data, m_runKeysWritten} : KeptData();
    if (stoppedEarly)
        m_visits.erase(std::lower_bound(m_visits.begin(), m_visits.end(), done), m_visits.end());
    // The run's list holds each line's value at its place only if nothing else wrote it.
    m_valuesKept = !m_runKeysWritten && values && values->count() >= done;
    m_values = m_valuesKept ? *values : ValuesList();
    // Example: a list holding 2 values before the run, with 5 lines done, has 7 values, giving
    // base 2, so line k is at 2 + k.
    m_valuesBase = m_valuesKept ? values->count() - done : 0;
}

} // namespace zalt
