#include "Calculator/TextLoader.h"

#include "Calculator/ReplaceItems.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltView/CalcTextView.h"
#include "ZaltView/CalculatorTextStorage.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace zaltview {

namespace {

// A text up to this long (UTF-16 units, about 12,000 lines of calculations) goes in at once; a
// longer one a part at a time, one part per turn of the event loop, so that the window answers the
// reader between parts however long the text is. A part is as many whole lines as fit in
// `partUnits` units, but no more than `partLines` of them (a line costs the editor more than its
// characters do: a million short lines take as long as tens of millions of characters in long
// ones); a line longer than a part goes in a part at a time.
constexpr qsizetype loadAtOnce = 512 * 1024;
constexpr qsizetype partUnits = 64 * 1024;
constexpr qsizetype partLines = 2048;

} // namespace

TextLoader::TextLoader(CalcTextView *textView, ParagraphRows &rows, QWidget *shortcutOwner)
    : m_textView(textView), m_rows(rows), m_shortcutOwner(shortcutOwner), m_inputWhileLoading(textView)
{
}

TextLoader::~TextLoader() = default;

void TextLoader::load(const QString &text)
{
    // What was typed into a text still going in is an edit of that text, before this one.
    if (hasInputWaiting())
        completeLoading();
    stopLoading();
    if (text.size() <= loadAtOnce) {
        replaceText(text);
        return;
    }
    // The first part at once, the rest on later turns of the event loop. The editor takes no edits
    // meanwhile; the report of the change covers all of it (see noteTextChanged()).
    m_text = text;
    m_arriving = text;
    m_loadedLength = partEnd(text, 0);
    m_restStart = m_loadedLength;
    m_restEnd = text.size();
    m_selectionAfterLoading = zalt::TextRange{text.size(), 0};
    m_textView->calcStorage()->reserve(text.size());
    m_rows.setColoringHeld(true);
    // Nothing but the parts going in changes the text; what is typed meanwhile is kept (see
    // eventFilter()), input methods' text included, as it is typed rather than as raw keys.
    m_textView->setEditsHeld(true);
    m_textView->installEventFilter(this);
    m_textView->viewport()->installEventFilter(this);
    m_puttingInFirstPart = true;
    replaceText(text.left(m_loadedLength));
    m_puttingInFirstPart = false;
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
    CalcTextView::enterText(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
}

qsizetype TextLoader::partEnd(QStringView text, qsizetype from)
{
    const qsizetype limit = std::min(text.size(), from + partUnits);
    qsizetype lastBreak = -1;
    qsizetype lines = 0;
    for (qsizetype at = text.indexOf(u'\n', from); at >= 0 && at < limit; at = text.indexOf(u'\n', at + 1)) {
        lastBreak = at;
        if (++lines == partLines)
            break;
    }
    if (lines < partLines && limit == text.size())
        return limit;
    if (lastBreak >= 0)
        return lastBreak + 1;
    // A line longer than a part: cut, but not between the two halves of a surrogate pair.
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

void TextLoader::loadNextPart()
{
    if (!isLoading())
        return;
    // What was typed meanwhile goes in at once where it acts only where it was typed: it shows, and
    // the text reported holds it.
    takeInInput();
    const qsizetype end = partEnd(QStringView(m_text).first(m_restEnd), m_restStart);
    const QStringView part = QStringView(m_text).sliced(m_restStart, end - m_restStart);
    // What was typed after the rest goes in with its last part.
    QString inserted = part.toString();
    if (end == m_restEnd)
        inserted.append(std::exchange(m_appended, QString()));
    const int rowsBefore = m_rows.paragraphCount();
    QTextDocument *document = m_textView->document();
    document->setUndoRedoEnabled(false);
    m_appendingPart = true;
    QTextCursor cursor(document);
    // Within an edit block, so that the cursor does not look up where it stands on the lines of the
    // paragraph it ends in, which would lay out the whole of a long one.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(inserted);
    cursor.endEditBlock();
    m_appendingPart = false;
    document->setUndoRedoEnabled(true);
    m_loadedLength += inserted.size();
    m_restStart = end;
    if (m_restLineEnds)
        *m_restLineEnds -= part.count(u'\n');
    if (m_resultsWhileLoading) {
        // The results given meanwhile reach the lines that just arrived.
        m_rows.setResults(rowsBefore, *m_resultsWhileLoading);
        emit resultsShown();
    }
    if (end < m_restEnd)
        QTimer::singleShot(0, this, &TextLoader::loadNextPart);
    else
        finishLoading();
}

void TextLoader::finishLoading()
{
    const std::optional<QList<RowResult>> results = std::exchange(m_resultsWhileLoading, std::nullopt);
    const ParagraphRows::Pieces pieces = std::exchange(m_piecesWhileLoading, {});
    const std::optional<zalt::TextRange> selection = std::exchange(m_selectionAfterLoading, std::nullopt);
    const bool editedMeanwhile = std::exchange(m_editedWhileLoading, false);
    const qsizetype reportedLength = length();
    stopLoading();
    if (editedMeanwhile) {
        // What was shown meanwhile belongs to the text that was arriving, not to the editor's.
        m_rows.setResults(QStringList(m_rows.paragraphCount(), QString()));
        m_rows.setPieces(0, ParagraphRows::Pieces(m_rows.blockCount()));
    } else {
        if (results)
            m_rows.setResults(0, *results);
        m_rows.setPieces(0, pieces);
    }
    if (selection) {
        m_textView->setSelectedRange(*selection);
        m_textView->scrollRangeToVisible(*selection);
    }
    emit loadingFinished(editedMeanwhile, reportedLength);
    // What was typed meanwhile, in order, now that the text is all there.
    m_inputWhileLoading.replay(m_shortcutOwner ? m_shortcutOwner->actions() : QList<QAction *>());
}

bool TextLoader::takeInInput()
{
    // Not again from within: what an entry does must not take in the entries after it.
    if (!isLoading() || m_inputWhileLoading.isEmpty() || m_takingIn)
        return m_inputWhileLoading.isEmpty();
    m_takingIn = true;
    m_textView->setEditsHeld(false);
    // The caret at the end of what is in stands for the end of all of the text: what is typed there
    // goes after the rest.
    const auto atEnd = [this](const InputQueue::EndEdit &edit) {
        return !m_textView->isEditable() || editAtEnd(edit.deletesLastCharacter, edit.appended);
    };
    const bool allTaken = m_inputWhileLoading.replayWhereTyped(
        m_shortcutOwner ? m_shortcutOwner->actions() : QList<QAction *>(), atEnd);
    // Unless what went in ended the loading (a shortcut that replaced the text).
    m_textView->setEditsHeld(isLoading());
    m_takingIn = false;
    // It goes in with the text, which is not undone (the next part would drop its steps anyway).
    m_textView->document()->clearUndoRedoStacks();
    return allTaken;
}

bool TextLoader::editAtEnd(bool deletesLastCharacter, const QString &appended)
{
    const qsizetype before = length();
    QString removed;
    if (deletesLastCharacter && before > 0) {
        const QString lastTwo = characters({before - 2, 2});
        const qsizetype last =
            lastTwo.size() == 2 && lastTwo.front().isHighSurrogate() && lastTwo.back().isLowSurrogate() ? 2
                                                                                                        : 1;
        removed = lastTwo.right(last);
        if (m_appended.size() >= last) {
            m_appended.chop(last);
        } else {
            // Not into the part that is in: the editor holds that.
            if (!m_appended.isEmpty() || m_restEnd - last < m_restStart)
                return false;
            m_restEnd -= last;
            if (m_restLineEnds)
                *m_restLineEnds -= removed.count(u'\n');
        }
    }
    if (removed.isEmpty() && appended.isEmpty())
        return true;
    m_appended.append(appended);
    m_arriving = QString();
    // Which lines it reached, by the rule the rows follow, read at the end where it is.
    const qsizetype start = before - removed.size();
    const qsizetype after = length();
    const auto afterAt = [&](qsizetype i) -> std::optional<char16_t> {
        if (i < 0 || i >= after)
            return std::nullopt;
        return characters({i, 1}).front().unicode();
    };
    const auto beforeAt = [&](qsizetype i) -> std::optional<char16_t> {
        if (i < start)
            return afterAt(i);
        return i < before ? std::optional<char16_t>(removed.at(i - start).unicode()) : std::nullopt;
    };
    const qsizetype endsAfter = lineEnds();
    const qsizetype endsBefore = endsAfter - appended.count(u'\n') + removed.count(u'\n');
    // A last line without a line end is a line too.
    const auto lineCount = [](qsizetype ends, std::optional<char16_t> last) {
        return ends + (last && *last != u'\n' ? 1 : 0);
    };
    const qsizetype linesAfter = lineCount(endsAfter, afterAt(after - 1));
    const auto lineAt = [&](qsizetype position) {
        return endsAfter - characters({position, after - position}).count(u'\n');
    };
    const zalt::ChangeEdges edges = zalt::changeEdges(beforeAt, afterAt, start, before, after);
    followArrivingText(zalt::alignLines(start, edges, {after, linesAfter, after, lineAt})
                           .change(lineCount(endsBefore, beforeAt(before - 1)), linesAfter),
                       CalculatorTextStorage::replacesWholeLines(beforeAt, start, removed.size(), appended));
    emit arrivingTextChanged({start, appended.size()}, removed.size());
    return true;
}

void TextLoader::followArrivingText(const zalt::LineChange &lines, bool wholeLines)
{
    // What is shown meanwhile for the lines to come moves with them: the lines the change reached
    // give way to those it put in, keeping their results as the rows do.
    if (m_resultsWhileLoading && lines.first < m_resultsWhileLoading->size()) {
        const qsizetype kept = rowsKeepingResults(lines.removed, lines.inserted, wholeLines);
        replaceItems(*m_resultsWhileLoading, lines.first + kept,
                     std::min(lines.removed - kept, m_resultsWhileLoading->size() - lines.first - kept),
                     lines.inserted - kept, RowResult{});
    }
    if (lines.first < m_piecesWhileLoading.size())
        replaceItems(m_piecesWhileLoading, lines.first,
                     std::min(lines.removed, m_piecesWhileLoading.size() - lines.first), lines.inserted,
                     std::nullopt);
}

qsizetype TextLoader::lineEnds() const
{
    // Those of the rest counted once, when first asked for, and kept in step.
    if (!m_restLineEnds)
        m_restLineEnds = QStringView(m_text).sliced(m_restStart, m_restEnd - m_restStart).count(u'\n');
    return m_textView->document()->blockCount() - 1 + *m_restLineEnds + m_appended.count(u'\n');
}

QString TextLoader::text() const
{
    if (m_arriving.isNull() && isLoading())
        m_arriving = characters({0, length()});
    return m_arriving;
}

qsizetype TextLoader::length() const
{
    return m_loadedLength + (m_restEnd - m_restStart) + m_appended.size();
}

QString TextLoader::characters(zalt::TextRange range) const
{
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, length());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length());
    QString characters(to - from, Qt::Uninitialized);
    QChar *out = characters.data();
    // From the editor what is in, then the rest as it came, then what was typed after it.
    if (from < m_loadedLength)
        out += m_textView->calcStorage()->copyCharacters({from, std::min(to, m_loadedLength) - from}, out);
    const QStringView rest = QStringView(m_text).sliced(m_restStart, m_restEnd - m_restStart);
    qsizetype pieceStart = m_loadedLength;
    for (const QStringView piece : {rest, QStringView(m_appended)}) {
        const qsizetype first = std::clamp<qsizetype>(from - pieceStart, 0, piece.size());
        const qsizetype last = std::clamp<qsizetype>(to - pieceStart, first, piece.size());
        out = std::copy(piece.begin() + first, piece.begin() + last, out);
        pieceStart += piece.size();
    }
    return characters;
}

