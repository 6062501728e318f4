#pragma once

#include "ZaltEngine/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Small text helpers shared by the engine, the views and the application. All are pure
// functions of their arguments and may run on any thread.
//
// "Character" means a user-perceived character (extended grapheme cluster). TextRange is a
// half-open interval of UTF-16 code units; CharacterRange has both bounds on character
// boundaries (see TextRange.h).
namespace zalt {

// ---- Strings -------------------------------------------------------------------------

// White space and line ends: space separators (Zs), tab, LF, VT, FF, CR, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char16_t unit);
// White space only: space separators (Zs) and tab; line ends are not part of it.
bool isWhitespace(char16_t unit);

// The text without white space and line ends at either end.
QString trim(QStringView text);
// True when nothing but white space (not line ends) is left after trimming it away.
bool isEmptyContent(QStringView text);
// Every prefix of the text by characters, shortest first; empty for the empty text.
QStringList allSubstringsFromBeginning(const QString &text);
// The characters of `text` that also occur in `characters`, in order; characters compare as
// whole characters under canonical equivalence.
QString stringWithCharactersFromString(const QString &text, const QString &characters);
// The text in `range`, clamped to the text.
QString substring(const QString &text, TextRange range);
// Whether some UTF-16 code unit of `text` occurs in `units`; false for the empty text.
bool containsCharacter(QStringView text, QStringView units);
// The text without its first / last `count` characters (count clamped to 0..characters).
QString chopPrefix(const QString &text, qsizetype count);
QString chopSuffix(const QString &text, qsizetype count);
// Not empty and not starting with one of the ASCII digits 0-9.
bool isValidVariableName(QStringView name);
// Equality under Unicode canonical equivalence (NFC of both sides).
bool canonicallyEqual(QStringView a, QStringView b);
// NFC form of `text`; returns `text` itself (shared, no copy) when it is already NFC for sure.
QString canonicalForm(const QString &text);

// SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits. Empty optional only
// when the text holds an unpaired surrogate and so has no UTF-8 form.
std::optional<QString> sha1(const QString &text);

// A file in the user's caches folder named "zalt_" + name, then "_" + the application
// version when `considerBuild` and a version is set, then "_" + the current locale's name
// when `considerLocale`. Empty optional when the caches folder cannot be found or created.
std::optional<QString> cacheUrl(const QString &name, bool considerBuild, bool considerLocale);

// ---- Line ends ---------------------------------------------------------------------------
//
// A line ends with LF, CR, CR LF (one line end), NEL (U+0085), LS (U+2028) or PS (U+2029); the
// engine cuts a document into lines there. Text enters the editor with every line end made one
// LF, so that the lines the editor shows are the lines the engine counts.

constexpr bool isLineEnd(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}
// Whether `before` and `after`, side by side, are CR LF: one line end, which no line ends inside.
constexpr bool isCrLf(char16_t before, char16_t after)
{
    return before == u'\r' && after == u'\n';
}
// The UTF-16 units of the line end at `position` of `text`, read from there: 2 for a CR LF that
// starts there, 1 for any other line end, 0 for none (also outside the text).
constexpr qsizetype lineEndLength(QStringView text, qsizetype position)
{
    if (position < 0 || position >= text.size() || !isLineEnd(text[position].unicode()))
        return 0;
    return position + 1 < text.size() && isCrLf(text[position].unicode(), text[position + 1].unicode()) ? 2
                                                                                                        : 1;
}
// `text` with every line end made one LF ("\n"); `text` itself (shared, no copy) when it holds
// no other line end.
QString normalizedLineEnds(const QString &text);

// ---- Positions ---------------------------------------------------------------------------

// The UTF-16 range of a character range (always succeeds).
constexpr TextRange textRange(const CharacterRange &range)
{
    return range.toTextRange();
}
// The character range of a UTF-16 range of `text`; empty optional when either bound lies
// beyond the text or inside a character (a surrogate pair, a base with its combining mark,
// CR LF).
std::optional<CharacterRange> characterRange(QStringView text, TextRange range);
// Each range converted by characterRange(), in order; those that do not convert are left out.
QList<CharacterRange> characterRanges(QStringView text, const QList<TextRange> &ranges);
// Each range converted by textRange(), in order.
QList<TextRange> textRanges(const QList<CharacterRange> &ranges);

// ---- Paragraphs ----------------------------------------------------------------------------
//
// Positions are UTF-16 offsets, 0..length. A paragraph ends with a line end (isLineEnd(); CR LF
// is one terminator), which belongs to the paragraph it ends, so that paragraphs are the lines the
// engine counts. The listed paragraphs of a text run from 0 to its length; the empty text has
// none, and a final terminator opens no further, empty paragraph.

// The paragraph(s) covering `range`, terminators included: from the start of the paragraph
// around its location to the end of the paragraph around its last unit (around the location
// when empty).
TextRange paragraphRange(QStringView text, TextRange range);
// True when `range` ends exactly where its paragraph range ends.
bool isRangePointsToEndOfParagraph(QStringView text, TextRange range);
// The listed paragraph holding position `index`: 0 for index 0; -1 for the empty text and
// another index; the last paragraph for positions at or past its end.
qsizetype paragraphIndexForCharacterIndex(QStringView text, qsizetype index);
qsizetype paragraphCount(QStringView text);
// The paragraph holding the unit at `index`, terminator included. `index` is clamped to the
// last unit; the empty text gives the empty range at 0.
TextRange paragraphRangeForCharacterIndex(QStringView text, qsizetype index);
// The paragraph range of `range` widened by the paragraph before and the one after, where
// they exist.
TextRange paragraphRangeWithNeighboursForRange(QStringView text, TextRange range);
// Paragraph numbers spanned by a range: location = paragraph of its start; length = paragraph
// of its end minus that (0 within one paragraph).
TextRange characterRangeToParagraphRange(QStringView text, TextRange range);
// The n-th listed paragraph, with / without its terminator; when there is no n-th paragraph,
// the empty range at the end of the text.
TextRange characterRangeForParagraphAtIndex(QStringView text, qsizetype n);
TextRange characterRangeForParagraphContentAtIndex(QStringView text, qsizetype n);
// The text of characterRangeForParagraphAtIndex(n); empty when there is no n-th paragraph.
QString paragraphAtIndex(const QString &text, qsizetype n);

} // namespace zalt
