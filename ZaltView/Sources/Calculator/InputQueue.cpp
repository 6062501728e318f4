#include "Calculator/InputQueue.h"

#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalcTextView.h"
#include "ZaltView/PasteboardFormats.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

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

// The action whose shortcut `key` is, as the shortcut map would find it; null when none is.
QAction *shortcutAction(const QList<QAction *> &actions, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // A key typed with Shift ("(" on most layouts) also stands for its shortcut without it.
    const QKeySequence pressed[] = {
        QKeySequence(QKeyCombination(modifiers, Qt::Key(key.key()))),
        QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key.key())))};
    for (QAction *action : actions) {
        for (const QKeySequence &shortcut : action->shortcuts()) {
            for (const QKeySequence &sequence : pressed) {
                if (shortcut.matches(sequence) == QKeySequence::ExactMatch)
                    return action;
            }
        }
    }
    return nullptr;
}

// Whether `key` types its text into the editor (a character, a tab, a line break), as a key without
// Ctrl, Alt or Meta does.
bool typesText(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t' || text.front() == u'\r' ||
                               text.front() == u'\n');
}

// Whether `key` is a modifier or lock key alone, which the editor takes without a change.
bool isModifierKey(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Whether `key` only moves the caret or the selection.
bool movesCaret(const QKeyEvent &key)
{
    static constexpr QKeySequence::StandardKey moves[] = {
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
    };
    return std::any_of(std::begin(moves), std::end(moves),
                       [&](QKeySequence::StandardKey move) { return key.matches(move); });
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
    for (size_t i = 0; i < entries.size() && m_textView; ++i)
        apply(entries[i], i == 0 ? nullptr : &entries[i - 1], actions);
    if (selectedAfterwards && m_textView)
        m_textView->setCaret(now);
}

bool InputQueue::replayWhereTyped(const QList<QAction *> &actions,
                                  const std::function<bool(const EndEdit &)> &atEnd)
{
    if (m_entries.empty() || !m_textView)
        return m_entries.empty();
    const QTextCursor now = m_textView->textCursor();
    const bool selectedAfterwards = now != m_entries.back().typedAt;
    size_t done = 0;
    for (; done < m_entries.size() && m_textView; ++done) {
        const Entry &entry = m_entries[done];
        const Entry *previous = done == 0 ? nullptr : &m_entries[done - 1];
        const QTextCursor at = cursorFor(entry, previous);
        const int end = m_textView->document()->characterCount() - 1;
        if (at.selectionEnd() >= end) {
            const std::optional<EndEdit> edit = at.hasSelection() ? std::nullopt : endEditOf(entry, actions);
            if (!edit || !atEnd(*edit))
                break;
            // The caret stays at the end of what is in; the view stays where the reader has it.
            if (m_textView->textCursor() != at)
                m_textView->setCaret(at);
            continue;
        }
        const Reach reach = reachOf(entry, actions);
        if (reach == Reach::Beyond || deletesUpTo(entry, at) >= end)
            break;
        apply(entry, previous, actions);
        // A caret or selection taken to the end may have gone on into what comes after: that key
        // waits for it.
        if (reach == Reach::Moves && m_textView && m_textView->textCursor().selectionEnd() >= end) {
            m_textView->setCaret(at);
            break;
        }
    }
    m_entries.erase(m_entries.begin(), m_entries.begin() + qsizetype(done));
    if (m_entries.empty() && selectedAfterwards && m_textView)
        m_textView->setCaret(now);
    return m_entries.empty();
}

int InputQueue::deletesUpTo(const Entry &entry, const QTextCursor &at)
{
    if (entry.pasted || entry.event->type() != QEvent::KeyPress || at.hasSelection() ||
        !static_cast<const QKeyEvent *>(entry.event.get())->matches(QKeySequence::Delete))
        return at.selectionEnd();
    QTextCursor deleted = at;
    deleted.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return deleted.selectionEnd();
}

QTextCursor InputQueue::cursorFor(const Entry &entry, const Entry *previous) const
{
    return !previous || entry.typedAt != previous->typedAt ? entry.typedAt : m_textView->textCursor();
}

InputQueue::Reach InputQueue::reachOf(const Entry &entry, const QList<QAction *> &actions) const
{
    if (entry.pasted)
        return Reach::WhereTyped;
    if (entry.event->type() == QEvent::InputMethod) {
        // Its text replaces a stretch around the caret: one reaching after it may reach the end.
        const auto *input = static_cast<const QInputMethodEvent *>(entry.event.get());
        return input->replacementStart() + input->replacementLength() <= 0 ? Reach::WhereTyped
                                                                           : Reach::Beyond;
    }
    const auto &key = *static_cast<const QKeyEvent *>(entry.event.get());
    if (isModifierKey(key))
        return Reach::WhereTyped;
    if (shortcutAction(actions, key))
        return Reach::Beyond;
    // Delete short of the end deletes what is there.
    if (typesText(key) || key.key() == Qt::Key_Backspace || key.matches(QKeySequence::Delete))
        return Reach::WhereTyped;
    return movesCaret(key) ? Reach::Moves : Reach::Beyond;
}

std::optional<InputQueue::EndEdit> InputQueue::endEditOf(const Entry &entry, const QList<QAction *> &actions)
{
    // As the editor enters them: line ends made "\n", a paste as the view reads it.
    if (entry.pasted)
        return EndEdit{false, zalt::normalizedLineEnds(pastedText(*entry.pasted))};
    if (entry.event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<const QInputMethodEvent *>(entry.event.get());
        if (input->replacementStart() != 0 || input->replacementLength() != 0)
            return std::nullopt;
        return EndEdit{false, zalt::normalizedLineEnds(input->commitString())};
    }
    const auto &key = *static_cast<const QKeyEvent *>(entry.event.get());
    if (isModifierKey(key))
        return EndEdit{};
    if (shortcutAction(actions, key))
        return std::nullopt;
    if (typesText(key))
        return EndEdit{false, zalt::normalizedLineEnds(key.text())};
    if (key.key() == Qt::Key_Backspace && !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return EndEdit{true, QString()};
    // Nothing comes after the end to delete.
    if (key.matches(QKeySequence::Delete))
        return EndEdit{};
    return std::nullopt;
}

void InputQueue::apply(const Entry &entry, const Entry *previous, const QList<QAction *> &actions)
{
    // Entries typed one after the other follow the caret as the earlier ones move it; one typed
    // after the reader moved the caret goes where they put it.
    if (!previous || entry.typedAt != previous->typedAt)
        m_textView->setCaret(entry.typedAt);
    if (entry.pasted) {
        m_textView->insertMimeData(entry.pasted.get());
        return;
    }
    std::unique_ptr<QEvent> event(entry.event->clone());
    if (event->type() == QEvent::KeyPress) {
        if (QAction *action = shortcutAction(actions, *static_cast<QKeyEvent *>(event.get()))) {
            if (action->isEnabled())
                action->trigger();
            return;
        }
    }
    QCoreApplication::sendEvent(m_textView, event.get());
}

} // namespace zaltview
