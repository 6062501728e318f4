#include "Extraction/LiteralScanner.h"

#include "Core/CharacterBoundaries.h"
#include "Reading/JoinedWords.h"
#include "Reading/Numbers.h"
#include "ZaltEngine/StringUtilities.h"

#include <QChar>
#include <QVarLengthArray>

#include <unicode/uchar.h>

#include <string_view>

namespace zalt::scan {

namespace {

// ---- Character classes (those of the pattern engine, ASCII answered without ICU) ----------

bool isDigit(char32_t c)
{
    return c < 0x80 ? (c >= U'0' && c <= U'9') : u_isdigit(static_cast<UChar32>(c)) != 0;
}

bool isSpace(char32_t c)
{
    return c < 0x80 ? (c == U' ' || (c >= 0x09 && c <= 0x0D)) : u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool isLetter(char32_t c)
{
    return c < 0x80 ? ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
                    : u_isalpha(static_cast<UChar32>(c)) != 0;
}

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
    const auto cp = static_cast<UChar32>(c);
    return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) ||
           (U_GET_GC_MASK(cp) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 || c == 0x200C ||
           c == 0x200D;
}

// The text read by code points; a lone surrogate is a code point of its own.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text), m_units(text.utf16()), m_size(text.size()) {}

    qsizetype size() const { return m_size; }
    char16_t unit(qsizetype i) const { return m_units[i]; }

    // The code point at `i` (< size()); `next` receives the position after it.
    char32_t at(qsizetype i, qsizetype &next) const
    {
        const char16_t u = m_units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < m_size && QChar::isLowSurrogate(m_units[i + 1])) {
            next = i + 2;
            return QChar::surrogateToUcs4(u, m_units[i + 1]);
        }
        next = i + 1;
        return u;
    }
    qsizetype after(qsizetype i) const
    {
        qsizetype next;
        at(i, next);
        return next;
    }
    // The code point ending at `i` (> 0).
    char32_t before(qsizetype i) const
    {
        const char16_t u = m_units[i - 1];
        if (QChar::isLowSurrogate(u) && i >= 2 && QChar::isHighSurrogate(m_units[i - 2]))
            return QChar::surrogateToUcs4(m_units[i - 2], u);
        return u;
    }

    bool digitAt(qsizetype i) const
    {
        qsizetype next;
        return i < m_size && isDigit(at(i, next));
    }
    // The end of the run of digits from `i`.
    qsizetype skipDigits(qsizetype i) const
    {
        qsizetype next;
        while (i < m_size && isDigit(at(i, next)))
            i = next;
        return i;
    }
    // Whether the run of digits that ends at `i` is one to three digits long.
    bool shortDigitRunEndsAt(qsizetype i) const
    {
        int count = 0;
        while (i > 0) {
            const char32_t c = before(i);
            if (!isDigit(c))
                break;
            if (++count > 3)
                return false;
            i -= QChar::requiresSurrogates(c) ? 2 : 1;
        }
        return count > 0;
    }
    qsizetype skipSpaces(qsizetype i) const
    {
        qsizetype next;
        while (i < m_size && isSpace(at(i, next)))
            i = next;
        return i;
    }
    // The first line end at or after `i`, or the size.
    qsizetype lineEnd(qsizetype i) const
    {
        for (; i < m_size; ++i) {
            if (zalt::isLineEnd(m_units[i]))
                return i;
        }
        return m_size;
    }

    QStringView text() const { return m_text; }

private:
    QStringView m_text;
    const char16_t *m_units;
    qsizetype m_size;
};

// Collects the stretches whose bounds lie between user-perceived characters. They are gathered
// on the stack and handed on in a list of their exact size: most lines give none or a few.
class Answer {
public:
    explicit Answer(QStringView text) : m_boundaries(text), m_ranges(m_own) {}
    // Into the caller's stretches instead.
    Answer(QStringView text, Ranges &into) : m_boundaries(text), m_ranges(into) {}
    void add(qsizetype start, qsizetype end)
    {
        if (m_boundaries.isBoundary(start) && m_boundaries.isBoundary(end))
            m_ranges.append(TextRange{start, end - start});
    }
    QList<TextRange> take() const { return QList<TextRange>(m_ranges.cbegin(), m_ranges.cend()); }

private:
    CharacterBoundaries m_boundaries;
    Ranges m_own;
    Ranges &m_ranges;
};

