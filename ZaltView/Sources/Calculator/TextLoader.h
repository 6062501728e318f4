#pragma once

#include "Calculator/InputQueue.h"
#include "Calculator/ParagraphRows.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace zaltview {

class CalcTextView;

// Puts a new text into the calculator's editor: a short one at once, a long one (over half a
// million UTF-16 units) a part at a time, one part per turn of the event loop, so that the window
// keeps answering however long the text is. Owns a long text while it goes in: all of it, how much
// is in, the results and typed pieces given meanwhile (handed to the rows as their lines arrive,
// and all of them once the text is in), the selection to make at the end, the editor's held edits
// (see CalcTextView::setEditsHeld()) and the event filters that keep what is typed meanwhile (keys,
// pastes, input-method text) in an InputQueue, applied in order: at the next part as far as it acts
// only where it was typed (takeInInput()), the rest once all of the text is in.
//
// Meanwhile the editor takes no edits, and the text the view stands for is all of the text arriving
// (text()): the part that is in, as edited, the rest as it came, and what was typed at its end. It
// is kept in those pieces, so that input taken in reaches the engine as the edit it is, without a
// copy of all of the text, which is made only when asked for. Main thread only.
class TextLoader final : public QObject {
    Q_OBJECT
public:
    // `textView` and `rows` must outlive the loader; the actions of `shortcutOwner` are the
    // shortcuts that keys typed meanwhile trigger when they are applied.
    TextLoader(CalcTextView *textView, ParagraphRows &rows, QWidget *shortcutOwner);
    ~TextLoader() override;

    // Replaces the editor's whole text by `text` (line ends already made "\n") as one change that is
    // not undoable, and empties the undo history. What was typed into a text still going in is
    // applied first, as an edit of that text; the rest of it is dropped.
    void load(const QString &text);
    bool isLoading() const { return !m_text.isNull(); }
    // All of a text going in (made when asked, kept until it changes); null when none is.
    QString text() const;
    // The characters of `range` of text() (clamped to it), and its length, read without all of it.
    QString characters(zalt::TextRange range) const;
    qsizetype length() const;
    // Puts the rest of the text in at once, then what was typed meanwhile.
    void completeLoading();
    bool hasInputWaiting() const { return !m_inputWhileLoading.isEmpty(); }
    // Applies what was typed meanwhile as far as it acts only where it was typed
    // (InputQueue::replayWhereTyped()), without waiting for the rest of the text: within the part
    // that is in, in the editor (reported as the editor's changes are); at its end (the end of all
    // of the text), after the rest (reported with arrivingTextChanged()). Each entry is reported as
    // it goes in. What may act beyond waits for all of the text. Done at every part, so that what
    // is typed shows and reaches the engine at once. True when nothing waits any more.
    bool takeInInput();
    bool isTakingIn() const { return m_takingIn; }
    // True while a part after the first goes in: a change that is no edit of its own.
    bool isAppendingPart() const { return m_appendingPart; }

    // Makes `range` the selection once the text is in; nothing when no text is going in.
    void setSelectionAfterLoading(zalt::TextRange range);

    // While a text goes in, keeps what is shown of it for the lines still to come; nothing
    // otherwise. The rows take it as usual.
    void keepShown(const QList<CalculatorView::ParagraphResult> &paragraphs);
    void keepResults(const QList<RowResult> &results);
    void keepResult(const QString &result, int paragraph);
    void keepPieces(const ParagraphRows::Pieces &pieces);
    // The results given for all of the text going in (one per line), none before any.
    const std::optional<QList<RowResult>> &resultsWhileLoading() const { return m_resultsWhileLoading; }

    // What the delegate hears of a change of the editor's text (see
    // CalculatorViewDelegate::calculatorViewTextChanged()).
    struct ReportedChange {
        zalt::TextRange editedRange;
        qsizetype replacedLength = 0;
        std::optional<zalt::LineChange> lines;
    };
    // Notes a change of the editor's text, and gives what to report of it: the change itself, or
    // while a text goes in, a change of all of the text arriving (which no rows follow line by
    // line); none for a part after the first. A change from elsewhere while a text goes in makes
    // the rest go in at once, on the next turn, and all of it reported then.
    std::optional<ReportedChange> noteTextChanged(const ReportedChange &change);

signals:
    // Results kept meanwhile reached rows that just arrived.
    void resultsShown();
    // All of the text is in, with its results and colours; the input typed meanwhile is applied
    // right after. `editedMeanwhile`: the text was changed from elsewhere while it went in, and
    // what was shown meanwhile is gone; report the text whole, it replaced `reportedLength` units.
    void loadingFinished(bool editedMeanwhile, qsizetype reportedLength);
    // Input taken in at the end of the text arriving changed it: `editedRange` of it replaced
    // `replacedLength` units. What is shown meanwhile for the lines still to come moved with them.
    void arrivingTextChanged(zalt::TextRange editedRange, qsizetype replacedLength);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replaceText(const QString &text);
    // Where the part of `text` that starts at `from` ends (see the source).
    static qsizetype partEnd(QStringView text, qsizetype from);
    void loadNextPart();
    void finishLoading();
    void stopLoading();
    // What was typed at the end of all of the text: removes its last character when
    // `deletesLastCharacter`, then adds `appended`. False, and nothing done, when that character
    // is in the editor.
    bool editAtEnd(bool deletesLastCharacter, const QString &appended);
    // The results and pieces kept for the text arriving follow the change of its lines.
    // `wholeLines`: it put whole lines in place of whole lines (see CalculatorTextStorage).
    void followArrivingText(const zalt::LineChange &lines, bool wholeLines);
    // The line ends of all of the text.
    qsizetype lineEnds() const;

    CalcTextView *m_textView;
    ParagraphRows &m_rows;
    QPointer<QWidget> m_shortcutOwner;
    // A long text on its way into the editor: all of it as given (null otherwise), how much of
    // the editor's text is in, the stretch of it still to come and its line ends, what was typed
    // after it, the selection to make once all is in, and the results and typed pieces given
    // meanwhile.
    QString m_text;
    qsizetype m_loadedLength = 0;
    qsizetype m_restStart = 0;
    qsizetype m_restEnd = 0;
    mutable std::optional<qsizetype> m_restLineEnds;
    QString m_appended;
    // All of the text arriving, while made; null once it changed.
    mutable QString m_arriving;
    std::optional<zalt::TextRange> m_selectionAfterLoading;
    std::optional<QList<RowResult>> m_resultsWhileLoading;
    ParagraphRows::Pieces m_piecesWhileLoading;
    bool m_appendingPart = false;
    bool m_puttingInFirstPart = false;
    // Whether something but the parts going in changed the text meanwhile.
    bool m_editedWhileLoading = false;
    // While input is taken in (takeInInput()).
    bool m_takingIn = false;
    InputQueue m_inputWhileLoading;
};

} // namespace zaltview
