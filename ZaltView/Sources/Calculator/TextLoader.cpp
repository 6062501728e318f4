// A long text put into the editor a part at a time, with what is typed meanwhile applied to all of it.
#include "Calculator/TextLoader.h"

#include "Calculator/KeptSelection.h"
#include "Editor/KeyReach.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"
#include "ZaltView/TextView.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace zaltview {

namespace {

// A text up to this long (UTF-16 units, about 12,000 lines of calculations) goes in at once; a
// longer one a part at a time, one part per turn of the event loop, so that the window answers the
// reader between parts however long the text is.
constexpr qsizetype loadAtOnce = 512 * 1024;
// How near the gap a key may act before the part of the rest next to it goes in: a key moves the
// caret a page at most, far fewer lines and characters, and an edit reaches a line or two.
constexpr int nearRows = 256;
constexpr qsizetype nearUnits = 16 * 1024;

} // namespace

TextLoader::TextLoader(TextView *textView, ParagraphRows &rows, WholeText &text, KeptSelection &keptSelection,
                       QWidget *shortcutOwner)
    : m_textView(textView), m_rows(rows), m_text(text), m_keptSelection(keptSelection),
      m_shortcutOwner(shortcutOwner)
{
}

TextLoader::~TextLoader() = default;

void TextLoader::load(const QString &text)
{
    // The new text replaces all of one still going in, not just what the editor holds of it.
    if (isLoading())
        m_replacedLength = m_text.length();
    stopLoading();
    const auto reported = qScopeGuard([this] { m_replacedLength.reset(); });
    if (text.size() <= loadAtOnce) {
        replaceText(text);
        return;
    }
    // The first part at once, the rest on later turns of the event loop; the report of the change
    // covers all of it (see noteTextChanged()).
    const qsizetype first = ArrivingText::partLength(text);
    startArriving(text, {first, text.size() - first}, first, text.size(), text);
    m_selectionAfterLoading = zalt::TextRange{text.size(), 0};
    m_puttingInFirstPart = FirstPart::Text;
    replaceText(text.left(first));
    m_puttingInFirstPart = FirstPart::None;
    m_rows.reserve(m_text.lineCount() + 1);
    QTimer::singleShot(0, this, &TextLoader::loadNextPart);
}

void TextLoader::startArriving(const QString &source, zalt::TextRange rest, qsizetype gap, qsizetype length,
                               const QString &whole)
{
    m_text.startArriving(source, rest, gap, whole);
    m_textView->textStorage()->reserve(length);
    m_rows.setColoringHeld(true);
    // The loader makes the selection while a long text goes in: a restore after the last part would
    // take it back to a place of another text.
    m_keptSelection.setHeld(true);
    // What is typed meanwhile comes through the event filter, input methods' text included, as it
    // is typed rather than as raw keys; other roads into the text are refused.
    m_textView->setEditsStopped(TextView::EditStop::TextArriving, true);
    m_textView->installEventFilter(this);
    m_textView->viewport()->installEventFilter(this);
}

void TextLoader::insert(QTextCursor &cursor, const QString &text)
{
    const QString entered = zalt::normalizedLineEnds(text);
    // Lines that go in one at a time cost the editor far more than the characters of long ones: a
    // paste of a million short lines held the window for half a minute.
    const zalt::TextRange later =
        isLoading() || entered.size() <= loadAtOnce ? zalt::TextRange{} : ArrivingText::linesToCome(entered);
    if (later.length == 0) {
        cursor.beginEditBlock();
        TextView::enterText(cursor, entered);
        cursor.endEditBlock();
        return;
    }
    // The editor takes the paste's first part and last line now, which keep the lines after it where
    // they are; the lines between them are the rest. The lines around keep their results and colours
    // in their rows (see keepResultsOfLines()).
    const qsizetype at = cursor.selectionStart();
    const qsizetype length =
        m_textView->textStorage()->length() - (cursor.selectionEnd() - at) + entered.size();
    startArriving(entered, later, at + later.location, length);
    QTextDocument *document = m_textView->document();
    document->setUndoRedoEnabled(false);
    m_puttingInFirstPart = FirstPart::Paste;
    // The delegate reads the paste back as it hears of it: the pasted text itself, not a copy.
    m_text.lendPaste({at, entered.size()}, entered);
    cursor.beginEditBlock();
    TextView::enterText(cursor, entered.first(later.location) + entered.sliced(later.end()));
    cursor.endEditBlock();
    m_text.endPaste();
    m_puttingInFirstPart = FirstPart::None;
    document->setUndoRedoEnabled(true);
    m_rows.reserve(m_text.lineCount() + 1);
    emit editsHeldChanged();
    QTimer::singleShot(0, this, &TextLoader::loadNextPart);
}