bool isSign(char16_t u)
{
    return u == u'+' || u == u'-';
}

// The first `unit` at or after `from`, or -1. Lines are short: a plain loop costs less than the
// library's general search.
qsizetype findUnit(QStringView text, char16_t unit, qsizetype from = 0)
{
    const char16_t *units = text.utf16();
    for (qsizetype i = qMax<qsizetype>(0, from); i < text.size(); ++i) {
        if (units[i] == unit)
            return i;
    }
    return -1;
}

// The first `unit` twice in a row at or after `from`, or -1.
qsizetype findPair(QStringView text, char16_t unit, qsizetype from = 0)
{
    for (qsizetype i = findUnit(text, unit, from); i >= 0; i = findUnit(text, unit, i + 1)) {
        if (i + 1 < text.size() && text.utf16()[i + 1] == unit)
            return i;
    }
    return -1;
}

// An ASCII unit that cannot start a number literal: no digit, no point and (where `signs` start
// one too) no "+" or "-". Other units are left to the full reading.
bool startsNothing(char16_t u, bool signs)
{
    return u < 0x80 && !(u >= u'0' && u <= u'9') && u != u'.' && !(signs && (u == u'+' || u == u'-'));
}

} // namespace

QList<TextRange> decimalNumbers(QStringView text, bool spacesGroup)
{
    Ranges ranges;
    decimalNumbers(text, spacesGroup, ranges);
    return QList<TextRange>(ranges.cbegin(), ranges.cend());
}

void decimalNumbers(QStringView text, bool spacesGroup, Ranges &into)
{
    const Reader r(text);
    const qsizetype n = r.size();
    Answer answer(text, into);
    for (qsizetype pos = 0; pos < n;) {
        // Only a sign, a point or a digit starts a literal: other ASCII is stepped over at once.
        while (pos < n && startsNothing(r.unit(pos), true))
            ++pos;
        if (pos == n)
            break;
        const char16_t u = r.unit(pos);
        // Where the unsigned part and its first digit start, if a literal starts here.
        qsizetype unsignedStart = -1;
        qsizetype digits = -1;
        const auto unsignedAt = [&](qsizetype i) {
            if (i < n && r.unit(i) == u'.' && r.digitAt(i + 1)) {
                unsignedStart = i;
                digits = i + 1;
            } else if (r.digitAt(i)) {
                unsignedStart = i;
                digits = i;
            }
        };
        if (isSign(u))
            unsignedAt(r.skipSpaces(pos + 1));
        if (unsignedStart < 0)
            unsignedAt(pos);
        if (unsignedStart < 0) {
            pos = r.after(pos);
            continue;
        }

        // Take the groups as far as they go; the literal ends after the last character that
        // is no point, comma, "’" (the grouping mark de_CH writes) or white space. Digits written against a
        // letter ("IPv4 192") are part of a word, which a group after white space does not continue.
        const bool afterLetter = digits == unsignedStart && digits > 0 && isLetter(r.before(digits));
        qsizetype i = r.skipDigits(digits);
        qsizetype end = i;
        while (i < n) {
            qsizetype next;
            const char32_t c = r.at(i, next);
            if (c == U'.' || c == U',' || c == U'\u2019') {
                i = next;
            } else if (c == U'_' || isDigit(c)) {
                i = next;
                end = i;
            } else if (spacesGroup && isSpace(c) && !afterLetter && r.shortDigitRunEndsAt(i)) {
                // Where the locale groups with a space, white space groups digits like any
                // grouping mark: after a group of one to three digits, before one of exactly
                // three (code points, not units). "1 000" is one number, "1234 567" and "1, 234"
                // are not.
                const qsizetype group = r.skipSpaces(next);
                const qsizetype groupEnd = r.skipDigits(group);
                qsizetype count = 0;
                for (qsizetype k = group; k < groupEnd && count <= 3; k = r.after(k))
                    ++count;
                if (count != 3)
                    break;
                i = group;
            } else {
                break;
            }
        }
        answer.add(pos, end);
        answer.add(unsignedStart, end);
        pos = end;
    }
}

