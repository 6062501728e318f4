// What a key pressed in the editor reaches of its text, and whether it types text.
#include "Editor/KeyReach.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace zaltview {

namespace {

// Only the key code is checked, so a modifier or lock key pressed alone is recognised whatever
// other modifiers are held.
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

// True when the key fits any of the platform's bindings for the listed standard keys; an empty
// list gives false.
bool matchesAny(const QKeyEvent &key, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(),
                       [&](QKeySequence::StandardKey standard) { return key.matches(standard); });
}

} // namespace

bool typesText(const QKeyEvent &key)
{
    // Keys that produce no text, such as arrows or function keys, never type.
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    // The keypad flag is dropped so that keypad keys are judged like the main keys. Ctrl alone or
    // Ctrl+Shift marks a shortcut (Ctrl+Shift+A gives false), while Alt, AltGr or Meta
    // combinations can still type.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    // Only the first character is judged. Tab, format controls and private-use characters count,
    // as does a complete surrogate pair for a character beyond the Basic Multilingual Plane.
    const QChar first = text.front();
    return first.isPrint() || first == u'\t' || first.category() == QChar::Other_Format ||
           first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

KeyReach keyReach(const QKeyEvent &key)
{
    if (isModifierKey(key))
        return KeyReach::Nothing;
    // The checks run in order, and the first group that fits the key decides its reach.
    if (matchesAny(key, {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument}))
        return KeyReach::TextStart;
    if (matchesAny(key, {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument}))
        return KeyReach::TextEnd;
    // Return, Enter and Backspace are matched by key code, so they count with any modifiers.
    if (typesText(key) || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
        key.key() == Qt::Key_Backspace ||
        matchesAny(key, {QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                         QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
                         QKeySequence::InsertLineSeparator, QKeySequence::InsertParagraphSeparator}))
        return KeyReach::Selection;
    if (matchesAny(key, {QKeySequence::MoveToNextChar,     QKeySequence::MoveToPreviousChar,
                         QKeySequence::MoveToNextWord,     QKeySequence::MoveToPreviousWord,
                         QKeySequence::MoveToNextLine,     QKeySequence::MoveToPreviousLine,
                         QKeySequence::MoveToNextPage,     QKeySequence::MoveToPreviousPage,
                         QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine,
                         QKeySequence::MoveToStartOfBlock, QKeySequence::MoveToEndOfBlock,
                         QKeySequence::SelectNextChar,     QKeySequence::SelectPreviousChar,
                         QKeySequence::SelectNextWord,     QKeySequence::SelectPreviousWord,
                         QKeySequence::SelectNextLine,     QKeySequence::SelectPreviousLine,
                         QKeySequence::SelectNextPage,     QKeySequence::SelectPreviousPage,
                         QKeySequence::SelectStartOfLine,  QKeySequence::SelectEndOfLine,
                         QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock}))
        return KeyReach::Caret;
    return KeyReach::Unknown;
}

QAction *shortcutAction(const QList<QAction *> &actions, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // Two candidates are built: the modifiers as pressed, and the same without Shift. Shift+9
    // reported as Key_ParenLeft thus also matches a plain "(" shortcut. The actions are searched
    // in list order, and the first exact match is returned.
    const QKeySequence pressed[] = {
        QKeySequence(QKeyCombination(modifiers, Qt::Key(key.key()))),
        QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key.key())))};
    for (QAction *action : actions) {
        for (const QKeySequence &shortcut : action->shortcuts()) {
            for (const QKeySequence &sequence : pressed) {
                // Only an exact match counts; a key that merely begins a multi-key shortcut
                // returns nothing.
                if (shortcut.matches(sequence) == QKeySequence::ExactMatch)
                    return action;
            }
        }
    }
    return nullptr;
}

bool isReaderInput(const QEvent &event)
{
    // Key releases, mouse moves, releases and focus changes are not reader input and give false.
    switch (event.type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace zaltview
