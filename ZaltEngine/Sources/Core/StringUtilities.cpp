/*
 * Utilities for text held as UTF-16 code units: whitespace tests, trimming, filtering and cutting
 * text by whole characters, canonical (NFC) comparison, hashing, cache file paths, converting
 * ranges to character-aligned ranges, and locating paragraphs. Character-aware functions step
 * through the text with CharacterBoundaries::next, so they cut only at the positions it reports
 * and never inside a character. Canonical functions skip normalization when every code unit passes
 * isSimpleCodeUnit. Paragraph functions share paragraphBounds, which finds the paragraph around a
 * position by scanning back to the previous terminator and forward to the next one.
 */
#include "ZaltEngine/StringUtilities.h"

#include "Core/CharacterBoundaries.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace zalt {

// ---- Strings -------------------------------------------------------------------------

// Every line is read through these, character by character: ASCII, where the only space
// separator is U+0020, is answered without the category table.
bool isWhitespace(char16_t unit)
{
    // Within ASCII only space and tab count, so a newline is never whitespace here; newline-aware
    // callers use isWhitespaceOrNewline.
    if (unit < 0x80)
        return unit == u' ' || unit == u'\t';
    return QChar::category(unit) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char16_t unit)
{
    // ASCII range: space plus U+0009 through U+000D (tab, LF, VT, FF, CR).
    if (unit < 0x80)
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    // Outside ASCII, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR also count, besides anything in
    // the Separator_Space category.
    switch (unit) {
    case u'\t':
    case u'\n':
    case 0x000B:
    case 0x000C:
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return QChar::category(unit) == QChar::Separator_Space;
    }
}

