#pragma once

#include "ZaltEngine/Element.h"

#include <QList>

#include <optional>
#include <utility>

namespace zalt {

// A range of element indexes [location, location + length).
struct ElementRange {
    qint64 location = 0;
    qint64 length = 0;
    constexpr qint64 end() const { return location + length; }
    constexpr bool operator==(const ElementRange &) const = default;
};

// The elements of a line (or of part of one), in text order. Cheap to copy; copies share
// their storage until one of them is changed.
class ElementList {
public:
    using value_type = Element;
    using const_iterator = QList<Element>::const_iterator;

    ElementList() = default;
    explicit ElementList(QList<Element> elements) : m_elements(std::move(elements)) {}

    qsizetype count() const { return m_elements.size(); }
    qsizetype size() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    // 0 <= index < count() (the caller's duty).
    const Element &operator[](qsizetype index) const { return m_elements.at(index); }
    const Element &at(qsizetype index) const { return m_elements.at(index); }
    const QList<Element> &elements() const { return m_elements; }
    const_iterator begin() const { return m_elements.cbegin(); }
    const_iterator end() const { return m_elements.cend(); }

    // The typed texts of the elements in `range` (all elements without one), joined with
    // nothing between them. The range must lie within the list.
    AttributedText attributedText(std::optional<ElementRange> range = std::nullopt) const;
    // A new list of the elements in `range`.
    ElementList sublist(ElementRange range) const;
    // "[" + the short descriptions of the values joined with "," + "]".
    QString valuesDescription() const;

    bool isEqual(const ElementList &other) const;
    bool operator==(const ElementList &other) const { return isEqual(other); }
    QString description() const;

protected:
    QList<Element> m_elements;
};

// The working copy of a line's elements that extraction and the evaluators change in place
// before handing it on; read-only once handed on.
class MutableElementList : public ElementList {
public:
    explicit MutableElementList(const ElementList &source) : ElementList(source) {}
    explicit MutableElementList(ElementList &&source) : ElementList(std::move(source)) {}
    static MutableElementList empty() { return MutableElementList(ElementList()); }

    void set(qsizetype index, Element element) { m_elements[index] = std::move(element); }
    void append(Element element) { m_elements.append(std::move(element)); }
    // Replaces the elements in `range` by `replacement`, in order.
    void replace(ElementRange range, const QList<Element> &replacement);
};

} // namespace zalt
