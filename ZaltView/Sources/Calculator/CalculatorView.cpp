#include "ZaltView/CalculatorView.h"

#include "Calculator/InputQueue.h"
#include "Calculator/TextFormatter.h"
#include "Utilities/ColoredView.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/CalculatorTextStorage.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/ViewUtilities.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zaltview {

namespace {

// A text up to this long (UTF-16 units, about 12,000 lines of calculations) goes in at once; a
// longer one a part at a time: the first part, then parts of this size, one per turn of the event
// loop, so that the window answers the reader between parts however long the text is.
constexpr qsizetype loadAtOnce = 512 * 1024;
constexpr qsizetype firstLoadedPart = 64 * 1024;
constexpr qsizetype loadedPart = 128 * 1024;

// Items [first, first + removed) of `items` give way to `inserted` copies of `value`. Overwritten in
// place where the counts meet, so that typing within a line moves none of the items after it.
template <typename Items, typename Value>
void replaceItems(Items &items, qsizetype first, qsizetype removed, qsizetype inserted, const Value &value)
{
    const qsizetype overwritten = std::min(removed, inserted);
    const auto from = items.begin() + first;
    std::fill(from, from + overwritten, value);
    if (removed > overwritten)
        items.erase(from + overwritten, from + removed);
    else if (inserted > overwritten)
        items.insert(from + overwritten, size_t(inserted - overwritten), value);
}

// The metrics of one width tier.
struct MetricTier {
    QSizeF inset;
    qreal spacing;
    qreal rightMargin;
    int fontSize;
};

constexpr MetricTier metricTiers[] = {
    {{5, 15}, 4, 10, 13},
    {{8, 18}, 5, 13, 14},
    {{10, 20}, 5, 20, 15},
    {{15, 25}, 5, 20, 17},
};

} // namespace

std::optional<CalculatorView::FontSize> CalculatorView::fontSizeFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<FontSize>(rawValue);
}

CalculatorView::CalculatorView(QWidget *parent) : QWidget(parent), m_font(systemFont(15))
{
    setUp();
}

CalculatorView::~CalculatorView()
{
    // The parts hold this view as their delegate; they must not call it while it goes away.
    m_calcTextView->calcLayoutManager()->setParagraphCoordinateDelegate(nullptr);
    m_calcTextView->setPasteboardDelegate(nullptr);
    m_resultsSeparatorView->setDelegate(nullptr);
    m_resultViewController->setDelegate(nullptr);
    disconnect(m_calcTextView->calcStorage(), nullptr, this, nullptr);
    m_resultViewController.reset();
}

void CalculatorView::setUp()
{
    m_calcTextView = new CalcTextView(this);
    m_calcTextView->setGeometry(rect());
    m_calcTextView->setPasteboardDelegate(this);
    m_calcTextView->calcLayoutManager()->setParagraphCoordinateDelegate(this);
    connect(m_calcTextView->calcStorage(), &CalculatorTextStorage::willProcessEditing, this,
            &CalculatorView::textStorageChanged);

    m_resultsSeparatorView = new SeparatorView(m_calcTextView);
    m_resultsSeparatorView->setLineWidth(1);
    m_resultsSeparatorView->setDelegate(this);
    m_resultsSeparatorView->show();

    m_resultViewController = std::make_unique<ResultViewController>(m_calcTextView);
    // Views only for the paragraphs on screen, which the layout names after each pass.
    m_resultViewController->setVisibleRange(0, -1);
    connect(m_calcTextView->calcLayoutManager(), &CalculatorLayoutManager::visibleBlocksChanged, this,
            &CalculatorView::visibleParagraphsChanged);
    m_resultViewController->setResultPaneWidth(m_resultPanelWidth);
    m_resultViewController->setResultRightMargin(m_resultRightMargin);
    m_resultViewController->setFont(m_font);
    m_resultViewController->setDelegate(this);

    m_textFormatter = std::make_unique<TextFormatter>();
    m_textFormatter->setFont(m_font);
    m_textFormatter->setParagraphSpacing(m_paragraphSpacing);
    m_textFormatter->setLineSpacing(m_lineSpacing);
    // The text view starts with the text's look, so that the first line's caret has its height.
    m_calcTextView->setTextFont(m_font);
    m_calcTextView->calcStorage()->setParagraphStyle(*m_textFormatter->paragraphStyle());

    applyTheme(CalculatorTheme::defaultTheme());

    disableViewUpdates();
    adjustResultPaneWidthWithinBoundary();
    enableViewUpdates();

    connect(m_calcTextView, &CalcTextView::frameChanged, this, &CalculatorView::textViewFrameUpdated);
    connect(m_calcTextView, &CalcTextView::textScrolled, this, &CalculatorView::textScrolled);
    connect(m_calcTextView, &CalcTextView::contextMenuRequested, this, &CalculatorView::showContextMenu);

    m_editActions = new CalculatorViewActions(this);
    m_inputWhileLoading = std::make_unique<InputQueue>(m_calcTextView);
}

// ---- Text and editing ------------------------------------------------------------------------------

QString CalculatorView::text() const
{
    // While a long text is being put in, the view stands for all of it.
    return isLoading() ? m_loadingText : m_calcTextView->string();
}

QString CalculatorView::text(zalt::TextRange range) const
{
    if (isLoading())
        return m_loadingText.mid(std::max<qsizetype>(range.location, 0),
                                 std::max<qsizetype>(range.length, 0));
    return m_calcTextView->calcStorage()->characters(range);
}

