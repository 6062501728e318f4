// A whole answer of the engine given to the view a part at a time.
#include "AnswerInParts.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace zaltbridge {

namespace {

using Line = zalt::ZaltEngine::Answer::Line;

// The index of the first of `lines` at or after line `line` of the text.
qsizetype firstAtOrAfter(const QList<Line> &lines, qsizetype line)
{
    const auto found =
        std::lower_bound(lines.cbegin(), lines.cend(), line,
                         [](const Line &answered, qsizetype at) { return answered.index < at; });
    return found - lines.cbegin();
}

} // namespace

QList<zaltview::ParagraphResult> paragraphsOf(const QList<Line> &lines, qsizetype from, qsizetype to)
{
    QList<zaltview::ParagraphResult> paragraphs;
    paragraphs.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const Line &line = lines.at(i);
        paragraphs.append({int(line.index), line.attributedText,
                           line.formattedResult.regular().value_or(QString()),
                           line.formattedResult.shortForm().value_or(QString())});
    }
    return paragraphs;
}

AnswerInParts::AnswerInParts(const zalt::ZaltEngine::Answer &answer, qsizetype linesPerPart)
    : m_answer(answer), m_linesPerPart(std::max<qsizetype>(linesPerPart, 1))
{
}

AnswerInParts::~AnswerInParts()
{
    // The engine lets its own copy go the same way; whichever goes last frees the lines.
    QThreadPool::globalInstance()->start([answer = std::move(m_answer)]() mutable {
        const zalt::ZaltEngine::Answer released = std::move(answer);
    });
}

AnswerInParts::Part AnswerInParts::linesIn(zalt::LineSpan span) const
{
    const zalt::LineSpan lines{std::clamp<qsizetype>(span.first, 0, m_answer.lineCount),
                               std::clamp<qsizetype>(span.end, 0, m_answer.lineCount)};
    if (lines.isEmpty())
        return {lines, {}};
    const qsizetype from = firstAtOrAfter(m_answer.lines, lines.first);
    const qsizetype to = firstAtOrAfter(m_answer.lines, lines.end);
    return {lines, paragraphsOf(m_answer.lines, from, to)};
}

AnswerInParts::Part AnswerInParts::next()
{
    const qsizetype from = m_next;
    m_next = std::min(m_next + m_linesPerPart, m_answer.lines.size());
    // Up to the first line of the next part: the lines between the answer's own are as shown.
    const qsizetype end =
        m_next < m_answer.lines.size() ? m_answer.lines.at(m_next).index : m_answer.lineCount;
    const zalt::LineSpan lines{m_given.end, std::max(end, m_given.end)};
    m_given.end = lines.end;
    return {lines, paragraphsOf(m_answer.lines, from, m_next)};
}

} // namespace zaltbridge