QList<TextRange> prefixedIntegers(QStringView text, char16_t letter, bool anyCase)
{
    const Reader r(text);
    const qsizetype n = r.size();
    const char16_t upper = anyCase ? QChar::toUpper(letter) : letter;
    Answer answer(text);
    // Every literal starts with "0", which is never part of a surrogate pair: the scan jumps from
    // one "0" to the next (three scans read every line).
    // A prefix is a literal's whatever follows it: without a digit of its base it is no number,
    // never a 0 beside a word ("0x + 1", "0b + 1").
    for (qsizetype pos = findUnit(text, u'0'); pos >= 0 && pos + 1 < n; pos = findUnit(text, u'0', pos)) {
        const char16_t prefix = r.unit(pos + 1);
        if (prefix != letter && prefix != upper) {
            pos = r.after(pos);
            continue;
        }
        if (pos > 0) {
            const char32_t previous = r.before(pos);
            if (previous == U'.' || isWordCharacter(previous)) {
                pos = r.after(pos);
                continue;
            }
        }
        qsizetype end = pos + 2;
        qsizetype next;
        while (end < n && isWordCharacter(r.at(end, next)))
            end = next;
        answer.add(pos, end);
        pos = end;
    }
    return answer.take();
}

QList<TextRange> scientificNumbers(QStringView text, bool spacesGroup)
{
    const Reader r(text);
    const qsizetype n = r.size();
    Answer answer(text);
    for (qsizetype pos = 0; pos < n;) {
        while (pos < n && startsNothing(r.unit(pos), false))
            ++pos;
        if (pos == n)
            break;
        qsizetype next;
        const char32_t c = r.at(pos, next);
        qsizetype digits = -1;
        if (c == U'.' && r.digitAt(next))
            digits = next;
        else if (isDigit(c) && (pos == 0 || !isDigit(r.before(pos))))
            digits = pos;
        if (digits < 0) {
            pos = next;
            continue;
        }
        // The mantissa's run is taken whole (nothing is given back), so every start inside it
        // reaches the same end: when the exponent does not follow, none of them gives a match.
        qsizetype i = r.skipDigits(digits);
        while (i < n) {
            qsizetype after;
            const char32_t m = r.at(i, after);
            if (!(m == U'.' || m == U',' || m == U'_' || isDigit(m) || (spacesGroup && isSpace(m))))
                break;
            i = after;
        }
        const char32_t last = r.before(i);
        if (last != U'.' && last != U',' && !isSpace(last) && i < n &&
            (r.unit(i) == u'e' || r.unit(i) == u'E')) {
            qsizetype exponent = i + 1;
            if (exponent < n && isSign(r.unit(exponent)) && r.digitAt(exponent + 1))
                ++exponent;
            const qsizetype end = r.skipDigits(exponent);
            if (end > exponent) {
                answer.add(pos, end);
                pos = end;
                continue;
            }
        }
        pos = i;
    }
    return answer.take();
}