void TextLoader::replaceText(const QString &text)
{
    QTextDocument *document = m_textView->document();
    // Switching undo off empties the undo history; the replacement itself is not undoable.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    TextView::enterText(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
}

void TextLoader::loadNextPart()
{
    if (!isLoading())
        return;
    putPartIn(From::Start);
    if (isLoading())
        QTimer::singleShot(0, this, &TextLoader::loadNextPart);
}

void TextLoader::placeCaret(qsizetype position)
{
    const zalt::TextRange range{position, 0};
    if (isLoading())
        m_selectionAfterLoading = range;
    const zalt::TextRange inEditor = m_text.editorRange(range);
    m_textView->setSelectedRange(inEditor);
    m_textView->scrollRangeToVisible(inEditor);
}

std::optional<zalt::TextRange> TextLoader::bringIn(zalt::TextRange range)
{
    // The reader places the selection now: none is made at the end.
    if (isLoading())
        m_selectionAfterLoading.reset();
    while (isLoading()) {
        const std::optional<qsizetype> start = m_text.editorPosition(range.location);
        const std::optional<qsizetype> end = m_text.editorPosition(range.end());
        if (start && end)
            return zalt::TextRange{*start, *end - *start};
        // How far into the rest the place still to come is, and how far before its end.
        const QStringView rest = m_text.arriving().rest();
        const qsizetype into = (start ? range.end() : range.location) - m_text.arriving().gap();
        const auto near = [](QStringView between) {
            return between.size() <= nearUnits && between.count(u'\n') <= nearRows;
        };
        if (near(rest.first(into)))
            putPartIn(From::Start);
        else if (near(rest.sliced(into)))
            putPartIn(From::End);
        else
            return std::nullopt;
    }
    return range;
}

bool TextLoader::replace(zalt::TextRange range, const QString &text)
{
    if (isLoading() && range.location == 0 && range.end() == m_text.length()) {
        // All of it: a new text, which goes in as any other.
        load(zalt::normalizedLineEnds(text));
        emit editsHeldChanged();
        return true;
    }
    const std::optional<qsizetype> start = m_text.editorPosition(range.location);
    const std::optional<qsizetype> end = m_text.editorPosition(range.end());
    if (!start || !end)
        return false;
    const ReaderEdit edit(*this);
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(*start));
    cursor.setPosition(int(*end), QTextCursor::KeepAnchor);
    prepareEdit(Edit::Replaces, cursor);
    insert(cursor, text);
    return true;
}

void TextLoader::completeLoading()
{
    while (isLoading())
        putPartIn(From::Start);
}

void TextLoader::putPartIn(From from)
{
    // What follows the gap keeps its lines only after a rest that starts one: a line longer than a
    // part goes on in from its start first.
    const ArrivingText &arriving = m_text.arriving();
    if (from == From::End && !arriving.restStartsLine())
        from = From::Start;
    const QStringView part = from == From::Start ? arriving.nextPart() : arriving.lastPart();
    QTextDocument *document = m_textView->document();
    const qsizetype gap = arriving.gap();
    const int gapRow = document->findBlock(int(gap)).blockNumber();
    // The reader's place stays where it is when the text goes in above it.
    ParagraphLayout *layout = m_textView->paragraphLayout();
    const int shownRow = layout->firstVisibleBlock();
    const bool shownAfterGap = layout->lastVisibleBlock() >= shownRow && shownRow >= gapRow &&
                               document->findBlockByNumber(shownRow).position() >= gap;
    const qreal shownTop =
        shownAfterGap ? layout->blockBoundingRect(document->findBlockByNumber(shownRow)).top() : 0;
    const int rowsBefore = document->blockCount();
    // A caret at the gap at the end of the editor's text moves on with what goes in, onto another
    // line: the column it kept for moves up and down was that of the line it left.
    if (m_textView->textCursor().position() == gap && gap == m_textView->textStorage()->length())
        m_caretMovedAlong = true;

    const WholeText::PartIn before = m_text.beforePart();
    document->setUndoRedoEnabled(false);
    m_puttingPartIn = true;
    QTextCursor cursor(document);
    // Within an edit block, so that the cursor does not look up where it stands on the lines of the
    // paragraph it ends in, which would lay out the whole of a long one. A caret or selection edge at
    // the gap stands after the rest, and moves on with what goes in there.
    cursor.beginEditBlock();
    cursor.setPosition(int(gap));
    cursor.insertText(part.toString());
    cursor.endEditBlock();
    m_puttingPartIn = false;
    document->setUndoRedoEnabled(true);
    const bool resultsGiven = m_text.tookPart(
        from == From::Start ? WholeText::From::Start : WholeText::From::End, part.size(), before);

    const int added = document->blockCount() - rowsBefore;
    if (shownAfterGap) {
        const qreal moved =
            layout->blockBoundingRect(document->findBlockByNumber(shownRow + added)).top() - shownTop;
        QScrollBar *bar = m_textView->verticalScrollBar();
        bar->setValue(bar->value() + qRound(moved));
    }
    // The results given meanwhile reached the lines that just came in.
    if (resultsGiven)
        emit resultsShown();
    if (arriving.rest().isEmpty())
        finishLoading(arriving.length());
}

