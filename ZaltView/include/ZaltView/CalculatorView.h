#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorViewDelegate.h"
#include "ZaltView/LinesDrawingInfo.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/ParagraphResult.h"
#include "ZaltView/ResultViewController.h"
#include "ZaltView/SeparatorView.h"
#include "ZaltView/TextView.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zaltview {

class CalculatorPrintOperation;
class CalculatorView;
class CalculatorViewActions;
class KeptSelection;
class LineCopies;
class OutdatedRows;
class ParagraphRows;
class ResultsSeparator;
class TextFormatter;
class TextLoader;
class WholeText;

// The calculator editor: the editable text (a TextView), a results column with one result label
// per paragraph aligned with the paragraph's last line, and a draggable separator between them. It
// calculates nothing: it reports every edit to its delegate, takes the colours of the text (the
// engine's typed text, applyFormat()) and the result strings (setResults(), matched to paragraphs by
// index) from outside, and keeps selection and results column in step with the text.
//
// A paragraph is a line of the text with its line end, numbered from 0; an empty last line after a
// final line break is no paragraph. Ranges are half-open UTF-16 ranges of text(). Sizes are logical
// pixels. Metrics follow the view's width in tiers (or a fixed font size); writing a metric with its
// current value does nothing, and disableViewUpdates()/enableViewUpdates() batch several writes into
// one relayout. Main thread only.
class CalculatorView : public QWidget, private ParagraphLayoutDelegate, private ResultViewControllerDelegate {
    Q_OBJECT
public:
    // A fixed font size, or the tiers chosen by width (raw values 0 to 3).
    enum class FontSize { Auto = 0, Small = 1, Medium = 2, Large = 3 };
    // The size for a raw value; empty outside 0 to 3.
    static std::optional<FontSize> fontSizeFromRawValue(int rawValue);
    // How an edit chooses the selection to restore: the caret at the end of the edited range, or the
    // selection as it is.
    enum class PreserveStrategy { BySelection, ByEditedRange };

    explicit CalculatorView(QWidget *parent = nullptr);
    ~CalculatorView() override;

    CalculatorViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CalculatorViewDelegate *delegate) { m_delegate = delegate; }
    CalculatorViewResultsDelegate *resultDelegate() const { return m_resultDelegate; }
    void setResultDelegate(CalculatorViewResultsDelegate *delegate) { m_resultDelegate = delegate; }

    // ---- Metrics -----------------------------------------------------------------------------------
    // The text's font (the system font of 15 pixels by default); the results use it too.
    const QFont &textFont() const { return m_font; }
    void setTextFont(const QFont &font);
    qreal paragraphSpacing() const { return m_paragraphSpacing; }
    void setParagraphSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    // Width of the results column (150 by default).
    qreal resultPanelWidth() const { return m_resultPanelWidth; }
    void setResultPanelWidth(qreal width);
    // Distance of the results' right ends from the view's right edge (10 by default).
    qreal resultRightMargin() const { return m_resultRightMargin; }
    void setResultRightMargin(qreal margin);
    // Space around the text: width left and right, height above and below (5 by 5 by default).
    QSizeF textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(QSizeF inset);
    // When true the separator shows only while hovered or while some result is clipped.
    bool autohideSeparator() const;
    void setAutohideSeparator(bool autohide);
    // When true the results column stays between a third and a half of the view's width.
    bool separatorBoundsCheckEnabled() const;
    void setSeparatorBoundsCheckEnabled(bool enabled);
    // Writing always re-applies the metrics for the current width.
    FontSize fontSize() const { return m_fontSize; }
    void setFontSize(FontSize size);
    // When false the tiers never run and the caller's metrics stand.
    bool fontMetricsAdjusted() const { return m_fontMetricsAdjusted; }
    void setFontMetricsAdjusted(bool adjusted) { m_fontMetricsAdjusted = adjusted; }
    void enableViewUpdates();
    void disableViewUpdates();

    // ---- Appearance --------------------------------------------------------------------------------
    bool drawsBackground() const;
    void setDrawsBackground(bool draws);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    // What the text and the results are drawn on: backgroundColor(), or the window's colour where
    // the view draws no background.
    QColor colorBehindText() const;
    bool showBaselines() const;
    void setShowBaselines(bool show);
    LinesDrawingInfo lineDrawingInfo() const;
    void setLineDrawingInfo(const LinesDrawingInfo &info);
    bool extensionMode() const;
    void setExtensionMode(bool on);
    // Only whole rows in view, scrolled row by row, with the scroller beside the results column
    // rather than over it (see TextView::setShowsWholeRows()).
    bool showsWholeRows() const;
    void setShowsWholeRows(bool on);
    std::optional<qreal> overrideCaretHeight() const;
    void setOverrideCaretHeight(std::optional<qreal> height);
    bool resultsSeparatorHidden() const;
    void setResultsSeparatorHidden(bool hidden);
    bool resultsSeparatorEnabled() const;
    void setResultsSeparatorEnabled(bool enabled);
    QSizeF resultViewPadding() const;
    void setResultViewPadding(QSizeF padding);
    QSizeF resultViewOverBackgroundPadding() const;
    void setResultViewOverBackgroundPadding(QSizeF padding);
    qreal resultViewOverBackgroundRadius() const;
    void setResultViewOverBackgroundRadius(qreal radius);
    // Colours text, caret, selection, separator and results. On a non-empty text the delegate is told
    // of a change of the whole text (the syntax colours return with the next applyFormat()); the
    // selection stays.
    void applyTheme(const CalculatorTheme &theme);
    const std::optional<CalculatorTheme> &theme() const { return m_theme; }
    void setScrollerKnobStyle(ScrollerKnobStyle style);
    // Adds a 1-by-1 transparent child at the top-left corner, on top of the others.
    void fixTransparentBackgroundIssue();

    // ---- Text --------------------------------------------------------------------------------------
    // Writing replaces the whole text, clears the undo history and reports one change covering the
    // new text; the caret goes to the end of it once the event loop turns. Every line end of the
    // text is made "\n" (zalt::normalizedLineEnds()), as for all text that enters the editor.
    // A long text (over half a million UTF-16 units) goes into the editor a part at a time over
    // several turns of the event loop, so that the window keeps answering; meanwhile text() gives
    // all of it, results given are shown as their lines arrive, and colours once all are there. The
    // caret goes to the end then, unless the program or the user put it elsewhere meanwhile. What
    // the user types meanwhile (keys, pastes, input-method text) acts at once where it was typed,
    // on all of the text: the part of it a key needs goes in first (the end of the text, for
    // Ctrl+End, before the part in between); it goes in with the text and is not undone, nor is an
    // edit that drops the part still to come (Select All and typing, Delete All). Drops and pastes
    // from elsewhere than the keyboard are refused meanwhile. Positions and paragraphs given and
    // taken here are of all of the text.
    QString text() const;
    // The characters of `range` of text() (clamped to it), and its length, read without the
    // whole text.
    QString text(zalt::TextRange range) const;
    qsizetype textLength() const;
    void setText(const QString &text);
    // True while a long text is still going into the editor.
    bool isLoading() const;
    // Puts the rest of a long text in at once.
    void completeLoading();
    // Writing cancels a pending caret restore, puts the caret at min(location, text length) (0 for a
    // negative location) and scrolls it into view; while a long text goes in, the caret stands where
    // the editor holds the place (the end, for a place still to come) and goes to it once the text is
    // in, unless the reader moved it meanwhile. Reading gives the end of the selection.
    qsizetype cursorLocation() const;
    void setCursorLocation(qsizetype location);
    // Selects `range` now, in place of a pending caret restore, as a move of the reader's would (for
    // assistive technology): while a long text goes in, the part still to come that the range stands
    // in goes in first where it is near the part that goes in next or the end; false, and nothing
    // changed, for a range that stands far within it.
    bool setSelectedRange(zalt::TextRange range);
    zalt::TextRange selectedRange() const;
    // Puts `text` in place of `range` as another program asks (through the accessibility interface):
    // an undoable edit, but while a long text goes in, where that is in the editor (the part of the
    // rest next to it goes in first), or all of the text; false, and nothing done, for a range that
    // reaches into the rest still to come, or out of the text.
    bool replaceText(zalt::TextRange range, const QString &text);
    void setEditable(bool editable);
    void makeFirstResponder();

    // ---- Results -----------------------------------------------------------------------------------
    // Shows the calculation of the text as it is now, given for the paragraphs whose typed pieces
    // or result differ from what was shown (all of them, for a text shown the first time): their
    // results, and their colours where they are on screen (the others' as they come into view).
    // Every other paragraph keeps its own, which moved with it through the edits since. Paragraphs
    // beyond the text are ignored.
    void showResults(const QList<ParagraphResult> &paragraphs);
    // One string per paragraph in order; strings beyond the paragraphs are ignored, labels beyond the
    // list keep their text, and labels already showing their string are not touched.
    void setResults(const QStringList &results);
    void setResult(const QString &result, int paragraphIndex);
    // Rows from 0 take `results` (each with its short form) in order, as setResults() does.
    void setRowResults(const QList<RowResult> &results);
    // One string per result label in paragraph order, the empty string for a label without text.
    QStringList results() const;
    // The results with their short forms, one per paragraph in order.
    QList<RowResult> rowResults() const;
    // Whether the results shown for paragraphs [first, last] are those of the text as it is now:
    // no edit has reached them (or a line above them) since the results last came in, or the
    // delegate has their results of the text as it is now.
    bool resultsIn(int first, int last) const;
    // The number of paragraphs of the text.
    int paragraphCount() const;
    // The paragraphs on screen as the last layout pass found them (none before the first).
    zalt::LineSpan shownLines() const;
    // The index of the paragraph that holds `position`: 0 at the start, the last paragraph for a
    // position at or past the end of the text, -1 past the start of an empty text.
    int paragraphIndexAt(qsizetype position) const;
    // The result beside the paragraph that holds `position`; empty when there is none.
    QString resultAt(qsizetype position) const;
    // Whether the delegate is calculating the text as it is now (its results are not shown yet).
    bool resultsPending() const;

    // ---- Formatting --------------------------------------------------------------------------------
    // Keeps `attributedText` (the typed text of the whole document) as the typed pieces of every
    // paragraph and colours the text from it (on screen now, elsewhere as it comes into view).
    // Nothing happens when its text does not have the stored text's length. Does not tell the
    // delegate.
    void applyFormat(const zalt::AttributedText &attributedText, zalt::TextRange range);
    // Colours the whole text again from the typed pieces given last; nothing before any were given.
    void reapplyFormat();

    // ---- Clipboard and printing --------------------------------------------------------------------
    // Every copy of the text carries the results of the text it copies, as it was when the copy was
    // asked for: each line with its result where that result is of that text, else without one, so
    // that a line never goes out beside the result of another text. Copy, Copy All and Copy Result
    // wait, through the delegate, for the results of the lines they copy; a cut, a drag and the
    // window system's selection are written at once, with the results that are in.
    //
    // The whole text, each line followed by no-break space, "=", no-break space and its result, where
    // that result is in (resultsIn()); a line whose result is not in goes without one.
    QString textWithResults() const;
    // A print job for the text with its results column (and the separator unless hidden). The
    // operation refers to this view, which must outlive it; the caller sizes the view and runs it.
    // A long text still arriving is put in whole first.
    std::unique_ptr<CalculatorPrintOperation> buildPrintOperation();

    // The editing commands (with their shortcuts, live while the focus is in the view) for a
    // window's menu; the view's context menu offers them too.
    CalculatorViewActions *editActions() const { return m_editActions; }
    // The commands of the window that holds the view, offered as a submenu of its context menu, so
    // that the menu key reaches them from the text too; none offers none. Not owned.
    QMenu *windowMenu() const { return m_windowMenu; }
    void setWindowMenu(QMenu *menu) { m_windowMenu = menu; }

    // The parts, for the owner's fine-tuning and for tests.
    TextView *textView() const { return m_textView; }
    SeparatorView *resultsSeparatorView() const;
    ResultViewController *resultViewController() const { return m_resultViewController.get(); }
    TextFormatter *textFormatter() const { return m_textFormatter.get(); }
    PreserveStrategy selectionPreserveStrategy() const { return m_selectionPreserveStrategy; }
    // All of the text: its characters, lines, results and the editor's positions for it.
    const WholeText &wholeText() const { return *m_wholeText; }

