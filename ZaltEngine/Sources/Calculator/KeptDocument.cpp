#include "Calculator/KeptDocument.h"

#include "Core/KeyTable.h"
#include "ZaltEngine/LineAlignment.h"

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

// Whether the window shows the two results alike: the same typed pieces and the same result.
bool showsAlike(const CalculatorResult &a, const CalculatorResult &b)
{
    return &a == &b || (a.formattedString == b.formattedString && a.formattedValue == b.formattedValue);
}

// The ends of the lines of `text` from `from` (where one starts) up to `to` (where one starts,
// or the text's end).
void appendLineEnds(const QString &text, qsizetype from, qsizetype to, std::vector<qsizetype> &ends)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    for (qsizetype i = from; i < to; ++i) {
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
    if (to == length && to > from && (ends.empty() || ends.back() < length))
        ends.push_back(length);
}

// How many characters two texts have in common at their start, compared in large blocks
// first, then in small ones.
qsizetype commonPrefix(const QChar *a, const QChar *b, qsizetype length)
{
    qsizetype i = 0;
    for (const qsizetype block : {qsizetype(4096), qsizetype(64)}) {
        while (i + block <= length && std::memcmp(a + i, b + i, block * sizeof(QChar)) == 0)
            i += block;
    }
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

// The same at their end.
qsizetype commonSuffix(const QChar *aEnd, const QChar *bEnd, qsizetype length)
{
    qsizetype i = 0;
    for (const qsizetype block : {qsizetype(4096), qsizetype(64)}) {
        while (i + block <= length &&
               std::memcmp(aEnd - i - block, bEnd - i - block, block * sizeof(QChar)) == 0)
            i += block;
    }
    while (i < length && aEnd[-i - 1] == bEnd[-i - 1])
        ++i;
    return i;
}

} // namespace

int KeptDocument::idOf(const QString &key)
{
    return m_keys->intern(key);
}

void KeptDocument::addIds(const Dictionary &dictionary)
{
    if (dictionary.internedIn() == m_keys->serial()) {
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
            m_ids.push_back(it.keyId());
        return;
    }
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        m_ids.push_back(idOf(it.key()));
}

void KeptDocument::dropIds(const Line *from, const Line *to)
{
    for (const Line *line = from; line != to; ++line)
        m_idsLeft += line->idsCount;
}

void KeptDocument::packIds()
{
    if (2 * m_idsLeft <= m_ids.size())
        return;
    std::vector<int> packed;
    packed.reserve(m_ids.size() - m_idsLeft);
    for (Line &line : m_lines) {
        const int *ids = idsOf(line);
        line.idsStart = static_cast<quint32>(packed.size());
        packed.insert(packed.end(), ids, ids + line.idsCount);
    }
    m_ids = std::move(packed);
    m_idsLeft = 0;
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
    if (changed)
        m_marked.push_back(id);
    const int bit = bitOf(id);
    if (changed ? m_bitCounts[bit]++ == 0 : --m_bitCounts[bit] == 0)
        m_changedBits ^= quint64(1) << bit;
}

QString KeptDocument::lineText(qsizetype index) const
{
    const qsizetype start = startOf(m_nextEnds, index);
    return m_nextText.mid(start, m_nextEnds[index] - start);
}

