/*
 * Builds the steps of a typing demo through chainable calls: each call appends one or more
 * DemoStep records to m_steps in order and returns the script. Only pause steps carry time, and
 * duration() adds those up.
 */
#include "DemoScript.h"

#include <QTextBoundaryFinder>

namespace zaltapp {

DemoScript &DemoScript::pause(double seconds)
{
    m_steps.append({DemoStep::Kind::pause, {}, seconds, 0});
    return *this;
}

DemoScript &DemoScript::type(const QString &text, double delay)
{
    // Each boundary marks the end of one grapheme, so an "e" followed by a combining accent (two
    // UTF-16 units) becomes a single insert of both units; empty text has no boundary after 0 and
    // adds nothing.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        m_steps.append({DemoStep::Kind::insert, text.mid(start, end - start), 0, 0});
        if (delay > 0)
            pause(delay);
        start = end;
    }
    return *this;
}

DemoScript &DemoScript::newline()
{
    return type(QStringLiteral("\n"), 0);
}

DemoScript &DemoScript::deleteBackward(int count, double delay)
{
    for (int i = 0; i < count; ++i) {
        m_steps.append({DemoStep::Kind::deleteBackward, {}, 0, 0});
        if (delay > 0)
            pause(delay);
    }
    return *this;
}

DemoScript &DemoScript::clear()
{
    m_steps.append({DemoStep::Kind::clear, {}, 0, 0});
    return *this;
}

DemoScript &DemoScript::select(qint64 location)
{
    m_steps.append({DemoStep::Kind::select, {}, 0, location});
    return *this;
}

double DemoScript::duration() const
{
    double seconds = 0;
    // Inserts, deletes, clears and selects take no time themselves: type("ab", 0.1) adds two
    // inserts and two pauses, so the duration is 0.2.
    for (const DemoStep &step : m_steps)
        seconds += step.kind == DemoStep::Kind::pause ? step.seconds : 0;
    return seconds;
}

} // namespace zaltapp
