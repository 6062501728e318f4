#pragma once

#include <QColor>

// Colours chosen at run time, from a desktop's palette, that must still read. Pure functions.
namespace zaltview {

// How well one opaque colour reads on another, as WCAG 2 measures it: from 1 (not at all) to 21.
// Text should reach 4.5.
double contrastRatio(const QColor &a, const QColor &b);

// `color` mixed with `toward` just as much as it takes to read at `ratio` or better against
// `against` (as text on it, or as a background under text in `against`); `toward` itself when no
// mix reaches it. `color` unchanged when it reads already. Alpha is ignored and comes out opaque.
QColor mixedToRead(const QColor &color, const QColor &toward, const QColor &against, double ratio = 4.5);

// `color` faded toward `background` by `share` (0: not at all, 1: all the way), but no further than it
// still reads at `ratio` against it (marks and faint text should reach 3); `color` itself where even
// that does not read. Alpha is ignored and comes out opaque.
QColor fadedToRead(const QColor &color, const QColor &background, double share, double ratio = 3);

} // namespace zaltview
