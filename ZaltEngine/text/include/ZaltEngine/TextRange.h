#pragma once

#include <QtGlobal>

namespace zalt {

// A stretch of a text in UTF-16 code units: [location, location + length). The engine's
// extractions, caches and regular-expression results use it, as do Qt's text classes.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;

    constexpr qint64 end() const { return location + length; }
    constexpr bool operator==(const TextRange &) const = default;
};

// A stretch of a text whose bounds both lie on user-perceived character (grapheme cluster)
// boundaries, given as UTF-16 offsets: [lower, upper). Used where the engine slices text by
// characters (words, phrases). Converting a TextRange into one fails when a bound splits a
// character.
struct CharacterRange {
    qint64 lower = 0;
    qint64 upper = 0;

    constexpr qint64 length() const { return upper - lower; }
    constexpr TextRange toTextRange() const { return {lower, upper - lower}; }
    constexpr bool operator==(const CharacterRange &) const = default;
};

} // namespace zalt
