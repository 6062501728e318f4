/*
 * Tracks which context keys differ during a document run and which lines read or write them. Each
 * line keeps a record in m_lines: a stretch of m_ids holding its dependency ids and then its
 * update ids, beside its LineMarks in m_marks. A flag per key id in m_changed tells which keys
 * differ so far, and m_changedBits summarises the flags by bit. begin must come before start or
 * any record work, since every id comes from the key table it binds; end trims the records to the
 * lines done and keeps the start data for the next comparison. Ids of dropped records stay in
 * m_ids as waste until packIds compacts them.
 */
#include "Calculator/ChangedKeys.h"

#include "Core/KeyTable.h"
#include "Core/LineVectors.h"

#include <algorithm>

namespace zalt {

bool ChangedKeys::sameEntry(const IsEquatable &a, const IsEquatable &b)
{
    // A missing entry equals only another missing entry; otherwise equality must hold both ways.
    if (a.isNone() || b.isNone())
        return a.isNone() && b.isNone();
    return a.isEqual(b) && b.isEqual(a);
}

bool ChangedKeys::begin(KeyTable &keys)
{
    m_keys = &keys;
    m_prevResultId = idOf(Context::prevResultKey);
    m_prevResultsId = idOf(Context::prevResultsKey);
    m_grandTotalId = idOf(Context::grandTotalKey);
    // True when the table's serial is the same as at the last begin.
    const bool same = keys.serial() == m_keysSerial;
    m_keysSerial = keys.serial();
    return same;
}

void ChangedKeys::start(const Dictionary &startData)
{
    m_nextStartData = startData;
    // Only the ids marked in the last run are reset: the table may hold far more keys.
    for (const int id : m_marked) {
        if (id < static_cast<int>(m_changed.size()))
            m_changed[id] = 0;
    }
    m_marked.clear();
    std::fill(std::begin(m_bitCounts), std::end(m_bitCounts), 0);
    m_changedBits = 0;
    m_betweenWrites.clear();
    // Start data shared with the kept copy needs no comparison; otherwise every key added, changed
    // or removed since the last run is marked.
    if (startData.isSharedWith(m_startData))
        return;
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

void ChangedKeys::drop()
{
    m_lines.clear();
    m_marks.clear();
    m_ids.clear();
    m_idsLeft = 0;
}

void ChangedKeys::lineUp(const LineChange &change)
{
    const qsizetype first = change.first;
    m_betweenFrom = first;
    // An edit that keeps the line count moves no record; the records in place stay until those
    // lines are calculated again.
    if (change.removed == change.inserted) {
        packIds();
        return;
    }
    // The keys the removed lines wrote are kept aside and marked changed only when the run enters
    // line `first` (see enter).
    for (qsizetype k = first; k < first + change.removed; ++k) {
        const Line &line = m_lines[k];
        const int *ids = idsOf(line);
        m_betweenWrites.insert(m_betweenWrites.end(), ids + line.dependencyCount, ids + line.idsCount);
    }
    const auto at = [first](auto &list) { return list.begin() + first; };
    // The surplus records are those past `first + inserted`; for example, first 3, removed 4,
    // inserted 1 drops records 4 to 6 and counts their ids as waste. With more inserted, empty
    // records go in after the first `removed` lines.
    if (change.removed > change.inserted) {
        dropIds(m_lines.data() + first + change.inserted, m_lines.data() + first + change.removed);
        m_lines.erase(at(m_lines) + change.inserted, at(m_lines) + change.removed);
        m_marks.erase(at(m_marks) + change.inserted, at(m_marks) + change.removed);
    } else {
        const auto added = static_cast<size_t>(change.inserted - change.removed);
        reserveForLines(m_lines, m_lines.size() + added);
        reserveForLines(m_marks, m_marks.size() + added);
        m_lines.insert(at(m_lines) + change.removed, added, Line());
        m_marks.insert(at(m_marks) + change.removed, added, LineMarks());
    }
    packIds();
}

void ChangedKeys::enter(qsizetype index)
{
    if (index != m_betweenFrom || m_betweenWrites.empty())
        return;
    for (const int id : m_betweenWrites)
        mark(id, true);
    m_betweenWrites.clear();
}

void ChangedKeys::forget()
{
    m_betweenWrites.clear();
}

void ChangedKeys::end(qsizetype done)
{
    if (done < static_cast<qsizetype>(m_lines.size())) {
        dropIds(m_lines.data() + done, m_lines.data() + m_lines.size());
        m_lines.resize(static_cast<size_t>(done));
        m_marks.resize(static_cast<size_t>(done));
    }
    m_startData = m_nextStartData;
    m_nextStartData = Dictionary();
}

int ChangedKeys::idOf(const QString &key)
{
    return m_keys->intern(key);
}

void ChangedKeys::addIds(const Dictionary &dictionary)
{
    reserveForLines(m_ids, m_ids.size() + static_cast<size_t>(dictionary.size()));
    // A dictionary interned under the table's current serial already carries its ids; any other is
    // interned key by key.
    if (dictionary.internedIn() == m_keys->serial()) {
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
            m_ids.push_back(it.keyId());
        return;
    }
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        m_ids.push_back(idOf(it.key()));
}

void ChangedKeys::dropIds(const Line *from, const Line *to)
{
    for (const Line *line = from; line != to; ++line)
        m_idsLeft += line->idsCount;
}

void ChangedKeys::packIds()
{
    // Packs only once waste exceeds half of m_ids: with 100 ids, 51 left triggers a pack, 50 does
    // not. The records are rebuilt in line order, so each stretch moves.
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

void ChangedKeys::mark(int id, bool changed)
{
    // An id past the flags is already unchanged, so only marking it changed grows the list, at
    // least doubling it.
    if (id >= static_cast<int>(m_changed.size())) {
        if (!changed)
            return;
        m_changed.resize(std::max<size_t>(static_cast<size_t>(id) + 1, m_changed.size() * 2), 0);
    }
    // Only a real flip counts. A bit of m_changedBits is set while at least one changed id maps to
    // it: the xor fires when its count goes from 0 to 1 or from 1 to 0.
    if (m_changed[id] == char(changed))
        return;
    m_changed[id] = changed ? 1 : 0;
    if (changed)
        m_marked.push_back(id);
    const int bit = bitOf(id);
    if (changed ? m_bitCounts[bit]++ == 0 : --m_bitCounts[bit] == 0)
        m_changedBits ^= quint64(1) << bit;
}

bool ChangedKeys::readsChanged(qsizetype index) const
{
    const Line &line = m_lines[index];
    const int *ids = idsOf(line);
    for (quint32 i = 0; i < line.dependencyCount; ++i) {
        if (changed(ids[i]))
            return true;
    }
    return false;
}

bool ChangedKeys::writesChanged(qsizetype index) const
{
    const Line &line = m_lines[index];
    const int *ids = idsOf(line);
    for (quint32 i = line.dependencyCount; i < line.idsCount; ++i) {
        if (changed(ids[i]))
            return true;
    }
    return false;
}

void ChangedKeys::writtenAgain(qsizetype index)
{
    // Clears the changed flag of every key this line writes.
    const Line &line = m_lines[index];
    const int *ids = idsOf(line);
    for (quint32 i = line.dependencyCount; i < line.idsCount; ++i)
        mark(ids[i], false);
}

void ChangedKeys::calculated(qsizetype index, const CalculatorResult &result, const CalculatorResult *kept)
{
    Line &line = m_lines[index];
    // With a kept result, a key written now with the same entry as before ends up unchanged, and
    // one written before but not now stays changed.
    if (kept) {
        // What the kept line wrote may differ now; what this one wrote differs where it is not
        // what the kept line wrote.
        const int *ids = idsOf(line);
        for (quint32 i = line.dependencyCount; i < line.idsCount; ++i)
            mark(ids[i], true);
        for (auto it = result.updates.cbegin(); it != result.updates.cend(); ++it) {
            const IsEquatable *before = kept->updates.find(it.key());
            mark(idOf(it.key()), !before || !sameEntry(*before, it.value()));
        }
    }
    // The line's record, rewritten now that what it recorded before is read: its dependency ids,
    // then its update ids, in its stretch where they fit, else in a new one.
    const size_t added = m_ids.size();
    addIds(result.dependencies);
    const auto dependencyCount = static_cast<quint32>(m_ids.size() - added);
    addIds(result.updates);
    const auto count = static_cast<quint32>(m_ids.size() - added);
    // The new ids were appended; if they fit the old stretch they are copied back and the tail is
    // counted as waste. For example, 5 old ids and 3 new ones leave 2 wasted. Otherwise the whole
    // old stretch is waste and the record points at the appended ids.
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
    // The line's marks: the bits of the keys it reads, whether it writes a run key, whether it
    // updates anything and whether it logged from extensions.
    LineMarks marks;
    for (quint32 i = 0; i < dependencyCount; ++i)
        marks |= LineMarks::ofKeys(bit(ids[i]));
    for (quint32 i = dependencyCount; i < count; ++i) {
        if (isRunKey(ids[i]))
            marks |= LineMarks::writesRunKeys();
        // Without a kept line, nothing tells what stood there before.
        if (!kept)
            mark(ids[i], true);
    }
    if (!result.updates.isEmpty())
        marks |= LineMarks::updates();
    if (!result.extensionsLog.isEmpty())
        marks |= LineMarks::logged();
    m_marks[index] = marks;
}

} // namespace zalt
