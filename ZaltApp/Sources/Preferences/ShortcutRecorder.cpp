/*
 * Turns clicks and key presses into a recorded shortcut. A click, or Space, Return or Enter,
 * starts recording; the next key held with an allowed modifier becomes the value, and
 * recordingEnded tells the owner. Values pass through combination() both when they are set and
 * when they are shown, so a dictionary with no allowed modifier, or whose key is itself a
 * modifier, is dropped.
 */
#include "ShortcutRecorder.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace zaltapp {

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R || key == Qt::Key_CapsLock ||
           key == Qt::Key_NumLock;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(QWidget *parent) : QLineEdit(parent)
{
    // Read-only and without a context menu: the text is only the shown shortcut and cannot be
    // typed.
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    showValue();
}

void ShortcutRecorder::setObjectValue(const std::optional<QVariantMap> &value)
{
    // For example, a key held with only the keypad flag has no allowed modifier, so it is stored
    // as none.
    m_value = value && combination(*value) ? value : std::nullopt;
    showValue();
}

std::optional<QKeyCombination> ShortcutRecorder::combination(const QVariantMap &value)
{
    bool keyOk = false;
    bool modifiersOk = false;
    const int key = value.value(keyField).toInt(&keyOk);
    const int modifiers = value.value(modifiersField).toInt(&modifiersOk);
    // toInt fails for a missing field, so a dictionary without "key" or "modifiers" holds no
    // combination.
    if (!keyOk || !modifiersOk || key <= 0 || isModifierKey(key))
        return std::nullopt;
    const Qt::KeyboardModifiers used = Qt::KeyboardModifiers(modifiers) & allowedModifiers;
    if (used == Qt::NoModifier)
        return std::nullopt;
    return QKeyCombination(used, Qt::Key(key));
}

QVariantMap ShortcutRecorder::value(QKeyCombination combination)
{
    return {{keyField, int(combination.key())},
            {modifiersField, int((combination.keyboardModifiers() & allowedModifiers).toInt())}};
}

bool ShortcutRecorder::event(QEvent *event)
{
    // Accepting ShortcutOverride makes Qt send the key to keyPressEvent() instead of triggering a
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            setRecording(true);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & allowedModifiers;
    if (isModifierKey(key) || key == Qt::Key_unknown || key == 0)
        return; // waiting for the key that goes with them
    if (modifiers == Qt::NoModifier) {
        // Escape ends the recording and keeps the old value, without emitting recordingEnded.
        if (key == Qt::Key_Escape) {
            setRecording(false);
        } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            m_value.reset();
            setRecording(false);
            emit recordingEnded();
        }
        // Any other key alone is no shortcut: keep recording.
        return;
    }
    // Example: Control+Shift+K stores key Qt::Key_K with the Control and Shift flags as one
    // integer; the mask above has already dropped any keypad flag.
    m_value = value(QKeyCombination(modifiers, Qt::Key(key)));
    setRecording(false);
    emit recordingEnded();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field cancels a recording and reports nothing.
    setRecording(false);
    QLineEdit::focusOutEvent(event);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // A second click while recording cancels it and keeps the value.
    setRecording(!m_recording);
}

void ShortcutRecorder::setRecording(bool recording)
{
    m_recording = recording;
    showValue();
}

void ShortcutRecorder::showValue()
{
    if (m_recording) {
        setText(QString());
        setPlaceholderText(tr("Type shortcut"));
        return;
    }
    setPlaceholderText(tr("Click to record shortcut"));
    // A value is shown only while it is still a valid combination; otherwise the field is empty
    // under the placeholder.
    const std::optional<QKeyCombination> shown = m_value ? combination(*m_value) : std::nullopt;
    setText(shown ? QKeySequence(*shown).toString(QKeySequence::NativeText) : QString());
}

} // namespace zaltapp
