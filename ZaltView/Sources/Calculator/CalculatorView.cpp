// The calculator view: the editor, the results column beside it and the separator between, wired
// together; the edit flow from the text to the delegate, and results back to the rows.
#include "ZaltView/CalculatorView.h"

#include "Calculator/CalculatorTextAccessible.h"
#include "Calculator/KeptSelection.h"
#include "Calculator/LineCopies.h"
#include "Calculator/OutdatedRows.h"
#include "Calculator/ParagraphRows.h"
#include "Calculator/ResultsSeparator.h"
#include "Calculator/TextFormatter.h"
#include "Calculator/TextLoader.h"
#include "Calculator/WholeText.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/TextStorage.h"
#include "ZaltView/ViewUtilities.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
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
    // Its width is taken off both sides of the text when updateTextView() sizes the text
    // container, and it goes to the text view as it stands.
    QSizeF inset;
    // Used for both the line spacing and the paragraph spacing of the tier.
    qreal spacing;
    // Goes to the result views as their right margin.
    qreal rightMargin;
    // A pixel size, set on a copy of the view's font.
    int fontSize;
};

// Ordered from the narrowest tier to the widest; metricTierFor() picks one by index, so an entry's
// place in the list is its meaning.
constexpr MetricTier metricTiers[] = {
    {{5, 15}, 4, 10, 13},
    {{8, 18}, 5, 13, 14},
    {{10, 20}, 5, 20, 15},
    {{15, 25}, 5, 20, 17},
};

// The tier a view `width` wide takes: by width, or the one of a fixed size.
const MetricTier &metricTierFor(qreal width, CalculatorView::FontSize size)
{
    using FontSize = CalculatorView::FontSize;
    // Only Auto looks at the width; a fixed size ignores it.
    const bool automatic = size == FontSize::Auto;
    // The checks run in order and a later match overrides an earlier one. For example, Auto at
    // width 700 passes the first two checks and ends at tier 2 (inset 10×20, spacing 5, margin 20,
    // 15 px). Medium always gives tier 2, Large always tier 3, and any other fixed size stays at
    // tier 0. The comparisons are strict, so a width of exactly 400 is still tier 0.
    int tier = 0;
    if (automatic && width > 400)
        tier = 1;
    if ((automatic && width > 600) || size == FontSize::Medium)
        tier = 2;
    if ((automatic && width > 800) || size == FontSize::Large)
        tier = 3;
    return metricTiers[tier];
}

// A calculator view's own text view (made by the view, which is its parent from the start) is read
// and edited by assistive technology through the view: all of the text, also of a long one still
// going in.
QAccessibleInterface *calculatorTextAccessible(const QString &className, QObject *object)
{
    // Qt asks this factory about every accessible object. A mismatch returns null and leaves the
    // object to other factories or Qt's own interface. Only the exact class name matches, so a
    // class derived from TextView reports its own name and is not caught here.
    if (className != QLatin1String(TextView::staticMetaObject.className()))
        return nullptr;
    // The class name matched, so the object is a TextView.
    auto *textView = static_cast<TextView *>(object);
    // A text view whose parent is not a calculator view keeps the ordinary interface.
    auto *view = qobject_cast<CalculatorView *>(textView->parent());
    if (!view)
        return nullptr;
    // The two callbacks go straight to setSelectedRange() and replaceText(), so their false
    // results reach the interface unchanged.
    return new CalculatorTextAccessible(
        textView,
        {view->wholeText(), [view](zalt::TextRange range) { return view->setSelectedRange(range); },
         [view](zalt::TextRange range, const QString &text) { return view->replaceText(range, text); }});
}

// The editing commands of `view`, owned by it.
CalculatorViewActions *makeEditActions(CalculatorView &view)
{
    // The lambdas capture the view by reference. This holds only because the actions belong to the
    // view and do not outlive it.
    return new CalculatorViewActions(
        {view, *view.textView(), [&view] { view.cut(); }, [&view] { view.copy(); },
         [&view] { view.copyResult(); }, [&view] { view.copyAll(); },
         [&view] { view.surroundWithParentheses(); }, [&view] { view.deleteAll(); }, view.theme(),
         [&view] { return view.colorBehindText(); }});
}