qsizetype CalculatorView::textLength() const
{
    return isLoading() ? m_loadingText.size() : m_calcTextView->calcStorage()->length();
}

void CalculatorView::setText(const QString &newText)
{
    // What was typed into a text still going in is an edit of that text, before this one.
    if (!m_inputWhileLoading->isEmpty())
        completeLoading();
    stopLoading();
    const QString text = zalt::normalizedLineEnds(newText);
    if (text.size() <= loadAtOnce) {
        replaceText(text);
        return;
    }
    // A long text goes in a part at a time, so that the window keeps answering: the first part at
    // once, the rest on later turns of the event loop. The text is read-only meanwhile; text()
    // and the report of the change cover all of it, and results and colours given meanwhile are
    // applied as their lines arrive.
    m_loadingText = text;
    m_loadedLength = chunkEnd(text, 0, firstLoadedPart);
    m_selectionAfterLoading = zalt::TextRange{text.size(), 0};
    m_calcTextView->calcStorage()->reserve(text.size());
    holdInput();
    m_calcTextView->installEventFilter(this);
    m_calcTextView->viewport()->installEventFilter(this);
    m_puttingInFirstPart = true;
    replaceText(text.left(m_loadedLength));
    m_puttingInFirstPart = false;
    QTimer::singleShot(0, this, &CalculatorView::loadNextPart);
}

void CalculatorView::replaceText(const QString &text)
{
    QTextDocument *document = m_calcTextView->document();
    // Switching undo off empties the undo history; the replacement itself is not undoable.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    CalcTextView::enterText(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
}

void CalculatorView::holdInput()
{
    // Read-only, so that nothing but the parts going in changes the text; what is typed meanwhile
    // is kept (see eventFilter()), input methods' text included: they stay on, so that composed
    // text reaches the queue as it is typed rather than as raw keys.
    m_calcTextView->setReadOnly(true);
    m_calcTextView->setAttribute(Qt::WA_InputMethodEnabled, true);
}

qsizetype CalculatorView::chunkEnd(const QString &text, qsizetype from, qsizetype size)
{
    if (from + size >= text.size())
        return text.size();
    // Whole lines where there are line breaks.
    const qsizetype lineEnd = text.lastIndexOf(u'\n', from + size);
    return lineEnd > from ? lineEnd + 1 : from + size;
}

void CalculatorView::loadNextPart()
{
    if (!isLoading())
        return;
    const qsizetype end = chunkEnd(m_loadingText, m_loadedLength, loadedPart);
    const int rowsBefore = m_resultViewController->resultViewCount();
    QTextDocument *document = m_calcTextView->document();
    document->setUndoRedoEnabled(false);
    m_appendingLoadedPart = true;
    m_selectionPreserveStrategy = PreserveStrategy::BySelection;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_loadingText.mid(m_loadedLength, end - m_loadedLength));
    m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    m_appendingLoadedPart = false;
    document->setUndoRedoEnabled(true);
    m_loadedLength = end;
    if (m_resultsWhileLoading) {
        // The results given meanwhile reach the lines that just arrived.
        const int rows =
            std::min<int>(int(m_resultsWhileLoading->size()), m_resultViewController->resultViewCount());
        for (int i = rowsBefore; i < rows; ++i)
            m_resultViewController->setResult(m_resultsWhileLoading->at(i), i);
        updateSeparatorAutohide();
    }
    if (end < m_loadingText.size())
        QTimer::singleShot(0, this, &CalculatorView::loadNextPart);
    else
        finishLoading();
}

void CalculatorView::finishLoading()
{
    const std::optional<QList<RowResult>> results = std::exchange(m_resultsWhileLoading, std::nullopt);
    const QList<std::optional<zalt::AttributedText>> pieces = std::exchange(m_piecesWhileLoading, {});
    const std::optional<zalt::TextRange> selection = std::exchange(m_selectionAfterLoading, std::nullopt);
    const bool editedMeanwhile = std::exchange(m_editedWhileLoading, false);
    const qsizetype reportedLength = m_loadingText.size();
    stopLoading();
    if (editedMeanwhile) {
        // What was shown meanwhile belongs to the text that was arriving, not to the editor's.
        setResults(QStringList(paragraphCount(), QString()));
    } else {
        if (results) {
            const int count = std::min<int>(int(results->size()), m_resultViewController->resultViewCount());
            for (int i = 0; i < count; ++i)
                m_resultViewController->setResult(results->at(i), i);
            updateSeparatorAutohide();
        }
        setParagraphPieces(0, pieces);
    }
    if (selection) {
        m_calcTextView->setSelectedRange(*selection);
        m_calcTextView->scrollRangeToVisible(*selection);
    }
    m_editActions->updateActions();
    if (editedMeanwhile) {
        // The text was changed from elsewhere while it went in: what was reported then was the text
        // arriving, not the editor's. Now all of it is there, reported whole.
        if (m_delegate)
            m_delegate->calculatorViewTextChanged(this, {0, m_calcTextView->calcStorage()->length()},
                                                  reportedLength);
    }
    // What was typed meanwhile, in order, now that the text is all there.
    m_inputWhileLoading->replay(actions());
}

void CalculatorView::completeLoading()
{
    while (isLoading())
        loadNextPart();
}

bool CalculatorView::hasInputWaiting() const
{
    return !m_inputWhileLoading->isEmpty();
}

