// All of the calculator's text, whether or not a long text is still arriving: characters, lines,
// positions, and the results and typed pieces of every line.
#pragma once

#include "Calculator/ArrivingText.h"
#include "Calculator/ParagraphRows.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/ParagraphResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zaltview {

class TextView;

// The one answer to "what is the text, which line, which result" in the calculator view. Most of
// the time all of the text is the editor's, and each line is a row (ParagraphRows). While a long
// text arrives (see TextLoader), the editor holds only its start and perhaps its end, and the rest
// still to come belongs at one place, the gap (see ArrivingText): this class owns that text arriving
// and answers for all of it, so that nothing else asks which of the two holds.
//
// Every line's result and typed pieces live in one place: in its row when the editor holds it, and
// for the lines still to come in the rest's store, given to their rows as they come in. The store
// needs no following of edits: an edit reaches the editor's rows only (one that would reach the rest
// brings it in first, or drops it).
//
// Positions are UTF-16 offsets and lines are numbered from 0 as in ArrivingText: "text positions" of
// all of the text, "editor positions" of the editor's. Main thread only.
class WholeText final {
public:
    // Whether the results of lines [first, last] are those of the text as it is now, for the lines
    // below an edit since results last came in (the view's delegate knows).
    using LaterResultsIn = std::function<bool(int first, int last)>;

    // `textView` and `rows` must outlive this.
    WholeText(TextView *textView, ParagraphRows &rows, LaterResultsIn laterResultsIn);
    WholeText(const WholeText &) = delete;
    WholeText &operator=(const WholeText &) = delete;

    // ---- The text arriving (started, fed and ended by TextLoader) -------------------------------------
    bool isArriving() const { return m_arriving.isActive(); }
    // The text arriving (see ArrivingText); only while one is.
    const ArrivingText &arriving() const { return m_arriving; }
    // Starts a text arriving (see ArrivingText::start()); `whole`, when given, is all of it as it will
    // read before any edit.
    void startArriving(const QString &source, zalt::TextRange rest, qsizetype gap, const QString &whole = {});
    // No text arrives any more; its store goes.
    void stopArriving();
    // The rest is gone (see ArrivingText::dropRest()); so are the results of its lines.
    void dropRest();
    // While a long paste is reported: `range` of all of the text reads as `text` itself, not a copy.
    void lendPaste(zalt::TextRange range, const QString &text);
    void endPaste();

    // A part of the rest goes in at the gap: what is noted before, and handed over after, to give the
    // rows that come in their lines' results and pieces.
    class PartIn;
    PartIn beforePart() const;
    // The editor took the next part (from the rest's start) or the last part (from its end) of
    // `length` units. True when the rows that came in took results kept for their lines.
    enum class From { Start, End };
    bool tookPart(From from, qsizetype length, const PartIn &before);

    // ---- Characters -------------------------------------------------------------------------------------
    // All of the text (while a text arrives, made when asked and kept until it changes).
    QString text() const;
    // The characters of `range` (clamped to the text), read without all of it.
    QString text(zalt::TextRange range) const;
    qsizetype length() const;

    // ---- Lines ------------------------------------------------------------------------------------------
    // The lines of the text (an empty last line after a final line break is none).
    int lineCount() const;
    // The line that holds `position`: 0 at the start, the last line at or past the end, -1 past the
    // start of an empty text.
    int lineAt(qsizetype position) const;
    // The characters of lines [first, last], without the last one's line break.
    zalt::TextRange lineRange(int first, int last) const;
    // The lines of the editor's rows `rows`, as the lines on screen (see ArrivingText::linesOfRows()).
    zalt::LineSpan linesOfRows(zalt::LineSpan rows) const;

    // ---- Positions --------------------------------------------------------------------------------------
    // The text position an editor position stands for, and the editor position of a text position
    // (none for one in the rest still to come).
    qsizetype textPosition(qsizetype editorPosition) const;
    std::optional<qsizetype> editorPosition(qsizetype textPosition) const;
    // The editor's range that stands for `range` of the text (a place in the rest still to come: the
    // nearest after it).
    zalt::TextRange editorRange(zalt::TextRange range) const;
    // The editor's selection, as a range of the text.
    zalt::TextRange selectedRange() const;

