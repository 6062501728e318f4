#pragma once

#include "ZaltEngine/Element.h"
#include "ZaltEngine/IsEquatable.h"
#include "ZaltEngine/TextRange.h"

#include <optional>

namespace zalt {

// Makes the element of a proposal from its line, its stretch of the line (UTF-16) and the
// detail its extractor noted for it (a unit's identifier, a variable's value, ...). Kept by an
// extractor, or for the process's life, so that it outlives the proposals it makes elements for.
class ElementMaker {
public:
    virtual Element element(const QString &line, TextRange range, const IsEquatable &detail) const = 0;

protected:
    ~ElementMaker() = default;
};

// An extractor's proposal: the stretch of the line it covers (UTF-16), its ranks, and the
// element that stands for the stretch when the proposal is accepted. Most proposals carry what
// makes their element rather than the element: a line's proposals overlap, the merge accepts
// some two thirds of them, and an element costs allocations (its text and value).
class Extraction {
public:
    // A proposal with its element.
    Extraction(TextRange range, qint64 priority, qint64 secondaryPriority, Element element)
        : m_range(range), m_priority(priority), m_secondaryPriority(secondaryPriority),
          m_element(std::move(element))
    {
    }
    // A proposal whose element `maker` makes from `line`, the range and `detail` when asked.
    Extraction(TextRange range, qint64 priority, qint64 secondaryPriority, const QString &line,
               const ElementMaker &maker, IsEquatable detail = IsEquatable())
        : m_range(range), m_priority(priority), m_secondaryPriority(secondaryPriority), m_maker(&maker),
          m_line(line), m_detail(std::move(detail))
    {
    }

    TextRange range() const { return m_range; }
    qint64 priority() const { return m_priority; }
    qint64 secondaryPriority() const { return m_secondaryPriority; }
    // What the maker makes the element from besides the stretch (none for a given element).
    const IsEquatable &detail() const { return m_detail; }
    // Made on the first call when the proposal carries its maker, and kept.
    const Element &element() const;
    // The element, made afresh when the proposal carries its maker (not kept): what the merge
    // takes of an accepted proposal.
    Element takeElement() const;

    bool isEqual(const Extraction &other) const;
    bool operator==(const Extraction &other) const { return isEqual(other); }
    QString description() const;
    QString shortDescription() const;

private:
    TextRange m_range;
    qint64 m_priority = 0;
    qint64 m_secondaryPriority = 0;
    const ElementMaker *m_maker = nullptr; // null when the element was given
    QString m_line;
    IsEquatable m_detail;
    mutable std::optional<Element> m_element;
};

} // namespace zalt
