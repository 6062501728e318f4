// What the editor does itself in a paragraph laid out in pieces, in place of QTextEdit's editing.
#include "Editor/LongParagraphEditing.h"

#include "Editor/KeyReach.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace zaltview {

namespace {

enum class Unit { Character, Word, Line, Page, LineEdge };
enum class Effect { Move, Select, Delete };

// The keys that move the caret or delete next to it which the view takes over in a paragraph laid
// out in pieces: by what they move and what they do with the text passed over.
constexpr struct {
    QKeySequence::StandardKey key;
    Unit unit;
    bool forward;
    Effect effect;
} longParagraphKeys[] = {
    {QKeySequence::MoveToNextChar, Unit::Character, true, Effect::Move},
    {QKeySequence::MoveToPreviousChar, Unit::Character, false, Effect::Move},
    {QKeySequence::SelectNextChar, Unit::Character, true, Effect::Select},
    {QKeySequence::SelectPreviousChar, Unit::Character, false, Effect::Select},
    {QKeySequence::MoveToNextWord, Unit::Word, true, Effect::Move},
    {QKeySequence::MoveToPreviousWord, Unit::Word, false, Effect::Move},
    {QKeySequence::SelectNextWord, Unit::Word, true, Effect::Select},
    {QKeySequence::SelectPreviousWord, Unit::Word, false, Effect::Select},
    {QKeySequence::MoveToNextLine, Unit::Line, true, Effect::Move},
    {QKeySequence::MoveToPreviousLine, Unit::Line, false, Effect::Move},
    {QKeySequence::SelectNextLine, Unit::Line, true, Effect::Select},
    {QKeySequence::SelectPreviousLine, Unit::Line, false, Effect::Select},
    {QKeySequence::MoveToNextPage, Unit::Page, true, Effect::Move},
    {QKeySequence::MoveToPreviousPage, Unit::Page, false, Effect::Move},
    {QKeySequence::SelectNextPage, Unit::Page, true, Effect::Select},
    {QKeySequence::SelectPreviousPage, Unit::Page, false, Effect::Select},
    {QKeySequence::MoveToStartOfLine, Unit::LineEdge, false, Effect::Move},
    {QKeySequence::MoveToEndOfLine, Unit::LineEdge, true, Effect::Move},
    {QKeySequence::SelectStartOfLine, Unit::LineEdge, false, Effect::Select},
    {QKeySequence::SelectEndOfLine, Unit::LineEdge, true, Effect::Select},
    {QKeySequence::Delete, Unit::Character, true, Effect::Delete},
    {QKeySequence::DeleteEndOfWord, Unit::Word, true, Effect::Delete},
    {QKeySequence::DeleteStartOfWord, Unit::Word, false, Effect::Delete},
};

} // namespace

LongParagraphEditing::LongParagraphEditing(Editor editor)
    : m_editor(std::move(editor)), m_caretBlink(new QTimer(&m_editor.edit))
{
    m_caretBlink->setInterval(std::max(QGuiApplication::styleHints()->cursorFlashTime() / 2, 100));
    QObject::connect(m_caretBlink, &QTimer::timeout, &m_editor.edit,
                     [this] { showBlinkingCaret(!m_caretShown); });
}

LongParagraphEditing::~LongParagraphEditing() = default;

bool LongParagraphEditing::caretInLongParagraph() const
{
    return ParagraphLayout::isLaidOutInPieces(m_editor.edit.textCursor().block());
}

bool LongParagraphEditing::editReachesPieces() const
{
    const QTextCursor cursor = m_editor.edit.textCursor();
    const QTextDocument *document = m_editor.edit.document();
    return ParagraphLayout::isLaidOutInPieces(document->findBlock(cursor.selectionStart())) ||
           ParagraphLayout::isLaidOutInPieces(document->findBlock(cursor.selectionEnd()));
}

void LongParagraphEditing::showCaret()
{
    m_editor.scrollToShow(m_editor.layout.caretRect(m_editor.edit.textCursor().position()));
}

void LongParagraphEditing::caretMoved()
{
    // QTextEdit blinks the caret where it takes it to be, the paragraph's top, and asks the
    // paragraph's own layout for it, which reads the whole paragraph after each edit: in such a
    // paragraph the view blinks it.
    if (caretInLongParagraph()) {
        m_caretBlink->start();
        showBlinkingCaret(true);
    } else if (m_caretBlink->isActive()) {
        m_caretBlink->stop();
        m_editor.layout.setDrawnCaret(std::nullopt);
        m_editor.edit.viewport()->update();
    }
}