void TextLoader::completeLoading()
{
    while (isLoading())
        loadNextPart();
}

void TextLoader::stopLoading()
{
    if (!isLoading())
        return;
    m_text = QString();
    m_arriving = QString();
    m_loadedLength = 0;
    m_restStart = 0;
    m_restEnd = 0;
    m_restLineEnds.reset();
    m_appended = QString();
    m_resultsWhileLoading.reset();
    m_piecesWhileLoading.clear();
    m_selectionAfterLoading.reset();
    m_editedWhileLoading = false;
    m_textView->removeEventFilter(this);
    m_textView->viewport()->removeEventFilter(this);
    m_textView->setEditsHeld(false);
    m_rows.setColoringHeld(false);
}

void TextLoader::setSelectionAfterLoading(zalt::TextRange range)
{
    if (isLoading())
        m_selectionAfterLoading = range;
}

bool TextLoader::eventFilter(QObject *watched, QEvent *event)
{
    // The reader took over while the text was arriving: the caret stays where they put it, and
    // what they type waits for the text, to be applied in order once it is all there.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Not the editor's: the window's shortcuts act as they do over a text that takes no keys,
        // and the keys of none come here as key presses.
        if (watched == m_textView && !m_takingIn) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        if (watched == m_textView && !m_takingIn && m_inputWhileLoading.take(event)) {
            m_selectionAfterLoading.reset();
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

// ---- What is shown meanwhile --------------------------------------------------------------------------

void TextLoader::keepShown(const QList<CalculatorView::ParagraphResult> &paragraphs)
{
    if (!isLoading())
        return;
    if (!m_resultsWhileLoading)
        m_resultsWhileLoading.emplace();
    // Room for all of them at once: an answer of a whole text holds a million lines or more.
    int last = -1;
    for (const CalculatorView::ParagraphResult &shown : paragraphs)
        last = std::max(last, shown.paragraph);
    if (m_resultsWhileLoading->size() <= last)
        m_resultsWhileLoading->resize(last + 1);
    if (m_piecesWhileLoading.size() <= last)
        m_piecesWhileLoading.resize(last + 1);
    for (const CalculatorView::ParagraphResult &shown : paragraphs) {
        if (shown.paragraph < 0)
            continue;
        (*m_resultsWhileLoading)[shown.paragraph] = {shown.result, shown.shortResult};
        m_piecesWhileLoading[shown.paragraph] = shown.typedText;
    }
}

void TextLoader::keepResults(const QList<RowResult> &results)
{
    if (isLoading())
        m_resultsWhileLoading = results;
}

void TextLoader::keepResult(const QString &result, int paragraph)
{
    if (m_resultsWhileLoading && paragraph >= 0 && paragraph < m_resultsWhileLoading->size() &&
        (*m_resultsWhileLoading)[paragraph].regular != result)
        (*m_resultsWhileLoading)[paragraph] = {result, QString()};
}

void TextLoader::keepPieces(const ParagraphRows::Pieces &pieces)
{
    if (isLoading())
        m_piecesWhileLoading = pieces;
}

std::optional<TextLoader::ReportedChange> TextLoader::noteTextChanged(const ReportedChange &change)
{
    // The parts of a long text after the first are no edits of their own: the first one's report
    // covered the whole text.
    if (m_appendingPart)
        return std::nullopt;
    if (!isLoading())
        return change;
    const qsizetype editorLength = m_textView->calcStorage()->length();
    const qsizetype lengthBefore = length();
    // The first part is of the text as given.
    if (!m_puttingInFirstPart)
        m_arriving = QString();
    if (m_takingIn) {
        // Input taken in short of the end of what is in (see InputQueue::replayWhereTyped()): the same
        // change of all of the text, whose lines moved as the editor's did, since what comes after
        // is as it was.
        m_loadedLength = editorLength;
        if (change.lines)
            followArrivingText(*change.lines, m_textView->calcStorage()->lastChangeReplacedWholeLines());
        return change;
    }
    if (!m_editedWhileLoading && editorLength != m_loadedLength) {
        // Nothing but the parts going in changes a text that is arriving (what is typed meanwhile
        // waits); a change from elsewhere makes the text arriving no longer the editor's. The rest
        // goes in at once, on the next turn, and the whole text is reported then.
        qCWarning(lcZaltView) << "The text changed while it was going in; the rest goes in at once";
        m_editedWhileLoading = true;
        QTimer::singleShot(0, this, &TextLoader::completeLoading);
    }
    m_loadedLength = editorLength;
    // The view stands for all of a text that is arriving: its first part replaced the text before,
    // anything later the text arriving.
    return ReportedChange{{0, length()}, m_puttingInFirstPart ? change.replacedLength : lengthBefore, {}};
}

} // namespace zaltview