QList<TextRange> wholesBesideFractions(QStringView text)
{
    const auto digit = [&text](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    const auto blank = [&text](qsizetype i) {
        return i < text.size() && (text[i] == u' ' || text[i] == u'\t');
    };
    const auto skip = [](qsizetype i, const auto &test) {
        while (test(i))
            ++i;
        return i;
    };
    QList<TextRange> found;
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        if (!digit(pos))
            continue;
        // The whole number starts no word, number or digit group.
        bool starts = true;
        if (pos > 0) {
            const QChar before = text[pos - 1];
            if (before.isLetterOrNumber() || before == u'_' || before == u'.' || before == u',' ||
                before == u'/')
                starts = false;
            qsizetype gap = pos;
            while (gap > 0 && blank(gap - 1))
                --gap;
            if (gap < pos && gap > 0 && digit(gap - 1))
                starts = false;
        }
        const qsizetype wholeEnd = skip(pos, digit);
        if (!starts) {
            pos = wholeEnd - 1;
            continue;
        }
        const qsizetype numerator = skip(wholeEnd, blank);
        const qsizetype slash = skip(numerator, digit);
        if (numerator == wholeEnd || !digit(numerator) || text[numerator] == u'0' || slash >= text.size() ||
            text[slash] != u'/' || !digit(slash + 1)) {
            pos = wholeEnd - 1;
            continue;
        }
        const qsizetype end = skip(slash + 1, digit);
        bool ends = true;
        if (end < text.size()) {
            const QChar after = text[end];
            const bool digitNext =
                digit(end + 1) ||
                (end + 2 < text.size() && (text[end + 1] == u'+' || text[end + 1] == u'-') && digit(end + 2));
            if (after.isNumber() || after == u'_' || after == u'/' ||
                ((after == u'.' || after == u',' || after == u':') && digit(end + 1)) ||
                ((after == u'e' || after == u'E') && digitNext))
                ends = false;
        }
        if (ends)
            found.append(TextRange{pos, end - pos});
        pos = end - 1;
    }
    return found;
}

bool holdsNonAscii(QStringView text)
{
    // One pass without a branch per unit.
    char16_t all = 0;
    for (const char16_t u : std::u16string_view(text.utf16(), static_cast<size_t>(text.size())))
        all |= u;
    return all >= 0x80;
}

QList<TextRange> vulgarFractions(QStringView text)
{
    const auto digit = [&text](qsizetype i) { return text[i] >= u'0' && text[i] <= u'9'; };
    Answer answer(text);
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        if (text[pos].unicode() < 0x80 || !reading::vulgarFraction(text[pos]))
            continue;
        qsizetype wholeEnd = pos;
        while (wholeEnd > 0 && (text[wholeEnd - 1] == u' ' || text[wholeEnd - 1] == u'\t'))
            --wholeEnd;
        qsizetype whole = wholeEnd;
        while (whole > 0 && digit(whole - 1))
            --whole;
        // The whole number is no digit group or fraction of a number before it, nor part of a word.
        const bool mixed =
            whole < wholeEnd &&
            (whole == 0 || !(isWordCharacter(text[whole - 1].unicode()) || text[whole - 1] == u'.' ||
                             text[whole - 1] == u',' || text[whole - 1] == u'/'));
        answer.add(mixed ? whole : pos, pos + 1);
    }
    return answer.take();
}

namespace {

// The superscript digits 0 to 9, in order.
constexpr char16_t kSuperscriptDigits[] = u"\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078\u2079";
constexpr char16_t kSuperscriptPlus = u'\u207A';
constexpr char16_t kSuperscriptMinus = u'\u207B';

int superscriptDigit(char16_t u)
{
    for (int digit = 0; digit < 10; ++digit) {
        if (kSuperscriptDigits[digit] == u)
            return digit;
    }
    return -1;
}

} // namespace

QList<TextRange> superscriptNumbers(QStringView text)
{
    Answer answer(text);
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const char16_t u = text[pos].unicode();
        if (u < 0x80)
            continue;
        qsizetype digits = pos;
        if ((u == kSuperscriptPlus || u == kSuperscriptMinus) && pos + 1 < text.size())
            ++digits;
        qsizetype end = digits;
        while (end < text.size() && superscriptDigit(text[end].unicode()) >= 0)
            ++end;
        if (end == digits)
            continue;
        answer.add(pos, end);
        pos = end - 1;
    }
    return answer.take();
}

