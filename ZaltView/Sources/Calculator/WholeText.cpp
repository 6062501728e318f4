// All of the calculator's text, whether or not a long text is still arriving: characters, lines,
// positions, and the results and typed pieces of every line.
#include "Calculator/WholeText.h"

#include "ZaltView/TextStorage.h"
#include "ZaltView/TextView.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace zaltview {

WholeText::WholeText(TextView *textView, ParagraphRows &rows, LaterResultsIn laterResultsIn)
    : m_textView(textView), m_rows(rows), m_laterResultsIn(std::move(laterResultsIn)),
      m_arriving(textView->document(), textView->textStorage())
{
}

// ---- The text arriving ------------------------------------------------------------------------------

void WholeText::startArriving(const QString &source, zalt::TextRange rest, qsizetype gap,
                              const QString &whole)
{
    m_arriving.start(source, rest, gap);
    m_whole = whole;
    m_restLines.reset();
}

void WholeText::stopArriving()
{
    m_arriving.clear();
    m_whole = QString();
    m_restLines.reset();
}

void WholeText::dropRest()
{
    m_arriving.dropRest();
    m_whole = QString();
    m_restLines.reset();
}

void WholeText::lendPaste(zalt::TextRange range, const QString &text)
{
    m_paste = Paste{range, text};
}

void WholeText::endPaste()
{
    m_paste.reset();
}

WholeText::Places WholeText::places() const
{
    return {m_arriving.firstRowAfterGap(), int(m_arriving.restLineEnds()), m_rows.paragraphCount(),
            lineCount()};
}

std::optional<int> WholeText::Places::row(int line) const
{
    if (line < firstStored)
        return line;
    if (line < firstStored + restLineEnds)
        return std::nullopt;
    // The editor's empty last row has no result: the text's last line it stands for is stored.
    const int row = line - restLineEnds;
    return row < rowsWithResults || line >= lines ? std::optional<int>(row) : std::nullopt;
}

QList<WholeText::RestLine> &WholeText::restLines()
{
    if (!m_restLines)
        m_restLines.emplace(places().storedCount());
    return *m_restLines;
}

WholeText::RestLine *WholeText::stored(int line)
{
    const qsizetype n = line - m_arriving.firstRowAfterGap();
    return n >= 0 && n < restLines().size() ? &(*m_restLines)[n] : nullptr;
}

void WholeText::giveRow(int row, const RestLine &line)
{
    m_rows.setResult(line.result, row);
    m_rows.setPieces(row, {line.pieces});
}

WholeText::PartIn WholeText::beforePart() const
{
    PartIn before;
    if (!m_restLines)
        return before;
    before.m_kept = true;
    before.m_places = places();
    const int gapRow = m_textView->document()->findBlock(int(m_arriving.gap())).blockNumber();
    if (gapRow < before.m_places.rowsWithResults) {
        before.m_gapLine = m_arriving.lineOfRow(gapRow);
        before.m_gapRow = {m_rows.results().value(gapRow), m_rows.pieces().value(gapRow)};
    }
    return before;
}

bool WholeText::tookPart(From from, qsizetype length, const PartIn &before)
{
    if (from == From::Start)
        m_arriving.tookNextPart(length);
    else
        m_arriving.tookLastPart(length);
    if (!before.m_kept)
        return false;
    // The stored lines were [first, first + count) and are [firstNow, firstNow + countNow): those that
    // left at either end came in as rows with results, and take what was kept for them.
    QList<RestLine> &rest = *m_restLines;
    const Places now = places();
    const qsizetype first = before.m_places.firstStored;
    const qsizetype count = rest.size();
    const qsizetype firstNow = now.firstStored;
    const qsizetype frontIn = std::clamp<qsizetype>(firstNow - first, 0, count);
    const qsizetype backIn =
        std::clamp<qsizetype>(first + count - (firstNow + now.storedCount()), 0, count - frontIn);
    const auto cameIn = [&](qsizetype from, qsizetype to) {
        for (qsizetype n = from; n < to; ++n) {
            if (const std::optional<int> row = now.row(int(first + n)))
                giveRow(*row, rest.at(n));
        }
    };
    cameIn(0, frontIn);
    cameIn(count - backIn, count);
    rest.remove(count - backIn, backIn);
    rest.remove(0, frontIn);
    rest.resize(now.storedCount());
    // The gap's line keeps what it had on its row, wherever that moved.
    if (before.m_gapLine) {
        if (const std::optional<int> row = now.row(*before.m_gapLine))
            giveRow(*row, before.m_gapRow);
    }
    return true;
}

