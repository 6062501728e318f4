// A long text going into the editor: all of its characters, and how its lines stand to the editor's rows.
#include "Calculator/ArrivingText.h"

#include "ZaltView/TextStorage.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace zaltview {

namespace {

// A part is as many whole lines as fit in `partUnits` units, but no more than `partLines` of them (a
// line costs the editor more than its characters do: a million short lines take as long as tens of
// millions of characters in long ones); a line longer than a part goes in a part at a time.
constexpr qsizetype partUnits = 64 * 1024;
constexpr qsizetype partLines = 2048;

} // namespace

ArrivingText::ArrivingText(const QTextDocument *document, const TextStorage *storage)
    : m_document(document), m_storage(storage)
{
}

void ArrivingText::start(const QString &source, zalt::TextRange rest, qsizetype gap)
{
    m_text = source;
    m_restStart = rest.location;
    m_restEnd = rest.end();
    m_gap = gap;
    m_restLineEnds.reset();
}

void ArrivingText::clear()
{
    m_text = QString();
    m_restStart = m_restEnd = m_gap = 0;
    m_restLineEnds.reset();
}

QStringView ArrivingText::rest() const
{
    return QStringView(m_text).sliced(m_restStart, m_restEnd - m_restStart);
}

qsizetype ArrivingText::restLineEnds() const
{
    if (!m_restLineEnds)
        m_restLineEnds = rest().count(u'\n');
    return *m_restLineEnds;
}

qsizetype ArrivingText::editorLength() const
{
    return m_storage->length();
}

qsizetype ArrivingText::partLength(QStringView text)
{
    const qsizetype limit = std::min(text.size(), partUnits);
    qsizetype lastBreak = -1;
    qsizetype lines = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0 && at < limit; at = text.indexOf(u'\n', at + 1)) {
        lastBreak = at;
        if (++lines == partLines)
            break;
    }
    if (lines < partLines && limit == text.size())
        return limit;
    if (lastBreak >= 0)
        return lastBreak + 1;
    // A line longer than a part: cut, but not between the two halves of a surrogate pair.
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

zalt::TextRange ArrivingText::linesToCome(QStringView inserted)
{
    qsizetype first = partLength(inserted);
    // A first line longer than a part goes in whole.
    if (first < inserted.size() && inserted.at(first - 1) != u'\n') {
        const qsizetype lineEnd = inserted.indexOf(u'\n', first);
        first = lineEnd < 0 ? inserted.size() : lineEnd + 1;
    }
    const qsizetype lastLine = inserted.lastIndexOf(u'\n') + 1;
    return lastLine > first ? zalt::TextRange{first, lastLine - first} : zalt::TextRange{};
}

QStringView ArrivingText::nextPart() const
{
    const QStringView rest = this->rest();
    qsizetype length = partLength(rest);
    // With text after the gap, a part that ended within a line would join it to the line after the
    // gap: a line longer than a part then goes in whole.
    if (m_gap < editorLength() && length < rest.size() && rest.at(length - 1) != u'\n') {
        const qsizetype lineEnd = rest.indexOf(u'\n', length);
        length = lineEnd < 0 ? rest.size() : lineEnd + 1;
    }
    return rest.first(length);
}

bool ArrivingText::restStartsLine() const
{
    return m_gap == 0 || restLineEnds() == 0 || m_storage->characters({m_gap - 1, 1}) == u"\n";
}

QStringView ArrivingText::lastPart() const
{
    // From where a line starts, so that what is after the gap keeps its lines: the first line start
    // within a part's length of the end, no more than a part's lines back; the whole last line when
    // it is longer; anywhere while the rest holds no line end (it is then within one line).
    const QStringView rest = this->rest();
    if (rest.isEmpty())
        return rest;
    const qsizetype limit = std::max<qsizetype>(rest.size() - partUnits, 0);
    qsizetype start = -1;
    qsizetype lines = 0;
    // A line end that ends the rest starts no line within it.
    for (qsizetype from = rest.size() - 2; from >= 0;) {
        const qsizetype at = rest.lastIndexOf(u'\n', from);
        if (at < 0 || (at + 1 < limit && start >= 0))
            break;
        start = at + 1;
        if (++lines == partLines || start < limit)
            break;
        from = at - 1;
    }
    if (start >= 0)
        return rest.sliced(start);
    if (restLineEnds() > 0)
        return rest;
    const qsizetype cut = rest.at(limit).isLowSurrogate() ? limit + 1 : limit;
    return rest.sliced(std::min(cut, rest.size()));
}

void ArrivingText::tookNextPart(qsizetype length)
{
    const QStringView part = rest().first(length);
    if (m_restLineEnds)
        *m_restLineEnds -= part.count(u'\n');
    m_restStart += part.size();
    m_gap += part.size();
}

void ArrivingText::tookLastPart(qsizetype length)
{
    const QStringView part = rest().last(length);
    if (m_restLineEnds)
        *m_restLineEnds -= part.count(u'\n');
    m_restEnd -= part.size();
}

void ArrivingText::dropRest()
{
    m_restStart = m_restEnd;
    m_restLineEnds = 0;
}

void ArrivingText::editorChanged(qsizetype at, qsizetype removed, qsizetype added)
{
    if (at >= m_gap)
        return;
    m_gap = at + removed <= m_gap ? m_gap + added - removed : at + added;
}

