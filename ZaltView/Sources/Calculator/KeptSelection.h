// The selection an edit leaves in the calculator view, put back once the event loop turns.
#pragma once

#include "ZaltEngine/TextRange.h"

#include <QObject>

namespace zaltview {

class TextView;

// After an edit the editor's own selection handling has run, and layout may have scrolled: the
// selection the edit should leave is kept and put back (and scrolled to) on the next turn of the
// event loop, once for any number of edits in one turn, or before the reader's next key, click or
// wheel reaches the editor should that come first (see isReaderInput()): a move or a click that
// follows an edit in the same turn acts from where the edit left the caret, and nothing puts the caret
// back over it. While held (a long text going in) none is kept: the reader's selection stays where
// they put it. Main thread only.
class KeptSelection final : public QObject {
public:
    // `textView` must outlive this, which `parent` owns.
    KeptSelection(TextView *textView, QObject *parent);

    // An edit that put `editedRange` in: keeps the caret after it (an undone or redone edit: the
    // selection it was made with), or with `asSelected` the selection as it is.
    void edited(zalt::TextRange editedRange, bool asSelected);
    // The selection was set since: nothing is put back.
    void cancel() { m_pending = false; }
    // While held, no selection is kept, and none asked for before is put back: the one who holds it
    // makes the selection.
    void setHeld(bool held);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the kept selection back, and scrolls to it unless the reader's pointer comes first.
    enum class Scroll { ToSelection, None };
    void restore(Scroll scroll);

    TextView *m_textView;
    zalt::TextRange m_kept;
    bool m_pending = false;
    bool m_held = false;
};

} // namespace zaltview
