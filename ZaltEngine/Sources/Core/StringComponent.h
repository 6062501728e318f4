#pragma once

#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zalt {

// A piece of a string with the range it was cut from. Equal when the strings are canonically
// equivalent and both bounds agree.
struct StringComponent {
    QString string;
    CharacterRange range;

    bool operator==(const StringComponent &other) const
    {
        return range == other.range && canonicallyEqual(string, other.string);
    }
};

// The components' strings, in order.
inline QStringList strings(const QList<StringComponent> &components)
{
    QStringList result;
    result.reserve(components.size());
    for (const StringComponent &component : components)
        result.append(component.string);
    return result;
}

// The components' ranges, in order.
inline QList<CharacterRange> ranges(const QList<StringComponent> &components)
{
    QList<CharacterRange> result;
    result.reserve(components.size());
    for (const StringComponent &component : components)
        result.append(component.range);
    return result;
}

// Every place where `wanted` occurs as consecutive components, left to right, never
// overlapping: the range from the first matched component's lower bound to the last one's
// upper bound. Empty for an empty `wanted`.
inline QList<CharacterRange> stringsRange(const QList<StringComponent> &components, const QStringList &wanted)
{
    QList<CharacterRange> result;
    const qsizetype n = wanted.size();
    if (n == 0)
        return result;
    for (qsizetype i = 0; i + n <= components.size();) {
        bool equal = true;
        for (qsizetype k = 0; k < n && equal; ++k)
            equal = canonicallyEqual(components[i + k].string, wanted[k]);
        if (equal) {
            result.append({components[i].range.lower, components[i + n - 1].range.upper});
            i += n;
        } else {
            ++i;
        }
    }
    return result;
}

} // namespace zalt
