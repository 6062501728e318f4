#include "ZaltView/CalculatorView.h"

#include "Calculator/ArrivingText.h"
#include "Calculator/CalculatorTextAccessible.h"
#include "Calculator/LineCopies.h"
#include "Calculator/OutdatedRows.h"
#include "Calculator/ParagraphRows.h"
#include "Calculator/TextFormatter.h"
#include "Calculator/TextLoader.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/CalculatorTextStorage.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/ViewUtilities.h"

#include <QClipboard>
#include <QCoreApplication>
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
    disconnect(m_calcTextView->calcLayoutManager(), nullptr, this, nullptr);
    m_resultViewController.reset();
}

void CalculatorView::setUp()
{
    // Assistive technology reads and edits all of the text through the view.
    CalculatorTextAccessible::install();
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
    m_outdatedRows = std::make_unique<OutdatedRows>();
    m_resultViewController->setOutdatedRows([this](int row) { return m_outdatedRows->contains(row); });

    m_textFormatter = std::make_unique<TextFormatter>();
    m_textFormatter->setFont(m_font);
    m_textFormatter->setParagraphSpacing(m_paragraphSpacing);
    m_textFormatter->setLineSpacing(m_lineSpacing);
    m_rows =
        std::make_unique<ParagraphRows>(m_calcTextView, m_resultViewController.get(), m_textFormatter.get());
    m_loader = std::make_unique<TextLoader>(m_calcTextView, *m_rows, this);
    m_copies = new LineCopies(*this, *m_rows, *m_loader);
    connect(m_loader.get(), &TextLoader::resultsShown, this, &CalculatorView::updateSeparatorAutohide);
    connect(m_loader.get(), &TextLoader::loadingFinished, this, &CalculatorView::loadingFinished);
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
    connect(m_loader.get(), &TextLoader::editsHeldChanged, m_editActions,
            &CalculatorViewActions::updateActions);
}

// ---- Text and editing ------------------------------------------------------------------------------

QString CalculatorView::text() const
{
    // While a long text is being put in, the view stands for all of it.
    return isLoading() ? m_loader->text() : m_calcTextView->string();
}

QString CalculatorView::text(zalt::TextRange range) const
{
    return isLoading() ? m_loader->arriving().characters(range)
                       : m_calcTextView->calcStorage()->characters(range);
}

qsizetype CalculatorView::textLength() const
{
    return isLoading() ? m_loader->arriving().length() : m_calcTextView->calcStorage()->length();
}

void CalculatorView::setText(const QString &text)
{
    m_loader->load(zalt::normalizedLineEnds(text));
    // A long text takes no edits until it is in.
    m_editActions->updateActions();
}

bool CalculatorView::isLoading() const
{
    return m_loader->isLoading();
}

void CalculatorView::completeLoading()
{
    m_loader->completeLoading();
}

qsizetype CalculatorView::textPosition(qsizetype editorPosition) const
{
    return isLoading() ? m_loader->arriving().textPosition(editorPosition) : editorPosition;
}

std::optional<qsizetype> CalculatorView::editorPosition(qsizetype textPosition) const
{
    return isLoading() ? m_loader->arriving().editorPosition(textPosition) : textPosition;
}

zalt::TextRange CalculatorView::editorRange(zalt::TextRange range) const
{
    if (!isLoading())
        return range;
    // A place in the rest still to come stands nearest after it.
    const qsizetype gap = m_loader->arriving().gap();
    const qsizetype start = editorPosition(range.location).value_or(gap);
    const qsizetype end = editorPosition(range.end()).value_or(gap);
    return {start, std::max(end, start) - start};
}

zalt::TextRange CalculatorView::selectedRange() const
{
    const zalt::TextRange selected = m_calcTextView->selectedRange();
    const qsizetype start = textPosition(selected.location);
    return {start, textPosition(selected.end()) - start};
}

bool CalculatorView::replaceText(zalt::TextRange range, const QString &text)
{
    const qsizetype length = textLength();
    if (range.location < 0 || range.length < 0 || range.end() > length)
        return false;
    if (isLoading() && range.location == 0 && range.end() == length) {
        // All of it: a new text, which goes in as any other.
        setText(text);
        return true;
    }
    const std::optional<qsizetype> start = editorPosition(range.location);
    const std::optional<qsizetype> end = editorPosition(range.end());
    if (!start || !end)
        return false;
    QTextCursor cursor(m_calcTextView->document());
    cursor.setPosition(int(*start));
    cursor.setPosition(int(*end), QTextCursor::KeepAnchor);
    m_loader->prepareEdit(TextLoader::Edit::Replaces, cursor);
    cursor.beginEditBlock();
    CalcTextView::enterText(cursor, text);
    cursor.endEditBlock();
    // What goes in with a long text is not undone, as what is typed meanwhile.
    if (isLoading())
        m_calcTextView->document()->clearUndoRedoStacks();
    return true;
}

