#pragma once

#include <QList>
#include <QPointer>
#include <QTextCursor>

#include <memory>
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

private:
    struct Entry {
        std::unique_ptr<QEvent> event;
        std::unique_ptr<QMimeData> pasted;
        QTextCursor typedAt;
    };

    QPointer<CalcTextView> m_textView;
    std::vector<Entry> m_entries;
};

} // namespace zaltview
