// A long text going into the editor: all of its characters, and how its lines stand to the editor's rows.
#pragma once

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

class QTextDocument;

namespace zaltview {

class TextStorage;

// A long text on its way into the calculator's editor, and how the editor's text stands for it. The
// editor holds the text's start and, once the reader went there, its end; the rest, still to come,
// belongs at one place of the editor's text, the gap. All of the text is the editor's text before
// the gap, then the rest, then the editor's text from the gap on. A position at the gap is after
// the rest.
//
// The rest is cut from the text where lines start (but within a line longer than a part), so the
// editor's paragraphs are the text's lines but for those of the rest: a row (a paragraph of the
// editor) before the gap is the line of the same number, one after it the line as many further down
// as the rest holds line ends. keepsLines() says whether that holds.
//
// Positions are UTF-16 offsets: "text positions" of all of the text, "editor positions" of the
// editor's. Lines and rows are numbered from 0; an empty last line after a final line break is
// neither. The editor's document and storage must outlive this. Main thread only.
class ArrivingText final {
public:
    ArrivingText(const QTextDocument *document, const TextStorage *storage);

    // Starts with `rest` of `source` still to come, at editor position `gap`: a text going in has the
    // rest of itself to come after its first part, a long paste the middle of the pasted text. The rest
    // must start where a line starts and end where one ends, or hold no line end (see keepsLines()).
    void start(const QString &source, zalt::TextRange rest, qsizetype gap);
    // How much of `text` goes into the editor in one part from its start.
    static qsizetype partLength(QStringView text);
    // The lines of `inserted`, a text put in at one place of the editor, that may go in later, a part
    // at a time, the rest of it going in now: from after its first part (which ends where a line
    // ends) to where its last line starts. Empty when no lines are left between them.
    static zalt::TextRange linesToCome(QStringView inserted);
    void clear();
    bool isActive() const { return !m_text.isNull(); }

    // The text the rest comes from, as it was given.
    const QString &given() const { return m_text; }
    // The editor position of the gap.
    qsizetype gap() const { return m_gap; }
    // What is still to come.
    QStringView rest() const;
    qsizetype restLineEnds() const;
    // Whether the rest starts where a line starts (or holds no line end).
    bool restStartsLine() const;
    // The next part to put in at the gap from the rest's start, and the last part, put in at the
    // gap from the rest's end (see the source for where they are cut): each ends where a line ends
    // once the editor holds text after the gap. Empty when none is left. The last part follows the
    // text's lines only after a rest that starts a line.
    QStringView nextPart() const;
    QStringView lastPart() const;
    // The editor took the next part, of `length` units (the gap moves on after it), or the last
    // part: what they were before the editor changed.
    void tookNextPart(qsizetype length);
    void tookLastPart(qsizetype length);
    // The rest is gone: all of the text is the editor's.
    void dropRest();
    // The editor's text changed: `removed` units at editor position `at` gave way to `added`. The gap
    // moves with the text before it; a change from before the gap to after it leaves the rest
    // after what it put in.
    void editorChanged(qsizetype at, qsizetype removed, qsizetype added);
    // Whether the editor's paragraphs are still the text's lines but for those of the rest (above).
    bool keepsLines() const;
    // The first row after the gap: the row the gap starts, or the one after the row it is in.
    int firstRowAfterGap() const;

    // All of the text.
    qsizetype length() const;
    QString characters(zalt::TextRange range) const;
    qsizetype textPosition(qsizetype editorPosition) const;
    // None inside the rest.
    std::optional<qsizetype> editorPosition(qsizetype textPosition) const;
    // The line of row `row`, and the row of line `line` (none for a line of the rest).
    int lineOfRow(int row) const;
    std::optional<int> rowOfLine(int line) const;
    // The lines of rows [first, last], as the lines on screen: where the gap lies among them, those
    // of the side with more of the rows (the lines either side are far apart).
    zalt::LineSpan linesOfRows(int first, int last) const;
    // The line that holds text position `position`: 0 at the start, the last line at or past the
    // end, -1 past the start of an empty text.
    int lineAt(qsizetype position) const;
    // The characters of lines [first, last], without the last one's line break.
    zalt::TextRange lineRange(int first, int last) const;
    int lineCount() const;

private:
    qsizetype editorLength() const;
    // The text position where line `line` starts (the text's length past the last).
    qsizetype lineStart(int line) const;

    const QTextDocument *m_document;
    const TextStorage *m_storage;
    // The text the rest comes from (null when none arrives); the rest is [m_restStart, m_restEnd) of it.
    QString m_text;
    qsizetype m_restStart = 0;
    qsizetype m_restEnd = 0;
    qsizetype m_gap = 0;
    // The rest's line ends, counted when first asked for and kept in step.
    mutable std::optional<qsizetype> m_restLineEnds;
};

} // namespace zaltview