template <typename Position> void TextLoader::bringInNear(const Position &position)
{
    const QTextDocument *document = m_textView->document();
    const auto rowsBetween = [document](qsizetype from, qsizetype to) {
        return document->findBlock(int(to)).blockNumber() - document->findBlock(int(from)).blockNumber();
    };
    while (isLoading()) {
        const qsizetype at = position();
        const qsizetype gap = m_text.arriving().gap();
        const qsizetype from = std::min(at, gap);
        const qsizetype to = std::max(at, gap);
        if (to - from > nearUnits || rowsBetween(from, to) > nearRows)
            return;
        putPartIn(at < gap ? From::Start : From::End);
    }
}

void TextLoader::dropRest()
{
    if (!isLoading())
        return;
    const qsizetype reported = m_text.length();
    ++m_restDrops;
    m_text.dropRest();
    // What was shown for the lines of the rest went with them: the text is reported whole.
    m_editedWhileLoading = true;
    finishLoading(reported);
}

void TextLoader::prepareEdit(Edit edit)
{
    QTextCursor selection = m_textView->textCursor();
    prepareEdit(edit, selection);
}

void TextLoader::prepareEdit(Edit edit, const QTextCursor &range)
{
    if (!isLoading())
        return;
    // A range from before the gap to it holds the rest.
    const qsizetype gap = m_text.arriving().gap();
    if (range.hasSelection() && range.selectionStart() < gap && range.selectionEnd() >= gap) {
        if (edit == Edit::Replaces)
            dropRest();
        else
            completeLoading();
        return;
    }
    // The range moves on with the parts that go in before it.
    bringInNear([&range] { return qsizetype(range.selectionStart()); });
    bringInNear([&range] { return qsizetype(range.selectionEnd()); });
}

void TextLoader::prepareFor(QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        // Input-method text goes in place of the selection, or around the caret.
        prepareEdit(Edit::Replaces);
        return;
    }
    const auto caret = [this] { return qsizetype(m_textView->textCursor().position()); };
    switch (keyReach(*static_cast<const QKeyEvent *>(event))) {
    case KeyReach::Nothing:
        return;
    case KeyReach::Selection:
        prepareEdit(Edit::Replaces);
        return;
    case KeyReach::Caret:
        bringInNear(caret);
        return;
    case KeyReach::TextStart:
        bringInNear([] { return qsizetype(0); });
        return;
    case KeyReach::TextEnd:
        bringInNear([this] { return m_textView->textStorage()->length(); });
        return;
    case KeyReach::Unknown:
        bringInNear([this] { return qsizetype(m_textView->textCursor().anchor()); });
        bringInNear(caret);
        return;
    }
}

void TextLoader::apply(QEvent *event)
{
    QAction *action = nullptr;
    if (event->type() == QEvent::KeyPress && m_shortcutOwner)
        action = shortcutAction(m_shortcutOwner->actions(), *static_cast<const QKeyEvent *>(event));
    const ReaderEdit edit(*this);
    // A command readies its own edit (see CalculatorView).
    const qsizetype restBefore = m_text.arriving().rest().size();
    if (!action)
        prepareFor(event);
    forgetCaretColumn();
    // The caret shows among what went in around it before the key acts, as it would have before
    // any key in all of the text: a move from it starts from where it is drawn.
    if (m_text.arriving().rest().size() != restBefore)
        m_textView->setCaret(m_textView->textCursor());
    m_applying = true;
    m_textView->setEditsStopped(TextView::EditStop::TextArriving, false);
    emit editsHeldChanged();
    if (action) {
        if (action->isEnabled())
            action->trigger();
    } else {
        const std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(m_textView, copy.get());
        event->setAccepted(copy->isAccepted());
    }
    if (isLoading()) {
        // Where the caret went shows with what is around it.
        const qsizetype restAfterKey = m_text.arriving().rest().size();
        bringInNear([this] { return qsizetype(m_textView->textCursor().position()); });
        if (m_text.arriving().rest().size() != restAfterKey)
            m_textView->setCaret(m_textView->textCursor());
    }
    m_textView->setEditsStopped(TextView::EditStop::TextArriving, isLoading());
    m_applying = false;
    emit editsHeldChanged();
}

