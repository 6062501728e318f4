#include "Interface/RequestedText.h"

namespace zalt {

void RequestedText::record(quint64 requestId, const QString &text)
{
    const std::lock_guard lock(m_mutex);
    // Whatever was recorded before is replaced whole, and never needed again.
    m_changes.clear();
    m_changes.push_back({requestId, true, {0, 0, text}});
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

void RequestedText::bringUpTo(quint64 requestId)
{
    while (!m_changes.empty() && m_changes.front().requestId <= requestId) {
        const Change &change = m_changes.front();
        if (change.whole)
            m_text = change.edit.inserted;
        else
            m_text.replace(change.edit.location, change.edit.removed, change.edit.inserted);
        m_textRequest = change.requestId;
        m_changes.pop_front();
    }
}

std::optional<QString> RequestedText::textOf(quint64 requestId)
{
    const std::lock_guard lock(m_mutex);
    bringUpTo(requestId);
    if (m_textRequest != requestId)
        return std::nullopt;
    return m_text;
}

QString RequestedText::latest()
{
    const std::lock_guard lock(m_mutex);
    if (!m_changes.empty())
        bringUpTo(m_changes.back().requestId);
    return m_text;
}

} // namespace zalt