QString superscriptAsAscii(QStringView superscript)
{
    QString ascii;
    ascii.reserve(superscript.size());
    for (const QChar c : superscript) {
        const int digit = superscriptDigit(c.unicode());
        if (digit >= 0)
            ascii.append(QChar(u'0' + digit));
        else if (c == kSuperscriptMinus && ascii.isEmpty())
            ascii.append(u'-');
        else if (!(c == kSuperscriptPlus && ascii.isEmpty()))
            return QString();
    }
    return ascii;
}

QList<TextRange> quotedComments(QStringView text)
{
    Answer answer(text);
    for (qsizetype open = findUnit(text, u'"'); open >= 0;) {
        const qsizetype close = findUnit(text, u'"', open + 1);
        if (close < 0)
            break;
        answer.add(open, close + 1);
        open = findUnit(text, u'"', close + 1);
    }
    return answer.take();
}

QList<TextRange> slashComments(QStringView text)
{
    const Reader r(text);
    Answer answer(text);
    for (qsizetype start = findPair(text, u'/'); start >= 0;) {
        const qsizetype end = r.lineEnd(start + 2);
        answer.add(start, end);
        start = findPair(text, u'/', end);
    }
    return answer.take();
}

QList<TextRange> headers(QStringView text)
{
    const Reader r(text);
    Answer answer(text);
    qsizetype from = 0;
    for (qsizetype hash = findUnit(text, u'#'); hash >= 0;) {
        qsizetype start = hash;
        // All white space lies in the basic plane: one unit per step.
        while (start > from && isSpace(r.unit(start - 1)))
            --start;
        const qsizetype end = r.lineEnd(hash + 1);
        answer.add(start, end);
        from = end;
        hash = findUnit(text, u'#', end);
    }
    return answer.take();
}

QList<TextRange> labels(QStringView text)
{
    const Reader r(text);
    const qsizetype n = r.size();
    Answer answer(text);
    for (qsizetype start = 0; start < n;) {
        const qsizetype end = r.lineEnd(start);
        qsizetype colon = end;
        while (colon > start && (text[colon - 1] != u':' || !reading::colonEndsLabel(text, colon - 1)))
            --colon;
        if (colon > start)
            answer.add(start, colon);
        start = end + 1;
    }
    return answer.take();
}

QList<TextRange> characters(QStringView text, char16_t first, char16_t second)
{
    Answer answer(text);
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] == first || (second != 0 && units[i] == second))
            answer.add(i, i + 1);
    }
    return answer.take();
}

QList<TextRange> literalPhrases(QStringView text, const QStringList &phrases)
{
    Ranges ranges;
    literalPhrases(text, phrases, ranges);
    return QList<TextRange>(ranges.cbegin(), ranges.cend());
}

void literalPhrases(QStringView text, const QStringList &phrases, Ranges &into)
{
    const Reader r(text);
    const qsizetype n = r.size();
    Answer answer(text, into);
    // A literal phrase holds no surrogate, so a unit that starts one starts a code point: the scan
    // steps over the units no phrase starts with.
    // The ASCII first units by bit, the others listed.
    quint64 asciiFirsts[2] = {0, 0};
    QVarLengthArray<char16_t, 8> otherFirsts;
    for (const QString &phrase : phrases) {
        const char16_t first = phrase.front().unicode();
        if (first < 0x80)
            asciiFirsts[first >> 6] |= quint64(1) << (first & 63);
        else
            otherFirsts.append(first);
    }
    const auto startsOne = [&](char16_t u) {
        return u < 0x80 ? ((asciiFirsts[u >> 6] >> (u & 63)) & 1) != 0 : otherFirsts.contains(u);
    };
    const char16_t *units = text.utf16();
    for (qsizetype pos = 0; pos < n;) {
        while (pos < n && !startsOne(units[pos]))
            ++pos;
        if (pos == n)
            break;
        qsizetype end = -1;
        const char16_t u = r.unit(pos);
        for (const QString &phrase : phrases) {
            if (phrase.front() == u && text.sliced(pos).startsWith(phrase)) {
                end = pos + phrase.size();
                break;
            }
        }
        if (end < 0) {
            pos = r.after(pos);
            continue;
        }
        answer.add(pos, end);
        pos = end;
    }
}

