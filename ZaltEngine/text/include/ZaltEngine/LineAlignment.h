#pragma once

#include "ZaltEngine/StringUtilities.h"

#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

// Which lines of a text a change of its characters reached, and where the others went: the one
// answer that the editor's rows (one per line, each beside its result) and the engine's kept run
// (whose lines the change left alone keep their results) both follow, for one edit or for several
// taken together.
//
// A change puts new characters in place of some of the characters of a text. It leaves alone the
// lines that lie wholly before it and still end where they ended, and those that lie wholly after
// it and still start where they started; it reaches every other line of the text before, which
// gives way to the lines of the text after between those left alone. A line end that the change
// moved, joined or parted is not the one it was: a CR that a LF now follows ends no line of its
// own (CR LF is one line end). Lines are cut as isLineEnd() says; the empty text has none, and a
// final line end opens no further line.
//
// Positions are UTF-16 offsets. All functions are pure and may run on any thread.
namespace zalt {

// How a change moved the lines of a text: lines [first, first + removed) of the text before gave way
// to lines [first, first + inserted) of the text after; the lines before `first` are where they
// were, those after moved by shift().
struct LineChange {
    qsizetype first = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;

    constexpr qsizetype shift() const { return inserted - removed; }
    // Where line `line` of the text before is in the text after; -1 for a line the change reached.
    constexpr qsizetype lineAfter(qsizetype line) const
    {
        if (line < first)
            return line;
        return line < first + removed ? -1 : line + shift();
    }
    constexpr bool operator==(const LineChange &) const = default;
};

// Lines [first, end) of a text: those on screen, for one.
struct LineSpan {
    qsizetype first = 0;
    qsizetype end = 0;

    constexpr bool isEmpty() const { return end <= first; }
    constexpr bool operator==(const LineSpan &) const = default;
};

// ---- Line ends either side of a place in a text ---------------------------------------------------

// Whether a line ends at a place of a text whose characters either side are `before` and `after`
// (none at the start or the end of the text): just past a line end, but for a CR that a LF follows,
// and at the end of a text that is not empty.
constexpr bool endsLineBetween(std::optional<char16_t> before, std::optional<char16_t> after)
{
    return before && (!after || (isLineEnd(*before) && !isCrLf(*before, *after)));
}
// Whether a line starts there: where one ends, or at the start of a text that is not empty.
constexpr bool startsLineBetween(std::optional<char16_t> before, std::optional<char16_t> after)
{
    return after && (!before || endsLineBetween(before, after));
}
// The same at `position` (0..size) of `text`.
bool endsLineAt(QStringView text, qsizetype position);
bool startsLineAt(QStringView text, qsizetype position);

// ---- The alignment -----------------------------------------------------------------------------------

// A change of a text at its two edges: it put [start, insertedEnd) of the text after in place of
// [start, removedEnd) of the text before (the characters before `start` and those after the two
// ends are the same in both texts). Whether a line ended or ends where it starts, in the text before
// and after it, and whether one started or starts where it ends.
struct ChangeEdges {
    bool endedAtStart = false;
    bool endsAtStart = false;
    bool startedAtEnd = false;
    bool startsAtEnd = false;
};

// The edges of a change read from the characters of the two texts: `before(i)` and `after(i)` give
// the character at position i of the text before and after it, none outside the text.
template <typename Before, typename After>
ChangeEdges changeEdges(const Before &before, const After &after, qsizetype start, qsizetype removedEnd,
                        qsizetype insertedEnd)
{
    return {endsLineBetween(before(start - 1), before(start)),
            endsLineBetween(after(start - 1), after(start)),
            startsLineBetween(before(removedEnd - 1), before(removedEnd)),
            startsLineBetween(after(insertedEnd - 1), after(insertedEnd))};
}

// The lines of one of the two texts of a change, either, as the alignment counts them: the text's
// length and number of lines, where the change ends in it, and the line that holds the character at
// a position (0 <= position < length).
struct CountedLines {
    qsizetype length = 0;
    qsizetype lines = 0;
    qsizetype changeEnd = 0;
    std::function<qsizetype(qsizetype position)> lineAt;
};

// The lines a change left alone: the first `above` lines and the last `below` lines of the text,
// the same lines before and after the change.
struct LineAlignment {
    qsizetype above = 0;
    qsizetype below = 0;

    // The change of the lines, given how many the two texts have.
    constexpr LineChange change(qsizetype linesBefore, qsizetype linesAfter) const
    {
        return {above, linesBefore - above - below, linesAfter - above - below};
    }
};

// Which lines a change that starts at `start` left alone (see the top of this file), from the line
// ends at its edges and the lines of either text.
LineAlignment alignLines(qsizetype start, const ChangeEdges &edges, const CountedLines &counted);

} // namespace zalt
