/*
 * Keeps, under one mutex, the text last known to be on disk and whether its save is writing, saved
 * or failed. takeOver waits on the condition variable that finish signals, then blocks every later
 * begin.
 */
#include "SaveRecord.h"

namespace zaltapp {

void SaveRecord::opened(const QString &text)
{
    const std::lock_guard lock(m_mutex);
    // While a write is under way, m_text stays the text being written, so takeOver still compares
    // against it.
    if (m_state == State::Writing)
        return;
    m_text = text;
    m_state = State::Saved;
}

bool SaveRecord::begin(const QString &text)
{
    const std::lock_guard lock(m_mutex);
    if (m_takenOver)
        return false;
    m_text = text;
    m_state = State::Writing;
    return true;
}

void SaveRecord::finish(bool saved)
{
    {
        const std::lock_guard lock(m_mutex);
        m_state = saved ? State::Saved : State::Failed;
    }
    m_finished.notify_all();
}

std::optional<QString> SaveRecord::takeOver(const QString &latest, std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    // A text that was never calculated is the one the last save was given.
    const QString text = latest.isEmpty() ? m_text : latest;
    // Only a write of the very text to keep is waited for. If wait_for times out with the state
    // still Writing, the text is returned.
    if (m_state == State::Writing && m_text == text)
        m_finished.wait_for(lock, patience, [this] { return m_state != State::Writing; });
    m_takenOver = true;
    // For example, with latest empty and no text recorded, there is nothing to keep.
    if (text.isEmpty() || (m_state == State::Saved && m_text == text))
        return std::nullopt;
    return text;
}

} // namespace zaltapp