    // ---- Results and typed pieces -----------------------------------------------------------------------
    // Each line given takes its result and typed pieces; lines beyond the text are ignored.
    void show(const QList<ParagraphResult> &paragraphs);
    // Lines from 0 take `results` in order; lines beyond the list keep theirs. With strings, a line
    // in the editor keeps its short form while its text stays.
    void setResults(const QList<RowResult> &results);
    void setResults(const QStringList &results);
    void setResult(const QString &result, int line);
    // Lines from 0 take `pieces` in order (the colours of a text arriving wait for all of it).
    void setPieces(const ParagraphRows::Pieces &pieces);
    // The results of all lines (one per line), and of one line (logged outside the text while none
    // arrives); empty where none was given.
    QList<RowResult> resultsOfLines() const;
    QString resultOfLine(int line) const;
    // The result of the line that holds `position`.
    QString resultAt(qsizetype position) const;
    // Lines [first, end) of [first, last] whose results shown are those of the text as it is now:
    // those above every edit since results last came in, and those the delegate has.
    int resultsInUntil(int first, int last) const;
    bool resultsIn(int first, int last) const { return resultsInUntil(first, last) > last; }

    // ---- Changes ----------------------------------------------------------------------------------------
    // A change of the text: `editedRange` took the place of `replacedLength` units; `lines` is how
    // the lines followed it (none: see CalculatorViewDelegate::calculatorViewTextChanged()).
    struct Change {
        zalt::TextRange editedRange;
        qsizetype replacedLength = 0;
        std::optional<zalt::LineChange> lines;
    };
    // The editor's text changed by `change` (a reader's edit, not a part going in): the same change
    // of all of the text. While a text arrives, one at or after the gap is as far on as the rest is
    // long; one from before the gap to after it leaves the rest after what it put in. Its lines are
    // none once the editor's paragraphs are no longer the text's lines (ArrivingText::keepsLines()).
    Change editorChanged(const Change &change);

private:
    // The result and pieces of a line still to come.
    struct RestLine {
        RowResult result;
        std::optional<zalt::AttributedText> pieces;
    };
    // Where the lines' results live while a text arrives, worked out once for many lines: the stored
    // lines are [firstStored, firstStored + storedCount()), those of the rest and, while the editor's
    // empty last row stands for the text's last line, that line too; the others are on rows.
    struct Places {
        int firstStored = 0;
        int restLineEnds = 0;
        int rowsWithResults = 0;
        int lines = 0;
        // The row that holds `line`'s result; none for a stored line.
        std::optional<int> row(int line) const;
        qsizetype storedCount() const { return lines - rowsWithResults; }
    };
    Places places() const;
    // The store of the lines still to come, made when first needed (an answer for the lines on screen
    // needs none), and the entry of stored line `line` (none outside it).
    QList<RestLine> &restLines();
    RestLine *stored(int line);
    // Row `row` takes `line`'s result and pieces.
    void giveRow(int row, const RestLine &line);

    TextView *m_textView;
    ParagraphRows &m_rows;
    LaterResultsIn m_laterResultsIn;
    ArrivingText m_arriving;
    // All of the text arriving, while made; null once it changed.
    mutable QString m_whole;
    std::optional<QList<RestLine>> m_restLines;
    struct Paste {
        zalt::TextRange range;
        QString text;
    };
    std::optional<Paste> m_paste;
};

// What beforePart() notes: the lines still to come, and the row the gap stands in with its line's
// result and pieces (a part going in there may move them to another row, or into the rest).
class WholeText::PartIn final {
    friend class WholeText;
    bool m_kept = false;
    Places m_places;
    std::optional<int> m_gapLine;
    RestLine m_gapRow;
};

} // namespace zaltview