void CalculatorView::stopLoading()
{
    if (!isLoading())
        return;
    m_loadingText = QString();
    m_loadedLength = 0;
    m_resultsWhileLoading.reset();
    m_piecesWhileLoading.clear();
    m_selectionAfterLoading.reset();
    m_editedWhileLoading = false;
    m_calcTextView->removeEventFilter(this);
    m_calcTextView->viewport()->removeEventFilter(this);
    m_calcTextView->setReadOnly(!m_calcTextView->isEditable());
}

bool CalculatorView::eventFilter(QObject *watched, QEvent *event)
{
    // The reader took over while the text was arriving: the caret stays where they put it, and
    // what they type waits for the text, to be applied in order once it is all there.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        if (watched == m_calcTextView && m_inputWhileLoading->take(event)) {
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
    return QWidget::eventFilter(watched, event);
}

qsizetype CalculatorView::cursorLocation() const
{
    return m_calcTextView->selectedRange().end();
}

void CalculatorView::setCursorLocation(qsizetype location)
{
    m_selectionRestorePending = false;
    const zalt::TextRange range{std::clamp<qsizetype>(location, 0, textLength()), 0};
    if (isLoading())
        m_selectionAfterLoading = range;
    m_calcTextView->setSelectedRange(range);
    m_calcTextView->scrollRangeToVisible(range);
}

void CalculatorView::setSelectedRange(zalt::TextRange range)
{
    if (isLoading())
        m_selectionAfterLoading = range;
    m_calcTextView->setSelectedRange(range);
}

void CalculatorView::setEditable(bool editable)
{
    m_calcTextView->setEditable(editable);
    if (isLoading())
        holdInput();
    m_resultsSeparatorView->setTrackingEnabled(editable);
    m_resultsSeparatorView->updateTrackingAreas();
    m_editActions->updateActions();
}

void CalculatorView::makeFirstResponder()
{
    if (isVisible())
        m_calcTextView->setFocus();
}

void CalculatorView::deleteAll()
{
    completeLoading();
    m_calcTextView->setStringWithUndo(QString());
}

void CalculatorView::insertText(const QString &text)
{
    completeLoading();
    QTextCursor cursor = m_calcTextView->textCursor();
    CalcTextView::enterText(cursor, text);
    m_calcTextView->setTextCursor(cursor);
}

void CalculatorView::deleteBackward()
{
    completeLoading();
    QTextCursor cursor = m_calcTextView->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deletePreviousChar();
    m_calcTextView->setTextCursor(cursor);
}

void CalculatorView::textStorageChanged(zalt::TextRange editedRange)
{
    if (m_syntaxHighlightEditingMode)
        return;
    // The change replaced the paragraphs [first, first + removed) of the text before it by
    // [first, first + inserted) of the text now.
    const QTextDocument *document = m_calcTextView->document();
    const CalculatorTextStorage *storage = m_calcTextView->calcStorage();
    const int count = document->blockCount();
    const qsizetype length = storage->length();
    const int first = document->findBlock(int(std::min(editedRange.location, length))).blockNumber();
    const QTextBlock end = document->findBlock(int(std::min(editedRange.end(), length)));
    const int last = end.isValid() ? end.blockNumber() : count - 1;
    // Whole lines in place of whole lines leave the paragraph after them as it was; otherwise the
    // last paragraph reached is changed too.
    const bool wholeLines = storage->lastChangeReplacedWholeLines();
    const int inserted = wholeLines ? last - first : last - first + 1;
    if (m_paragraphPieces.size() != m_blockCount) {
        m_paragraphPieces.resize(m_blockCount);
        m_coloredBlocks.resize(size_t(m_blockCount), false);
    }
    const int removed = std::clamp(inserted - (count - m_blockCount), 0, m_blockCount - first);
    // The paragraphs after the change keep their results and typed pieces, and so does the first
    // one changed within (its result stays until a new one comes); the others start without. All
    // that the change reached wait for their typed pieces.
    const int kept = wholeLines ? 0 : std::min(removed, inserted);
    m_resultViewController->replaceRows(first + kept, removed - kept, inserted - kept);
    replaceItems(m_paragraphPieces, first, removed, inserted, std::nullopt);
    replaceItems(m_coloredBlocks, first, removed, inserted, false);
    noteAskedLinesReached(first);
    m_blockCount = count;
    textStorageWillProcessEditing(editedRange, storage->replacedLength());
}