void LongParagraphEditing::showBlinkingCaret(bool shown)
{
    m_caretShown = shown;
    const bool caretShows = m_editor.edit.hasFocus() && m_editor.edit.textInteractionFlags() &
                                                            (Qt::TextSelectableByKeyboard | Qt::TextEditable);
    m_editor.layout.setDrawnCaret(shown && caretShows ? m_editor.edit.textCursor().position() : -1);
    m_editor.edit.viewport()->update();
}

std::optional<QRect> LongParagraphEditing::caretRect(bool anchor) const
{
    // QTextEdit answers with the paragraph's top (its own layout has no lines), found by reading all
    // of it: an input method would put its window there.
    if (!caretInLongParagraph())
        return std::nullopt;
    const QTextCursor cursor = m_editor.edit.textCursor();
    const QPoint scrolled(m_editor.edit.horizontalScrollBar()->value(),
                          m_editor.edit.verticalScrollBar()->value());
    return m_editor.layout.caretRect(anchor ? cursor.anchor() : cursor.position())
        .translated(m_editor.edit.viewport()->pos() - scrolled)
        .toRect();
}

std::optional<int> LongParagraphEditing::boundaryFrom(int position, bool words, bool forward) const
{
    const QTextBlock block = m_editor.edit.document()->findBlock(position);
    const int start = block.position();
    const int end = start + block.length() - 1;
    if (forward ? position >= end : position <= start)
        return std::nullopt;
    // A window around the position: boundaries are local, and the paragraph may be millions long.
    constexpr int reach = 256;
    const int from = std::max(start, position - reach);
    const int to = std::min(end, position + reach);
    const QString window = m_editor.storage.characters({from, to - from});
    QTextBoundaryFinder finder(words ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(position - from);
    for (;;) {
        const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (next < 0)
            return forward ? to : from;
        // A word move stops where words start (and at the paragraph's ends).
        if (!words || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
            return from + int(next);
    }
}

zalt::TextRange LongParagraphEditing::wordAt(int position) const
{
    const QTextBlock block = m_editor.edit.document()->findBlock(position);
    constexpr int reach = 256;
    const int from = std::max(block.position(), position - reach);
    const int to = std::min(block.position() + block.length() - 1, position + reach);
    const QString window = m_editor.storage.characters({from, to - from});
    // The stretch between the boundaries around the position: a word, or the spaces between two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    finder.setPosition(position - from);
    const qsizetype start =
        finder.isAtBoundary() && position < to ? position - from : finder.toPreviousBoundary();
    finder.setPosition(std::max<qsizetype>(start, 0));
    const qsizetype end = finder.toNextBoundary();
    const int first = from + int(std::max<qsizetype>(start, 0));
    return {first, (end < 0 ? to : from + int(end)) - first};
}

bool LongParagraphEditing::moveOrDelete(QKeyEvent *event)
{
    if (!caretInLongParagraph() ||
        !m_editor.edit.textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard))
        return false;
    const auto key = std::find_if(std::begin(longParagraphKeys), std::end(longParagraphKeys),
                                  [&](const auto &candidate) { return event->matches(candidate.key); });
    if (key == std::end(longParagraphKeys) || (key->effect == Effect::Delete && !m_editor.takesEdits()))
        return false;
    ParagraphLayout *layout = &m_editor.layout;
    QTextCursor cursor = m_editor.edit.textCursor();
    const int position = cursor.position();
    const bool vertical = key->unit == Unit::Line || key->unit == Unit::Page;
    if (!vertical)
        m_verticalX.reset();
    std::optional<int> target;
    if (key->effect == Effect::Delete && cursor.hasSelection()) {
        target = position;
    } else if (key->effect == Effect::Move && key->unit == Unit::Character && cursor.hasSelection()) {
        // The selection gives way to the caret at its edge.
        target = key->forward ? cursor.selectionEnd() : cursor.selectionStart();
    } else if (key->unit == Unit::Character || key->unit == Unit::Word) {
        // At the paragraph's edge the text cursor steps on into the next one by itself.
        target = boundaryFrom(position, key->unit == Unit::Word, key->forward);
        if (!target)
            return false;
    } else if (key->unit == Unit::LineEdge) {
        const zalt::TextRange line = layout->lineRange(position);
        int end = int(line.end());
        // Before the space a wrapped line ends with, so that the caret stays on the line.
        if (end > line.location && end < cursor.block().position() + cursor.block().length() - 1 &&
            m_editor.storage.characters({end - 1, 1}).front().isSpace())
            --end;
        target = key->forward ? end : int(line.location);
    } else {
        const QRectF caret = layout->caretRect(position);
        const qreal x = m_verticalX.value_or(caret.x());
        const qreal step = key->unit == Unit::Line ? caret.height() : m_editor.edit.viewport()->height();
        const qreal y = key->forward ? caret.center().y() + step : caret.center().y() - step;
        target = y < 0 ? 0 : std::max(layout->hitTest({x, y}, Qt::FuzzyHit), 0);
        if (key->unit == Unit::Page) {
            QScrollBar *bar = m_editor.edit.verticalScrollBar();
            bar->setValue(bar->value() + int(key->forward ? step : -step));
        }
        m_verticalX = x;
    }
    const int to = std::clamp(*target, 0, int(m_editor.storage.length()));
    if (key->effect == Effect::Delete) {
        // Deleting the character after the caret goes on a run of deletions as Backspace does.
        const bool deletesOne = key->unit == Unit::Character && !cursor.hasSelection();
        edit(deletesOne ? TypingRun::Deleting : TypingRun::None, [&] {
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        });
    } else {
        // Within an edit block, so that the cursor does not look up where it stands on the lines
        // of the paragraph, which has none.
        cursor.beginEditBlock();
        cursor.setPosition(to,
                           key->effect == Effect::Move ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
        cursor.endEditBlock();
        m_editor.setCaret(cursor);
    }
    event->accept();
    return true;
}

bool LongParagraphEditing::type(QKeyEvent *event)
{
    if (!m_editor.takesEdits() || !editReachesPieces())
        return false;
    const QString typed = event->text();
    const bool alone = !m_editor.edit.textCursor().hasSelection();
    // (A key with Ctrl may be a shortcut, such as undo, which QTextEdit takes.)
    const bool typing = typesText(*event);
    const bool backspace = event->key() == Qt::Key_Backspace &&
                           !(event->modifiers() & ~Qt::KeyboardModifiers(Qt::ShiftModifier));
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!typing && !backspace && !returnKey)
        return false;
    // Typing over a selection starts a run; deleting one does not.
    const auto run = typing ? TypingRun::Typing : alone && backspace ? TypingRun::Deleting : TypingRun::None;
    // The edit is made here rather than by QTextEdit, which would ask the paragraph's own layout
    // where the caret is; the caret moves with the text it stands at.
    QTextCursor cursor = m_editor.edit.textCursor();
    edit(run, [&] {
        if (returnKey)
            cursor.insertBlock();
        else if (typing)
            cursor.insertText(typed);
        else if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deletePreviousChar();
    });
    event->accept();
    return true;
}

template <typename Edit> void LongParagraphEditing::edit(TypingRun run, Edit &&edit)
{
    // The undo step is the text cursor's own business elsewhere: it joins keys that type (or
    // delete) on from where the last one left off. Within an edit block it cannot, so the run is
    // followed here: the same kind of key, at the caret the last one left, with nothing done since.
    // The block starts at the caret, where undo puts it back.
    const QTextDocument *document = m_editor.edit.document();
    QTextCursor block = m_editor.edit.textCursor();
    const bool goesOn = run != TypingRun::None && !block.hasSelection() && m_typingRun &&
                        m_typingRun->run == run && m_typingRun->caret == block.position() &&
                        m_typingRun->revision == document->revision() &&
                        m_typingRun->undoSteps == document->availableUndoSteps();
    m_editor.keepingCaretInView([&] {
        if (goesOn)
            block.joinPreviousEditBlock();
        else
            block.beginEditBlock();
        edit();
        block.endEditBlock();
    });
    m_typingRun.reset();
    if (run != TypingRun::None)
        m_typingRun = TypingRunEnd{run, m_editor.edit.textCursor().position(), document->revision(),
                                   document->availableUndoSteps()};
}

} // namespace zaltview