// What is printed of `view` now.
CalculatorPrintOperation::PrintedView printedView(const CalculatorView &view)
{
    // Stays invalid when the separator is hidden, fully transparent or there is no theme.
    QColor separatorColor;
    const SeparatorView *separator = view.resultsSeparatorView();
    if (!separator->isHidden() && separator->alphaValue() > 0 && view.theme()) {
        separatorColor = view.theme()->separatorColor;
        // The theme's alpha is scaled by the separator's current alpha. For example, 0.5 × 0.4
        // prints at 0.2.
        separatorColor.setAlphaF(float(separatorColor.alphaF() * separator->alphaValue()));
    }
    // The members are in PrintedView's order: storage, inset, results, result font and colour,
    // panel width, right margin, separator colour.
    return {*view.textView()->textStorage(),
            view.textContainerInset(),
            view.rowResults(),
            view.resultViewController()->font(),
            view.resultViewController()->textColor(),
            view.resultPanelWidth(),
            view.resultRightMargin(),
            separatorColor};
}

// Gives every calculator view's text view its interface for assistive technology; once.
void installTextAccessible()
{
    // A function-local static is initialised once, so the factory is installed once however many
    // views are made.
    static const bool installed = [] {
        QAccessible::installFactory(calculatorTextAccessible);
        return true;
    }();
    // The flag exists only to run the initialiser; this keeps the compiler quiet about it.
    Q_UNUSED(installed);
}

} // namespace

// Raw values 0 to 3 map in order onto FontSize; anything else, such as -1 or 4, gives no size.
std::optional<CalculatorView::FontSize> CalculatorView::fontSizeFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<FontSize>(rawValue);
}

CalculatorView::CalculatorView(QWidget *parent) : QWidget(parent), m_font(systemFont(15))
{
    // All parts are made and wired in setUp(); the view is complete once the constructor returns.
    setUp();
}

CalculatorView::~CalculatorView()
{
    // The parts hold this view as their delegate; they must not call it while it goes away.
    m_textView->paragraphLayout()->setParagraphCoordinateDelegate(nullptr);
    // The pasteboard delegate is the LineCopies object, which calls back into this view.
    m_textView->setPasteboardDelegate(nullptr);
    // The separator goes before the result view controller because its clipping callback reads
    // m_resultViewController.
    m_separator.reset();
    m_resultViewController->setDelegate(nullptr);
    // The text view is a child widget and lives on until QWidget's destructor runs. Cutting these
    // connections keeps its signals from reaching a half-destroyed view.
    disconnect(m_textView->textStorage(), nullptr, this, nullptr);
    disconnect(m_textView->paragraphLayout(), nullptr, this, nullptr);
    // Destroyed explicitly, so it goes before the text view it was made with.
    m_resultViewController.reset();
}