bool ArrivingText::keepsLines() const
{
    if (restLineEnds() == 0)
        return true;
    const bool restEndsLine = m_gap == editorLength() || m_text.at(m_restEnd - 1) == u'\n';
    return restStartsLine() && restEndsLine;
}

qsizetype ArrivingText::length() const
{
    return editorLength() + (m_restEnd - m_restStart);
}

QString ArrivingText::characters(zalt::TextRange range) const
{
    const qsizetype length = this->length();
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);
    QString characters(to - from, Qt::Uninitialized);
    QChar *out = characters.data();
    // The editor's text before the gap, the rest, the editor's text after the gap.
    const qsizetype restEnd = m_gap + (m_restEnd - m_restStart);
    if (from < m_gap)
        out += m_storage->copyCharacters({from, std::min(to, m_gap) - from}, out);
    if (from < restEnd && to > m_gap) {
        const qsizetype first = std::max(from, m_gap) - m_gap;
        const QStringView rest = this->rest();
        out = std::copy(rest.begin() + first, rest.begin() + (std::min(to, restEnd) - m_gap), out);
    }
    if (to > restEnd) {
        const qsizetype first = std::max(from, restEnd) - restEnd + m_gap;
        m_storage->copyCharacters({first, to - std::max(from, restEnd)}, out);
    }
    return characters;
}

qsizetype ArrivingText::textPosition(qsizetype editorPosition) const
{
    return editorPosition < m_gap ? editorPosition : editorPosition + (m_restEnd - m_restStart);
}

std::optional<qsizetype> ArrivingText::editorPosition(qsizetype textPosition) const
{
    if (textPosition < m_gap)
        return textPosition;
    const qsizetype restLength = m_restEnd - m_restStart;
    if (textPosition < m_gap + restLength)
        return std::nullopt;
    return textPosition - restLength;
}

int ArrivingText::firstRowAfterGap() const
{
    const QTextBlock block = m_document->findBlock(int(m_gap));
    const int row = block.isValid() ? block.blockNumber() : m_document->blockCount() - 1;
    return block.isValid() && block.position() == m_gap ? row : row + 1;
}

int ArrivingText::lineOfRow(int row) const
{
    return row < firstRowAfterGap() ? row : row + int(restLineEnds());
}

std::optional<int> ArrivingText::rowOfLine(int line) const
{
    const int after = firstRowAfterGap();
    if (line < after)
        return line;
    if (line < after + restLineEnds())
        return std::nullopt;
    return line - int(restLineEnds());
}

zalt::LineSpan ArrivingText::linesOfRows(int first, int last) const
{
    const int after = firstRowAfterGap();
    if (first < after && last >= after) {
        if (after - first >= last - after + 1)
            last = after - 1;
        else
            first = after;
    }
    return {lineOfRow(first), lineOfRow(last) + 1};
}

int ArrivingText::lineCount() const
{
    const qsizetype length = this->length();
    if (length == 0)
        return 0;
    const int lineEnds = m_document->blockCount() - 1 + int(restLineEnds());
    return characters({length - 1, 1}) == u"\n" ? lineEnds : lineEnds + 1;
}

int ArrivingText::lineAt(qsizetype position) const
{
    if (position <= 0)
        return 0;
    const qsizetype length = this->length();
    if (length == 0)
        return -1;
    position = std::min(position, length);
    int line = 0;
    if (const std::optional<qsizetype> editor = editorPosition(position)) {
        const QTextBlock block = m_document->findBlock(int(*editor));
        line = lineOfRow(block.isValid() ? block.blockNumber() : m_document->blockCount() - 1);
    } else {
        // Within the rest: the line it starts on, and the line ends of the rest before the position.
        const int restStartLine = m_document->findBlock(int(m_gap)).blockNumber();
        line = restStartLine + int(rest().first(position - m_gap).count(u'\n'));
    }
    return std::min(line, lineCount() - 1);
}

qsizetype ArrivingText::lineStart(int line) const
{
    if (line <= 0)
        return 0;
    const QTextBlock gapBlock = m_document->findBlock(int(m_gap));
    const int restStartLine = gapBlock.isValid() ? gapBlock.blockNumber() : m_document->blockCount() - 1;
    const qsizetype lineEnds = restLineEnds();
    if (line <= restStartLine)
        return m_document->findBlockByNumber(line).position();
    if (line <= restStartLine + lineEnds) {
        // After the line's'th line end of the rest.
        const QStringView rest = this->rest();
        qsizetype at = -1;
        for (int n = restStartLine; n < line; ++n)
            at = rest.indexOf(u'\n', at + 1);
        return m_gap + at + 1;
    }
    const QTextBlock block = m_document->findBlockByNumber(line - int(lineEnds));
    return block.isValid() ? textPosition(block.position()) : length();
}

zalt::TextRange ArrivingText::lineRange(int first, int last) const
{
    if (last < first)
        return {};
    const qsizetype start = lineStart(first);
    const qsizetype next = std::max(lineStart(last + 1), start);
    // Without the line break that ends the last line.
    const qsizetype end = next > start && characters({next - 1, 1}) == u"\n" ? next - 1 : next;
    return {start, end - start};
}

} // namespace zaltview