void CalculatorView::textStorageWillProcessEditing(zalt::TextRange editedRange, qsizetype replacedLength)
{
    if (m_syntaxHighlightEditingMode)
        return;
    CalculatorTextStorage *storage = m_calcTextView->calcStorage();
    m_resultViewController->setResultViewCount(paragraphCount());
    if (m_selectionPreserveStrategy == PreserveStrategy::ByEditedRange) {
        // An undone or redone edit brings back the selection it was made with.
        m_savedSelectedRange =
            m_calcTextView->takePendingUndoSelection().value_or(zalt::TextRange{editedRange.end(), 0});
    } else {
        m_savedSelectedRange = m_calcTextView->selectedRange();
    }
    m_calcTextView->setTextScrollEnabled(true);
    if (!m_selectionRestorePending) {
        m_selectionRestorePending = true;
        QMetaObject::invokeMethod(this, &CalculatorView::applySavedSelectedRange, Qt::QueuedConnection);
    }
    m_textFormatter->applyBaseAttributes(*storage, editedRange);
    // What base formatting reached is painted again.
    const QTextDocument *document = m_calcTextView->document();
    const int first = document->findBlock(int(editedRange.location)).blockNumber();
    const QTextBlock last = document->findBlock(int(editedRange.end()));
    const int end = std::min<int>(last.isValid() ? last.blockNumber() : document->blockCount() - 1,
                                  int(m_coloredBlocks.size()) - 1);
    if (first >= 0 && first <= end)
        std::fill(m_coloredBlocks.begin() + first, m_coloredBlocks.begin() + end + 1, false);
    // The parts of a long text after the first are no edits of their own: the first one's report
    // covered the whole text.
    if (m_appendingLoadedPart)
        return;
    if (isLoading() && !m_editedWhileLoading && storage->length() != m_loadedLength) {
        // Nothing but the parts going in changes a text that is arriving (what is typed meanwhile
        // waits); a change from elsewhere makes the text arriving no longer the editor's. The rest
        // goes in at once, on the next turn, and the whole text is reported then.
        qCWarning(lcZaltView) << "The text changed while it was going in; the rest goes in at once";
        m_editedWhileLoading = true;
        QTimer::singleShot(0, this, &CalculatorView::completeLoading);
    }
    if (!m_delegate)
        return;
    if (!isLoading()) {
        m_delegate->calculatorViewTextChanged(this, editedRange, replacedLength);
        return;
    }
    // The view stands for all of a text that is arriving: its first part replaced the text before,
    // anything later the text arriving.
    m_delegate->calculatorViewTextChanged(this, {0, m_loadingText.size()},
                                          m_puttingInFirstPart ? replacedLength : m_loadingText.size());
}

void CalculatorView::applySavedSelectedRange()
{
    if (!m_selectionRestorePending)
        return;
    m_selectionRestorePending = false;
    // While a long text arrives the view stays where it is; the caret goes to its place at the end.
    if (isLoading())
        return;
    m_calcTextView->setTextScrollEnabled(true);
    if (m_calcTextView->selectedRange() != m_savedSelectedRange)
        m_calcTextView->setSelectedRange(m_savedSelectedRange);
    m_calcTextView->scrollRangeToVisible(m_savedSelectedRange);
    m_calcTextView->viewport()->update();
}

// ---- Results ----------------------------------------------------------------------------------------

void CalculatorView::showResults(const QList<ParagraphResult> &paragraphs)
{
    if (isLoading()) {
        // Kept for the lines still to come; the rows already there show theirs now.
        if (!m_resultsWhileLoading)
            m_resultsWhileLoading.emplace();
        for (const ParagraphResult &shown : paragraphs) {
            if (shown.paragraph < 0)
                continue;
            if (m_resultsWhileLoading->size() <= shown.paragraph)
                m_resultsWhileLoading->resize(shown.paragraph + 1);
            (*m_resultsWhileLoading)[shown.paragraph] = {shown.result, shown.shortResult};
            if (m_piecesWhileLoading.size() <= shown.paragraph)
                m_piecesWhileLoading.resize(shown.paragraph + 1);
            m_piecesWhileLoading[shown.paragraph] = shown.typedText;
            m_resultViewController->setResult({shown.result, shown.shortResult}, shown.paragraph);
        }
        updateSeparatorAutohide();
        return;
    }
    for (const ParagraphResult &shown : paragraphs) {
        if (shown.paragraph < 0 || shown.paragraph >= m_paragraphPieces.size())
            continue;
        m_paragraphPieces[shown.paragraph] = shown.typedText;
        m_coloredBlocks[size_t(shown.paragraph)] = false;
        m_resultViewController->setResult({shown.result, shown.shortResult}, shown.paragraph);
    }
    colorVisibleParagraphs();
    updateSeparatorAutohide();
    m_editActions->updateActions();
}

void CalculatorView::setResults(const QStringList &results)
{
    if (isLoading() && !m_appendingLoadedPart) {
        m_resultsWhileLoading.emplace();
        for (const QString &result : results)
            m_resultsWhileLoading->append({result, QString()});
    }
    const int count = std::min<int>(int(results.size()), m_resultViewController->resultViewCount());
    for (int i = 0; i < count; ++i)
        m_resultViewController->setResult(results.at(i), i);
    updateSeparatorAutohide();
    m_editActions->updateActions();
}

void CalculatorView::setResult(const QString &result, int paragraphIndex)
{
    if (m_resultsWhileLoading && paragraphIndex >= 0 && paragraphIndex < m_resultsWhileLoading->size() &&
        (*m_resultsWhileLoading)[paragraphIndex].regular != result)
        (*m_resultsWhileLoading)[paragraphIndex] = {result, QString()};
    m_resultViewController->setResult(result, paragraphIndex);
    updateSeparatorAutohide();
    m_editActions->updateActions();
}

QStringList CalculatorView::results() const
{
    if (m_resultsWhileLoading)
        return regularResults(*m_resultsWhileLoading);
    return m_resultViewController->results();
}

int CalculatorView::paragraphCount() const
{
    // The document's blocks are the paragraphs, plus an empty last one after a final line break
    // (an empty text is one empty block).
    const QTextBlock last = m_calcTextView->document()->lastBlock();
    return last.length() <= 1 ? last.blockNumber() : last.blockNumber() + 1;
}

