#include "KeptDocument.h"

#include <algorithm>
#include <cstring>

namespace zalt {

namespace {

bool sameEntry(const IsEquatable &a, const IsEquatable &b)
{
    if (a.isNone() || b.isNone())
        return a.isNone() && b.isNone();
    return a.isEqual(b) && b.isEqual(a);
}

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

void appendLineEnds(const QString &text, std::vector<qsizetype> &ends)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        // Most characters are far above the terminators or plain ASCII letters and digits.
        const char16_t c = chars[i];
        if (c > u'\r' && c != 0x85 && c < 0x2028)
            continue;
        if (!isLineEnd(c))
            continue;
        if (c == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
            ++i;
        ends.push_back(i + 1);
    }
    if (ends.empty() ? length > 0 : ends.back() < length)
        ends.push_back(length);
}

// How many characters two texts have in common at their start, compared in blocks first.
qsizetype commonPrefix(const QChar *a, const QChar *b, qsizetype length)
{
    constexpr qsizetype kBlock = 64;
    qsizetype i = 0;
    while (i + kBlock <= length && std::memcmp(a + i, b + i, kBlock * sizeof(QChar)) == 0)
        i += kBlock;
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

// The same at their end.
qsizetype commonSuffix(const QChar *aEnd, const QChar *bEnd, qsizetype length)
{
    constexpr qsizetype kBlock = 64;
    qsizetype i = 0;
    while (i + kBlock <= length &&
           std::memcmp(aEnd - i - kBlock, bEnd - i - kBlock, kBlock * sizeof(QChar)) == 0)
        i += kBlock;
    while (i < length && aEnd[-i - 1] == bEnd[-i - 1])
        ++i;
    return i;
}

} // namespace

int KeptDocument::idOf(const QString &key)
{
    return m_keys->intern(key);
}

void KeptDocument::addIds(std::vector<int> &ids, const Dictionary &dictionary)
{
    if (dictionary.internedIn() == m_keys->serial()) {
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
            ids.push_back(it.keyId());
        return;
    }
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        ids.push_back(idOf(it.key()));
}

void KeptDocument::mark(int id, bool changed)
{
    if (id >= static_cast<int>(m_changed.size())) {
        if (!changed)
            return;
        m_changed.resize(std::max<size_t>(static_cast<size_t>(id) + 1, m_changed.size() * 2), 0);
    }
    if (m_changed[id] == char(changed))
        return;
    m_changed[id] = changed ? 1 : 0;
    const int bit = bitOf(id);
    if (changed ? m_bitCounts[bit]++ == 0 : --m_bitCounts[bit] == 0)
        m_changedBits ^= quint64(1) << bit;
}

QString KeptDocument::lineText(qsizetype index) const
{
    const qsizetype start = startOf(m_nextEnds, index);
    return m_nextText.mid(start, m_nextEnds[index] - start);
}

void KeptDocument::begin(const QString &text, const Dictionary &startData, quint64 cacheClears, bool usable,
                         KeyTable &keys)
{
    const auto dropKept = [this] {
        m_text.clear();
        m_ends.clear();
        m_lines.clear();
        m_results.clear();
    };
    m_keys = &keys;
    if (keys.serial() != m_keysSerial) {
        dropKept();
        m_keysSerial = keys.serial();
    }
    m_prevResultId = idOf(Context::prevResultKey);
    m_prevResultsId = idOf(Context::prevResultsKey);
    m_grandTotalId = idOf(Context::grandTotalKey);
    if (!usable || cacheClears != m_cacheClears) {
        dropKept();
        m_cacheClears = cacheClears;
    }
    m_nextText = text;
    m_nextEnds.clear();
    appendLineEnds(text, m_nextEnds);
    const qsizetype lineCount = this->lineCount();
    m_next.clear();
    m_next.reserve(static_cast<size_t>(lineCount));
    m_nextStartData = startData;
    m_prefix = 0;
    m_suffix = 0;
    m_changed.assign(static_cast<size_t>(keys.size()), 0);
    std::fill(std::begin(m_bitCounts), std::end(m_bitCounts), 0);
    m_changedBits = 0;
    m_lastLinedUp = false;
    m_replaced = SharedCalculatorResult();
    m_replacedIndex = -1;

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

    // The common first and last lines: a line is the same where both texts have it within
    // their common first (or last) characters, at the same place.
    const qsizetype keptCount = static_cast<qsizetype>(m_ends.size());
    const qsizetype common = std::min(lineCount, keptCount);
    const qsizetype length = text.size();
    const qsizetype keptLength = m_text.size();
    const qsizetype shorter = std::min(length, keptLength);
    const qsizetype prefixChars = commonPrefix(text.constData(), m_text.constData(), shorter);
    while (m_prefix < common && m_ends[m_prefix] == m_nextEnds[m_prefix] &&
           m_nextEnds[m_prefix] <= prefixChars)
        ++m_prefix;
    const qsizetype fromEnd = startOf(m_nextEnds, m_prefix);
    const qsizetype suffixChars =
        commonSuffix(text.constData() + length, m_text.constData() + keptLength, shorter - fromEnd);
    while (m_suffix < common - m_prefix) {
        const qsizetype line = lineCount - 1 - m_suffix;
        const qsizetype keptLine = keptCount - 1 - m_suffix;
        const qsizetype distance = length - startOf(m_nextEnds, line);
        if (distance > suffixChars || distance != keptLength - startOf(m_ends, keptLine) ||
            length - m_nextEnds[line] != keptLength - m_ends[keptLine])
            break;
        ++m_suffix;
    }

    // The results in their new places: the kept lines in between give way to as many empty ones
    // as the run has lines there. A list still shared with the caller of the last run is
    // copied now, once, so that references into it hold for the whole run.
    m_out = std::move(m_results);
    m_results = QList<SharedCalculatorResult>();
    m_out.detach();
    const qsizetype keptBetween = keptCount - m_prefix - m_suffix;
    const qsizetype between = lineCount - m_prefix - m_suffix;
    const qsizetype beforeSuffix = keptCount - m_suffix - 1;
    m_valueBeforeSuffix = beforeSuffix >= 0 ? m_out.at(beforeSuffix)->value : Value();
    m_totalBeforeSuffix = beforeSuffix >= 0 ? m_lines[beforeSuffix].grandTotal : IsEquatable();
    if (keptBetween > between)
        m_out.remove(m_prefix + between, keptBetween - between);
    else if (between > keptBetween)
        m_out.insert(m_prefix + keptBetween, between - keptBetween, SharedCalculatorResult());
}

qsizetype KeptDocument::keptIndex(qsizetype index) const
{
    if (index < m_prefix)
        return index;
    if (index >= lineCount() - m_suffix)
        return index - lineCount() + static_cast<qsizetype>(m_lines.size());
    return -1;
}

bool KeptDocument::take(qsizetype index, const IsEquatable &grandTotal)
{
    // Past the common first lines: what the kept lines in between wrote may differ now.
    if (index == m_prefix) {
        for (qsizetype k = m_prefix; k < static_cast<qsizetype>(m_lines.size()) - m_suffix; ++k) {
            const Line &line = m_lines[k];
            for (size_t i = line.dependencyCount; i < line.ids.size(); ++i)
                mark(line.ids[i], true);
        }
    }
    const qsizetype kept = keptIndex(index);
    if (kept < 0) {
        mark(m_prevResultId, true);
        mark(m_prevResultsId, true);
        mark(m_grandTotalId, true);
        return false;
    }

    // The run's own keys, as they stand before this line in either run.
    if (index == 0 && kept == 0) {
        mark(m_prevResultId, m_startPrevResultChanged);
        mark(m_grandTotalId, m_startTotalChanged);
    } else if (index == 0 || kept == 0) {
        mark(m_prevResultId, true);
        mark(m_grandTotalId, true);
    } else if (m_lastLinedUp && keptIndex(index - 1) == kept - 1) {
        mark(m_prevResultId, !m_lastValueSame);
        mark(m_grandTotalId, !m_lastTotalSame);
    } else {
        // The first of the common last lines: the kept line before it was not lined up.
        mark(m_prevResultId, !(m_out.at(index - 1)->value == m_valueBeforeSuffix));
        mark(m_grandTotalId, !sameEntry(grandTotal, m_totalBeforeSuffix));
    }
    mark(m_prevResultsId, !(m_valuesSame && index == kept));

    const Line &line = m_lines[kept];
    if (line.dependencyBits & m_changedBits) {
        for (quint32 i = 0; i < line.dependencyCount; ++i) {
            if (changed(line.ids[i]))
                return false;
        }
    }
    // As the per-line cache gives it: without the script log.
    SharedCalculatorResult &result = m_out[index];
    if (!result->extensionsLog.isEmpty()) {
        CalculatorResult withoutLog = *result;
        withoutLog.extensionsLog.clear();
        result = SharedCalculatorResult(std::move(withoutLog));
    }
    return true;
}

void KeptDocument::setResult(qsizetype index, SharedCalculatorResult result)
{
    m_replaced = std::exchange(m_out[index], std::move(result));
    m_replacedIndex = index;
}

const IsEquatable *KeptDocument::keptGrandTotal(qsizetype index) const
{
    const qsizetype kept = keptIndex(index);
    if (kept < 0 || changed(m_grandTotalId))
        return nullptr;
    const Line &line = m_lines[kept];
    if (!line.totalReadNothing)
        return nullptr;
    // A calculated line has to give what the kept one gave; a taken line is the kept one.
    const CalculatorResult &result = *m_out.at(index);
    if (m_replacedIndex == index) {
        if (m_replaced->restatesLinesAbove != result.restatesLinesAbove ||
            !(m_replaced->value == result.value))
            return nullptr;
    }
    return &line.grandTotal;
}

const IsEquatable &KeptDocument::finishLine(qsizetype index, bool taken, bool addsToTotal,
                                            const IsEquatable &grandTotal, bool totalReadNothing)
{
    const qsizetype kept = keptIndex(index);
    m_lastLinedUp = kept >= 0;
    if (taken) {
        // It wrote what it wrote in the kept run. The kept line moves on whole.
        Line &keptLine = m_lines[kept];
        for (size_t i = keptLine.dependencyCount; i < keptLine.ids.size(); ++i)
            mark(keptLine.ids[i], false);
        m_valuesSame = m_valuesSame && kept == index;
        m_lastValueSame = true;
        // Its own kept total, taken up: nothing to compare or copy (the total's value is
        // commonly nowhere else in reach).
        if (&grandTotal != &keptLine.grandTotal) {
            m_lastTotalSame = sameEntry(grandTotal, keptLine.grandTotal);
            keptLine.grandTotal = grandTotal;
        } else {
            m_lastTotalSame = true;
        }
        keptLine.totalReadNothing = totalReadNothing;
        m_next.push_back(std::move(keptLine));
        return m_next.back().grandTotal;
    }

    const CalculatorResult &result = *m_out.at(index);
    Line line;
    line.ids.reserve(static_cast<size_t>(result.dependencies.size() + result.updates.size()));
    addIds(line.ids, result.dependencies);
    line.dependencyCount = static_cast<quint32>(line.ids.size());
    for (const int id : line.ids)
        line.dependencyBits |= quint64(1) << bitOf(id);
    addIds(line.ids, result.updates);
    if (kept >= 0) {
        const Dictionary &keptUpdates = m_replaced->updates;
        for (auto it = keptUpdates.cbegin(); it != keptUpdates.cend(); ++it)
            mark(idOf(it.key()), true);
        for (auto it = result.updates.cbegin(); it != result.updates.cend(); ++it) {
            const IsEquatable *before = keptUpdates.find(it.key());
            mark(idOf(it.key()), !before || !sameEntry(*before, it.value()));
        }
        m_lastValueSame = m_replaced->value == result.value;
        m_lastTotalSame = sameEntry(grandTotal, m_lines[kept].grandTotal);
    } else {
        for (size_t i = line.dependencyCount; i < line.ids.size(); ++i)
            mark(line.ids[i], true);
        m_lastValueSame = false;
        m_lastTotalSame = false;
    }
    m_valuesSame = m_valuesSame && kept == index && m_lastValueSame;
    line.addsToTotal = addsToTotal;
    line.grandTotal = grandTotal;
    line.totalReadNothing = totalReadNothing;
    m_next.push_back(std::move(line));
    m_replaced = SharedCalculatorResult();
    m_replacedIndex = -1;
    return m_next.back().grandTotal;
}

void KeptDocument::forget()
{
    m_lines.clear();
    m_prefix = 0;
    m_suffix = 0;
    m_lastLinedUp = false;
}

QList<SharedCalculatorResult> KeptDocument::end(qsizetype done)
{
    if (done < lineCount()) {
        m_out.resize(done);
        m_nextEnds.resize(static_cast<size_t>(done));
        m_nextText.truncate(done > 0 ? m_nextEnds.back() : 0);
    }
    m_text = std::move(m_nextText);
    m_nextText = QString();
    m_ends = std::move(m_nextEnds);
    m_nextEnds = std::vector<qsizetype>();
    m_lines = std::move(m_next);
    m_next = std::vector<Line>();
    m_startData = m_nextStartData;
    m_nextStartData = Dictionary();
    m_replaced = SharedCalculatorResult();
    m_results = m_out;
    return std::move(m_out);
}

} // namespace zalt
