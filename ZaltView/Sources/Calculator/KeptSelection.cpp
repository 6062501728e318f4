// The selection an edit leaves in the calculator view, put back once the event loop turns.
#include "Calculator/KeptSelection.h"

#include "Editor/KeyReach.h"
#include "ZaltView/TextView.h"

namespace zaltview {

KeptSelection::KeptSelection(TextView *textView, QObject *parent) : QObject(parent), m_textView(textView)
{
    // Keys come to the editor, presses and the wheel to its viewport.
    textView->installEventFilter(this);
    textView->viewport()->installEventFilter(this);
}

bool KeptSelection::eventFilter(QObject *watched, QEvent *event)
{
    // A press or the wheel acts on the text where the reader sees it: the view does not scroll to the
    // kept selection first.
    if (m_pending && isReaderInput(*event))
        restore(watched == m_textView ? Scroll::ToSelection : Scroll::None);
    return QObject::eventFilter(watched, event);
}

void KeptSelection::setHeld(bool held)
{
    m_held = held;
    // One asked for before is of another text.
    if (held)
        m_pending = false;
}

void KeptSelection::edited(zalt::TextRange editedRange, bool asSelected)
{
    if (m_held)
        return;
    if (!asSelected)
        m_kept = m_textView->takePendingUndoSelection().value_or(zalt::TextRange{editedRange.end(), 0});
    else
        m_kept = m_textView->selectedRange();
    if (!m_pending) {
        m_pending = true;
        QMetaObject::invokeMethod(
            this, [this] { restore(Scroll::ToSelection); }, Qt::QueuedConnection);
    }
}

void KeptSelection::restore(Scroll scroll)
{
    if (!m_pending)
        return;
    m_pending = false;
    m_textView->setTextScrollEnabled(true);
    if (m_textView->selectedRange() != m_kept)
        m_textView->setSelectedRange(m_kept);
    if (scroll == Scroll::ToSelection)
        m_textView->scrollRangeToVisible(m_kept);
    m_textView->viewport()->update();
}

} // namespace zaltview
