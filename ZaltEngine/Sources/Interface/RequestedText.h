#pragma once

#include "Core/CalculatorResult.h"
#include "Interface/LineRanges.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QString>

#include <deque>
#include <mutex>
#include <optional>

namespace zalt {

// The one text of an engine's requests, kept in step with the edits it is given, so that a
// keystroke hands over the changed characters rather than the whole text: the main thread records
// each request's text (whole, or as an edit of the text of the request before), and the worker
// brings the text up to the request it calculates, on its own thread, in place, learning which
// characters changed since the text it had before.
//
// Threads: record() on the main thread; take() on the worker's; latest() on any. Every call takes
// the lock.
class RequestedText final {
public:
    // Request `requestId` (greater than every id recorded before) calculates `text`.
    void record(quint64 requestId, const QString &text);
    // Request `requestId` calculates the text of the request recorded last with `edit` applied.
    // False, and nothing recorded, when there is no text yet or the edit reaches beyond it.
    bool record(quint64 requestId, const ZaltEngine::TextEdit &edit);

    // The text of a request and how it came from the text brought in before (versions are
    // request ids). `text` shares the held text: while it is held, the next take() copies that.
    // `waiting`: the lines of `text` that the edits brought in emptied where the text is shown
    // (their TextEdit::rowsFollowed, one edit after another), which the answer must bring.
    struct Taken {
        QString text;
        TextChange change;
        LineRanges waiting;
    };
    // Brings the text up to request `requestId`. Empty when that request was never recorded or a
    // later request's text has been brought in already (the request is superseded).
    std::optional<Taken> take(quint64 requestId);
    // The text of the request recorded last; empty before any.
    QString latest();

private:
    // Makes the text one of its own with room for `length` units.
    void ownText(qsizetype length);

    // A recorded request whose text is not brought in yet.
    struct Change {
        quint64 requestId = 0;
        bool whole = false;
        ZaltEngine::TextEdit edit;
    };

    std::mutex m_mutex;
    // The text of request `m_textRequest` (0 for none yet), the one copy the engine holds.
    QString m_text;
    quint64 m_textRequest = 0;
    std::deque<Change> m_changes;
    // The length of the text of the request recorded last, to check edits against; none before any.
    std::optional<qsizetype> m_recordedLength;
};

} // namespace zalt
