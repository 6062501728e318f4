#pragma once

#include <QColor>

namespace zaltview {

// Ruled lines under the calculator's text (the widget draws them), in the text view's content
// coordinates (y grows downward from the top).
struct LinesDrawingInfo {
    bool showLines = false;
    QColor color = Qt::blue;
    // y of the first line and the distance from one line to the next; with a step that is not
    // positive no lines are drawn.
    qreal yStart = 0;
    qreal yOffset = 0;
    // Each line runs from `leftOffset` to `rightOffset` before the view's right edge.
    qreal leftOffset = 0;
    qreal rightOffset = 0;

    bool operator==(const LinesDrawingInfo &) const = default;
};

} // namespace zaltview