public slots:
    // Empties the text as one undoable edit (not undoable while a long text goes in: see text()).
    void deleteAll();
    // Copies the result beside the paragraph that holds the end of the selection (plain text). It
    // stays with the line it was asked on: it copies that line's result once results come while
    // the line and all above it are as they were, and nothing if an edit changed them first,
    // wherever the caret has gone meanwhile; then the results delegate is told why. Nothing either
    // when the result does not come in time or the line has none, and the delegate is told so.
    void copyResult();
    // Copies the selection with the results of its lines (plain text); nothing without a selection.
    // When the results do not come in time, the text goes without those not in.
    void copy();
    // Copies the whole text with its results, as copy() does a selection.
    void copyAll();
    // Inserts `text` in place of the selection. A long text (a paste of over half a million UTF-16
    // units in many lines) goes in as a long text is set (see text()): its ends at once, the lines
    // between them a part at a time, reported as one edit at once and not undoable.
    void insertText(const QString &text);
    // Deletes the selection, or the character before the caret.
    void deleteBackward();
    // Cuts the selection to the clipboard.
    void cut();
    // Wraps the selection, or the caret's line, in parentheses (see TextView).
    void surroundWithParentheses();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    // Called whenever results are given: once they are those of the text as it is now, the
    // paragraphs edited before are in again.
    void resultsGiven();
    // The results column learns what it is drawn on.
    void resultsBackgroundChanged();
    // All of a long text is in (see TextLoader::loadingFinished()).
    void loadingFinished(bool editedMeanwhile, qsizetype reportedLength);
    // The editor's rows on screen (while a long text goes in, not the lines of shownLines()).
    zalt::LineSpan shownRows() const;
    // A change of the characters: the paragraphs' results and typed pieces move with their text,
    // and those the change reached lose theirs; then the edit flow.
    void textStorageChanged(zalt::TextRange editedRange);
    // The edit flow, run for every change of the text and of its look: `editedRange` took the
    // place of `replacedLength` units; `lines` is how the rows followed a change of the characters
    // (none for a change of the look, which reports all of the text).
    void textStorageWillProcessEditing(zalt::TextRange editedRange, qsizetype replacedLength,
                                       const std::optional<zalt::LineChange> &lines = std::nullopt);
    // Takes `value` for `metric`, passes it on with `passOn`, and lays the view out again (unless
    // updates wait); nothing when it is the metric's value already.
    template <typename T>
    void changeMetric(T &metric, const T &value, const std::function<void()> &passOn = {});
    void refreshLayout();
    void updateTextView();
    void adjustResultPaneWidthWithinBoundary();
    void adjustToBoundsChange(bool force);
    void autoAdjustMetricsBasedOnContainerWidth();
    void textViewFrameUpdated();
    void textScrolled();
    void visibleParagraphsChanged(int first, int last);

    // ParagraphLayoutDelegate
    void paragraphLayoutParagraphFrameUpdated(ParagraphLayout *layoutManager, const QRectF &usedRect,
                                              int paragraphIndex) override;
    // ResultViewControllerDelegate
    void resultViewControllerResultClicked(ResultViewController *controller) override;
    void resultViewControllerResultMouseEnter(ResultViewController *controller) override;
    void resultViewControllerResultMouseExited(ResultViewController *controller) override;

    CalculatorViewDelegate *m_delegate = nullptr;
    CalculatorViewResultsDelegate *m_resultDelegate = nullptr;
    QFont m_font;
    qreal m_paragraphSpacing = 4;
    qreal m_lineSpacing = 4;
    qreal m_resultPanelWidth = 150;
    qreal m_resultRightMargin = 10;
    QSizeF m_textContainerInset{5, 5};
    FontSize m_fontSize = FontSize::Auto;
    bool m_fontMetricsAdjusted = true;
    std::unique_ptr<ResultViewController> m_resultViewController;
    // The line between the text and the results column, and its drag.
    std::unique_ptr<ResultsSeparator> m_separator;
    TextView *m_textView = nullptr;
    CalculatorViewActions *m_editActions = nullptr;
    QPointer<QMenu> m_windowMenu;
    std::optional<CalculatorTheme> m_theme;
    std::unique_ptr<TextFormatter> m_textFormatter;
    PreserveStrategy m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    bool m_viewUpdatesEnabled = true;
    // The rows per paragraph (typed pieces, colours, results), all of the text over them, and what
    // puts a text in.
    std::unique_ptr<ParagraphRows> m_rows;
    std::unique_ptr<WholeText> m_wholeText;
    std::unique_ptr<TextLoader> m_loader;
    // The copies of lines with their results (a child object).
    LineCopies *m_copies = nullptr;
    // The selection an edit leaves, put back once the event loop turns (a child object).
    KeptSelection *m_keptSelection = nullptr;
    // Rows scrolled to while results are on their way, shown faded until theirs come.
    std::unique_ptr<OutdatedRows> m_outdatedRows;
};

} // namespace zaltview