// ---- Characters -------------------------------------------------------------------------------------

QString WholeText::text() const
{
    if (!isArriving())
        return m_textView->string();
    if (m_whole.isNull())
        m_whole = m_arriving.characters({0, m_arriving.length()});
    return m_whole;
}

QString WholeText::text(zalt::TextRange range) const
{
    if (m_paste && m_paste->range == range)
        return m_paste->text;
    return isArriving() ? m_arriving.characters(range) : m_textView->textStorage()->characters(range);
}

qsizetype WholeText::length() const
{
    return isArriving() ? m_arriving.length() : m_textView->textStorage()->length();
}

// ---- Lines ------------------------------------------------------------------------------------------

int WholeText::lineCount() const
{
    return isArriving() ? m_arriving.lineCount() : m_rows.paragraphCount();
}

int WholeText::lineAt(qsizetype position) const
{
    return isArriving() ? m_arriving.lineAt(position) : m_rows.paragraphIndexAt(position);
}

zalt::TextRange WholeText::lineRange(int first, int last) const
{
    return isArriving() ? m_arriving.lineRange(first, last) : m_rows.blockRange(first, last);
}

zalt::LineSpan WholeText::linesOfRows(zalt::LineSpan rows) const
{
    if (isArriving() && !rows.isEmpty())
        return m_arriving.linesOfRows(int(rows.first), int(rows.end) - 1);
    return rows;
}

// ---- Positions --------------------------------------------------------------------------------------

qsizetype WholeText::textPosition(qsizetype editorPosition) const
{
    return isArriving() ? m_arriving.textPosition(editorPosition) : editorPosition;
}

std::optional<qsizetype> WholeText::editorPosition(qsizetype textPosition) const
{
    return isArriving() ? m_arriving.editorPosition(textPosition) : textPosition;
}

zalt::TextRange WholeText::editorRange(zalt::TextRange range) const
{
    if (!isArriving())
        return range;
    // A place in the rest still to come stands nearest after it.
    const qsizetype gap = m_arriving.gap();
    const qsizetype start = editorPosition(range.location).value_or(gap);
    const qsizetype end = editorPosition(range.end()).value_or(gap);
    return {start, std::max(end, start) - start};
}

zalt::TextRange WholeText::selectedRange() const
{
    const zalt::TextRange selected = m_textView->selectedRange();
    const qsizetype start = textPosition(selected.location);
    return {start, textPosition(selected.end()) - start};
}

// ---- Results and typed pieces -----------------------------------------------------------------------

void WholeText::show(const QList<ParagraphResult> &paragraphs)
{
    if (!isArriving()) {
        m_rows.show(paragraphs);
        return;
    }
    // The rows there take theirs now; the lines still to come keep theirs in the store.
    const Places places = this->places();
    QList<ParagraphResult> onRows;
    for (const ParagraphResult &shown : paragraphs) {
        if (shown.paragraph < 0)
            continue;
        if (const std::optional<int> row = places.row(shown.paragraph)) {
            onRows.append(shown);
            onRows.last().paragraph = *row;
        } else if (RestLine *line = stored(shown.paragraph)) {
            *line = {{shown.result, shown.shortResult}, shown.typedText};
        }
    }
    m_rows.show(onRows);
}

void WholeText::setResults(const QList<RowResult> &results)
{
    if (!isArriving()) {
        m_rows.setResults(0, results);
        return;
    }
    const Places places = this->places();
    for (int row = 0; row < places.rowsWithResults; ++row) {
        const int line = row < places.firstStored ? row : row + places.restLineEnds;
        if (line < results.size())
            m_rows.setResult(results.at(line), row);
    }
    QList<RestLine> &rest = restLines();
    for (int n = 0; n < rest.size(); ++n)
        rest[n].result = results.value(places.firstStored + n);
}

