#include "KeptDocument.h"

#include <algorithm>

namespace zalt {

namespace {

// Beyond this many interned keys (every run of words a line records as a possible variable
// name gets one) the ids start again, and the kept run with them.
constexpr qsizetype kMaxKeys = 1 << 18;

bool sameEntry(const IsEquatable &a, const IsEquatable &b)
{
    if (a.isNone() || b.isNone())
        return a.isNone() && b.isNone();
    return a.isEqual(b) && b.isEqual(a);
}

} // namespace

int KeptDocument::idOf(const QString &key)
{
    const auto found = m_ids.constFind(key);
    if (found != m_ids.cend())
        return found.value();
    const int id = static_cast<int>(m_ids.size());
    m_ids.insert(key, id);
    return id;
}

std::vector<int> KeptDocument::idsOf(const Dictionary &dictionary)
{
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(dictionary.size()));
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        ids.push_back(idOf(it.key()));
    return ids;
}

void KeptDocument::mark(int id, bool changed)
{
    if (id >= static_cast<int>(m_changed.size())) {
        if (!changed)
            return;
        m_changed.resize(std::max<size_t>(static_cast<size_t>(id) + 1, m_changed.size() * 2), 0);
    }
    m_changed[id] = changed ? 1 : 0;
}

void KeptDocument::begin(const QList<QString> &lines, const Dictionary &startData, quint64 cacheClears,
                         bool usable)
{
    if (m_ids.size() > kMaxKeys) {
        m_ids.clear();
        m_lines.clear();
    }
    if (m_ids.isEmpty()) {
        m_prevResultId = idOf(Context::prevResultKey);
        m_prevResultsId = idOf(Context::prevResultsKey);
        m_grandTotalId = idOf(Context::grandTotalKey);
    }
    m_next.clear();
    m_next.reserve(static_cast<size_t>(lines.size()));
    m_movedIndex = -1;
    m_nextStartData = startData;
    m_lineCount = lines.size();
    m_prefix = 0;
    m_suffix = 0;
    m_changed.assign(static_cast<size_t>(m_ids.size()), 0);
    if (!usable || cacheClears != m_cacheClears) {
        m_lines.clear();
        m_cacheClears = cacheClears;
    }

    // Keys whose values the two runs started from differ.
    if (!startData.isSharedWith(m_startData)) {
        for (auto it = startData.cbegin(); it != startData.cend(); ++it) {
            const IsEquatable *kept = m_startData.find(it.key());
            if (!kept || !sameEntry(*kept, it.value()))
                mark(idOf(it.key()), true);
        }
        for (auto it = m_startData.cbegin(); it != m_startData.cend(); ++it) {
            if (!startData.contains(it.key()))
                mark(idOf(it.key()), true);
        }
    }
    m_startPrevResultChanged = changed(m_prevResultId);
    m_startTotalChanged = changed(m_grandTotalId);
    m_valuesSame = !changed(m_prevResultsId);

    const qsizetype common = std::min<qsizetype>(m_lineCount, static_cast<qsizetype>(m_lines.size()));
    while (m_prefix < common && m_lines[m_prefix].text == lines.at(m_prefix))
        ++m_prefix;
    while (m_suffix < common - m_prefix &&
           m_lines[m_lines.size() - 1 - m_suffix].text == lines.at(m_lineCount - 1 - m_suffix))
        ++m_suffix;
}

qsizetype KeptDocument::keptIndex(qsizetype index) const
{
    if (index < m_prefix)
        return index;
    if (index >= m_lineCount - m_suffix)
        return index - m_lineCount + static_cast<qsizetype>(m_lines.size());
    return -1;
}

