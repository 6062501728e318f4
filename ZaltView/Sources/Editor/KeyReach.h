// What a key pressed in the editor reaches of its text, and whether it types text.
#pragma once

#include <QList>

class QEvent;

class QAction;
class QKeyEvent;

namespace zaltview {

// What a key pressed in the calculator's editor reaches of its text.
enum class KeyReach {
    // Nothing: a modifier or lock key alone.
    Nothing,
    // The selection, or the characters next to the caret: a key that types, breaks the line or
    // deletes.
    Selection,
    // Only the caret or the selection, moved by characters, words, lines or pages.
    Caret,
    // Only the caret or the selection, moved to the start or the end of the text.
    TextStart,
    TextEnd,
    // Anything else (the text control's own shortcuts, function keys): all of the text, as far as
    // anyone can tell.
    Unknown,
};
KeyReach keyReach(const QKeyEvent &key);

// Whether `key` types its text into the editor (a printable character or a tab), as the text
// control takes it: not with Ctrl alone (a shortcut), but with Alt or AltGr.
bool typesText(const QKeyEvent &key);

// The action whose shortcut `key` is, as the shortcut map would find it; null when none is. A key
// typed with Shift ("(" on most layouts) also stands for its shortcut without it.
QAction *shortcutAction(const QList<QAction *> &actions, const QKeyEvent &key);

// Whether `event`, sent to the editor or its viewport, is the reader's input that acts on the text,
// the caret or the scroll: a key (or the shortcut check that comes before one), input-method text,
// a press, a double click, the wheel. A selection an edit left to be put back on the next turn of the
// event loop is put back before such input instead, should it come first: keys act in the order typed.
bool isReaderInput(const QEvent &event);

} // namespace zaltview