int CalculatorView::paragraphIndexAt(qsizetype position) const
{
    const qsizetype length = m_calcTextView->calcStorage()->length();
    if (position <= 0)
        return 0;
    if (length == 0)
        return -1;
    const int paragraphs = paragraphCount();
    const QTextBlock block = m_calcTextView->document()->findBlock(int(std::min(position, length)));
    return std::min(block.isValid() ? block.blockNumber() : paragraphs - 1, paragraphs - 1);
}

QString CalculatorView::resultAt(qsizetype position) const
{
    const int index = paragraphIndexAt(position);
    if (index < 0 || index >= m_resultViewController->resultViewCount())
        return {};
    return m_resultViewController->result(index).value_or(QString());
}

void CalculatorView::showContextMenu(QPoint globalPosition)
{
    QMenu *menu = m_editActions->createContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_windowMenu) {
        menu->addSeparator();
        menu->addMenu(m_windowMenu);
    }
    menu->popup(globalPosition);
}

// ---- Formatting -------------------------------------------------------------------------------------

void CalculatorView::applyFormat(const zalt::AttributedText &attributedText, zalt::TextRange)
{
    const qsizetype length = isLoading() ? m_loadingText.size() : m_calcTextView->calcStorage()->length();
    if (length == 0)
        return;
    // The typed pieces of each paragraph: the document's pieces cut after every line break.
    QList<std::optional<zalt::AttributedText>> paragraphs(1, zalt::AttributedText());
    qsizetype total = 0;
    attributedText.enumerate([&](QStringView text, const std::optional<QString> &type, zalt::TextRange) {
        total += text.size();
        while (!text.isEmpty()) {
            const qsizetype lineEnd = text.indexOf(u'\n');
            const qsizetype taken = lineEnd < 0 ? text.size() : lineEnd + 1;
            paragraphs.last()->append(zalt::AttributedTextElement(text.first(taken).toString(), type));
            if (lineEnd >= 0)
                paragraphs.append(zalt::AttributedText());
            text = text.sliced(taken);
        }
    });
    if (total != length) {
        qCWarning(lcZaltView).noquote() << "Error: storage length is differ from logic format length";
        return;
    }
    if (isLoading())
        m_piecesWhileLoading = paragraphs;
    else
        setParagraphPieces(0, paragraphs);
}

void CalculatorView::reapplyFormat()
{
    if (isLoading())
        return;
    std::fill(m_coloredBlocks.begin(), m_coloredBlocks.end(), false);
    colorVisibleParagraphs();
}

void CalculatorView::setParagraphPieces(int first, const QList<std::optional<zalt::AttributedText>> &pieces)
{
    const qsizetype end = std::min(m_paragraphPieces.size(), first + pieces.size());
    for (qsizetype n = first; n < end; ++n) {
        m_paragraphPieces[n] = pieces.at(n - first);
        m_coloredBlocks[size_t(n)] = false;
    }
    colorVisibleParagraphs();
}

zalt::TextRange CalculatorView::blockRange(int first, int last) const
{
    const QTextDocument *document = m_calcTextView->document();
    const QTextBlock from = document->findBlockByNumber(first);
    const QTextBlock to = document->findBlockByNumber(last);
    if (!from.isValid() || !to.isValid())
        return {0, 0};
    return {from.position(), to.position() + to.length() - 1 - from.position()};
}

void CalculatorView::colorVisibleParagraphs()
{
    const CalculatorLayoutManager *layout = m_calcTextView->calcLayoutManager();
    colorVisibleParagraphs(layout->firstVisibleBlock(), layout->lastVisibleBlock());
}

void CalculatorView::colorVisibleParagraphs(int first, int last)
{
    if (isLoading() || m_syntaxHighlightEditingMode)
        return;
    const int end = std::min<int>(last, int(m_coloredBlocks.size()) - 1);
    if (first > end)
        return;
    CalculatorTextStorage *storage = m_calcTextView->calcStorage();
    m_syntaxHighlightEditingMode = true;
    storage->beginEditing();
    QTextBlock block = m_calcTextView->document()->findBlockByNumber(std::max(first, 0));
    for (int n = std::max(first, 0); n <= end && block.isValid(); ++n, block = block.next()) {
        // A paragraph edited since waits for its typed pieces.
        if (m_coloredBlocks[size_t(n)] || !m_paragraphPieces.at(n))
            continue;
        m_coloredBlocks[size_t(n)] = true;
        m_textFormatter->formatParagraph(*storage, *m_paragraphPieces.at(n),
                                         {block.position(), block.length() - 1});
    }
    storage->endEditing();
    m_syntaxHighlightEditingMode = false;
}

// ---- Appearance -------------------------------------------------------------------------------------

bool CalculatorView::drawsBackground() const
{
    return m_calcTextView->viewport()->autoFillBackground();
}

void CalculatorView::setDrawsBackground(bool draws)
{
    m_calcTextView->viewport()->setAutoFillBackground(draws);
    m_calcTextView->setAttribute(Qt::WA_TranslucentBackground, !draws);
}

QColor CalculatorView::backgroundColor() const
{
    return m_calcTextView->palette().color(QPalette::Base);
}

void CalculatorView::setBackgroundColor(const QColor &color)
{
    QPalette palette = m_calcTextView->palette();
    palette.setColor(QPalette::Base, color);
    m_calcTextView->setPalette(palette);
    m_calcTextView->viewport()->update();
}

bool CalculatorView::showBaselines() const
{
    return m_calcTextView->showBaselines();
}

