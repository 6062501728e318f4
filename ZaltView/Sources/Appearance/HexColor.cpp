#include "ZaltView/HexColor.h"

#include "ZaltEngine/StringUtilities.h"

namespace zaltview {

namespace {

// Reads `pairCount` pairs of hexadecimal digits after the optional "#"; empty when the text does not
// have exactly that form.
std::optional<QList<int>> hexPairs(QStringView text, int pairCount)
{
    QString trimmed = zalt::trim(text);
    QStringView digits(trimmed);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != pairCount * 2)
        return std::nullopt;
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QList<int> pairs;
    for (int i = 0; i < pairCount; ++i) {
        const QStringView pair = digits.mid(i * 2, 2);
        if (!isHexDigit(pair[0]) || !isHexDigit(pair[1]))
            return std::nullopt;
        pairs.append(pair.toInt(nullptr, 16));
    }
    return pairs;
}

} // namespace

QColor colorWithRGBHexString(QStringView text)
{
    const auto pairs = hexPairs(text, 3);
    if (!pairs)
        return {};
    return colorWithInt(pairs->at(0), pairs->at(1), pairs->at(2), 255);
}

QColor colorWithRGBAHexString(QStringView text)
{
    const auto pairs = hexPairs(text, 4);
    if (!pairs)
        return {};
    return colorWithInt(pairs->at(0), pairs->at(1), pairs->at(2), pairs->at(3));
}

QColor colorWithInt(int red, int green, int blue, int alpha)
{
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(alpha / 255.0));
}

std::optional<QString> toHexString(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // The 16-bit components keep the exact value, so 0.5 gives 127 and a colour read from "7f"
    // gives 127 again, without a floating-point detour.
    const QRgba64 rgb = color.toRgb().rgba64();
    const auto component = [](quint16 value) { return static_cast<int>(value * 255u / 65535u); };
    const int packed = component(rgb.red()) * 65536 + component(rgb.green()) * 256 + component(rgb.blue());
    return QStringLiteral("%1").arg(packed, 6, 16, QLatin1Char('0'));
}

} // namespace zaltview
