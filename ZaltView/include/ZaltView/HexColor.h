#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// Colours written as hexadecimal strings, as the views' fixed colours are given. All functions are
// pure and may run on any thread.
namespace zaltview {

// Six hexadecimal digits "rrggbb" (either case), optionally after one "#", with white space and line
// ends around them allowed; an opaque colour. Any other text (a second "#", five or seven digits, a
// pair that is not hexadecimal) gives an invalid QColor.
QColor colorWithRGBHexString(QStringView text);
// The same with eight digits "rrggbbaa", the last pair being the alpha.
QColor colorWithRGBAHexString(QStringView text);
// Components on the scale 0 to 255, each divided by 255; they are not clamped (red, green or blue
// outside the scale give an extended-range colour, an alpha outside it an invalid QColor).
QColor colorWithInt(int red, int green, int blue, int alpha);
// The colour as six lower-case hexadecimal digits without "#": each sRGB component times 255,
// truncated toward zero; alpha is ignored. Empty optional for an invalid colour.
std::optional<QString> toHexString(const QColor &color);

} // namespace zaltview
