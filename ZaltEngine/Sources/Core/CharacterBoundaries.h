#pragma once

#include <QStringView>

struct UBreakIterator;

namespace zalt {

// User-perceived character (extended grapheme cluster) boundaries of one text.
//
// Text below U+0300 is answered without ICU: there every code unit is a character of
// its own, except CR LF, which is one. Anything else asks an ICU character break
// iterator, borrowed from a per-thread pool on first need and returned on destruction.
// The text must outlive the object. Not shareable between threads; cheap to create.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(QStringView text) : m_text(text) {}
    // Most texts never need the iterator: only then is there one to give back.
    ~CharacterBoundaries()
    {
        if (m_iterator)
            returnIterator();
    }
    CharacterBoundaries(const CharacterBoundaries &) = delete;
    CharacterBoundaries &operator=(const CharacterBoundaries &) = delete;

    // True for 0, for the text's length and for every position between two characters;
    // false for positions outside the text and inside a character.
    bool isBoundary(qsizetype position)
    {
        const qsizetype length = m_text.size();
        if (position <= 0 || position >= length)
            return position == 0 || position == length;
        const char16_t before = m_text.utf16()[position - 1];
        const char16_t after = m_text.utf16()[position];
        if (before < 0x300 && after < 0x300)
            return !(before == u'\r' && after == u'\n');
        return isComplexBoundary(position);
    }
    // The end of the character that starts at `position` (0 <= position < length).
    qsizetype next(qsizetype position);

private:
    bool isComplexBoundary(qsizetype position);
    UBreakIterator *iterator();
    void returnIterator();

    QStringView m_text;
    UBreakIterator *m_iterator = nullptr;
};

// Whether two adjacent code units lie in the range where each unit is a character of its
// own (apart from CR LF); below U+0300 there are no combining or joining characters.
constexpr bool isSimpleCodeUnit(char16_t unit)
{
    return unit < 0x300;
}

} // namespace zalt