void CalculatorView::loadingFinished(bool editedMeanwhile, qsizetype reportedLength)
{
    updateSeparatorAutohide();
    m_editActions->updateActions();
    // The text was changed from elsewhere while it went in: what was reported then was the text
    // arriving, not the editor's. Now all of it is there, reported whole.
    if (editedMeanwhile && m_delegate)
        m_delegate->calculatorViewTextChanged(this, {0, m_calcTextView->calcStorage()->length()},
                                              reportedLength, std::nullopt);
}

qsizetype CalculatorView::cursorLocation() const
{
    return textPosition(m_calcTextView->selectedRange().end());
}

void CalculatorView::setCursorLocation(qsizetype location)
{
    m_selectionRestorePending = false;
    const zalt::TextRange range{std::clamp<qsizetype>(location, 0, textLength()), 0};
    m_loader->setSelectionAfterLoading(range);
    m_calcTextView->setSelectedRange(editorRange(range));
    m_calcTextView->scrollRangeToVisible(editorRange(range));
}

void CalculatorView::setSelectedRange(zalt::TextRange range)
{
    m_loader->setSelectionAfterLoading(range);
    m_calcTextView->setSelectedRange(editorRange(range));
}

void CalculatorView::setEditable(bool editable)
{
    m_calcTextView->setEditsStopped(CalcTextView::EditStop::NotEditable, !editable);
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
    // What is still to come goes too.
    m_loader->dropRest();
    m_calcTextView->setStringWithUndo(QString());
}

void CalculatorView::cut()
{
    m_loader->prepareEdit(TextLoader::Edit::Reads);
    m_calcTextView->cut();
}

void CalculatorView::surroundWithParentheses()
{
    m_loader->prepareEdit(TextLoader::Edit::Reads);
    m_calcTextView->surroundWithParentheses();
}

void CalculatorView::insertText(const QString &text)
{
    m_loader->prepareEdit(TextLoader::Edit::Replaces);
    QTextCursor cursor = m_calcTextView->textCursor();
    CalcTextView::enterText(cursor, text);
    m_calcTextView->setCaret(cursor);
}

void CalculatorView::deleteBackward()
{
    m_loader->prepareEdit(TextLoader::Edit::Replaces);
    QTextCursor cursor = m_calcTextView->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deletePreviousChar();
    m_calcTextView->setCaret(cursor);
}

void CalculatorView::textStorageChanged(zalt::TextRange editedRange)
{
    if (m_rows->syntaxHighlightEditingMode())
        return;
    m_rows->textChanged();
    const CalculatorTextStorage *storage = m_calcTextView->calcStorage();
    textStorageWillProcessEditing(editedRange, storage->replacedLength(), storage->lastLineChange());
}

void CalculatorView::textStorageWillProcessEditing(zalt::TextRange editedRange, qsizetype replacedLength,
                                                   const std::optional<zalt::LineChange> &lines)
{
    if (m_rows->syntaxHighlightEditingMode())
        return;
    m_calcTextView->setTextScrollEnabled(true);
    // While a long text goes in the reader's selection stays where they put it (the loader makes it
    // at the end): a restore after the last part would take it back to a place of another text.
    if (!isLoading()) {
        if (m_selectionPreserveStrategy == PreserveStrategy::ByEditedRange) {
            // An undone or redone edit brings back the selection it was made with.
            m_savedSelectedRange =
                m_calcTextView->takePendingUndoSelection().value_or(zalt::TextRange{editedRange.end(), 0});
        } else {
            m_savedSelectedRange = m_calcTextView->selectedRange();
        }
        if (!m_selectionRestorePending) {
            m_selectionRestorePending = true;
            QMetaObject::invokeMethod(this, &CalculatorView::applySavedSelectedRange, Qt::QueuedConnection);
        }
    }
    m_rows->restyle(editedRange);
    const std::optional<TextLoader::ReportedChange> report =
        m_loader->noteTextChanged({editedRange, replacedLength, lines});
    // The outdated rows follow the editor's rows (which while a long text goes in are not all of
    // its lines).
    if (report)
        m_outdatedRows->textChanged(report->lines ? lines : std::nullopt, shownRows());
    if (report && m_delegate)
        m_delegate->calculatorViewTextChanged(this, report->editedRange, report->replacedLength,
                                              report->lines);
}

void CalculatorView::applySavedSelectedRange()
{
    if (!m_selectionRestorePending)
        return;
    m_selectionRestorePending = false;
    // One asked for before a long text began to go in is of another text.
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
    // The rows there take their results now; a long text still going in keeps them for the lines
    // to come.
    m_loader->show(paragraphs);
    resultsGiven();
}

void CalculatorView::setResults(const QStringList &results)
{
    if (isLoading()) {
        QList<RowResult> kept;
        kept.reserve(results.size());
        for (const QString &result : results)
            kept.append({result, QString()});
        m_loader->setResults(kept);
    } else {
        m_rows->setResults(results);
    }
    resultsGiven();
}