void WholeText::setResults(const QStringList &results)
{
    if (!isArriving()) {
        m_rows.setResults(results);
        return;
    }
    QList<RowResult> withoutShortForms;
    withoutShortForms.reserve(results.size());
    for (const QString &result : results)
        withoutShortForms.append({result, QString()});
    setResults(withoutShortForms);
}

void WholeText::setResult(const QString &result, int line)
{
    if (const std::optional<int> row = isArriving() ? places().row(line) : line) {
        m_rows.setResult(result, *row);
        return;
    }
    RestLine *kept = m_restLines ? stored(line) : nullptr;
    if (kept && kept->result.regular != result)
        kept->result = {result, QString()};
}

void WholeText::setPieces(const ParagraphRows::Pieces &pieces)
{
    if (!isArriving()) {
        m_rows.setPieces(0, pieces);
        return;
    }
    // The rows before the gap, then the stored lines, then the rows after the gap (the pieces are
    // per row, an empty last one included).
    const int first = m_arriving.firstRowAfterGap();
    const qsizetype restLineEnds = m_arriving.restLineEnds();
    m_rows.setPieces(0, pieces.first(std::min<qsizetype>(first, pieces.size())));
    QList<RestLine> &rest = restLines();
    for (qsizetype n = 0; n < rest.size(); ++n)
        rest[n].pieces = pieces.value(first + n);
    if (pieces.size() > first + restLineEnds)
        m_rows.setPieces(first, pieces.sliced(first + restLineEnds));
}

QList<RowResult> WholeText::resultsOfLines() const
{
    const QList<RowResult> &rows = m_rows.results();
    if (!isArriving())
        return rows;
    // The rows before the gap, the stored lines, the rows after the gap.
    const Places places = this->places();
    const qsizetype first = std::min<qsizetype>(places.firstStored, rows.size());
    QList<RowResult> lines;
    lines.reserve(places.lines);
    lines.append(rows.first(first));
    if (m_restLines) {
        for (const RestLine &line : *m_restLines)
            lines.append(line.result);
    } else {
        lines.resize(first + places.storedCount());
    }
    lines.append(rows.sliced(first));
    return lines;
}

QString WholeText::resultOfLine(int line) const
{
    if (!isArriving())
        return m_rows.result(line).value_or(QString());
    if (const std::optional<int> row = places().row(line))
        return m_rows.results().value(*row).regular;
    return m_restLines ? m_restLines->value(line - m_arriving.firstRowAfterGap()).result.regular : QString();
}

QString WholeText::resultAt(qsizetype position) const
{
    if (!isArriving())
        return m_rows.resultAt(position);
    return resultOfLine(lineAt(position));
}

int WholeText::resultsInUntil(int first, int last) const
{
    // Above every edit since the results last came in, they are; below, the delegate knows.
    const int known = std::clamp(m_rows.firstReachedSinceResultsIn(), first, last + 1);
    if (known > last || m_laterResultsIn(known, last))
        return last + 1;
    return known;
}

// ---- Changes ----------------------------------------------------------------------------------------

WholeText::Change WholeText::editorChanged(const Change &change)
{
    if (!isArriving())
        return change;
    m_whole = QString();
    const qsizetype at = change.editedRange.location;
    const qsizetype added = change.editedRange.length;
    const qsizetype removed = change.replacedLength;
    const qsizetype gap = m_arriving.gap();
    const qsizetype restLength = m_arriving.rest().size();
    Change reported = change;
    if (at >= gap) {
        // After the gap: as far into all of the text as the rest is long, and as many lines down as
        // it holds line ends.
        reported.editedRange.location += restLength;
        if (reported.lines)
            reported.lines->first += m_arriving.restLineEnds();
    } else if (at + removed > gap) {
        // From before the gap to after it, by a road not readied for that (see
        // TextLoader::prepareEdit()): the rest stays, after what was put in.
        reported = Change{{at, added + restLength}, removed + restLength, std::nullopt};
    }
    m_arriving.editorChanged(at, removed, added);
    if (!m_arriving.keepsLines())
        reported.lines.reset();
    return reported;
}

} // namespace zaltview
