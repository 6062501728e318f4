#include "Interface/RequestedText.h"

#include <algorithm>

namespace zalt {

void RequestedText::record(quint64 requestId, const QString &text)
{
    const std::lock_guard lock(m_mutex);
    // Whatever was recorded before is replaced whole, and never needed again.
    m_changes.clear();
    m_changes.push_back({requestId, true, {0, 0, text, {}}});
    m_recordedLength = text.size();
}

bool RequestedText::record(quint64 requestId, const ZaltEngine::TextEdit &edit)
{
    const std::lock_guard lock(m_mutex);
    if (!m_recordedLength || edit.location < 0 || edit.removed < 0 ||
        edit.location + edit.removed > *m_recordedLength)
        return false;
    m_changes.push_back({requestId, false, edit});
    m_recordedLength = *m_recordedLength - edit.removed + edit.inserted.size();
    return true;
}

std::optional<RequestedText::Taken> RequestedText::take(quint64 requestId)
{
    const std::lock_guard lock(m_mutex);
    Taken taken;
    TextChange &change = taken.change;
    change.before = m_textRequest;
    const auto last = std::find_if(m_changes.begin(), m_changes.end(),
                                   [&](const Change &c) { return c.requestId > requestId; });
    // A new text among them: the text before is handed on whole, to be compared.
    const bool whole = std::any_of(m_changes.begin(), last, [](const Change &c) { return c.whole; });
    if (whole)
        change.textBefore = m_text;
    else
        change.edited = true;
    // The edits as one: [start, oldEnd) of the text before became [start, newEnd).
    qsizetype start = -1;
    qsizetype oldEnd = 0;
    qsizetype newEnd = 0;
    for (auto it = m_changes.begin(); it != last; ++it) {
        const ZaltEngine::TextEdit &edit = it->edit;
        if (it->whole) {
            m_text = edit.inserted;
            taken.waiting = LineRanges();
        } else {
            if (edit.rowsFollowed) {
                taken.waiting.follow(*edit.rowsFollowed);
                taken.waiting.add(edit.rowsFollowed->first,
                                  edit.rowsFollowed->first + edit.rowsFollowed->inserted);
            }
            ownText(m_text.size() - edit.removed + edit.inserted.size());
            m_text.replace(edit.location, edit.removed, edit.inserted);
            const qsizetype editEnd = edit.location + edit.removed;
            const qsizetype inserted = edit.inserted.size();
            if (start < 0) {
                start = edit.location;
                oldEnd = editEnd;
                newEnd = edit.location + inserted;
            } else {
                // What the edit removed beyond the changed part is of the text before.
                if (editEnd > newEnd)
                    oldEnd += editEnd - newEnd;
                start = std::min(start, edit.location);
                newEnd = editEnd >= newEnd ? edit.location + inserted : newEnd + inserted - edit.removed;
            }
        }
        m_textRequest = it->requestId;
    }
    m_changes.erase(m_changes.begin(), last);
    if (m_textRequest != requestId)
        return std::nullopt;
    change.after = requestId;
    if (start >= 0) {
        change.start = start;
        change.removed = oldEnd - start;
        change.inserted = newEnd - start;
    }
    taken.text = m_text;
    return taken;
}

void RequestedText::ownText(qsizetype length)
{
    // A text shared with whoever handed it over, or too short for the edit, becomes one of this
    // text's own with room for the next edits: a sixteenth more, where a string left to grow by
    // itself would take half as much again, which a long document holds for as long as it is open.
    if (m_text.isDetached() && m_text.capacity() >= length)
        return;
    QString own;
    own.reserve(length + length / 16 + 64);
    own.append(m_text);
    m_text = std::move(own);
}

QString RequestedText::latest()
{
    const std::lock_guard lock(m_mutex);
    QString text = m_text;
    for (const Change &change : m_changes) {
        if (change.whole)
            text = change.edit.inserted;
        else
            text.replace(change.edit.location, change.edit.removed, change.edit.inserted);
    }
    return text;
}

} // namespace zalt
