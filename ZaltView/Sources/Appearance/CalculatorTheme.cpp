#include "ZaltView/CalculatorTheme.h"

#include "ZaltEngine/AttributedText.h"
#include "ZaltView/HexColor.h"
#include "ZaltView/ReadableColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <utility>

namespace zaltview {

namespace {

QColor hex(const char *digits)
{
    return colorWithRGBHexString(QString::fromLatin1(digits));
}

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// Every text colour reads at 4.5:1 or better on its background (the white editor, the dark one, the
// hovered result's fill) and on the selection: where a hue was too light (too dark) for that, it keeps
// its hue and saturation and is made just dark (light) enough. The selections are a shade closer to
// their background than they were, so that the text had to move less.

CalculatorTheme CalculatorTheme::defaultTheme()
{
    CalculatorTheme theme;
    theme.textColor = hex("556775");
    theme.headerColor = hex("146788");
    theme.labelColor = hex("146788");
    theme.numberColor = theme.textColor;
    theme.unitColor = hex("406989");
    theme.commentColor = hex("63637B");
    theme.variableColor = hex("146B97");
    theme.variableAssignmentColor = theme.variableColor;
    theme.operationColor = hex("146B97");
    theme.operationSymbolColor = theme.textColor;
    theme.functionColor = hex("146B97");
    theme.separatorColor = hex("dddddd");
    theme.selectionBackgroundColor = hex("CCE5FF");
    theme.insertionPointColor = theme.textColor;
    theme.resultColor = hex("3E8420");
    theme.resultOverColor = hex("ffffff");
    theme.resultOverBackgroundColor = hex("20882C");
    theme.resultClickedBackgroundColor = hex("1D7B27");
    return theme;
}

CalculatorTheme CalculatorTheme::nightTheme()
{
    CalculatorTheme theme;
    theme.textColor = hex("E3E7E9");
    theme.headerColor = hex("FFC22D");
    theme.labelColor = hex("FFC22D");
    theme.numberColor = theme.textColor;
    theme.unitColor = hex("BDD4D2");
    theme.commentColor = hex("A6A6AD");
    theme.variableColor = hex("6CC4EE");
    theme.variableAssignmentColor = theme.variableColor;
    theme.operationColor = hex("6CC4EE");
    theme.operationSymbolColor = theme.textColor;
    theme.functionColor = hex("6CC4EE");
    theme.separatorColor = hex("3D3D3D");
    theme.selectionBackgroundColor = hex("3B3C45");
    theme.insertionPointColor = theme.textColor;
    theme.resultColor = hex("8DD32D");
    theme.resultOverColor = hex("27282D");
    theme.resultOverBackgroundColor = hex("8DD32D");
    theme.resultClickedBackgroundColor = hex("75B220");
    return theme;
}

CalculatorTheme CalculatorTheme::extensionTheme()
{
    const QPalette palette = QGuiApplication::palette();
    CalculatorTheme theme;
    theme.textColor = palette.color(QPalette::Active, QPalette::WindowText);
    theme.headerColor = theme.textColor;
    theme.labelColor = theme.textColor;
    theme.numberColor = theme.textColor;
    theme.unitColor = theme.textColor;
    theme.commentColor = theme.textColor;
    theme.variableColor = theme.textColor;
    theme.variableAssignmentColor = theme.textColor;
    theme.operationColor = theme.textColor;
    theme.operationSymbolColor = theme.textColor;
    theme.functionColor = theme.textColor;
    theme.separatorColor = withAlpha(hex("5C5C5C"), 0.07f);
    // The desktop's highlight, brought toward the window's colour where the text would not read on
    // it (white text on a light blue highlight of some dark palettes).
    theme.selectionBackgroundColor =
        mixedToRead(palette.color(QPalette::Active, QPalette::Highlight),
                    palette.color(QPalette::Active, QPalette::Window), theme.textColor);
    theme.insertionPointColor = theme.textColor;
    theme.resultColor = theme.textColor;
    theme.resultOverColor = theme.textColor;
    theme.resultOverBackgroundColor = QColor(Qt::transparent);
    theme.resultClickedBackgroundColor = QColor(Qt::transparent);
    return theme;
}

CalculatorTheme CalculatorTheme::printTheme()
{
    const QColor black(Qt::black);
    CalculatorTheme theme;
    for (QColor *color :
         {&theme.textColor, &theme.headerColor, &theme.labelColor, &theme.numberColor, &theme.unitColor,
          &theme.commentColor, &theme.variableColor, &theme.variableAssignmentColor, &theme.operationColor,
          &theme.operationSymbolColor, &theme.functionColor, &theme.separatorColor,
          &theme.selectionBackgroundColor, &theme.insertionPointColor, &theme.resultColor,
          &theme.resultOverColor, &theme.resultOverBackgroundColor, &theme.resultClickedBackgroundColor})
        *color = black;
    return theme;
}

QColor CalculatorTheme::pieceColor(const QString &type) const
{
    using zalt::AttributedText;
    // Parentheses ("prnth") and operator symbols ("oprtrsmb") have no colour of their own.
    const std::pair<const QString &, QColor CalculatorTheme::*> colors[] = {
        {AttributedText::numberAttributeName, &CalculatorTheme::numberColor},
        {AttributedText::operatorAttributeName, &CalculatorTheme::operationSymbolColor},
        {AttributedText::unitAttributeName, &CalculatorTheme::unitColor},
        {AttributedText::functionAttributeName, &CalculatorTheme::functionColor},
        {AttributedText::headerAttributeName, &CalculatorTheme::headerColor},
        {AttributedText::commentAttributeName, &CalculatorTheme::commentColor},
        {AttributedText::labelAttributeName, &CalculatorTheme::labelColor},
        {AttributedText::variableAttributeName, &CalculatorTheme::variableColor},
    };
    for (const auto &[name, color] : colors) {
        if (type == name)
            return this->*color;
    }
    return {};
}

} // namespace zaltview
