#include "Core/Extraction.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {
QString rangeText(TextRange range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}
} // namespace

const Element &Extraction::element() const
{
    if (!m_element)
        m_element = m_maker->element(m_line, m_range, m_detail);
    return *m_element;
}

Element Extraction::takeElement() const
{
    return m_element ? *m_element : m_maker->element(m_line, m_range, m_detail);
}

bool Extraction::isEqual(const Extraction &other) const
{
    return m_range == other.m_range && m_priority == other.m_priority &&
           m_secondaryPriority == other.m_secondaryPriority && element().isEqual(other.element());
}

QString Extraction::description() const
{
    return QStringLiteral("Extraction: {\n") +
           indented(QStringLiteral("range:") + rangeText(m_range) + '\n') +
           indented(QStringLiteral("element:") + element().description() + '\n') +
           indented(QStringLiteral("priority:") + QString::number(m_priority) + '\n') +
           indented(QStringLiteral("secondary priority:") + QString::number(m_secondaryPriority) + '\n') +
           QLatin1Char('}');
}

QString Extraction::shortDescription() const
{
    return QStringLiteral("Extraction: {range:%1, element:%2, priority:%3, secondary priority:%4}")
        .arg(rangeText(m_range), element().value().shortDescription())
        .arg(m_priority)
        .arg(m_secondaryPriority);
}

} // namespace zalt
