#include "Calculator/KeptDocument.h"

#include "Core/LineVectors.h"

#include <algorithm>

namespace zalt {

namespace {

// Whether the window shows the two results alike: the same typed pieces and the same result.
bool showsAlike(const CalculatorResult &a, const CalculatorResult &b)
{
    return &a == &b || (a.formattedString == b.formattedString && a.formattedValue == b.formattedValue);
}

} // namespace

void KeptDocument::begin(const QString &text, const TextChange &change, const Dictionary &startData,
                         quint64 cacheClears, bool usable, KeyTable &keys)
{
    if (!m_keys.begin(keys))
        drop();
    if (!usable || cacheClears != m_cacheClears) {
        drop();
        m_cacheClears = cacheClears;
    }
    if (!m_lines.canLineUp(text.size(), change))
        drop();
    m_keys.start(startData);
    m_checkpoints.start();
    m_startPrevResultChanged = m_keys.changed(m_keys.prevResultId());
    m_startTotalChanged = m_keys.changed(m_keys.grandTotalId());
    m_valuesSame = !m_keys.changed(m_keys.prevResultsId());
    m_lastLinedUp = false;
    m_replaced = SharedCalculatorResult();
    m_replacedIndex = -1;

    m_changes = CalculatorLineChanges();
    m_changes.before = m_lines.keptVersion();
    m_changes.after = change.after;
    m_changes.lines = m_lines.begin(text, change);
    // The kept lines in their new places. Blocks of the results still shared with the caller of
    // the last run are copied as lines in them change.
    m_out = std::move(m_results);
    m_results = SharedResults();
    lineUp(m_changes.lines);
}

void KeptDocument::drop()
{
    m_lines.drop();
    m_keys.drop();
    m_checkpoints.drop();
    m_results = SharedResults();
    m_totals.clear();
}

void KeptDocument::lineUp(const LineChange &change)
{
    m_keys.lineUp(change);
    m_checkpoints.lineUp(change);
    if (change.removed == change.inserted) {
        m_valueBeforeSuffix = Value();
        m_totalBeforeSuffix = IsEquatable();
        return;
    }
    // The lines in between are not lined up: they give way to as many empty ones as the run has
    // there, but for the first ones, whose results are compared with the new ones (setResult()).
    const qsizetype beforeSuffix = change.first + change.removed - 1;
    m_valueBeforeSuffix = beforeSuffix >= 0 ? m_out.at(beforeSuffix)->value : Value();
    m_totalBeforeSuffix = beforeSuffix >= 0 ? m_totals[beforeSuffix] : IsEquatable();
    if (change.removed > change.inserted) {
        m_out.remove(change.first + change.inserted, change.removed - change.inserted);
        const auto at = m_totals.begin() + change.first;
        m_totals.erase(at + change.inserted, at + change.removed);
    } else {
        m_out.insertNull(change.first + change.removed, change.inserted - change.removed);
        reserveForLines(m_totals, m_totals.size() + static_cast<size_t>(change.inserted - change.removed));
        m_totals.insert(m_totals.begin() + change.first + change.removed,
                        static_cast<size_t>(change.inserted - change.removed), IsEquatable());
    }
}

qsizetype KeptDocument::resumeLine() const
{
    return m_checkpoints.resumeLine(m_lines.prefix(), m_keys.startDiffers());
}

void KeptDocument::resume()
{
    m_lastLinedUp = true;
    m_lastValueSame = true;
    m_lastTotalSame = true;
    m_checkpoints.resume();
}

void KeptDocument::keepDataBefore(qsizetype index, const Dictionary &data)
{
    m_checkpoints.keepDataBefore(index, data, !m_changes.calculated.empty());
}

bool KeptDocument::restIsKept(qsizetype index, const IsEquatable &grandTotal)
{
    if (!m_checkpoints.hasEndData() || index < m_lines.prefix() || index < lineCount() - m_lines.suffix())
        return false;
    m_keys.enter(index);
    markRunKeys(index, grandTotal);
    if (m_keys.changedBits() & ~m_keys.bit(m_keys.prevResultsId()))
        return false;
    return m_checkpoints.looksAtNothingFrom(index);
}

void KeptDocument::markRunKeys(qsizetype index, const IsEquatable &grandTotal)
{
    const int prevResult = m_keys.prevResultId();
    const int total = m_keys.grandTotalId();
    const qsizetype kept = m_lines.keptPosition(index);
    if (index == 0 && kept == 0) {
        m_keys.mark(prevResult, m_startPrevResultChanged);
        m_keys.mark(total, m_startTotalChanged);
    } else if (index == 0 || kept == 0) {
        m_keys.mark(prevResult, true);
        m_keys.mark(total, true);
    } else if (m_lastLinedUp && m_lines.linedUp(index - 1) && m_lines.keptPosition(index - 1) == kept - 1) {
        m_keys.mark(prevResult, !m_lastValueSame);
        m_keys.mark(total, !m_lastTotalSame);
    } else {
        // The first of the common last lines: the kept line before it was not lined up.
        m_keys.mark(prevResult, !(m_out.at(index - 1)->value == m_valueBeforeSuffix));
        m_keys.mark(total, !ChangedKeys::sameEntry(grandTotal, m_totalBeforeSuffix));
    }
    m_keys.mark(m_keys.prevResultsId(), !(m_valuesSame && index == kept));
}

bool KeptDocument::take(qsizetype index, const IsEquatable &grandTotal)
{
    m_keys.enter(index);
    if (!m_lines.linedUp(index)) {
        m_keys.mark(m_keys.prevResultId(), true);
        m_keys.mark(m_keys.prevResultsId(), true);
        m_keys.mark(m_keys.grandTotalId(), true);
        return false;
    }
    markRunKeys(index, grandTotal);
    if (!m_lines.common(index))
        return false;
    const LineMarks marks = m_keys.marks()[index];
    if (marks.readsAnyOf(m_keys.changedBits()) && m_keys.readsChanged(index))
        return false;
    // As the per-line cache gives it: without the script log.
    if (marks.hasAnyOf(LineMarks::logged())) {
        CalculatorResult withoutLog = *m_out.at(index);
        withoutLog.extensionsLog.clear();
        m_out.exchange(index, SharedCalculatorResult(std::move(withoutLog)));
    }
    return true;
}

qsizetype KeptDocument::takeStretch(qsizetype index, const IsEquatable &grandTotal, bool totalDeferred)
{
    m_stretchUpdates.clear();
    m_stretchAdds = false;
    if (!m_lines.common(index))
        return index;
    m_keys.enter(index);
    markRunKeys(index, grandTotal);
    const bool totalKept = totalDeferred && !m_keys.changed(m_keys.grandTotalId());
    const LineMarks *marks = m_keys.marks();
    // What a line is that is calculated whatever it read.
    const LineMarks calculatedAnew = LineMarks::logged() | LineMarks::writesRunKeys() |
                                     LineMarks::totalNotKept() |
                                     (totalKept ? LineMarks() : LineMarks::addsToTotal());
    const auto quiet = [&](qsizetype line) {
        const LineMarks lineMarks = marks[line];
        if (lineMarks.hasAnyOf(calculatedAnew))
            return false;
        if (lineMarks.readsAnyOf(m_keys.changedBits()) && m_keys.readsChanged(line))
            return false;
        if (lineMarks.hasAnyOf(LineMarks::updates())) {
            if (m_keys.changedBits() && m_keys.writesChanged(line))
                return false;
            m_stretchUpdates.push_back(line);
        }
        return true;
    };
    if (!quiet(index))
        return index;
    // Past its first line, the previous value is the kept one.
    m_keys.mark(m_keys.prevResultId(), false);
    const qsizetype end = index < m_lines.prefix() ? m_lines.prefix() : lineCount();
    const LineMarks stop = LineMarks::ofKeys(m_keys.changedBits()) | calculatedAnew | LineMarks::updates();
    LineMarks seen = marks[index];
    qsizetype to = index + 1;
    for (;;) {
        // Four lines at a time while none of them needs a closer look.
        while (to + 4 <= end) {
            const LineMarks four = marks[to] | marks[to + 1] | marks[to + 2] | marks[to + 3];
            if (four.hasAnyOf(stop))
                break;
            seen |= four;
            to += 4;
        }
        if (to == end || (marks[to].hasAnyOf(stop) && !quiet(to)))
            break;
        seen |= marks[to];
        ++to;
    }
    m_stretchAdds = seen.hasAnyOf(LineMarks::addsToTotal());
    if (!m_stretchAdds && m_keys.changed(m_keys.grandTotalId())) {
        // The total as it stands now is the one after each of them.
        std::fill(m_totals.begin() + index, m_totals.begin() + to, grandTotal);
    }
    m_valuesSame = m_valuesSame && m_lines.keptPosition(index) == index;
    m_lastLinedUp = true;
    m_lastValueSame = true;
    m_lastTotalSame = !m_keys.changed(m_keys.grandTotalId());
    return to;
}

ValuesList KeptDocument::valuesAfter(qsizetype from, qsizetype to, const ValuesList *before) const
{
    return m_checkpoints.valuesAfter(m_lines.keptPosition(from), from, to, before, m_out);
}

ValuesList KeptDocument::valuesAfter(qsizetype index, const ValuesList *before) const
{
    const Value &value = m_out.at(index)->value;
    // The kept list goes on while every value in it is the one this run has.
    const bool sameAsKept =
        m_lines.linedUp(index) && (m_replacedIndex != index || m_replaced->value.data() == value.data());
    return m_checkpoints.valuesAfter(sameAsKept ? m_lines.keptPosition(index) : -1, value, before);
}

void KeptDocument::setResult(qsizetype index, SharedCalculatorResult result)
{
    m_replaced = m_out.exchange(index, std::move(result));
    m_replacedIndex = index;
    m_changes.calculated.push_back(index);
    // The lines between the common ones are changed in any case; the others (also those no
    // longer lined up once the run forgot the kept one) show otherwise unless alike.
    const LineChange &lines = m_changes.lines;
    const bool between = index >= lines.first && index < lines.first + lines.inserted;
    if (!between && (m_replaced.isNull() || !showsAlike(*m_replaced, *m_out.at(index))))
        m_changes.shownOtherwise.push_back(index);
}

const IsEquatable *KeptDocument::keptGrandTotal(qsizetype index) const
{
    if (!m_lines.linedUp(index) || m_keys.changed(m_keys.grandTotalId()) ||
        m_keys.marks()[index].hasAnyOf(LineMarks::readsForTotal()))
        return nullptr;
    // A calculated line has to give what the kept one gave; a taken line is the kept one.
    const CalculatorResult &result = *m_out.at(index);
    if (m_replacedIndex == index) {
        if (m_replaced->restatesLinesAbove != result.restatesLinesAbove ||
            !(m_replaced->value == result.value))
            return nullptr;
    }
    return &m_totals[index];
}

const IsEquatable &KeptDocument::finishLine(qsizetype index, bool taken, bool addsToTotal,
                                            const IsEquatable &grandTotal, bool totalReadNothing)
{
    const bool linedUp = m_lines.linedUp(index);
    m_lastLinedUp = linedUp;
    IsEquatable &total = m_totals[index];
    if (taken) {
        // It wrote what it wrote in the kept run.
        m_keys.writtenAgain(index);
        m_valuesSame = m_valuesSame && m_lines.keptPosition(index) == index;
        m_lastValueSame = true;
        // Its own kept total, taken up: nothing to compare or copy (the total's value is
        // commonly nowhere else in reach).
        m_lastTotalSame = &grandTotal == &total || ChangedKeys::sameEntry(grandTotal, total);
        m_keys.marks(index).remove(LineMarks::logged());
    } else {
        const CalculatorResult &result = *m_out.at(index);
        m_lastValueSame = linedUp && m_replaced->value == result.value;
        m_lastTotalSame = linedUp && ChangedKeys::sameEntry(grandTotal, total);
        m_keys.calculated(index, result, linedUp ? &*m_replaced : nullptr);
        m_valuesSame = m_valuesSame && linedUp && m_lines.keptPosition(index) == index && m_lastValueSame;
        if (addsToTotal)
            m_keys.marks(index) |= LineMarks::addsToTotal();
        m_replaced = SharedCalculatorResult();
        m_replacedIndex = -1;
    }
    // The total may be this line's own kept one (see keptGrandTotal()).
    if (&grandTotal != &total)
        total = grandTotal;
    LineMarks &marks = m_keys.marks(index);
    marks.setTotal(!totalReadNothing, addsToTotal && (!totalReadNothing || total.isNone()));
    m_checkpoints.noteLine(
        index, marks.readsAnyOf(m_keys.bit(m_keys.prevResultsId())) || marks.hasAnyOf(LineMarks::logged()),
        marks.hasAnyOf(LineMarks::writesRunKeys()));
    return total;
}

void KeptDocument::forget()
{
    // Nothing is lined up from here on; what the lines so far recorded is this run's. The lines
    // calculated from here on are compared with the kept results at their places (setResult()).
    m_lines.forget();
    m_keys.forget();
    m_lastLinedUp = false;
}

SharedResults KeptDocument::end(qsizetype done, const ValuesList *values, const Dictionary *data)
{
    m_changes.count = lineCount();
    m_changes.done = done;
    // Kept until the next run: no room for more.
    m_changes.calculated.shrink_to_fit();
    const bool stoppedEarly = done < lineCount();
    m_checkpoints.end(done, stoppedEarly, values, data);
    if (const qsizetype resume = m_checkpoints.resumeLineKeptWhole();
        resume >= 0 && 4 * (done - resume) <= done) {
        // Few lines below the line the next run of an edit there resumes at: its data is the data
        // after them with their writes put back.
        std::vector<QString> written = {Context::prevResultKey, Context::prevResultsKey,
                                        Context::grandTotalKey, Context::grandTotalFormattedKey};
        for (qsizetype line = resume; line < done; ++line) {
            const Dictionary &updates = m_out.at(line)->updates;
            for (auto it = updates.cbegin(); it != updates.cend(); ++it)
                written.push_back(it.key());
        }
        m_checkpoints.keepResumeAsChanges(written);
    }
    m_keys.end(done);
    m_lines.end(done);
    if (stoppedEarly) {
        m_out.truncate(done);
        m_totals.resize(static_cast<size_t>(done));
    }
    m_replaced = SharedCalculatorResult();
    // The last stretch's lines are read right after it: nothing of them is kept beyond the run.
    std::vector<qsizetype>().swap(m_stretchUpdates);
    m_results = m_out;
    return std::exchange(m_out, SharedResults());
}

} // namespace zalt