void KeptDocument::begin(const QString &text, const TextChange &change, const Dictionary &startData,
                         quint64 cacheClears, bool usable, KeyTable &keys)
{
    const auto dropKept = [this] {
        m_version = 0;
        m_partial = false;
        m_versionLength = 0;
        m_text = QString();
        m_ends.clear();
        m_lines.clear();
        m_ids.clear();
        m_idsLeft = 0;
        m_marks.clear();
        m_results = SharedResults();
        m_values = ValuesList();
        m_valuesKept = false;
        m_visits.clear();
        m_resume = KeptData();
        m_end = KeptData();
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
    m_nextStartData = startData;
    // Only the ids marked in the last run are reset: the table may hold far more keys.
    for (const int id : m_marked) {
        if (id < static_cast<int>(m_changed.size()))
            m_changed[id] = 0;
    }
    m_marked.clear();
    std::fill(std::begin(m_bitCounts), std::end(m_bitCounts), 0);
    m_changedBits = 0;
    m_lastLinedUp = false;
    m_replaced = SharedCalculatorResult();
    m_replacedIndex = -1;
    m_runKeysWritten = false;
    m_entered = false;
    m_betweenWrites.clear();
    m_nextResume = KeptData();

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

    // Where the two texts differ: the edit of the kept run's text, else the stretch between the
    // characters they have in common at their start and at their end. A run that stopped early
    // kept only lines from the start.
    const qsizetype length = text.size();
    const bool follows = change.before != 0 && change.before == m_version;
    const bool edit = follows && change.edited && change.start >= 0 && change.removed >= 0 &&
                      change.start + change.removed <= m_versionLength &&
                      length == m_versionLength - change.removed + change.inserted;
    const QString *before = nullptr;
    if (!edit) {
        if (m_version == 0)
            before = &m_text;
        else if (follows && change.textBefore.size() == m_versionLength)
            before = &change.textBefore;
        if (!before) {
            dropKept();
            before = &m_text;
        }
    }
    const qsizetype keptCount = static_cast<qsizetype>(m_ends.size());
    const qsizetype keptLength = keptCount > 0 ? m_ends.back() : 0;
    const qsizetype shorter = std::min(length, keptLength);
    const qsizetype start = edit ? std::min(change.start, keptLength)
                                 : commonPrefix(text.constData(), before->constData(), shorter);
    qsizetype suffixChars = 0;
    if (!m_partial) {
        suffixChars =
            edit ? keptLength - change.start - change.removed
                 : commonSuffix(text.constData() + length, before->constData() + keptLength, shorter - start);
    }
    // Which lines the difference reached: the kept run's lines are counted by their ends.
    const qsizetype removedEnd = keptLength - suffixChars;
    const qsizetype insertedEnd = length - suffixChars;
    const auto keptLineAt = [this](qsizetype position) {
        return std::upper_bound(m_ends.begin(), m_ends.end(), position) - m_ends.begin();
    };
    const auto keptEndAt = [this](qsizetype position) {
        return position > 0 && std::binary_search(m_ends.begin(), m_ends.end(), position);
    };
    const ChangeEdges edges{keptEndAt(start), endsLineAt(text, start),
                            removedEnd < keptLength && (removedEnd == 0 || keptEndAt(removedEnd)),
                            startsLineAt(text, insertedEnd)};
    const LineAlignment alignment = alignLines(start, edges, {keptLength, keptCount, removedEnd, keptLineAt});
    m_prefix = alignment.above;
    m_suffix = alignment.below;
    const qsizetype fromChar = startOf(m_ends, m_prefix);
    const qsizetype first = keptCount - m_suffix;
    const qsizetype toChar = length - (keptLength - startOf(m_ends, first));
    m_nextText = text;
    m_nextVersion = change.after;
    m_changes = CalculatorLineChanges();
    m_changes.before = m_version;
    m_changes.after = change.after;
    // The kept ends in place: those in between replaced, the last ones moved with the text.
    std::vector<qsizetype> middle;
    appendLineEnds(text, fromChar, toChar, middle);
    m_nextEnds = std::move(m_ends);
    m_ends = std::vector<qsizetype>();
    const auto middleStart = m_nextEnds.begin() + m_prefix;
    const qsizetype keptMiddle = keptCount - m_prefix - m_suffix;
    const qsizetype common = std::min<qsizetype>(keptMiddle, static_cast<qsizetype>(middle.size()));
    std::copy(middle.begin(), middle.begin() + common, middleStart);
    if (keptMiddle > common)
        m_nextEnds.erase(middleStart + common, middleStart + keptMiddle);
    else
        m_nextEnds.insert(middleStart + common, middle.begin() + common, middle.end());
    if (const qsizetype moved = length - keptLength; moved != 0) {
        qsizetype *ends = m_nextEnds.data() + m_nextEnds.size() - m_suffix;
        for (qsizetype k = 0; k < m_suffix; ++k)
            ends[k] += moved;
    }
    const qsizetype lineCount = this->lineCount();
    m_shift = lineCount - keptCount;

    // The kept lines in their new places: the lines in between are lined up one to one if
    // both runs have as many; if not, they give way to as many empty ones as the run has
    // there. Blocks of the list still shared with the caller of the last run are copied as
    // lines in them change.
    m_out = std::move(m_results);
    m_results = SharedResults();
    const qsizetype keptBetween = keptCount - m_prefix - m_suffix;
    const qsizetype between = lineCount - m_prefix - m_suffix;
    m_middleLinedUp = between == keptBetween;
    if (!m_middleLinedUp) {
        const qsizetype beforeSuffix = keptCount - m_suffix - 1;
        m_valueBeforeSuffix = beforeSuffix >= 0 ? m_out.at(beforeSuffix)->value : Value();
        m_totalBeforeSuffix = beforeSuffix >= 0 ? m_lines[beforeSuffix].grandTotal : IsEquatable();
        for (qsizetype k = m_prefix; k < m_prefix + keptBetween; ++k) {
            const Line &line = m_lines[k];
            const int *ids = idsOf(line);
            m_betweenWrites.insert(m_betweenWrites.end(), ids + line.dependencyCount, ids + line.idsCount);
        }
        // The first lines in between keep their marks where they are, and so their place among
        // the visits; the marks of the others go.
        const qsizetype marksKept = m_prefix + std::min(between, keptBetween);
        const auto visitsFrom = std::lower_bound(m_visits.begin(), m_visits.end(), marksKept);
        const auto visitsAfter = std::lower_bound(visitsFrom, m_visits.end(), m_prefix + keptBetween);
        for (auto it = visitsAfter; it != m_visits.end(); ++it)
            *it += between - keptBetween;
        m_visits.erase(visitsFrom, visitsAfter);
        const auto at = [this](auto &list) { return list.begin() + m_prefix; };
        if (keptBetween > between) {
            m_out.remove(m_prefix + between, keptBetween - between);
            dropIds(&*(at(m_lines) + between), &*(at(m_lines) + between) + (keptBetween - between));
            m_lines.erase(at(m_lines) + between, at(m_lines) + keptBetween);
            m_marks.erase(at(m_marks) + between, at(m_marks) + keptBetween);
        } else {
            m_out.insertNull(m_prefix + keptBetween, between - keptBetween);
            m_lines.insert(at(m_lines) + keptBetween, static_cast<size_t>(between - keptBetween), Line());
            m_marks.insert(at(m_marks) + keptBetween, static_cast<size_t>(between - keptBetween), 0);
        }
    } else {
        m_valueBeforeSuffix = Value();
        m_totalBeforeSuffix = IsEquatable();
    }
    m_changes.lines = {m_prefix, keptBetween, between};
    packIds();
}

void KeptDocument::enter(qsizetype index)
{
    if (index != m_prefix || m_entered)
        return;
    m_entered = true;
    for (const int id : m_betweenWrites)
        mark(id, true);
    m_betweenWrites.clear();
}

void KeptDocument::noteMarks(qsizetype index, quint64 marks)
{
    const bool visited = marks & ((quint64(1) << bitOf(m_prevResultsId)) | kLogged);
    const auto at = std::lower_bound(m_visits.begin(), m_visits.end(), index);
    const bool listed = at != m_visits.end() && *at == index;
    if (visited && !listed)
        m_visits.insert(at, index);
    else if (!visited && listed)
        m_visits.erase(at);
}

qsizetype KeptDocument::resumeLine() const
{
    // Keys marked at the start differ in the data the runs started from.
    return m_resume.line > 0 && m_resume.line <= m_prefix && m_marked.empty() ? m_resume.line : 0;
}

void KeptDocument::resume()
{
    m_lastLinedUp = true;
    m_lastValueSame = true;
    m_lastTotalSame = true;
    m_runKeysWritten = m_resume.runKeysWritten;
}

void KeptDocument::keepDataBefore(qsizetype index, const Dictionary &data)
{
    if (m_changes.calculated.empty())
        m_nextResume = KeptData{index, data, m_runKeysWritten};
}

bool KeptDocument::restIsKept(qsizetype index, const IsEquatable &grandTotal)
{
    if (m_end.line < 0 || index < m_prefix || index < lineCount() - m_suffix)
        return false;
    enter(index);
    markRunKeys(index, grandTotal);
    if (m_changedBits & ~(quint64(1) << bitOf(m_prevResultsId)))
        return false;
    return m_visits.empty() || m_visits.back() < index;
}

void KeptDocument::takeRest()
{
    // Whether a line of the rest writes one of the run's own keys is not known: perhaps.
    m_runKeysWritten = m_runKeysWritten || m_end.runKeysWritten;
}

void KeptDocument::markRunKeys(qsizetype index, const IsEquatable &grandTotal)
{
    const qsizetype kept = keptPosition(index);
    if (index == 0 && kept == 0) {
        mark(m_prevResultId, m_startPrevResultChanged);
        mark(m_grandTotalId, m_startTotalChanged);
    } else if (index == 0 || kept == 0) {
        mark(m_prevResultId, true);
        mark(m_grandTotalId, true);
    } else if (m_lastLinedUp && linedUp(index - 1) && keptPosition(index - 1) == kept - 1) {
        mark(m_prevResultId, !m_lastValueSame);
        mark(m_grandTotalId, !m_lastTotalSame);
    } else {
        // The first of the common last lines: the kept line before it was not lined up.
        mark(m_prevResultId, !(m_out.at(index - 1)->value == m_valueBeforeSuffix));
        mark(m_grandTotalId, !sameEntry(grandTotal, m_totalBeforeSuffix));
    }
    mark(m_prevResultsId, !(m_valuesSame && index == kept));
}

bool KeptDocument::readsChanged(qsizetype index) const
{
    const Line &line = m_lines[index];
    const int *ids = idsOf(line);
    for (quint32 i = 0; i < line.dependencyCount; ++i) {
        if (changed(ids[i]))
            return true;
    }
    return false;
}

bool KeptDocument::writesChanged(qsizetype index) const
{
    const Line &line = m_lines[index];
    const int *ids = idsOf(line);
    for (quint32 i = line.dependencyCount; i < line.idsCount; ++i) {
        if (changed(ids[i]))
            return true;
    }
    return false;
}

bool KeptDocument::take(qsizetype index, const IsEquatable &grandTotal)
{
    enter(index);
    if (!linedUp(index)) {
        mark(m_prevResultId, true);
        mark(m_prevResultsId, true);
        mark(m_grandTotalId, true);
        return false;
    }
    markRunKeys(index, grandTotal);
    if (!common(index))
        return false;
    if ((m_marks[index] & m_changedBits) && readsChanged(index))
        return false;
    // As the per-line cache gives it: without the script log.
    if (m_marks[index] & kLogged) {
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
    if (!common(index))
        return index;
    enter(index);
    markRunKeys(index, grandTotal);
    const bool totalKept = totalDeferred && !changed(m_grandTotalId);
    const auto quiet = [&](qsizetype line) {
        const quint64 marks = m_marks[line];
        if ((marks & (kLogged | kWritesRunKeys | kTotalNotKept)) || ((marks & kAdds) && !totalKept))
            return false;
        if ((marks & m_changedBits) && readsChanged(line))
            return false;
        if (marks & kUpdates) {
            if (m_changedBits && writesChanged(line))
                return false;
            m_stretchUpdates.push_back(line);
        }
        return true;
    };
    if (!quiet(index))
        return index;
    // Past its first line, the previous value is the kept one.
    mark(m_prevResultId, false);
    const qsizetype end = index < m_prefix ? m_prefix : lineCount();
    const quint64 stop = (m_changedBits & kDependencyBits) | kLogged | kWritesRunKeys | kTotalNotKept |
                         kUpdates | (totalKept ? 0 : kAdds);
    quint64 seen = m_marks[index];
    qsizetype to = index + 1;
    const quint64 *marks = m_marks.data();
    for (;;) {
        // Four lines at a time while none of them needs a closer look.
        while (to + 4 <= end) {
            const quint64 four = marks[to] | marks[to + 1] | marks[to + 2] | marks[to + 3];
            if (four & stop)
                break;
            seen |= four;
            to += 4;
        }
        if (to == end || ((marks[to] & stop) && !quiet(to)))
            break;
        seen |= marks[to];
        ++to;
    }
    m_stretchAdds = seen & kAdds;
    if (!m_stretchAdds && changed(m_grandTotalId)) {
        // The total as it stands now is the one after each of them.
        for (qsizetype line = index; line < to; ++line)
            m_lines[line].grandTotal = grandTotal;
    }
    m_valuesSame = m_valuesSame && keptPosition(index) == index;
    m_lastLinedUp = true;
    m_lastValueSame = true;
    m_lastTotalSame = !changed(m_grandTotalId);
    return to;
}

ValuesList KeptDocument::valuesAfter(qsizetype from, qsizetype to, const ValuesList *before) const
{
    const qsizetype position = m_valuesBase + keptPosition(from);
    const qsizetype count = before ? before->count() : 0;
    if (m_valuesKept && count == position && (count == 0 || before->sharesStoreWith(m_values)))
        return m_values.first(position + to - from);
    const ValuesList list = before ? *before : ValuesList();
    if (m_valuesKept)
        return list.appending(m_values, position, position + to - from);
    ValuesList values = list;
    for (qsizetype line = from; line < to; ++line)
        values = values.appending(m_out.at(line)->value);
    return values;
}

ValuesList KeptDocument::valuesAfter(qsizetype index, const ValuesList *before) const
{
    const Value &value = m_out.at(index)->value;
    // The kept list goes on while every value in it is the one this run has.
    if (linedUp(index) && (m_replacedIndex != index || m_replaced->value.data() == value.data())) {
        const qsizetype position = m_valuesBase + keptPosition(index);
        const qsizetype count = before ? before->count() : 0;
        if (m_valuesKept && count == position && (count == 0 || before->sharesStoreWith(m_values)))
            return m_values.first(position + 1);
    }
    return (before ? *before : ValuesList()).appending(value);
}

void KeptDocument::setResult(qsizetype index, SharedCalculatorResult result)
{
    m_replaced = m_out.exchange(index, std::move(result));
    m_replacedIndex = index;
    m_changes.calculated.push_back(index);
    // The lines between the common ones are changed in any case; the others (also those no
    // longer lined up once the run forgot the kept one) show otherwise unless alike.
    const bool between =
        index >= m_changes.lines.first && index < m_changes.lines.first + m_changes.lines.inserted;
    if (!between && (m_replaced.isNull() || !showsAlike(*m_replaced, *m_out.at(index))))
        m_changes.shownOtherwise.push_back(index);
}

const IsEquatable *KeptDocument::keptGrandTotal(qsizetype index) const
{
    if (!linedUp(index) || changed(m_grandTotalId) || (m_marks[index] & kReadsForTotal))
        return nullptr;
    // A calculated line has to give what the kept one gave; a taken line is the kept one.
    const CalculatorResult &result = *m_out.at(index);
    if (m_replacedIndex == index) {
        if (m_replaced->restatesLinesAbove != result.restatesLinesAbove ||
            !(m_replaced->value == result.value))
            return nullptr;
    }
    return &m_lines[index].grandTotal;
}

const IsEquatable &KeptDocument::finishLine(qsizetype index, bool taken, bool addsToTotal,
                                            const IsEquatable &grandTotal, bool totalReadNothing)
{
    const bool linedUp = this->linedUp(index);
    m_lastLinedUp = linedUp;
    Line &line = m_lines[index];
    quint64 &marks = m_marks[index];
    const auto markTotal = [&] {
        marks &= ~(kReadsForTotal | kTotalNotKept);
        if (!totalReadNothing)
            marks |= kReadsForTotal;
        if (addsToTotal && (!totalReadNothing || line.grandTotal.isNone()))
            marks |= kTotalNotKept;
    };
    if (taken) {
        // It wrote what it wrote in the kept run.
        const int *ids = idsOf(line);
        for (quint32 i = line.dependencyCount; i < line.idsCount; ++i)
            mark(ids[i], false);
        m_valuesSame = m_valuesSame && keptPosition(index) == index;
        m_lastValueSame = true;
        // Its own kept total, taken up: nothing to compare or copy (the total's value is
        // commonly nowhere else in reach).
        if (&grandTotal != &line.grandTotal) {
            m_lastTotalSame = sameEntry(grandTotal, line.grandTotal);
            line.grandTotal = grandTotal;
        } else {
            m_lastTotalSame = true;
        }
        marks &= ~kLogged;
        markTotal();
        noteMarks(index, marks);
        m_runKeysWritten = m_runKeysWritten || (marks & kWritesRunKeys);
        return line.grandTotal;
    }

    const CalculatorResult &result = *m_out.at(index);
    if (linedUp) {
        const int *ids = idsOf(line);
        for (quint32 i = line.dependencyCount; i < line.idsCount; ++i)
            mark(ids[i], true);
        const Dictionary &keptUpdates = m_replaced->updates;
        for (auto it = result.updates.cbegin(); it != result.updates.cend(); ++it) {
            const IsEquatable *before = keptUpdates.find(it.key());
            mark(idOf(it.key()), !before || !sameEntry(*before, it.value()));
        }
        m_lastValueSame = m_replaced->value == result.value;
        m_lastTotalSame = sameEntry(grandTotal, line.grandTotal);
    } else {
        m_lastValueSame = false;
        m_lastTotalSame = false;
    }
    // The line's record, rewritten now that what it recorded before is read: its dependency
    // ids, then its update ids, in its stretch where they fit, else in a new one.
    const size_t added = m_ids.size();
    addIds(result.dependencies);
    const quint32 dependencyCount = static_cast<quint32>(m_ids.size() - added);
    addIds(result.updates);
    const quint32 count = static_cast<quint32>(m_ids.size() - added);
    if (count <= line.idsCount) {
        std::copy(m_ids.begin() + static_cast<qsizetype>(added), m_ids.end(), m_ids.begin() + line.idsStart);
        m_ids.resize(added);
        m_idsLeft += line.idsCount - count;
    } else {
        m_idsLeft += line.idsCount;
        line.idsStart = static_cast<quint32>(added);
    }
    line.idsCount = count;
    line.dependencyCount = dependencyCount;
    const int *ids = idsOf(line);
    quint64 madeMarks = 0;
    for (quint32 i = 0; i < dependencyCount; ++i)
        madeMarks |= quint64(1) << bitOf(ids[i]);
    for (quint32 i = dependencyCount; i < count; ++i) {
        if (isRunKey(ids[i]))
            madeMarks |= kWritesRunKeys;
        if (!linedUp)
            mark(ids[i], true);
    }
    m_valuesSame = m_valuesSame && linedUp && keptPosition(index) == index && m_lastValueSame;
    // The total may be this line's own kept one (see keptGrandTotal()).
    if (&grandTotal != &line.grandTotal)
        line.grandTotal = grandTotal;
    if (!result.updates.isEmpty())
        madeMarks |= kUpdates;
    if (!result.extensionsLog.isEmpty())
        madeMarks |= kLogged;
    if (addsToTotal)
        madeMarks |= kAdds;
    marks = madeMarks;
    markTotal();
    noteMarks(index, marks);
    m_runKeysWritten = m_runKeysWritten || (marks & kWritesRunKeys);
    m_replaced = SharedCalculatorResult();
    m_replacedIndex = -1;
    return line.grandTotal;
}

void KeptDocument::forget()
{
    // Nothing is lined up from here on; what the lines so far recorded is this run's. The lines
    // calculated from here on are compared with the kept results at their places (setResult()).
    m_prefix = 0;
    m_suffix = 0;
    m_middleLinedUp = false;
    m_entered = true;
    m_betweenWrites.clear();
    m_lastLinedUp = false;
}

SharedResults KeptDocument::end(qsizetype done, const ValuesList *values, const Dictionary *data)
{
    m_changes.count = lineCount();
    m_changes.done = done;
    m_versionLength = m_nextText.size();
    m_partial = done < lineCount();
    m_resume = m_nextResume.line >= 0 && m_nextResume.line <= done ? std::move(m_nextResume) : KeptData();
    m_nextResume = KeptData();
    m_end = !m_partial && data ? KeptData{done, *data, m_runKeysWritten} : KeptData();
    if (m_partial) {
        m_visits.erase(std::lower_bound(m_visits.begin(), m_visits.end(), done), m_visits.end());
        m_out.truncate(done);
        dropIds(m_lines.data() + done, m_lines.data() + m_lines.size());
        m_lines.resize(static_cast<size_t>(done));
        m_marks.resize(static_cast<size_t>(done));
        m_nextEnds.resize(static_cast<size_t>(done));
    }
    // A text with a version stays with its owner alone, who edits it in place.
    m_version = m_nextVersion;
    m_text = m_version == 0 ? std::move(m_nextText) : QString();
    if (m_version == 0 && m_partial) {
        m_text.truncate(done > 0 ? m_nextEnds.back() : 0);
        m_partial = false;
        m_versionLength = m_text.size();
    }
    m_nextText = QString();
    m_ends = std::move(m_nextEnds);
    m_nextEnds = std::vector<qsizetype>();
    m_startData = m_nextStartData;
    m_nextStartData = Dictionary();
    m_replaced = SharedCalculatorResult();
    // The run's list holds each line's value at its place only if nothing else wrote it.
    m_valuesKept = !m_runKeysWritten && values && values->count() >= done;
    m_values = m_valuesKept ? *values : ValuesList();
    m_valuesBase = m_valuesKept ? values->count() - done : 0;
    m_results = m_out;
    return std::exchange(m_out, SharedResults());
}

} // namespace zalt
