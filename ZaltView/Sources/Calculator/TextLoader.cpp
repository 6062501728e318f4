#include "Calculator/TextLoader.h"

#include "Utilities/ZaltViewLog.h"
#include "ZaltView/CalcTextView.h"
#include "ZaltView/CalculatorTextStorage.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace zaltview {

namespace {

// A text up to this long (UTF-16 units, about 12,000 lines of calculations) goes in at once; a
// longer one a part at a time: the first part, then parts of this size, one per turn of the event
// loop, so that the window answers the reader between parts however long the text is.
constexpr qsizetype loadAtOnce = 512 * 1024;
constexpr qsizetype firstLoadedPart = 64 * 1024;
constexpr qsizetype loadedPart = 128 * 1024;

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
    // The first part at once, the rest on later turns of the event loop. The text is read-only
    // meanwhile; the report of the change covers all of it (see noteTextChanged()).
    m_text = text;
    m_loadedLength = chunkEnd(text, 0, firstLoadedPart);
    m_selectionAfterLoading = zalt::TextRange{text.size(), 0};
    m_textView->calcStorage()->reserve(text.size());
    m_rows.setColoringHeld(true);
    holdInputNow();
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

void TextLoader::holdInput()
{
    if (isLoading())
        holdInputNow();
}

void TextLoader::holdInputNow()
{
    // Read-only, so that nothing but the parts going in changes the text; what is typed meanwhile
    // is kept (see eventFilter()), input methods' text included: they stay on, so that composed
    // text reaches the queue as it is typed rather than as raw keys.
    m_textView->setReadOnly(true);
    m_textView->setAttribute(Qt::WA_InputMethodEnabled, true);
}

qsizetype TextLoader::chunkEnd(const QString &text, qsizetype from, qsizetype size)
{
    if (from + size >= text.size())
        return text.size();
    // Whole lines where there are line breaks.
    const qsizetype lineEnd = text.lastIndexOf(u'\n', from + size);
    return lineEnd > from ? lineEnd + 1 : from + size;
}

void TextLoader::loadNextPart()
{
    if (!isLoading())
        return;
    const qsizetype end = chunkEnd(m_text, m_loadedLength, loadedPart);
    const int rowsBefore = m_rows.paragraphCount();
    QTextDocument *document = m_textView->document();
    document->setUndoRedoEnabled(false);
    m_appendingPart = true;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_text.mid(m_loadedLength, end - m_loadedLength));
    m_appendingPart = false;
    document->setUndoRedoEnabled(true);
    m_loadedLength = end;
    if (m_resultsWhileLoading) {
        // The results given meanwhile reach the lines that just arrived.
        m_rows.setResults(rowsBefore, *m_resultsWhileLoading);
        emit resultsShown();
    }
    if (end < m_text.size())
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
    const qsizetype reportedLength = m_text.size();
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
    m_loadedLength = 0;
    m_resultsWhileLoading.reset();
    m_piecesWhileLoading.clear();
    m_selectionAfterLoading.reset();
    m_editedWhileLoading = false;
    m_textView->removeEventFilter(this);
    m_textView->viewport()->removeEventFilter(this);
    m_textView->setReadOnly(!m_textView->isEditable());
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
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        if (watched == m_textView && m_inputWhileLoading.take(event)) {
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
    for (const CalculatorView::ParagraphResult &shown : paragraphs) {
        if (shown.paragraph < 0)
            continue;
        if (m_resultsWhileLoading->size() <= shown.paragraph)
            m_resultsWhileLoading->resize(shown.paragraph + 1);
        (*m_resultsWhileLoading)[shown.paragraph] = {shown.result, shown.shortResult};
        if (m_piecesWhileLoading.size() <= shown.paragraph)
            m_piecesWhileLoading.resize(shown.paragraph + 1);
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

std::optional<TextLoader::ReportedChange> TextLoader::noteTextChanged(zalt::TextRange editedRange,
                                                                      qsizetype replacedLength)
{
    // The parts of a long text after the first are no edits of their own: the first one's report
    // covered the whole text.
    if (m_appendingPart)
        return std::nullopt;
    if (!isLoading())
        return ReportedChange{editedRange, replacedLength};
    if (!m_editedWhileLoading && m_textView->calcStorage()->length() != m_loadedLength) {
        // Nothing but the parts going in changes a text that is arriving (what is typed meanwhile
        // waits); a change from elsewhere makes the text arriving no longer the editor's. The rest
        // goes in at once, on the next turn, and the whole text is reported then.
        qCWarning(lcZaltView) << "The text changed while it was going in; the rest goes in at once";
        m_editedWhileLoading = true;
        QTimer::singleShot(0, this, &TextLoader::completeLoading);
    }
    // The view stands for all of a text that is arriving: its first part replaced the text before,
    // anything later the text arriving.
    return ReportedChange{{0, m_text.size()}, m_puttingInFirstPart ? replacedLength : m_text.size()};
}

} // namespace zaltview
