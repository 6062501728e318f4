// What the editor does itself in a paragraph laid out in pieces, in place of QTextEdit's editing.
#pragma once

#include "ZaltEngine/TextRange.h"

#include <QRect>

#include <functional>
#include <optional>

class QKeyEvent;
class QRectF;
class QTextCursor;
class QTextEdit;
class QTimer;

namespace zaltview {

class ParagraphLayout;
class TextStorage;

// What the text view does itself in a paragraph laid out in pieces (see ParagraphLayout),
// in place of QTextEdit. That paragraph's own layout has no lines, and QTextEdit and its text
// cursor read that layout: QTextEdit takes the paragraph's top for the caret, and the cursor finds
// no line to move along (and reads the whole paragraph's character properties to move by one
// character). Where the caret or an edit is in such a paragraph, the view takes over:
// - the keys that move the caret or the selection by characters, words, lines, pages and to a
//   line's edges, and Delete and the deletions of a word next to the caret (moveOrDelete();
//   longParagraphKeys in LongParagraphEditing.cpp lists them);
// - typing, Backspace and Return (type()), each an edit within an edit block, so that the cursor
//   does not look up its line, and those typed one after another one undo step, as QTextEdit
//   makes them;
// - the caret: kept in view where the layout draws it (showCaret()), blinked there (caretMoved(),
//   holdsTextControlTimer()), and its rectangle given to input methods (caretRect());
// - the word a double click selects (wordAt()).
// Elsewhere QTextEdit does all of it. Main thread only.
class LongParagraphEditing final {
public:
    // What the editing acts on: the text edit, through QTextEdit's own interface, with its storage
    // and layout, and what only the editor's own view does besides.
    struct Editor {
        QTextEdit &edit;
        TextStorage &storage;
        ParagraphLayout &layout;
        // Whether an edit may be made now.
        std::function<bool()> takesEdits;
        // Puts the caret (and the selection) where `cursor` has them, shown where it is drawn.
        std::function<void(const QTextCursor &cursor)> setCaret;
        // Runs `action`, which may move the caret, keeping the caret in view where it is drawn.
        std::function<void(const std::function<void()> &action)> keepingCaretInView;
        // Scrolls as little as shows a rectangle of the content.
        std::function<void(const QRectF &rect)> scrollToShow;
    };

    // `editor.edit` owns this and outlives it.
    explicit LongParagraphEditing(Editor editor);
    ~LongParagraphEditing();
    LongParagraphEditing(const LongParagraphEditing &) = delete;
    LongParagraphEditing &operator=(const LongParagraphEditing &) = delete;

    bool caretInLongParagraph() const;
    // Handles `event` where it moves the caret or deletes next to it in such a paragraph; false for
    // any other key, or outside one.
    bool moveOrDelete(QKeyEvent *event);
    // Handles `event` where it types, deletes the character before the caret or breaks the line in
    // or into such a paragraph; false for any other key, or outside one.
    bool type(QKeyEvent *event);
    // Scrolls as little as shows the caret as the layout manager places it.
    void showCaret();
    // The caret moved: blinked where it is drawn in such a paragraph, by QTextEdit elsewhere.
    void caretMoved();
    // Whether the text control's own timer (its caret's blink) is held now.
    bool holdsTextControlTimer() const { return caretInLongParagraph(); }
    // The caret's (or the anchor's) rectangle in viewport coordinates, in such a paragraph; none
    // elsewhere.
    std::optional<QRect> caretRect(bool anchor) const;
    // The word (or the spaces between two) that holds `position`, found within its paragraph.
    zalt::TextRange wordAt(int position) const;
    // A move up or down starts from the caret's column again (after any other key, a click).
    void forgetColumn() { m_verticalX.reset(); }

private:
    enum class TypingRun { None, Typing, Deleting };
    bool editReachesPieces() const;
    // The position a grapheme or word boundary away from `position` within its paragraph, forward
    // or back; none at the paragraph's edge.
    std::optional<int> boundaryFrom(int position, bool words, bool forward) const;
    template <typename Edit> void edit(TypingRun run, Edit &&edit);
    void showBlinkingCaret(bool shown);

    Editor m_editor;
    // Where a run of moves up and down keeps the caret across (content x); none after other keys.
    std::optional<qreal> m_verticalX;
    // Where the last key of a run of typing left the caret and the document.
    struct TypingRunEnd {
        TypingRun run;
        int caret;
        int revision;
        int undoSteps;
    };
    std::optional<TypingRunEnd> m_typingRun;
    QTimer *m_caretBlink = nullptr;
    bool m_caretShown = true;
};

} // namespace zaltview