void CalculatorView::setShowBaselines(bool show)
{
    m_calcTextView->setShowBaselines(show);
    m_calcTextView->viewport()->update();
}

LinesDrawingInfo CalculatorView::lineDrawingInfo() const
{
    return m_calcTextView->lineDrawingInfo();
}

void CalculatorView::setLineDrawingInfo(const LinesDrawingInfo &info)
{
    m_calcTextView->setLineDrawingInfo(info);
    m_calcTextView->viewport()->update();
}

bool CalculatorView::extensionMode() const
{
    return m_calcTextView->extensionMode();
}

void CalculatorView::setExtensionMode(bool on)
{
    m_calcTextView->setExtensionMode(on);
    m_calcTextView->viewport()->setCursor(on ? Qt::ArrowCursor : Qt::IBeamCursor);
}

bool CalculatorView::showsWholeRows() const
{
    return m_calcTextView->showsWholeRows();
}

void CalculatorView::setShowsWholeRows(bool on)
{
    m_calcTextView->setShowsWholeRows(on);
}

std::optional<qreal> CalculatorView::overrideCaretHeight() const
{
    return m_calcTextView->overrideCaretHeight();
}

void CalculatorView::setOverrideCaretHeight(std::optional<qreal> height)
{
    m_calcTextView->setOverrideCaretHeight(height);
}

bool CalculatorView::resultsSeparatorHidden() const
{
    return m_resultsSeparatorView->isHidden();
}

void CalculatorView::setResultsSeparatorHidden(bool hidden)
{
    m_resultsSeparatorView->setHidden(hidden);
}

bool CalculatorView::resultsSeparatorEnabled() const
{
    return m_resultsSeparatorView->trackingEnabled();
}

void CalculatorView::setResultsSeparatorEnabled(bool enabled)
{
    m_resultsSeparatorView->setTrackingEnabled(enabled);
    m_resultsSeparatorView->updateTrackingAreas();
}

QSizeF CalculatorView::resultViewPadding() const
{
    return m_resultViewController->resultViewPadding();
}

void CalculatorView::setResultViewPadding(QSizeF padding)
{
    m_resultViewController->setResultViewPadding(padding);
}

QSizeF CalculatorView::resultViewOverBackgroundPadding() const
{
    return m_resultViewController->resultViewOverBackgroundPadding();
}

void CalculatorView::setResultViewOverBackgroundPadding(QSizeF padding)
{
    m_resultViewController->setResultViewOverBackgroundPadding(padding);
}

qreal CalculatorView::resultViewOverBackgroundRadius() const
{
    return m_resultViewController->resultViewOverBackgroundRadius();
}

void CalculatorView::setResultViewOverBackgroundRadius(qreal radius)
{
    m_resultViewController->setResultViewOverBackgroundRadius(radius);
}

void CalculatorView::applyTheme(const CalculatorTheme &theme)
{
    m_theme = theme;
    // Recolouring every character counts as a change of the whole text, as a font change does;
    // like a font change it keeps the user's selection.
    m_selectionPreserveStrategy = PreserveStrategy::BySelection;
    m_calcTextView->setTextColor(theme.textColor);
    const qsizetype length = m_calcTextView->calcStorage()->length();
    m_textFormatter->setTheme(theme);
    if (length > 0)
        textStorageWillProcessEditing({0, length}, length);
    m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    m_calcTextView->setInsertionPointColor(theme.insertionPointColor);

    QPalette palette = m_calcTextView->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, theme.selectionBackgroundColor);
    m_calcTextView->setPalette(palette);

    m_resultsSeparatorView->setColor(theme.separatorColor);
    m_resultsSeparatorView->update();

    m_resultViewController->setViewUpdatesEnabled(false);
    m_resultViewController->setTextColor(theme.resultColor);
    m_resultViewController->setOverTextColor(theme.resultOverColor);
    m_resultViewController->setOverBackgroundColor(theme.resultOverBackgroundColor);
    m_resultViewController->setClickedBackgroundColor(theme.resultClickedBackgroundColor);
    m_resultViewController->setViewUpdatesEnabled(true);
    m_resultViewController->updateResultViews(false);
}

void CalculatorView::setScrollerKnobStyle(ScrollerKnobStyle style)
{
    m_calcTextView->setScrollerKnobStyle(style);
}

void CalculatorView::fixTransparentBackgroundIssue()
{
    auto *view = new TransparentView(this);
    view->setGeometry(0, 0, 1, 1);
    view->show();
    view->raise();
}

// ---- Metrics and layout -----------------------------------------------------------------------------