void CalculatorView::setUp()
{
    // Assistive technology reads and edits all of the text through the view.
    installTextAccessible();
    // Parenting the text view to this view lets calculatorTextAccessible() find the view from it.
    m_textView = new TextView(this);
    // Fills the view; resizeEvent() keeps it that way.
    m_textView->setGeometry(rect());
    m_textView->paragraphLayout()->setParagraphCoordinateDelegate(this);
    // Every edit the storage reports passes through textStorageChanged().
    connect(m_textView->textStorage(), &TextStorage::willProcessEditing, this,
            &CalculatorView::textStorageChanged);

    // The width callback wraps the change in disabled updates, so dragging the separator costs one
    // refreshLayout() per step. The separator is made before the result view controller, but the
    // clipping callback only runs later.
    m_separator = std::make_unique<ResultsSeparator>(
        m_textView,
        [this](qreal width) {
            disableViewUpdates();
            setResultPanelWidth(width);
            enableViewUpdates();
        },
        [this] { return m_resultViewController->hasClippedResults(); });

    m_resultViewController = std::make_unique<ResultViewController>(m_textView);
    // Views only for the paragraphs on screen, which the layout names after each pass.
    m_resultViewController->setVisibleRange(0, -1);
    connect(m_textView->paragraphLayout(), &ParagraphLayout::visibleBlocksChanged, this,
            &CalculatorView::visibleParagraphsChanged);
    // The controller starts with the view's current width, margin and font; setters pass later
    // changes on through changeMetric().
    m_resultViewController->setResultPaneWidth(m_resultPanelWidth);
    m_resultViewController->setResultRightMargin(m_resultRightMargin);
    m_resultViewController->setFont(m_font);
    m_resultViewController->setDelegate(this);
    m_outdatedRows = std::make_unique<OutdatedRows>();
    // The controller asks per row whether its result is outdated.
    m_resultViewController->setOutdatedRows([this](int row) { return m_outdatedRows->contains(row); });

    // The formatter starts with the view's own metrics. updateTextView() relayouts only when the
    // two differ, so the first call does not relayout for nothing.
    m_textFormatter = std::make_unique<TextFormatter>();
    m_textFormatter->setFont(m_font);
    m_textFormatter->setParagraphSpacing(m_paragraphSpacing);
    m_textFormatter->setLineSpacing(m_lineSpacing);
    // The order of construction follows the dependencies. Rows need the controller and the
    // formatter, WholeText needs the rows, the loader needs WholeText and the kept selection, and
    // the copies need rows and WholeText.
    m_rows = std::make_unique<ParagraphRows>(m_textView, m_resultViewController.get(), m_textFormatter.get());
    // With no delegate, the results of any lines count as in.
    m_wholeText = std::make_unique<WholeText>(m_textView, *m_rows, [this](int first, int last) {
        return !m_delegate || m_delegate->calculatorViewResultsIn(this, first, last);
    });
    // Owned through the QObject parent, unlike the parts held in unique_ptrs.
    m_keptSelection = new KeptSelection(m_textView, this);
    m_loader = std::make_unique<TextLoader>(m_textView, *m_rows, *m_wholeText, *m_keptSelection, this);
    // Pasted text goes through insertText(), so a paste is a reader edit like typing.
    m_copies = new LineCopies(
        {*this, this, m_delegate, m_resultDelegate, [this](const QString &text) { insertText(text); }},
        *m_rows, *m_wholeText);
    m_textView->setPasteboardDelegate(m_copies);
    // Results shown while a text goes in can clip, so the separator is updated each time.
    connect(m_loader.get(), &TextLoader::resultsShown, this, [this] { m_separator->update(); });
    connect(m_loader.get(), &TextLoader::loadingFinished, this, &CalculatorView::loadingFinished);
    // The text view starts with the text's look, so that the first line's caret has its height.
    m_textView->setTextFont(m_font);
    m_textView->textStorage()->setParagraphStyle(*m_textFormatter->paragraphStyle());

    // A theme is in place before the actions are made, since they take view.theme().
    applyTheme(CalculatorTheme::defaultTheme());

    // Bounds the result pane to the view's width, with a single refresh at the end.
    disableViewUpdates();
    adjustResultPaneWidthWithinBoundary();
    enableViewUpdates();

    // Every change of the text view's frame adjusts the metrics only for Auto (force is false).
    connect(m_textView, &TextView::frameChanged, this, &CalculatorView::textViewFrameUpdated);
    connect(m_textView, &TextView::textScrolled, this, &CalculatorView::textScrolled);

    // Made last, as the actions take the finished text view and theme.
    m_editActions = makeEditActions(*this);
    connect(m_textView, &TextView::contextMenuRequested, this,
            [this](QPoint at) { m_editActions->popUpContextMenu(at, m_windowMenu); });
    // Edit commands are enabled again or disabled as the loader starts or stops holding edits.
    connect(m_loader.get(), &TextLoader::editsHeldChanged, m_editActions,
            &CalculatorViewActions::updateActions);
}

// ---- Text and editing ------------------------------------------------------------------------------

QString CalculatorView::text() const
{
    // WholeText covers all of the text, including what has not reached the editor yet.
    return m_wholeText->text();
}

QString CalculatorView::text(zalt::TextRange range) const
{
    return m_wholeText->text(range);
}

qsizetype CalculatorView::textLength() const
{
    return m_wholeText->length();
}