const KeptDocument::Line *KeptDocument::take(qsizetype index, const IsEquatable &grandTotal)
{
    // Past the common first lines: what the kept lines in between wrote may differ now.
    if (index == m_prefix) {
        for (qsizetype k = m_prefix; k < static_cast<qsizetype>(m_lines.size()) - m_suffix; ++k) {
            for (const int id : m_lines[k].updates)
                mark(id, true);
        }
    }
    const qsizetype kept = keptIndex(index);
    if (kept < 0) {
        mark(m_prevResultId, true);
        mark(m_prevResultsId, true);
        mark(m_grandTotalId, true);
        return nullptr;
    }

    // The run's own keys, as they stand before this line in either run.
    if (index == 0 && kept == 0) {
        mark(m_prevResultId, m_startPrevResultChanged);
        mark(m_grandTotalId, m_startTotalChanged);
    } else if (index == 0 || kept == 0) {
        mark(m_prevResultId, true);
        mark(m_grandTotalId, true);
    } else {
        // A kept line taken whole has left m_lines; what the next line compares with was saved.
        const bool moved = kept - 1 == m_movedIndex;
        const Value &keptValue = moved ? m_movedValue : m_lines[kept - 1].result.value;
        const IsEquatable &keptTotal = moved ? m_movedTotal : m_lines[kept - 1].grandTotal;
        mark(m_prevResultId, !(m_next[index - 1].result.value == keptValue));
        mark(m_grandTotalId, !sameEntry(grandTotal, keptTotal));
    }
    mark(m_prevResultsId, !(m_valuesSame && index == kept));

    const Line &line = m_lines[kept];
    for (const int id : line.dependencies) {
        if (changed(id))
            return nullptr;
    }
    return &line;
}

std::optional<IsEquatable> KeptDocument::keptGrandTotal(qsizetype index, const CalculatorResult &result) const
{
    const qsizetype kept = keptIndex(index);
    if (kept < 0 || changed(m_grandTotalId))
        return std::nullopt;
    const Line &line = m_lines[kept];
    if (!line.totalReadNothing || line.result.restatesLinesAbove != result.restatesLinesAbove ||
        !(line.result.value == result.value))
        return std::nullopt;
    return line.grandTotal;
}

void KeptDocument::finishLine(qsizetype index, const QString &text, const CalculatorResult &result,
                              bool taken, const IsEquatable &grandTotal, bool totalReadNothing)
{
    const qsizetype kept = keptIndex(index);
    if (taken) {
        // It wrote what it wrote in the kept run. The kept line moves on whole.
        Line &keptLine = m_lines[kept];
        for (const int id : keptLine.updates)
            mark(id, false);
        m_valuesSame = m_valuesSame && kept == index;
        m_movedIndex = kept;
        m_movedValue = keptLine.result.value;
        m_movedTotal = keptLine.grandTotal;
        keptLine.grandTotal = grandTotal;
        keptLine.totalReadNothing = totalReadNothing;
        m_next.push_back(std::move(keptLine));
        return;
    }

    Line line;
    line.text = text;
    line.result = result;
    line.result.extensionsLog.clear();
    line.dependencies = idsOf(result.dependencies);
    line.updates = idsOf(result.updates);
    if (kept >= 0) {
        const Dictionary &keptUpdates = m_lines[kept].result.updates;
        for (auto it = keptUpdates.cbegin(); it != keptUpdates.cend(); ++it)
            mark(idOf(it.key()), true);
        for (auto it = result.updates.cbegin(); it != result.updates.cend(); ++it) {
            const IsEquatable *before = keptUpdates.find(it.key());
            mark(idOf(it.key()), !before || !sameEntry(*before, it.value()));
        }
    } else {
        for (const int id : line.updates)
            mark(id, true);
    }
    m_valuesSame = m_valuesSame && kept == index && m_lines[kept].result.value == result.value;
    line.grandTotal = grandTotal;
    line.totalReadNothing = totalReadNothing;
    m_next.push_back(std::move(line));
}

void KeptDocument::end()
{
    m_lines = std::move(m_next);
    m_next.clear();
    m_startData = m_nextStartData;
    m_nextStartData = Dictionary();
}

} // namespace zalt
