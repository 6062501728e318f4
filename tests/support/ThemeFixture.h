#pragma once

#include "ZaltView/CalculatorTheme.h"

#include <QColor>
#include <QString>

#include <optional>

namespace zalttest {

// A theme in which every colour differs from every other, so that each piece shows which colour it
// got.
inline zaltview::CalculatorTheme distinctTheme()
{
    zaltview::CalculatorTheme theme;
    int next = 1;
    for (QColor *color :
         {&theme.textColor, &theme.headerColor, &theme.labelColor, &theme.numberColor, &theme.unitColor,
          &theme.commentColor, &theme.variableColor, &theme.variableAssignmentColor, &theme.operationColor,
          &theme.operationSymbolColor, &theme.functionColor, &theme.separatorColor,
          &theme.selectionBackgroundColor, &theme.insertionPointColor, &theme.resultColor,
          &theme.resultOverColor, &theme.resultOverBackgroundColor, &theme.resultClickedBackgroundColor})
        *color = QColor::fromRgb(next++ * 10, 0, 0);
    return theme;
}

// The colour a typed piece of `type` shows in `theme`: its type's own colour, or the text colour
// for plain text and for the types that have none (brackets, operator symbols, unknown types).
inline QColor pieceColor(const zaltview::CalculatorTheme &theme, const std::optional<QString> &type)
{
    const QColor own = type ? theme.pieceColor(*type) : QColor();
    return own.isValid() ? own : theme.textColor;
}

} // namespace zalttest