void CalculatorView::setRowResults(const QList<RowResult> &results)
{
    m_loader->setResults(results);
    resultsGiven();
}

void CalculatorView::setResult(const QString &result, int paragraphIndex)
{
    m_loader->setResult(result, paragraphIndex);
    resultsGiven();
}

void CalculatorView::resultsGiven()
{
    const bool pending = resultsPending();
    if (!pending)
        m_rows->resultsCameIn();
    m_outdatedRows->resultsCame(!pending, [this](int row) { return resultsIn(row, row); });
    m_resultViewController->updateOutdated();
    updateSeparatorAutohide();
    m_editActions->updateActions();
}

QStringList CalculatorView::results() const
{
    return regularResults(rowResults());
}

QList<RowResult> CalculatorView::rowResults() const
{
    if (const std::optional<QList<RowResult>> &arriving = m_loader->resultsWhileLoading())
        return *arriving;
    return m_rows->results();
}

int CalculatorView::paragraphCount() const
{
    return isLoading() ? m_loader->arriving().lineCount() : m_rows->paragraphCount();
}

int CalculatorView::paragraphIndexAt(qsizetype position) const
{
    return isLoading() ? m_loader->arriving().lineAt(position) : m_rows->paragraphIndexAt(position);
}

QString CalculatorView::resultAt(qsizetype position) const
{
    if (!isLoading())
        return m_rows->resultAt(position);
    // Every result given while a text goes in is kept for its line.
    const std::optional<QList<RowResult>> &kept = m_loader->resultsWhileLoading();
    return kept ? kept->value(paragraphIndexAt(position)).regular : QString();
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
    const qsizetype length = textLength();
    if (length == 0)
        return;
    const std::optional<ParagraphRows::Pieces> pieces =
        ParagraphRows::piecesByParagraph(attributedText, length);
    if (!pieces) {
        qCWarning(lcZaltView).noquote() << "Error: storage length is differ from logic format length";
        return;
    }
    m_loader->setPieces(*pieces);
}

void CalculatorView::reapplyFormat()
{
    m_rows->recolor();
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
    m_rows->colorParagraphs(first, last);
    // A line scrolled to while its result is on its way does not show an earlier text's as its own.
    if (resultsPending())
        m_outdatedRows->shown(first, last, [this](int row) { return resultsIn(row, row); });
    m_resultViewController->setVisibleRange(first, last);
    m_resultViewController->updateOutdated();
    m_calcTextView->retainBaselines(first, last);
    // Whether a result is clipped is a matter of the results on screen.
    updateSeparatorAutohide();
    if (m_delegate) {
        const zalt::LineSpan lines = shownLines();
        m_delegate->calculatorViewShownLinesChanged(this, int(lines.first), int(lines.end) - 1);
    }
}

zalt::LineSpan CalculatorView::shownRows() const
{
    const CalculatorLayoutManager *layout = m_calcTextView->calcLayoutManager();
    return {layout->firstVisibleBlock(), layout->lastVisibleBlock() + 1};
}

zalt::LineSpan CalculatorView::shownLines() const
{
    const zalt::LineSpan rows = shownRows();
    if (isLoading() && !rows.isEmpty())
        return m_loader->arriving().linesOfRows(int(rows.first), int(rows.end) - 1);
    return rows;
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
    m_calcTextView->setEditsStopped(CalcTextView::EditStop::SeparatorDrag, true);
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
    // Editable and selectable again, also where the owner had made it neither.
    m_calcTextView->setEditsStopped(CalcTextView::EditStop::SeparatorDrag, false);
    m_calcTextView->setEditsStopped(CalcTextView::EditStop::NotEditable, false);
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
    return m_copies->textWithResults();
}

bool CalculatorView::resultsIn(int first, int last) const
{
    return m_copies->resultsIn(first, last);
}

void CalculatorView::copy()
{
    m_copies->copy(m_calcTextView->selectedRange());
}

void CalculatorView::copyAll()
{
    m_copies->copyAll();
}

void CalculatorView::copyResult()
{
    m_copies->copyResult(cursorLocation());
}

bool CalculatorView::resultsPending() const
{
    return m_delegate && m_delegate->calculatorViewResultsPending(this);
}

void CalculatorView::calcTextViewWriteSelectionToPasteboard(CalcTextView *textView, QMimeData *data)
{
    data->setText(m_copies->selectionNow(textView->selectedRange()));
}

void CalculatorView::calcTextViewCopySelection(CalcTextView *)
{
    copy();
}

void CalculatorView::calcTextViewReadSelectionFromPasteboard(CalcTextView *, const QMimeData *data)
{
    if (data->hasFormat(unitValuePasteboardType) || data->hasText())
        insertText(pastedText(*data));
}

std::unique_ptr<CalculatorPrintOperation> CalculatorView::buildPrintOperation()
{
    // The printout reads the editor's text: all of it must be there.
    completeLoading();
    return std::make_unique<CalculatorPrintOperation>(this);
}

} // namespace zaltview