void CalculatorView::setText(const QString &text)
{
    // Line ends are normalised before the text reaches the loader, so positions agree with the
    // editor's.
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

zalt::TextRange CalculatorView::selectedRange() const
{
    return m_wholeText->selectedRange();
}

bool CalculatorView::replaceText(zalt::TextRange range, const QString &text)
{
    // Checked against the whole text's length. For example, with 10 characters, {8, 3} ends at 11
    // and is refused before the loader sees it; the loader may refuse further ranges.
    if (range.location < 0 || range.length < 0 || range.end() > textLength())
        return false;
    return m_loader->replace(range, text);
}

void CalculatorView::loadingFinished(bool editedMeanwhile, qsizetype reportedLength)
{
    m_separator->update();
    m_editActions->updateActions();
    // The text was changed from elsewhere while it went in: what was reported then was the text
    // arriving, not the editor's. Now all of it is there, reported whole.
    if (editedMeanwhile && m_delegate)
        m_delegate->calculatorViewTextChanged(this, {0, m_textView->textStorage()->length()}, reportedLength,
                                              std::nullopt);
}

qsizetype CalculatorView::cursorLocation() const
{
    // The caret is taken as the end of the selection.
    return selectedRange().end();
}

void CalculatorView::setCursorLocation(qsizetype location)
{
    m_keptSelection->cancel();
    // Clamped into the text. For example, -5 places the caret at 0, and anything past the end
    // places it at textLength().
    m_loader->placeCaret(std::clamp<qsizetype>(location, 0, textLength()));
}

bool CalculatorView::setSelectedRange(zalt::TextRange range)
{
    // bringIn() gives the range in editor positions, or nothing. Then false is returned and
    // neither the selection nor the kept selection changes.
    const std::optional<zalt::TextRange> inEditor = m_loader->bringIn(range);
    if (!inEditor)
        return false;
    m_keptSelection->cancel();
    m_textView->setSelectedRange(*inEditor);
    return true;
}

void CalculatorView::setEditable(bool editable)
{
    // Editability is one edit stop among others; the separator's tracking and the actions follow
    // it.
    m_textView->setEditsStopped(TextView::EditStop::NotEditable, !editable);
    m_separator->setTracking(editable);
    m_editActions->updateActions();
}

void CalculatorView::makeFirstResponder()
{
    // Focus is only taken while the view is visible.
    if (isVisible())
        m_textView->setFocus();
}

void CalculatorView::deleteAll()
{
    // The ReaderEdit lives for the whole method, so the loader sees the deletion as the reader's
    // edit.
    const TextLoader::ReaderEdit edit(*m_loader);
    // What is still to come goes too.
    m_loader->dropRest();
    // Goes through setStringWithUndo(), so deleting everything can be undone.
    m_textView->setStringWithUndo(QString());
}

void CalculatorView::cut()
{
    const TextLoader::ReaderEdit edit(*m_loader);
    // Cut and surround pass Edit::Reads, while insert and delete pass Edit::Replaces.
    m_loader->prepareEdit(TextLoader::Edit::Reads);
    m_textView->cut();
}

void CalculatorView::surroundWithParentheses()
{
    const TextLoader::ReaderEdit edit(*m_loader);
    m_loader->prepareEdit(TextLoader::Edit::Reads);
    m_textView->surroundWithParentheses();
}

void CalculatorView::insertText(const QString &text)
{
    const TextLoader::ReaderEdit edit(*m_loader);
    m_loader->prepareEdit(TextLoader::Edit::Replaces);
    // The edit works on a copy of the caret, which is then set back so the caret lands after the
    // change.
    QTextCursor cursor = m_textView->textCursor();
    m_loader->insert(cursor, text);
    m_textView->setCaret(cursor);
}

void CalculatorView::deleteBackward()
{
    const TextLoader::ReaderEdit edit(*m_loader);
    m_loader->prepareEdit(TextLoader::Edit::Replaces);
    QTextCursor cursor = m_textView->textCursor();
    // A selection is deleted as a whole; otherwise only the character before the caret goes.
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deletePreviousChar();
    m_textView->setCaret(cursor);
}

void CalculatorView::textStorageChanged(zalt::TextRange editedRange)
{
    // Edits made while the rows are in syntax-highlight editing mode are not text changes and are
    // ignored.
    if (m_rows->syntaxHighlightEditingMode())
        return;
    // The rows learn of the change before it is processed with the storage's replaced length and
    // line change.
    m_rows->textChanged();
    const TextStorage *storage = m_textView->textStorage();
    textStorageWillProcessEditing(editedRange, storage->replacedLength(), storage->lastLineChange());
}

void CalculatorView::textStorageWillProcessEditing(zalt::TextRange editedRange, qsizetype replacedLength,
                                                   const std::optional<zalt::LineChange> &lines)
{
    if (m_rows->syntaxHighlightEditingMode())
        return;
    m_textView->setTextScrollEnabled(true);
    // BySelection is chosen only while updateTextView() applies a new font.
    m_keptSelection->edited(editedRange, m_selectionPreserveStrategy == PreserveStrategy::BySelection);
    m_rows->restyle(editedRange);
    // The loader decides what is reported. Without a report, neither the outdated rows nor the
    // delegate hear of the edit.
    const std::optional<WholeText::Change> report =
        m_loader->noteTextChanged({editedRange, replacedLength, lines});
    // The outdated rows follow the editor's rows (which while a long text goes in are not all of
    // its lines).
    if (report)
        m_outdatedRows->textChanged(report->lines ? lines : std::nullopt, shownRows());
    if (report && m_delegate)
        m_delegate->calculatorViewTextChanged(this, report->editedRange, report->replacedLength,
                                              report->lines);
}

// ---- Results ----------------------------------------------------------------------------------------

void CalculatorView::showResults(const QList<ParagraphResult> &paragraphs)
{
    // Every result setter ends in resultsGiven(), so rows, outdated marks, separator and actions
    // follow each delivery.
    m_wholeText->show(paragraphs);
    resultsGiven();
}

void CalculatorView::setResults(const QStringList &results)
{
    m_wholeText->setResults(results);
    resultsGiven();
}

void CalculatorView::setRowResults(const QList<RowResult> &results)
{
    m_wholeText->setResults(results);
    resultsGiven();
}

void CalculatorView::setResult(const QString &result, int paragraphIndex)
{
    m_wholeText->setResult(result, paragraphIndex);
    resultsGiven();
}

void CalculatorView::resultsGiven()
{
    // Without a delegate, nothing is pending.
    const bool pending = resultsPending();
    // The rows hear that results came in only once none are still pending.
    if (!pending)
        m_rows->resultsCameIn();
    m_outdatedRows->resultsCame(!pending, [this](int row) { return resultsIn(row, row); });
    m_resultViewController->updateOutdated();
    m_separator->update();
    m_editActions->updateActions();
}

QStringList CalculatorView::results() const
{
    return regularResults(rowResults());
}

QList<RowResult> CalculatorView::rowResults() const
{
    return m_wholeText->resultsOfLines();
}

int CalculatorView::paragraphCount() const
{
    return m_wholeText->lineCount();
}

int CalculatorView::paragraphIndexAt(qsizetype position) const
{
    return m_wholeText->lineAt(position);
}

QString CalculatorView::resultAt(qsizetype position) const
{
    return m_wholeText->resultAt(position);
}

// ---- Formatting -------------------------------------------------------------------------------------

void CalculatorView::applyFormat(const zalt::AttributedText &attributedText, zalt::TextRange)
{
    // An empty text takes no format.
    const qsizetype length = textLength();
    if (length == 0)
        return;
    // The format is split by paragraph only when its length matches the text's; otherwise nothing
    // is applied.
    const std::optional<ParagraphRows::Pieces> pieces =
        ParagraphRows::piecesByParagraph(attributedText, length);
    if (!pieces) {
        qCWarning(lcZaltView).noquote() << "Error: storage length is differ from logic format length";
        return;
    }
    m_wholeText->setPieces(*pieces);
}

void CalculatorView::reapplyFormat()
{
    m_rows->recolor();
}

// ---- Metrics and layout -----------------------------------------------------------------------------

template <typename T>
void CalculatorView::changeMetric(T &metric, const T &value, const std::function<void()> &passOn)
{
    // An unchanged value does nothing. passOn runs before the refresh, so the parts already hold
    // the value when refreshLayout() runs. With updates disabled, the refresh waits for
    // enableViewUpdates().
    if (metric == value)
        return;
    metric = value;
    if (passOn)
        passOn();
    if (m_viewUpdatesEnabled)
        refreshLayout();
}

void CalculatorView::setTextFont(const QFont &font)
{
    // The result font changes at once; the text view's font waits for updateTextView().
    changeMetric(m_font, font, [&] { m_resultViewController->setFont(font); });
}

void CalculatorView::setParagraphSpacing(qreal spacing)
{
    changeMetric(m_paragraphSpacing, spacing);
}

void CalculatorView::setLineSpacing(qreal spacing)
{
    changeMetric(m_lineSpacing, spacing);
}

void CalculatorView::setTextContainerInset(QSizeF inset)
{
    changeMetric(m_textContainerInset, inset);
}

void CalculatorView::setResultPanelWidth(qreal width)
{
    changeMetric(m_resultPanelWidth, width, [&] { m_resultViewController->setResultPaneWidth(width); });
}

void CalculatorView::setResultRightMargin(qreal margin)
{
    changeMetric(m_resultRightMargin, margin, [&] { m_resultViewController->setResultRightMargin(margin); });
}

void CalculatorView::setFontSize(FontSize size)
{
    m_fontSize = size;
    // Forced, so a fixed size takes its tier even when the width has not changed.
    adjustToBoundsChange(true);
}

void CalculatorView::enableViewUpdates()
{
    m_viewUpdatesEnabled = true;
    // Always refreshes once, even if nothing changed while updates were off.
    refreshLayout();
}

void CalculatorView::disableViewUpdates()
{
    m_viewUpdatesEnabled = false;
}

void CalculatorView::refreshLayout()
{
    // The separator is placed first, so the text view and result views are laid out against the
    // new pane width; the recolouring comes last.
    m_separator->place(m_resultPanelWidth);
    updateTextView();
    m_resultViewController->updateResultViews(true);
    m_separator->update();
    reapplyFormat();
}

void CalculatorView::updateTextView()
{
    // The formatter holds the last metrics applied to the text; only a difference relays out.
    if (m_font != m_textFormatter->font() || m_paragraphSpacing != m_textFormatter->paragraphSpacing() ||
        m_lineSpacing != m_textFormatter->lineSpacing()) {
        m_selectionPreserveStrategy = PreserveStrategy::BySelection;
        m_textFormatter->setFont(m_font);
        m_textFormatter->setParagraphSpacing(m_paragraphSpacing);
        m_textFormatter->setLineSpacing(m_lineSpacing);
        TextStorage *storage = m_textView->textStorage();
        // A new font relays out the whole text, which is processed as a change of all of it.
        storage->beginEditing();
        m_textView->setTextFont(m_font);
        storage->setParagraphStyle(*m_textFormatter->paragraphStyle());
        // An empty text has nothing to report.
        if (storage->length() > 0)
            textStorageWillProcessEditing({0, storage->length()}, storage->length());
        storage->endEditing();
        m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    }
    m_textView->setTextContainerInset(m_textContainerInset);
    m_textView->setArrowAreaWidth(m_resultPanelWidth);
    const qreal contentWidth = m_textView->viewport()->width();
    // For example, a viewport 800 wide with inset width 10 and a pane of 200 leaves 800 - 20 - 200
    // = 580 for the text.
    m_textView->setTextContainerWidth(contentWidth - 2 * m_textContainerInset.width() - m_resultPanelWidth);
}

void CalculatorView::adjustResultPaneWidthWithinBoundary()
{
    // The separator bounds the current width for the view's width.
    setResultPanelWidth(m_separator->boundedWidth(m_resultPanelWidth, width()));
}

void CalculatorView::adjustToBoundsChange(bool force)
{
    // Metrics follow the width only once m_fontMetricsAdjusted is set; a forced call then adjusts
    // for any size, an unforced one only for Auto.
    if (m_fontMetricsAdjusted && (force || m_fontSize == FontSize::Auto))
        autoAdjustMetricsBasedOnContainerWidth();
    m_separator->place(m_resultPanelWidth);
    updateTextView();
    adjustResultPaneWidthWithinBoundary();
}

void CalculatorView::autoAdjustMetricsBasedOnContainerWidth()
{
    const MetricTier &metrics = metricTierFor(width(), m_fontSize);
    QFont font = m_font;
    font.setPixelSize(metrics.fontSize);
    // Only font and inset are compared; when both match, spacing and right margin are left as they
    // are.
    if (font == m_font && metrics.inset == m_textContainerInset)
        return;
    // Updates stay off across the five setters, so they cost one refreshLayout() in
    // enableViewUpdates().
    disableViewUpdates();
    setTextFont(font);
    setTextContainerInset(metrics.inset);
    setLineSpacing(metrics.spacing);
    setParagraphSpacing(metrics.spacing);
    setResultRightMargin(metrics.rightMargin);
    enableViewUpdates();
}

void CalculatorView::textViewFrameUpdated()
{
    adjustToBoundsChange(false);
}

void CalculatorView::textScrolled()
{
    // Each visible result view has its state reset on every scroll.
    for (ResultView *view : m_resultViewController->visibleResultViews())
        view->resetState();
}

void CalculatorView::visibleParagraphsChanged(int first, int last)
{
    // Paragraphs are coloured as they come into view.
    m_rows->colorParagraphs(first, last);
    // A line scrolled to while its result is on its way does not show an earlier text's as its own.
    if (resultsPending())
        m_outdatedRows->shown(first, last, [this](int row) { return resultsIn(row, row); });
    m_resultViewController->setVisibleRange(first, last);
    m_resultViewController->updateOutdated();
    m_textView->retainBaselines(first, last);
    // Whether a result is clipped is a matter of the results on screen.
    m_separator->update();
    if (m_delegate) {
        const zalt::LineSpan lines = shownLines();
        // The delegate gets whole-text lines, with the last one inclusive (end - 1).
        m_delegate->calculatorViewShownLinesChanged(this, int(lines.first), int(lines.end) - 1);
    }
}

zalt::LineSpan CalculatorView::shownRows() const
{
    const ParagraphLayout *layout = m_textView->paragraphLayout();
    // Half-open: the span ends one past the last visible block.
    return {layout->firstVisibleBlock(), layout->lastVisibleBlock() + 1};
}

zalt::LineSpan CalculatorView::shownLines() const
{
    return m_wholeText->linesOfRows(shownRows());
}

void CalculatorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text view always fills the view.
    m_textView->setGeometry(rect());
}

