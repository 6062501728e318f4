#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace zalttest {

// The contrast of two opaque colours as WCAG 2 defines it, from 1 (none) to 21: text should reach
// 4.5, icons and other marks 3.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
               0.0722 * linear(color.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

} // namespace zalttest