namespace {

bool isAsciiDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

bool isAsciiWordCharacter(char16_t u)
{
    return isAsciiDigit(u) || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

bool isDateSeparator(char16_t u)
{
    return u == u'/' || u == u'.' || u == u'-';
}

// The end of a run of ASCII digits from `i`.
qsizetype asciiDigitsEnd(QStringView text, qsizetype i)
{
    while (i < text.size() && isAsciiDigit(text[i].unicode()))
        ++i;
    return i;
}

// The end of a numeric date whose digit runs, from `start`, have lengths in [min, max] in
// turn, joined by one separator; -1 when there is none. A run longer than allowed never
// matches: the character after a shorter one would be a digit, not a separator or an end.
// The end of the three digit runs of a numeric date from `start`, one separator throughout; -1
// where they are not there.
qsizetype numericDateShapeEnd(QStringView text, qsizetype start, const int (&runs)[3][2])
{
    const qsizetype n = text.size();
    char16_t separator = 0;
    qsizetype i = start;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= n || !isDateSeparator(text[i].unicode()) || (k == 2 && text[i] != separator))
                return -1;
            separator = text[i].unicode();
            ++i;
        }
        const qsizetype end = asciiDigitsEnd(text, i);
        if (end - i < runs[k][0] || end - i > runs[k][1])
            return -1;
        i = end;
    }
    return i;
}

qsizetype numericDateEnd(QStringView text, qsizetype start, const int (&runs)[3][2])
{
    const qsizetype n = text.size();
    const qsizetype i = numericDateShapeEnd(text, start, runs);
    if (i < 0)
        return -1;
    if (i < n) {
        const char16_t next = text[i].unicode();
        // A date and a date written against it by a minus ("2026-01-15-2026-01-01") are both dates.
        const bool dateAfter = next == u'-' && numericDateShapeEnd(text, i + 1, runs) > 0;
        if (isAsciiWordCharacter(next) || next == u'/' || (next == u'-' && !dateAfter))
            return -1;
        if ((next == u'.' || next == u',') && i + 1 < n && isAsciiDigit(text[i + 1].unicode()))
            return -1;
    }
    return i;
}

} // namespace

QList<TextRange> numericDates(QStringView text)
{
    static constexpr int dayFirst[3][2] = {{1, 2}, {1, 2}, {4, 4}};
    static constexpr int yearFirst[3][2] = {{4, 4}, {1, 2}, {1, 2}};
    QList<TextRange> ranges;
    const qsizetype n = text.size();
    for (qsizetype pos = 0; pos < n;) {
        const char16_t u = text[pos].unicode();
        const char16_t previous = pos > 0 ? text[pos - 1].unicode() : 0;
        const bool afterDate = previous == u'-' && !ranges.isEmpty() && ranges.constLast().end() == pos - 1;
        if (!isAsciiDigit(u) || isAsciiWordCharacter(previous) || previous == u'.' || previous == u',' ||
            previous == u'/' || (previous == u'-' && !afterDate)) {
            ++pos;
            continue;
        }
        qsizetype end = numericDateEnd(text, pos, dayFirst);
        if (end < 0)
            end = numericDateEnd(text, pos, yearFirst);
        if (end < 0) {
            ++pos;
            continue;
        }
        ranges.append(TextRange{pos, end - pos});
        pos = end;
    }
    return ranges;
}

bool isLiteral(QStringView phrase, bool caseInsensitive)
{
    if (phrase.isEmpty())
        return false;
    for (QChar c : phrase) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            // Escaped as a pattern, every ASCII character is literal; only letters have cases.
            const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
            if (caseInsensitive && letter)
                return false;
            continue;
        }
        if (c.isSurrogate() || u_hasBinaryProperty(u, UCHAR_PATTERN_WHITE_SPACE))
            return false;
        if (caseInsensitive &&
            (c.toLower() != c || c.toUpper() != c || u_hasBinaryProperty(u, UCHAR_CASE_SENSITIVE)))
            return false;
    }
    return true;
}

} // namespace zalt::scan