// ---- Delegates of the parts -------------------------------------------------------------------------

void CalculatorView::paragraphLayoutParagraphFrameUpdated(ParagraphLayout *layoutManager,
                                                          const QRectF &usedRect, int paragraphIndex)
{
    // For example, inset height 20, a paragraph at y 40 and a baseline offset of 12 put the
    // baseline at 72; both the text view and the results use it.
    const qreal baseline =
        m_textView->textContainerInset().height() + usedRect.y() + layoutManager->defaultBaselineOffset();
    m_textView->setBaseline(paragraphIndex, baseline);
    m_resultViewController->setBaseline(paragraphIndex, baseline);
    // Only paragraphs that already have a result view are laid out.
    if (paragraphIndex < m_resultViewController->resultViewCount())
        m_resultViewController->layoutResultView(paragraphIndex, false);
}

void CalculatorView::resultViewControllerResultClicked(ResultViewController *)
{
    // The result delegate is optional; without one, clicks and hovers go unreported.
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
    return m_wholeText->resultsIn(first, last);
}

void CalculatorView::copy()
{
    // The copy goes through LineCopies with the whole-text selection.
    m_copies->copy(selectedRange());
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
    // Without a delegate, no results are pending.
    return m_delegate && m_delegate->calculatorViewResultsPending(this);
}

std::unique_ptr<CalculatorPrintOperation> CalculatorView::buildPrintOperation()
{
    // The printout reads the editor's text: all of it must be there.
    completeLoading();
    // The operation gets a function rather than a snapshot, so it reads the view whenever it asks.
    return std::make_unique<CalculatorPrintOperation>(this, [this] { return printedView(*this); });
}

} // namespace zaltview
