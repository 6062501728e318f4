#include "ZaltView/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace zaltview {

namespace {

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Mixing steps of 1/steps: finer than one level of an 8-bit channel over the whole range.
constexpr int steps = 256;

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a) + 0.05;
    const double second = relativeLuminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

QColor mixedToRead(const QColor &color, const QColor &toward, const QColor &against, double ratio)
{
    for (int step = 0; step <= steps; ++step) {
        const QColor candidate = mixed(color, toward, double(step) / steps);
        if (contrastRatio(candidate, against) >= ratio)
            return candidate;
    }
    return mixed(color, toward, 1);
}

QColor fadedToRead(const QColor &color, const QColor &background, double share, double ratio)
{
    // From the faded colour back toward the full one, just as far as it takes to read.
    return mixedToRead(mixed(color, background, share), color, background, ratio);
}

} // namespace zaltview
