#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zaltapp {

// What the last resort at quitting needs to know of the saves of the calculator's text (into the
// store, or at quitting into a file of unsaved text): which text is on disk (saved last, or opened),
// whether the last save worked, and whether a save is being written right now. The main thread records each
// save around its write; the termination watchdog, which may run while such a write is under way, asks it
// which text still needs keeping (`takeOver`).
//
// Once the last resort has taken over, no further save begins: the process is ending, and the text
// is kept in one place only, never in the store and in a file of unsaved text both.
//
// Threads: `opened`, `begin` and `finish` on the main thread; `takeOver` on any thread.
class SaveRecord final {
public:
    // The document shown holds `text` on disk (it was opened, or read after another program changed
    // it): nothing needs keeping while that is the text.
    void opened(const QString &text);
    // A save of `text` begins. False once the last resort has taken over: do not write it.
    bool begin(const QString &text);
    // The save that began ended; `saved` when its text is on disk.
    void finish(bool saved);

    // The text that still needs keeping when the program ends before it could save: `latest` (or,
    // when that is empty, the text of the last save), unless the last save wrote exactly that text.
    // A save of that very text still being written is waited for, up to `patience`: its outcome
    // decides. Empty when there is nothing to keep. From then on no save begins.
    std::optional<QString> takeOver(const QString &latest, std::chrono::milliseconds patience);

private:
    enum class State { Saved, Failed, Writing };

    std::mutex m_mutex;
    std::condition_variable m_finished;
    QString m_text;
    State m_state = State::Saved;
    bool m_takenOver = false;
};

} // namespace zaltapp
