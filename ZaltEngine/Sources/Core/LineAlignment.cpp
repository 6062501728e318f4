#include "ZaltEngine/LineAlignment.h"

namespace zalt {

namespace {

std::optional<char16_t> characterAt(QStringView text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return std::nullopt;
    return text[position].unicode();
}

} // namespace

bool endsLineAt(QStringView text, qsizetype position)
{
    return endsLineBetween(characterAt(text, position - 1), characterAt(text, position));
}

bool startsLineAt(QStringView text, qsizetype position)
{
    return startsLineBetween(characterAt(text, position - 1), characterAt(text, position));
}

LineAlignment alignLines(qsizetype start, const ChangeEdges &edges, const CountedLines &counted)
{
    // The lines that end before the character just before the change, and the one ending just at
    // it where it still ends there.
    LineAlignment alignment;
    if (start > 0)
        alignment.above = counted.lineAt(start - 1);
    if (edges.endedAtStart && edges.endsAtStart)
        ++alignment.above;
    // The lines that start after the character just after it, and the one starting just at it
    // where it still starts there.
    if (counted.changeEnd < counted.length)
        alignment.below = counted.lines - 1 - counted.lineAt(counted.changeEnd);
    if (edges.startedAtEnd && edges.startsAtEnd)
        ++alignment.below;
    return alignment;
}

} // namespace zalt
