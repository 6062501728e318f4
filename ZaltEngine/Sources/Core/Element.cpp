#include "ZaltEngine/Element.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

bool Element::isEqual(const Element &other) const
{
    return m_value == other.m_value && m_attributedText.isEqual(other.m_attributedText);
}

QString Element::description() const
{
    return QStringLiteral("Element: {\n") +
           indented(QStringLiteral("value: ") + m_value.description() + QLatin1Char('\n')) +
           indented(QStringLiteral("attributedText: ") + m_attributedText.description() + QLatin1Char('\n')) +
           QLatin1Char('}');
}

QString indented(const QString &text, bool skipFirstLine)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || !skipFirstLine)
            result += QLatin1Char('\t');
        result += lines.at(i) + QLatin1Char('\n');
    }
    return result;
}

} // namespace zalt