QString trim(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Trims from both ends. Text made only of whitespace and newlines meets in the middle and
    // gives an empty string.
    while (begin < end && isWhitespaceOrNewline(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isEmptyContent(QStringView text)
{
    // Empty text counts as empty content. Any newline makes the text non-empty, because
    // isWhitespace rejects newlines.
    for (QChar c : text) {
        if (!isWhitespace(c.unicode()))
            return false;
    }
    return true;
}

QStringList allSubstringsFromBeginning(const QString &text)
{
    QStringList prefixes;
    CharacterBoundaries boundaries(text);
    // One prefix per character, each ending at the next boundary, so the last entry is the whole
    // text and empty text gives an empty list.
    for (qsizetype end = 0; end < text.size();) {
        end = boundaries.next(end);
        prefixes.append(text.first(end));
    }
    return prefixes;
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    const auto simple = [](QStringView text) {
        for (QChar c : text) {
            if (!isSimpleCodeUnit(c.unicode()))
                return false;
        }
        return true;
    };
    // Two texts of simple code units are already in NFC and differ as they stand, so only a mixed
    // or complex pair is normalized and compared.
    if (simple(a) && simple(b))
        return false; // both already in NFC
    return a.toString().normalized(QString::NormalizationForm_C) ==
           b.toString().normalized(QString::NormalizationForm_C);
}

QString canonicalForm(const QString &text)
{
    for (QChar c : text) {
        if (!isSimpleCodeUnit(c.unicode()))
            return text.normalized(QString::NormalizationForm_C);
    }
    return text; // below U+0300 every text is already in NFC
}

namespace {

bool isSimpleText(QStringView text)
{
    for (QChar c : text) {
        if (!isSimpleCodeUnit(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

QString stringWithCharactersFromString(const QString &text, const QString &characters)
{
    // Below U+0300 every code unit is a character of its own and already canonical; the one
    // exception, CR LF, is a character that no set of single characters holds, and neither CR
    // nor LF alone is kept unless the set holds it, in which case the general path runs.
    if (isSimpleText(text) && isSimpleText(characters) && !characters.contains(u'\r') &&
        !characters.contains(u'\n')) {
        QString result;
        result.reserve(text.size());
        for (QChar c : text) {
            if (characters.contains(c))
                result.append(c);
        }
        return result;
    }
    // General path: the set holds the NFC form of each character of `characters`, and each
    // character of `text` is kept in its own spelling when its NFC form is in the set. For
    // example, a precomposed é in `characters` keeps an "e" followed by U+0301 in `text`.
    QSet<QString> kept;
    {
        CharacterBoundaries boundaries(characters);
        for (qsizetype start = 0; start < characters.size();) {
            const qsizetype end = boundaries.next(start);
            kept.insert(canonicalForm(characters.sliced(start, end - start)));
            start = end;
        }
    }
    QString result;
    result.reserve(text.size());
    CharacterBoundaries boundaries(text);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = boundaries.next(start);
        const QStringView character = QStringView(text).sliced(start, end - start);
        if (kept.contains(canonicalForm(character.toString())))
            result.append(character);
        start = end;
    }
    return result;
}

QString substring(const QString &text, TextRange range)
{
    // Both ends are clamped into the text, and the end is never before the start. For a 5-unit
    // text, range {3, 10} gives units 3..5 and a negative location starts at 0.
    const qsizetype begin = qBound<qsizetype>(0, range.location, text.size());
    const qsizetype end = qBound<qsizetype>(begin, range.end(), text.size());
    return text.sliced(begin, end - begin);
}

bool containsCharacter(QStringView text, QStringView units)
{
    // Compares code unit by code unit, so each half of a surrogate pair is matched on its own.
    for (QChar c : text) {
        if (units.contains(c))
            return true;
    }
    return false;
}

namespace {
// The position after the first `count` characters (the length when there are fewer).
qsizetype positionAfterCharacters(const QString &text, qsizetype count)
{
    CharacterBoundaries boundaries(text);
    qsizetype position = 0;
    // Stops early at the end of the text, so a count beyond the character count gives the length.
    for (qsizetype i = 0; i < count && position < text.size(); ++i)
        position = boundaries.next(position);
    return position;
}

qsizetype characterCount(const QString &text)
{
    CharacterBoundaries boundaries(text);
    qsizetype count = 0;
    for (qsizetype position = 0; position < text.size(); ++count)
        position = boundaries.next(position);
    return count;
}
} // namespace

QString chopPrefix(const QString &text, qsizetype count)
{
    // A negative count is treated as 0, which returns the whole text.
    return text.sliced(positionAfterCharacters(text, qMax<qsizetype>(0, count)));
}

QString chopSuffix(const QString &text, qsizetype count)
{
    // Counts characters, not code units. For 5 characters and count 2, it keeps the first 3
    // characters. A count of 5 or more gives an empty string.
    const qsizetype keep = qMax<qsizetype>(0, characterCount(text) - qMax<qsizetype>(0, count));
    return text.first(positionAfterCharacters(text, keep));
}

bool isValidVariableName(QStringView name)
{
    // Only rules out an empty name and a leading ASCII digit. Later characters are not checked.
    return !name.isEmpty() && !(name.front() >= u'0' && name.front() <= u'9');
}

std::optional<QString> sha1(const QString &text)
{
    // Returns no hash when there is an unpaired surrogate. A valid pair is stepped over as one
    // unit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    // The 20-byte digest becomes 40 lowercase hex characters.
    return QString::fromLatin1(digest.toHex());
}

std::optional<QString> cacheUrl(const QString &name, bool considerBuild, bool considerLocale)
{
    const QString folder = platform::paths::cacheLocation();
    if (folder.isEmpty())
        return std::nullopt;
    // File name "zalt_<name>", then "_<application version>" when asked and the version is set,
    // then "_<locale name>" (such as "de_DE") when asked. The result is a file path in the cache
    // folder, or no value when there is no cache folder.
    QString fileName = QStringLiteral("zalt_") + name;
    if (considerBuild && !QCoreApplication::applicationVersion().isEmpty())
        fileName += u'_' + QCoreApplication::applicationVersion();
    if (considerLocale)
        fileName += u'_' + QLocale().name();
    return QDir(folder).filePath(fileName);
}

// ---- Positions ---------------------------------------------------------------------------

std::optional<CharacterRange> characterRange(QStringView text, TextRange range)
{
    // Rejects ranges that fall outside the text. Both ends must also lie on character boundaries.
    // An empty range at a boundary is accepted.
    if (range.location < 0 || range.length < 0 || range.end() > text.size())
        return std::nullopt;
    CharacterBoundaries boundaries(text);
    if (!boundaries.isBoundary(range.location) || !boundaries.isBoundary(range.end()))
        return std::nullopt;
    return CharacterRange{range.location, range.end()};
}

QList<CharacterRange> characterRanges(QStringView text, const QList<TextRange> &ranges)
{
    QList<CharacterRange> result;
    result.reserve(ranges.size());
    CharacterBoundaries boundaries(text);
    for (const TextRange &range : ranges) {
        // Invalid or misaligned ranges are dropped without notice, so the result can be shorter
        // than the input and positions in the two lists need not match.
        if (range.location < 0 || range.length < 0 || range.end() > text.size())
            continue;
        if (boundaries.isBoundary(range.location) && boundaries.isBoundary(range.end()))
            result.append(CharacterRange{range.location, range.end()});
    }
    return result;
}

QList<TextRange> textRanges(const QList<CharacterRange> &ranges)
{
    QList<TextRange> result;
    result.reserve(ranges.size());
    for (const CharacterRange &range : ranges)
        result.append(range.toTextRange());
    return result;
}

// ---- Line ends ---------------------------------------------------------------------------

QString normalizedLineEnds(const QString &text)
{
    const auto otherLineEnd = [](QChar c) { return c != u'\n' && isLineEnd(c.unicode()); };
    // When the text has no line end other than LF, it is returned as it is. Otherwise the part
    // before the first such line end is copied at once.
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), otherLineEnd) - text.cbegin();
    if (first == text.size())
        return text;
    QString normalized;
    normalized.reserve(text.size());
    normalized.append(QStringView(text).first(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        // Each line end, measured by lineEndLength, becomes one LF and its remaining units are
        // skipped. For example, "a\r\nb" becomes "a\nb" and a lone CR becomes LF.
        const qsizetype lineEnd = lineEndLength(text, i);
        normalized.append(lineEnd > 0 ? QChar(u'\n') : text.at(i));
        if (lineEnd > 0)
            i += lineEnd - 1;
    }
    return normalized;
}

// ---- Paragraphs ----------------------------------------------------------------------------

namespace {

struct ParagraphBounds {
    qsizetype start;
    qsizetype end;         // after the terminator
    qsizetype contentsEnd; // where the terminator begins
};

// Whether a paragraph terminator ends exactly at `position` (0 < position <= length).
bool terminatorEndsAt(QStringView text, qsizetype position)
{
    const char16_t last = text[position - 1].unicode();
    // A CR directly followed by LF is not the end of a terminator, because the pair ends after the
    // LF.
    return isLineEnd(last) && !(position < text.size() && isCrLf(last, text[position].unicode()));
}

// The paragraph around `position` (0..length).
ParagraphBounds paragraphBounds(QStringView text, qsizetype position)
{
    const qsizetype length = text.size();
    position = qBound<qsizetype>(0, position, length);
    qsizetype start = position;
    // Walks back to just after the previous terminator, or to 0.
    while (start > 0 && !terminatorEndsAt(text, start))
        --start;
    // A CR LF around `position` ends after it: the paragraph then runs to just after the LF.
    if (position > 0 && position < length && isCrLf(text[position - 1].unicode(), text[position].unicode()))
        return {start, position + 1, position - 1};
    // Looks forward for the first line end at or after `position`. Without one, the paragraph runs
    // to the end with no terminator. For "ab\ncd" and position 4, the result is {3, 5, 5}.
    for (qsizetype i = position; i < length; ++i) {
        if (const qsizetype lineEnd = lineEndLength(text, i))
            return {start, i + lineEnd, i};
    }
    return {start, length, length};
}

// Walks the listed paragraphs, calling `visit(number, bounds)` until it returns true.
// Returns the number of paragraphs visited.
template <typename Visit> qsizetype walkParagraphs(QStringView text, Visit visit)
{
    qsizetype number = 0;
    qsizetype position = 0;
    // Each paragraph starts where the previous one ends. A trailing terminator therefore adds no
    // empty last paragraph: "ab\n" lists one paragraph and empty text lists none.
    while (position < text.size()) {
        const ParagraphBounds bounds = paragraphBounds(text, position);
        if (visit(number, bounds))
            return number + 1;
        ++number;
        position = bounds.end;
    }
    return number;
}

std::optional<ParagraphBounds> listedParagraph(QStringView text, qsizetype n)
{
    if (n < 0)
        return std::nullopt;
    std::optional<ParagraphBounds> found;
    walkParagraphs(text, [&](qsizetype number, const ParagraphBounds &bounds) {
        if (number == n)
            found = bounds;
        return number == n;
    });
    return found;
}

} // namespace

TextRange paragraphRange(QStringView text, TextRange range)
{
    const qsizetype first = paragraphBounds(text, range.location).start;
    // An empty range counts the paragraph at its location. For "ab\ncd" and range {1, 3}, the last
    // unit is 3, in paragraph {3, 5}, so the result is {0, 5}, terminators included.
    const qsizetype lastUnit = range.length > 0 ? range.end() - 1 : range.location;
    const qsizetype end = paragraphBounds(text, lastUnit).end;
    return {first, end - first};
}

bool isRangePointsToEndOfParagraph(QStringView text, TextRange range)
{
    // True only when the range ends exactly at its paragraph's end, which lies after the
    // terminator.
    return paragraphRange(text, range).end() == range.end();
}

qsizetype paragraphIndexForCharacterIndex(QStringView text, qsizetype index)
{
    // Index 0 is paragraph 0 even in empty text. Any other index in empty text gives -1.
    if (index == 0)
        return 0;
    if (text.isEmpty())
        return -1;
    qsizetype found = -1;
    const qsizetype visited = walkParagraphs(text, [&](qsizetype number, const ParagraphBounds &bounds) {
        if (bounds.end > index)
            found = number;
        return bounds.end > index;
    });
    // The first paragraph ending after `index` wins, and an index at or past the end maps to the
    // last paragraph. For "ab\ncd", index 3 gives 1 and index 5 also gives 1.
    return found >= 0 ? found : visited - 1;
}

qsizetype paragraphCount(QStringView text)
{
    return walkParagraphs(text, [](qsizetype, const ParagraphBounds &) { return false; });
}

TextRange paragraphRangeForCharacterIndex(QStringView text, qsizetype index)
{
    if (text.isEmpty())
        return {0, 0};
    // The index is clamped to the last code unit, so positions past the end give the last
    // paragraph.
    return paragraphRange(text, {qBound<qsizetype>(0, index, text.size() - 1), 1});
}

TextRange paragraphRangeWithNeighboursForRange(QStringView text, TextRange range)
{
    const TextRange paragraphs = paragraphRange(text, range);
    qsizetype start = paragraphs.location;
    qsizetype end = paragraphs.end();
    // Widens by the paragraph holding the unit just before the start and by the paragraph
    // beginning at the end, when these exist.
    if (start > 0)
        start = paragraphRange(text, {start - 1, 1}).location;
    if (end < text.size())
        end = paragraphRange(text, {end, 1}).end();
    return {start, end - start};
}

TextRange characterRangeToParagraphRange(QStringView text, TextRange range)
{
    const qsizetype first = paragraphIndexForCharacterIndex(text, range.location);
    const qsizetype last = paragraphIndexForCharacterIndex(text, range.end());
    // The length is the difference of the paragraph indices, so a range inside one paragraph gets
    // length 0.
    return {first, last - first};
}

TextRange characterRangeForParagraphAtIndex(QStringView text, qsizetype n)
{
    if (const auto bounds = listedParagraph(text, n))
        return {bounds->start, bounds->end - bounds->start};
    // A paragraph number that is not listed gives an empty range at the end of the text.
    return {text.size(), 0};
}

TextRange characterRangeForParagraphContentAtIndex(QStringView text, qsizetype n)
{
    if (const auto bounds = listedParagraph(text, n))
        return {bounds->start, bounds->contentsEnd - bounds->start};
    return {text.size(), 0};
}

QString paragraphAtIndex(const QString &text, qsizetype n)
{
    if (const auto bounds = listedParagraph(text, n))
        return text.sliced(bounds->start, bounds->end - bounds->start);
    return {};
}

} // namespace zalt
