// The calculator's rows, one per paragraph: typed pieces, colours and results, kept in step with edits.
#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/ParagraphResult.h"
#include "ZaltView/ResultViewController.h"

#include <QList>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace zaltview {

class TextView;
class TextFormatter;

// The rows of the calculator, one per paragraph of the editor's text: each paragraph's typed pieces
// (the engine's typed text of its line; none while it waits for them after an edit), whether they
// are coloured on it, and its row in the results column. Owns the pieces and the coloured flags, and
// is the only one that gives the results column (not owned) its rows and results. A change of the
// text moves the rows after it with their paragraphs and empties the rows it reached; typed pieces
// colour only the paragraphs on screen, the others as they come into view.
//
// Rows are numbered like the document's blocks; an empty last block after a final line break has
// pieces and a coloured flag but no result row. Positions are UTF-16 offsets of the editor's text.
// Main thread only.
class ParagraphRows final {
public:
    using Pieces = QList<std::optional<zalt::AttributedText>>;

    // All three must outlive the rows.
    ParagraphRows(TextView *textView, ResultViewController *resultViewController,
                  const TextFormatter *textFormatter);
    ParagraphRows(const ParagraphRows &) = delete;
    ParagraphRows &operator=(const ParagraphRows &) = delete;

    // The rows follow the last change of the characters (TextStorage::lastLineChange()):
    // the rows of the lines it left alone keep their pieces and results, and so does the first one
    // changed within (its result stays until a new one comes); the others start without. All that
    // it reached wait for their pieces.
    void textChanged();
    // Base-formats `editedRange` of the text (a change of its characters or of its look); the
    // paragraphs it reached are coloured again.
    void restyle(zalt::TextRange editedRange);

    // Lines followed through the edits (a copy waits for their results): paragraphs [first, last]
    // and their text (without the last one's line break) when they were taken, and the first
    // paragraph an edit has reached since (none: INT_MAX). An edit changes no paragraph above the
    // one it reached, nor where it stands.
    struct WatchedLines {
        int first = 0;
        int last = 0;
        QString text;
        int firstReached = std::numeric_limits<int>::max();
    };
    // Follows paragraphs [first, last], whose text is `text`, through the edits for as long as the
    // caller holds them.
    std::shared_ptr<const WatchedLines> watchLines(int first, int last, const QString &text);
    // The first paragraph an edit has reached since resultsCameIn() (INT_MAX: none): the results
    // of the paragraphs above it are those of the text as it is now.
    int firstReachedSinceResultsIn() const { return m_sinceResultsIn->firstReached; }
    // The results shown are those of the text as it is now: edits count anew from here.
    void resultsCameIn();

    // Makes room for `count` rows in all, for a long text on its way in: the rows then grow with its
    // parts without being moved.
    void reserve(int count);
    // The document's blocks as of the last change.
    int blockCount() const { return m_blockCount; }
    // The paragraphs of the text (an empty last line after a final line break is none).
    int paragraphCount() const;
    // The paragraph that holds `position`: 0 at the start, the last one at or past the end of the
    // text, -1 past the start of an empty text.
    int paragraphIndexAt(qsizetype position) const;
    // The characters of paragraphs [first, last], without the last one's line break.
    zalt::TextRange blockRange(int first, int last) const;

    // ---- Results and typed pieces ------------------------------------------------------------------
    // Each paragraph given takes its typed pieces and result; paragraphs beyond the text are ignored.
    void show(const QList<ParagraphResult> &paragraphs);
    // Rows from `first` on take `results` in order, as far as there are rows.
    void setResults(int first, const QList<RowResult> &results);
    // Rows from 0 take `results` in order; a row keeps its short form while its text stays.
    void setResults(const QStringList &results);
    void setResult(const QString &result, int paragraph);
    void setResult(const RowResult &result, int paragraph);
    // One result per row in order, with its short form; empty for a row without a result.
    const QList<RowResult> &results() const;
    // The result of the paragraph that holds `position`; empty when there is none.
    QString resultAt(qsizetype position) const;
    // The result of row `paragraph`; empty (and logged) outside the rows.
    std::optional<QString> result(int paragraph) const;
    // Rows from `first` on take `pieces` in order, as far as there are rows.
    void setPieces(int first, const Pieces &pieces);
    // The typed pieces of every row, none for a row waiting for them.
    const Pieces &pieces() const { return m_pieces; }
    // The typed pieces of `attributedText` (the whole text's) cut into paragraphs after every line
    // break; empty when they do not spell `length` UTF-16 units.
    static std::optional<Pieces> piecesByParagraph(const zalt::AttributedText &attributedText,
                                                   qsizetype length);

    // ---- Colouring ---------------------------------------------------------------------------------
    // Colours the paragraphs in [first, last] from their typed pieces where not done yet.
    void colorParagraphs(int first, int last);
    // Colours the paragraphs on screen.
    void colorVisibleParagraphs();
    // Colours every paragraph again (those on screen now, the others as they come into view).
    void recolor();
    // While held, nothing is coloured (a text still going in gets its colours once it is all there).
    void setColoringHeld(bool held) { m_coloringHeld = held; }
    // True while colouring: the changes of look it makes are no edits.
    bool syntaxHighlightEditingMode() const { return m_syntaxHighlightEditingMode; }

private:
    TextView *m_textView;
    ResultViewController *m_resultViewController;
    const TextFormatter *m_textFormatter;
    // Per block: its typed pieces, none while it waits for them after an edit, and whether they are
    // coloured.
    Pieces m_pieces;
    std::vector<bool> m_coloredBlocks;
    int m_blockCount = 1;
    std::vector<std::weak_ptr<WatchedLines>> m_watchedLines;
    std::shared_ptr<WatchedLines> m_sinceResultsIn;
    bool m_coloringHeld = false;
    bool m_syntaxHighlightEditingMode = false;
};

} // namespace zaltview
