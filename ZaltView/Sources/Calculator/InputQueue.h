#pragma once

#include <QList>
#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QEvent;
class QMimeData;

namespace zaltview {

class CalcTextView;

// What is typed into the calculator's editor while it cannot take it (a long text still going
// in): key presses, pastes (with what the clipboard held when they were asked for) and input-method
// events, kept in order, each with the selection it was typed at, until they are given to the editor
// in that order. A kept selection moves with the text that goes in meanwhile, as the editor's own
// does, so each entry lands where it was typed. Main thread only.
class InputQueue final {
public:
    explicit InputQueue(CalcTextView *textView);
    ~InputQueue();
    InputQueue(const InputQueue &) = delete;
    InputQueue &operator=(const InputQueue &) = delete;

    // Keeps `event`, sent to the editor, when it is a key press or an input-method event: true
    // when it was kept (the editor must then not see it).
    bool take(const QEvent *event);
    bool isEmpty() const { return m_entries.empty(); }
    // Gives the editor what was kept, in order, and forgets it. A key whose combination is the
    // shortcut of one of `actions` triggers that action (when it is enabled), as it would have
    // done; the other keys and the input-method events go to the editor. A selection the reader
    // made after the last entry is made again at the end.
    void replay(const QList<QAction *> &actions);
    // What an entry typed where the caret stands for the end of all of the text (see below) does
    // there: removes the last character, then adds `appended`.
    struct EndEdit {
        bool deletesLastCharacter = false;
        QString appended;
    };
    // Gives the editor the entries that act only where they were typed, from the first on, while
    // it holds just the start of the text (the rest still to come after it). Within it: text typed
    // or pasted over the selection, Backspace, Delete, input-method text before the caret, keys that
    // move the caret or the selection and leave them short of its end; each does there what it
    // does in the whole text, and leaves the end of what is there as it was. A caret at its end stands for
    // the end of all of the text (it moves on as the rest comes): text typed or pasted there, Backspace and
    // input-method text are handed to `atEnd`, which applies them to all of the text, or refuses (false). The
    // first other entry (a shortcut, a key that reaches the end, a selection up to it) and those after it
    // stay kept. True when nothing is kept any more.
    bool replayWhereTyped(const QList<QAction *> &actions, const std::function<bool(const EndEdit &)> &atEnd);

private:
    struct Entry {
        std::unique_ptr<QEvent> event;
        std::unique_ptr<QMimeData> pasted;
        QTextCursor typedAt;
    };
    enum class Reach {
        // Changes the text only where it was typed.
        WhereTyped,
        // Only moves the caret or the selection: where it leaves them says whether it reached past
        // what is there.
        Moves,
        // Anything else: a shortcut, a key that may act on what comes after.
        Beyond,
    };
    Reach reachOf(const Entry &entry, const QList<QAction *> &actions) const;
    // Where what `entry`, typed at `at`, changes ends: Delete takes the character after the caret.
    static int deletesUpTo(const Entry &entry, const QTextCursor &at);
    // What `entry` does at the end of all of the text; none when it is not one of those entries.
    static std::optional<EndEdit> endEditOf(const Entry &entry, const QList<QAction *> &actions);
    // The selection `entry` acts on, typed after `previous` (none for the first).
    QTextCursor cursorFor(const Entry &entry, const Entry *previous) const;
    // Gives the editor `entry`, typed after `previous` (none for the first).
    void apply(const Entry &entry, const Entry *previous, const QList<QAction *> &actions);

    QPointer<CalcTextView> m_textView;
    std::vector<Entry> m_entries;
};

} // namespace zaltview