void CalculatorView::setTextFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_resultViewController->setFont(font);
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setParagraphSpacing(qreal spacing)
{
    if (spacing == m_paragraphSpacing)
        return;
    m_paragraphSpacing = spacing;
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setTextContainerInset(QSizeF inset)
{
    if (inset == m_textContainerInset)
        return;
    m_textContainerInset = inset;
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setResultPanelWidth(qreal width)
{
    if (width == m_resultPanelWidth)
        return;
    m_resultPanelWidth = width;
    m_resultViewController->setResultPaneWidth(width);
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setResultRightMargin(qreal margin)
{
    if (margin == m_resultRightMargin)
        return;
    m_resultRightMargin = margin;
    m_resultViewController->setResultRightMargin(margin);
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setAutohideSeparator(bool autohide)
{
    if (autohide == m_autohideSeparator)
        return;
    m_autohideSeparator = autohide;
    m_resultsSeparatorView->setAutoHide(autohide);
    if (!autohide)
        m_resultsSeparatorView->animateAlphaValue(1);
    else if (!m_resultsSeparatorView->mouseOver())
        m_resultsSeparatorView->animateAlphaValue(0);
    updateSeparatorAutohide();
}

void CalculatorView::setFontSize(FontSize size)
{
    m_fontSize = size;
    adjustToBoundsChange(true);
}

void CalculatorView::enableViewUpdates()
{
    m_viewUpdatesEnabled = true;
    refreshLayout();
}

void CalculatorView::disableViewUpdates()
{
    m_viewUpdatesEnabled = false;
}

void CalculatorView::refreshLayout()
{
    updateSeparatorView();
    updateTextView();
    m_resultViewController->updateResultViews(true);
    updateSeparatorAutohide();
    reapplyFormat();
}

void CalculatorView::updateTextView()
{
    if (m_font != m_textFormatter->font() || m_paragraphSpacing != m_textFormatter->paragraphSpacing() ||
        m_lineSpacing != m_textFormatter->lineSpacing()) {
        m_selectionPreserveStrategy = PreserveStrategy::BySelection;
        m_textFormatter->setFont(m_font);
        m_textFormatter->setParagraphSpacing(m_paragraphSpacing);
        m_textFormatter->setLineSpacing(m_lineSpacing);
        CalculatorTextStorage *storage = m_calcTextView->calcStorage();
        // A new font relays out the whole text, which is processed as a change of all of it.
        storage->beginEditing();
        m_calcTextView->setTextFont(m_font);
        storage->setParagraphStyle(*m_textFormatter->paragraphStyle());
        if (storage->length() > 0)
            textStorageWillProcessEditing({0, storage->length()}, storage->length());
        storage->endEditing();
        m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    }
    m_calcTextView->setTextContainerInset(m_textContainerInset);
    m_calcTextView->setArrowAreaWidth(m_resultPanelWidth);
    const qreal contentWidth = m_calcTextView->viewport()->width();
    m_calcTextView->setTextContainerWidth(contentWidth - 2 * m_textContainerInset.width() -
                                          m_resultPanelWidth);
}

void CalculatorView::updateSeparatorView()
{
    const qreal x = std::round(m_calcTextView->width() - m_resultPanelWidth - 5);
    m_resultsSeparatorView->setGeometry(int(x), 0, 10, m_calcTextView->height());
    m_resultsSeparatorView->raise();
}

void CalculatorView::adjustResultPaneWidthWithinBoundary()
{
    if (!m_separatorBoundsCheckEnabled)
        return;
    const qreal w = width();
    qreal candidate = std::min(m_resultPanelWidth, w * 0.5);
    if (w / 3 > candidate)
        candidate = w / 3;
    if (candidate != m_resultPanelWidth)
        setResultPanelWidth(candidate);
}

void CalculatorView::adjustToBoundsChange(bool force)
{
    if (m_fontMetricsAdjusted && (force || m_fontSize == FontSize::Auto))
        autoAdjustMetricsBasedOnContainerWidth();
    updateSeparatorView();
    updateTextView();
    adjustResultPaneWidthWithinBoundary();
}

void CalculatorView::autoAdjustMetricsBasedOnContainerWidth()
{
    const qreal w = width();
    const bool automatic = m_fontSize == FontSize::Auto;
    int tier = 0;
    if (automatic && w > 400)
        tier = 1;
    if ((automatic && w > 600) || m_fontSize == FontSize::Medium)
        tier = 2;
    if ((automatic && w > 800) || m_fontSize == FontSize::Large)
        tier = 3;
    const MetricTier &metrics = metricTiers[tier];
    QFont font = m_font;
    font.setPixelSize(metrics.fontSize);
    if (font == m_font && metrics.inset == m_textContainerInset)
        return;
    disableViewUpdates();
    setTextFont(font);
    setTextContainerInset(metrics.inset);
    setLineSpacing(metrics.spacing);
    setParagraphSpacing(metrics.spacing);
    setResultRightMargin(metrics.rightMargin);
    enableViewUpdates();
}

void CalculatorView::updateSeparatorAutohide()
{
    if (!m_autohideSeparator)
        return;
    if (m_resultViewController->hasClippedResults()) {
        m_resultsSeparatorView->setAutoHide(false);
        m_resultsSeparatorView->animateAlphaValue(1);
    } else {
        m_resultsSeparatorView->setAutoHide(true);
        if (!m_resultsSeparatorView->mouseOver())
            m_resultsSeparatorView->animateAlphaValue(0);
    }
}

void CalculatorView::textViewFrameUpdated()
{
    adjustToBoundsChange(false);
}

void CalculatorView::textScrolled()
{
    for (ResultView *view : m_resultViewController->visibleResultViews())
        view->resetState();
}

void CalculatorView::visibleParagraphsChanged(int first, int last)
{
    colorVisibleParagraphs(first, last);
    m_resultViewController->setVisibleRange(first, last);
    m_calcTextView->retainBaselines(first, last);
    // Whether a result is clipped is a matter of the results on screen.
    updateSeparatorAutohide();
}

void CalculatorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_calcTextView->setGeometry(rect());
}

// ---- Delegates of the parts -------------------------------------------------------------------------

void CalculatorView::calculatorLayoutManagerParagraphFrameUpdated(CalculatorLayoutManager *layoutManager,
                                                                  const QRectF &usedRect, int paragraphIndex)
{
    const qreal baseline =
        m_calcTextView->textContainerInset().height() + usedRect.y() + layoutManager->defaultBaselineOffset();
    m_calcTextView->setBaseline(paragraphIndex, baseline);
    m_resultViewController->setBaseline(paragraphIndex, baseline);
    if (paragraphIndex < m_resultViewController->resultViewCount())
        m_resultViewController->layoutResultView(paragraphIndex, false);
}

void CalculatorView::separatorViewDidMouseEnter(SeparatorView *)
{
    m_calcTextView->setMouseEventsEnabled(false);
}

void CalculatorView::separatorViewDidMouseExit(SeparatorView *)
{
    m_calcTextView->setMouseEventsEnabled(true);
}

void CalculatorView::separatorViewDidStartDrag(SeparatorView *)
{
    m_calcTextView->setReadOnly(true);
    m_calcTextView->setTextInteractionFlags(Qt::NoTextInteraction);
}

void CalculatorView::separatorViewDidDrag(SeparatorView *separator, QPointF point)
{
    disableViewUpdates();
    setResultPanelWidth(m_calcTextView->width() - (separator->width() * 0.5 + point.x()));
    adjustResultPaneWidthWithinBoundary();
    enableViewUpdates();
}

void CalculatorView::separatorViewDidEndDrag(SeparatorView *)
{
    m_calcTextView->setEditable(true);
    updateSeparatorAutohide();
}

void CalculatorView::resultViewControllerResultClicked(ResultViewController *)
{
    if (m_resultDelegate)
        m_resultDelegate->calculatorViewResultViewClicked(this);
}

void CalculatorView::resultViewControllerResultMouseEnter(ResultViewController *)
{
    if (m_resultDelegate)
        m_resultDelegate->calculatorViewResultViewEntered(this);
}

void CalculatorView::resultViewControllerResultMouseExited(ResultViewController *)
{
    if (m_resultDelegate)
        m_resultDelegate->calculatorViewResultViewExited(this);
}

// ---- Clipboard and printing -------------------------------------------------------------------------

QString CalculatorView::textWithResults() const
{
    const QString all = text();
    return stringForPasteboardWithSelectedRange(all, {0, all.size()}, results());
}

void CalculatorView::whenResultsCurrent(const char *command, std::function<void(CalculatorView *view)> action)
{
    const QPointer<CalculatorView> self(this);
    auto run = [self, action = std::move(action)] {
        if (self)
            action(self);
    };
    if (!m_delegate) {
        run();
        return;
    }
    m_delegate->calculatorViewWhenResultsCurrent(this, std::move(run), [command] {
        qCWarning(lcZaltView, "%s was not carried out: the results of the text did not arrive in time",
                  command);
    });
}

void CalculatorView::copyAll()
{
    whenResultsCurrent("Copy All", [](CalculatorView *view) {
        QGuiApplication::clipboard()->setText(view->textWithResults());
    });
}

void CalculatorView::copyResult()
{
    // The line is taken now: by the time its result comes, the caret may be on another line.
    const int paragraph = paragraphIndexAt(m_calcTextView->selectedRange().end());
    const auto asked =
        std::make_shared<AskedLine>(AskedLine{paragraph, text(blockRange(paragraph, paragraph))});
    m_askedLines.push_back(asked);
    whenResultsCurrent("Copy Result", [asked](CalculatorView *view) {
        // A line whose text, or the text above it, changed meanwhile has a result of another text;
        // the result of the text asked on never comes then.
        const bool unchanged =
            asked->firstReached > asked->paragraph ||
            (asked->firstReached == asked->paragraph &&
             view->text(view->blockRange(asked->paragraph, asked->paragraph)) == asked->text);
        if (!unchanged) {
            qCInfo(lcZaltView, "Copy Result was not carried out: the line changed before its result came");
            return;
        }
        const std::optional<QString> result = view->m_resultViewController->result(asked->paragraph);
        if (result && !result->isEmpty())
            QGuiApplication::clipboard()->setText(*result);
    });
}

void CalculatorView::noteAskedLinesReached(int first)
{
    std::erase_if(m_askedLines, [](const std::weak_ptr<AskedLine> &line) { return line.expired(); });
    for (const std::weak_ptr<AskedLine> &weak : m_askedLines) {
        if (const std::shared_ptr<AskedLine> line = weak.lock())
            line->firstReached = std::min(line->firstReached, first);
    }
}

bool CalculatorView::resultsPending() const
{
    return m_delegate && m_delegate->calculatorViewResultsPending(this);
}

void CalculatorView::calcTextViewWriteSelectionToPasteboard(CalcTextView *textView, QMimeData *data)
{
    data->setText(stringForPasteboardWithSelectedRange(text(), textView->selectedRange(), results()));
}

void CalculatorView::calcTextViewReadSelectionFromPasteboard(CalcTextView *, const QMimeData *data)
{
    if (data->hasFormat(unitValuePasteboardType))
        insertText(QString::fromUtf8(data->data(unitValuePasteboardType)));
    else if (data->hasText())
        insertText(sanitizePasteboardString(data->text()));
}

std::unique_ptr<CalculatorPrintOperation> CalculatorView::buildPrintOperation()
{
    // The printout reads the editor's text: all of it must be there.
    completeLoading();
    return std::make_unique<CalculatorPrintOperation>(this);
}

} // namespace zaltview
