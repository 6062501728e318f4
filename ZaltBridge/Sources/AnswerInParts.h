// A whole answer of the engine given to the view a part at a time.
#pragma once

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/ParagraphResult.h"

#include <QList>

namespace zaltbridge {

// The view's paragraphs for lines [from, to) of `lines` (indexes into the list, not line numbers).
QList<zaltview::ParagraphResult> paragraphsOf(const QList<zalt::ZaltEngine::Answer::Line> &lines,
                                              qsizetype from, qsizetype to);

// A whole answer too long for the view to take in one turn of the event loop (a paste of a million
// lines is answered with every one of them): it goes to the view in parts of at most `linesPerPart`
// of its lines, in the order of the text, each part with the span of the text's lines it answers (its
// own lines and those between them, which the answer leaves as the view shows them); and, out of
// that order, the lines of any span at once (those on screen).
//
// The answer's lines stand in the order of the text, as the engine gives them. Holds the answer (which
// shares its lines with the engine's copy) and lets it go off this thread: letting go of a million lines
// takes longer than a turn. Main thread.
class AnswerInParts final {
public:
    AnswerInParts(const zalt::ZaltEngine::Answer &answer, qsizetype linesPerPart);
    ~AnswerInParts();
    AnswerInParts(const AnswerInParts &) = delete;
    AnswerInParts &operator=(const AnswerInParts &) = delete;

    const zalt::ZaltEngine::Answer &answer() const { return m_answer; }

    struct Part {
        // The lines of the text it answers.
        zalt::LineSpan lines;
        QList<zaltview::ParagraphResult> paragraphs;
    };
    // The answer for the lines of `span` (clamped to the text); given again when next() reaches them.
    Part linesIn(zalt::LineSpan span) const;
    // The next part in order; the last one reaches the end of the text.
    Part next();
    // Whether next() has given every part.
    bool isDone() const { return m_given.end >= m_answer.lineCount && m_next >= m_answer.lines.size(); }
    // The lines the parts given by next() answer: [0, end).
    zalt::LineSpan given() const { return m_given; }

private:
    zalt::ZaltEngine::Answer m_answer;
    qsizetype m_linesPerPart;
    // The index into the answer's lines of the first one next() has not given.
    qsizetype m_next = 0;
    zalt::LineSpan m_given;
};

} // namespace zaltbridge
