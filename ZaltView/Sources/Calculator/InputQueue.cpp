#include "Calculator/InputQueue.h"

#include "ZaltView/CalcTextView.h"
#include "ZaltView/PasteboardFormats.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace zaltview {

namespace {

// What the editor reads of a paste (see CalculatorView): the unit value, else the text.
std::unique_ptr<QMimeData> copyOfPaste(const QMimeData *data)
{
    auto copy = std::make_unique<QMimeData>();
    if (!data)
        return copy;
    if (data->hasFormat(unitValuePasteboardType))
        copy->setData(unitValuePasteboardType, data->data(unitValuePasteboardType));
    if (data->hasText())
        copy->setText(data->text());
    return copy;
}

// Triggers the action whose shortcut `key` is, as the shortcut map would have; false when none is.
bool triggerShortcut(const QList<QAction *> &actions, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // A key typed with Shift ("(" on most layouts) also stands for its shortcut without it.
    const QKeySequence pressed[] = {
        QKeySequence(QKeyCombination(modifiers, Qt::Key(key.key()))),
        QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key.key())))};
    for (QAction *action : actions) {
        for (const QKeySequence &shortcut : action->shortcuts()) {
            for (const QKeySequence &sequence : pressed) {
                if (shortcut.matches(sequence) != QKeySequence::ExactMatch)
                    continue;
                if (action->isEnabled())
                    action->trigger();
                return true;
            }
        }
    }
    return false;
}

} // namespace

InputQueue::InputQueue(CalcTextView *textView) : m_textView(textView)
{
}

InputQueue::~InputQueue() = default;

bool InputQueue::take(const QEvent *event)
{
    if (!m_textView)
        return false;
    Entry entry;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste))
            entry.pasted = copyOfPaste(QGuiApplication::clipboard()->mimeData());
        else
            entry.event.reset(key->clone());
    } else if (event->type() == QEvent::InputMethod) {
        entry.event.reset(static_cast<const QInputMethodEvent *>(event)->clone());
    } else {
        return false;
    }
    entry.typedAt = m_textView->textCursor();
    m_entries.push_back(std::move(entry));
    return true;
}

void InputQueue::replay(const QList<QAction *> &actions)
{
    const std::vector<Entry> entries = std::exchange(m_entries, {});
    if (entries.empty() || !m_textView)
        return;
    // The reader's selection now, and whether they made it after typing the last entry.
    const QTextCursor now = m_textView->textCursor();
    const bool selectedAfterwards = now != entries.back().typedAt;
    for (size_t i = 0; i < entries.size() && m_textView; ++i) {
        const Entry &entry = entries[i];
        // Entries typed one after the other follow the caret as the earlier ones move it; one typed
        // after the reader moved the caret goes where they put it.
        if (i == 0 || entry.typedAt != entries[i - 1].typedAt)
            m_textView->setTextCursor(entry.typedAt);
        if (entry.pasted) {
            m_textView->insertMimeData(entry.pasted.get());
            continue;
        }
        std::unique_ptr<QEvent> event(entry.event->clone());
        if (event->type() == QEvent::KeyPress &&
            triggerShortcut(actions, *static_cast<QKeyEvent *>(event.get())))
            continue;
        QCoreApplication::sendEvent(m_textView, event.get());
    }
    if (selectedAfterwards && m_textView)
        m_textView->setTextCursor(now);
}

} // namespace zaltview