TextLoader::ReaderEdit::~ReaderEdit()
{
    // (The next part would drop the steps of one made while the text goes in anyway.)
    if (m_loader.isLoading() || m_loader.m_restDrops != m_drops)
        m_loader.m_textView->document()->clearUndoRedoStacks();
}

void TextLoader::finishLoading(qsizetype reportedLength)
{
    const std::optional<zalt::TextRange> selection = std::exchange(m_selectionAfterLoading, std::nullopt);
    const bool editedMeanwhile = std::exchange(m_editedWhileLoading, false);
    // The text as given is the editor's unless it was typed into: one copy of it for both.
    m_textView->textStorage()->adoptString(m_text.arriving().given());
    stopLoading();
    if (editedMeanwhile) {
        // What was shown meanwhile belongs to the text that was arriving, not to the editor's.
        m_rows.setResults(QStringList(m_rows.paragraphCount(), QString()));
        m_rows.setPieces(0, ParagraphRows::Pieces(m_rows.blockCount()));
    } else {
        // Every line's pieces are on its row now: their colours waited for all of them.
        m_rows.colorVisibleParagraphs();
    }
    if (selection) {
        m_textView->setSelectedRange(*selection);
        m_textView->scrollRangeToVisible(*selection);
    }
    forgetCaretColumn();
    emit loadingFinished(editedMeanwhile, reportedLength);
}

void TextLoader::forgetCaretColumn()
{
    if (!std::exchange(m_caretMovedAlong, false))
        return;
    QTextCursor caret = m_textView->textCursor();
    if (caret.verticalMovementX() < 0)
        return;
    caret.setVerticalMovementX(-1);
    // The caret stays where it is, and so does the view.
    QScrollBar *bar = m_textView->verticalScrollBar();
    const int scrolled = bar->value();
    m_textView->setTextCursor(caret);
    bar->setValue(scrolled);
}

void TextLoader::stopLoading()
{
    if (!isLoading())
        return;
    m_text.stopArriving();
    m_selectionAfterLoading.reset();
    m_editedWhileLoading = false;
    m_textView->removeEventFilter(this);
    m_textView->viewport()->removeEventFilter(this);
    m_textView->setEditsStopped(TextView::EditStop::TextArriving, false);
    m_rows.setColoringHeld(false);
    m_keptSelection.setHeld(false);
}

bool TextLoader::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Not the editor's: the window's shortcuts act as they do over a text that takes no keys,
        // and the keys of none come here as key presses.
        if (watched == m_textView && !m_applying) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        // The reader took over: the caret stays where they put it.
        if (watched == m_textView && !m_applying) {
            m_selectionAfterLoading.reset();
            apply(event);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_selectionAfterLoading.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Changes of the text -------------------------------------------------------------------------------

std::optional<WholeText::Change> TextLoader::noteTextChanged(const WholeText::Change &change)
{
    // The parts of a long text after the first are no edits of their own: the first one's report
    // covered the whole text.
    if (m_puttingPartIn)
        return std::nullopt;
    if (!isLoading()) {
        if (!m_replacedLength)
            return change;
        return WholeText::Change{change.editedRange, *m_replacedLength, std::nullopt};
    }
    const ArrivingText &arriving = m_text.arriving();
    // The view stands for all of a text that is arriving: its first part replaced the text before.
    if (m_puttingInFirstPart == FirstPart::Text)
        return WholeText::Change{
            {0, arriving.length()}, m_replacedLength.value_or(change.replacedLength), {}};
    if (m_puttingInFirstPart == FirstPart::Paste) {
        // The paste's ends went in, its lines between them are the rest: whole lines, put in after
        // the first part's.
        WholeText::Change reported = change;
        reported.editedRange.length += arriving.rest().size();
        if (reported.lines)
            reported.lines->inserted += arriving.restLineEnds();
        return reported;
    }
    const WholeText::Change reported = m_text.editorChanged(change);
    // The editor's paragraphs are no longer the text's lines: the rest goes in at once, on the next
    // turn, and the whole text is reported then.
    if (!arriving.keepsLines() && !m_editedWhileLoading) {
        qCWarning(lcZaltView) << "The text changed at the place still to come; the rest goes in at once";
        m_editedWhileLoading = true;
        QTimer::singleShot(0, this, &TextLoader::completeLoading);
    }
    return reported;
}

} // namespace zaltview
