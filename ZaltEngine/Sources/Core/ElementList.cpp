#include "ZaltEngine/ElementList.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

AttributedText ElementList::attributedText(std::optional<ElementRange> range) const
{
    const qsizetype from = range ? range->location : 0;
    const qsizetype to = range ? range->end() : m_elements.size();
    if (to - from == 1)
        return m_elements.at(from).attributedText();
    AttributedText joined;
    qsizetype pieces = 0;
    for (qsizetype i = from; i < to; ++i)
        pieces += m_elements.at(i).attributedText().elementsCount();
    joined.reserve(pieces);
    for (qsizetype i = from; i < to; ++i)
        joined.append(m_elements.at(i).attributedText());
    return joined;
}

ElementList ElementList::sublist(ElementRange range) const
{
    return ElementList(m_elements.mid(range.location, range.length));
}

QString ElementList::valuesDescription() const
{
    QStringList items;
    for (const Element &element : m_elements)
        items << element.value().shortDescription();
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool ElementList::isEqual(const ElementList &other) const
{
    if (m_elements.size() != other.m_elements.size())
        return false;
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (!m_elements.at(i).isEqual(other.m_elements.at(i)))
            return false;
    }
    return true;
}

QString ElementList::description() const
{
    if (m_elements.isEmpty())
        return QStringLiteral("ElementList: {}");
    QString text = QStringLiteral("ElementList: {\n");
    for (const Element &element : m_elements)
        text += indented(element.description() + QStringLiteral(",\n"));
    return text + QLatin1Char('}');
}

void MutableElementList::replace(ElementRange range, const QList<Element> &replacement)
{
    const qsizetype common = std::min<qsizetype>(range.length, replacement.size());
    for (qsizetype i = 0; i < common; ++i)
        m_elements[range.location + i] = replacement.at(i);
    if (range.length > common)
        m_elements.remove(range.location + common, range.length - common);
    else if (replacement.size() > common)
        m_elements.insert(range.location + common, replacement.size() - common, Element());
    for (qsizetype i = common; i < replacement.size(); ++i)
        m_elements[range.location + i] = replacement.at(i);
}

} // namespace zalt
