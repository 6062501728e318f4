#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/Value.h"

namespace zalt {

// What a piece of a line means (its Value) with the typed text it came from.
class Element {
public:
    Element() = default; // the empty value with an empty text
    Element(Value value, AttributedText attributedText)
        : m_value(std::move(value)), m_attributedText(std::move(attributedText))
    {
    }

    const Value &value() const { return m_value; }
    const AttributedText &attributedText() const { return m_attributedText; }
    // See AttributedText::shareCharacters().
    void shareCharacters(const QString &text, qsizetype position)
    {
        m_attributedText.shareCharacters(text, position);
    }

    bool isEqual(const Element &other) const;
    bool operator==(const Element &other) const { return isEqual(other); }
    QString description() const;

private:
    Value m_value;
    AttributedText m_attributedText;
};

// The item at `index` when index < size, else empty (index must not be negative).
template <typename List> std::optional<typename List::value_type> elementAt(const List &list, qsizetype index)
{
    if (index < list.size())
        return list.at(index);
    return std::nullopt;
}

// Every line of `text` written as a tab, the line and a line break (the first line without
// the tab when skipFirstLine). The empty text gives the empty text.
QString indented(const QString &text, bool skipFirstLine = false);

} // namespace zalt
