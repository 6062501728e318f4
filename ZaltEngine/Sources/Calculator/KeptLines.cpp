#include "Calculator/KeptLines.h"

#include "Core/LineVectors.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace zalt {

namespace {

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
        if (const qsizetype lineEnd = lineEndLength(text, i)) {
            i += lineEnd - 1;
            ends.push_back(i + 1);
        }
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

qsizetype startOf(const std::vector<qsizetype> &ends, qsizetype index)
{
    return index == 0 ? 0 : ends[index - 1];
}

} // namespace

bool KeptLines::isEdit(qsizetype length, const TextChange &change) const
{
    return change.before != 0 && change.before == m_version && change.edited && change.start >= 0 &&
           change.removed >= 0 && change.start + change.removed <= m_versionLength &&
           length == m_versionLength - change.removed + change.inserted;
}

bool KeptLines::canLineUp(qsizetype length, const TextChange &change) const
{
    return isEdit(length, change) || m_version == 0 ||
           (change.before == m_version && change.textBefore.size() == m_versionLength);
}

void KeptLines::drop()
{
    m_version = 0;
    m_partial = false;
    m_versionLength = 0;
    m_text = QString();
    m_ends.clear();
}

LineChange KeptLines::begin(const QString &text, const TextChange &change)
{
    const qsizetype length = text.size();
    if (!canLineUp(length, change))
        drop();
    // Where the two texts differ: the edit of the kept text, else the stretch between the
    // characters they have in common at their start and at their end. A run that stopped early
    // kept only lines from the start.
    const bool edit = isEdit(length, change);
    const QString &before = m_version == 0 ? m_text : change.textBefore;
    const qsizetype keptCount = static_cast<qsizetype>(m_ends.size());
    const qsizetype keptLength = keptCount > 0 ? m_ends.back() : 0;
    const qsizetype shorter = std::min(length, keptLength);
    const qsizetype start = edit ? std::min(change.start, keptLength)
                                 : commonPrefix(text.constData(), before.constData(), shorter);
    qsizetype suffixChars = 0;
    if (!m_partial) {
        suffixChars =
            edit ? keptLength - change.start - change.removed
                 : commonSuffix(text.constData() + length, before.constData() + keptLength, shorter - start);
    }
    // Which lines the difference reached: the kept lines are counted by their ends.
    const qsizetype removedEnd = keptLength - suffixChars;
    const auto keptLineAt = [this](qsizetype position) {
        return std::upper_bound(m_ends.begin(), m_ends.end(), position) - m_ends.begin();
    };
    const auto keptEndAt = [this](qsizetype position) {
        return position > 0 && std::binary_search(m_ends.begin(), m_ends.end(), position);
    };
    const ChangeEdges edges{keptEndAt(start), endsLineAt(text, start),
                            removedEnd < keptLength && (removedEnd == 0 || keptEndAt(removedEnd)),
                            startsLineAt(text, length - suffixChars)};
    const LineAlignment alignment = alignLines(start, edges, {keptLength, keptCount, removedEnd, keptLineAt});
    m_prefix = alignment.above;
    m_suffix = alignment.below;

    // The kept ends in place: those in between replaced, the last ones moved with the text.
    const qsizetype fromChar = startOf(m_ends, m_prefix);
    const qsizetype toChar = length - (keptLength - startOf(m_ends, keptCount - m_suffix));
    std::vector<qsizetype> middle;
    appendLineEnds(text, fromChar, toChar, middle);
    m_nextText = text;
    m_nextVersion = change.after;
    m_nextEnds = std::move(m_ends);
    m_ends = std::vector<qsizetype>();
    const auto middleStart = m_nextEnds.begin() + m_prefix;
    const qsizetype keptMiddle = keptCount - m_prefix - m_suffix;
    const qsizetype common = std::min<qsizetype>(keptMiddle, static_cast<qsizetype>(middle.size()));
    std::copy(middle.begin(), middle.begin() + common, middleStart);
    if (keptMiddle > common) {
        m_nextEnds.erase(middleStart + common, middleStart + keptMiddle);
    } else {
        const size_t added = middle.size() - static_cast<size_t>(common);
        const qsizetype at = middleStart - m_nextEnds.begin() + common;
        reserveForLines(m_nextEnds, m_nextEnds.size() + added);
        m_nextEnds.insert(m_nextEnds.begin() + at, middle.begin() + common, middle.end());
    }
    if (const qsizetype moved = length - keptLength; moved != 0) {
        qsizetype *ends = m_nextEnds.data() + m_nextEnds.size() - m_suffix;
        for (qsizetype k = 0; k < m_suffix; ++k)
            ends[k] += moved;
    }
    m_shift = lineCount() - keptCount;
    const qsizetype between = lineCount() - m_prefix - m_suffix;
    m_middleLinedUp = between == keptMiddle;
    return {m_prefix, keptMiddle, between};
}

QString KeptLines::lineText(qsizetype index) const
{
    const qsizetype start = startOf(m_nextEnds, index);
    return m_nextText.mid(start, m_nextEnds[index] - start);
}

QStringView KeptLines::linesText(qsizetype first, qsizetype end) const
{
    if (end <= first)
        return {};
    const qsizetype start = startOf(m_nextEnds, first);
    return QStringView(m_nextText).sliced(start, m_nextEnds[end - 1] - start);
}

qsizetype KeptLines::lineAt(qsizetype first, qsizetype offset) const
{
    const qsizetype position = startOf(m_nextEnds, first) + offset;
    return std::upper_bound(m_nextEnds.begin() + first, m_nextEnds.end(), position) - m_nextEnds.begin();
}

void KeptLines::forget()
{
    m_prefix = 0;
    m_suffix = 0;
    m_middleLinedUp = false;
}

void KeptLines::end(qsizetype done)
{
    m_versionLength = m_nextText.size();
    m_partial = done < lineCount();
    if (m_partial)
        m_nextEnds.resize(static_cast<size_t>(done));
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
}

} // namespace zalt
