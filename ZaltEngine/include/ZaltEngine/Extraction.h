#pragma once

#include "ZaltEngine/Element.h"
#include "ZaltEngine/TextRange.h"

namespace zalt {

// An extractor's proposal: the stretch of the line it covers (UTF-16), its ranks, and the
// element that stands for the stretch when the proposal is accepted.
class Extraction {
public:
    Extraction(TextRange range, qint64 priority, qint64 secondaryPriority, Element element)
        : m_range(range), m_priority(priority), m_secondaryPriority(secondaryPriority),
          m_element(std::move(element))
    {
    }

    TextRange range() const { return m_range; }
    qint64 priority() const { return m_priority; }
    qint64 secondaryPriority() const { return m_secondaryPriority; }
    const Element &element() const { return m_element; }

    bool isEqual(const Extraction &other) const;
    bool operator==(const Extraction &other) const { return isEqual(other); }
    QString description() const;
    QString shortDescription() const;

private:
    TextRange m_range;
    qint64 m_priority = 0;
    qint64 m_secondaryPriority = 0;
    Element m_element;
};

} // namespace zalt
