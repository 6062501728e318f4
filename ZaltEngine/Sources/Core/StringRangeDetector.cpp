#include "Core/StringRangeDetector.h"

#include "Core/CharacterBoundaries.h"
#include "Core/EngineLog.h"
#include "Core/PhraseTrie.h"
#include "ZaltEngine/StringUtilities.h"

#include <QHash>
#include <QVarLengthArray>

#include <unicode/ubrk.h>
#include <unicode/uregex.h>

#include <algorithm>
#include <array>

namespace zalt {

namespace {

// ---- ICU objects kept per thread -----------------------------------------------------

struct WordIterator {
    UBreakIterator *iterator = nullptr;
    WordIterator()
    {
        UErrorCode status = U_ZERO_ERROR;
        iterator = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            qCCritical(lcZaltEngine) << "ICU word break iterator unavailable:" << u_errorName(status);
            iterator = nullptr;
        }
    }
    ~WordIterator()
    {
        if (iterator)
            ubrk_close(iterator);
    }
};

thread_local WordIterator t_wordIterator;

// Compiled patterns per flags and pattern; a pattern that does not compile is kept as null.
// Compiling is invisible to results, so a table is simply dropped when it grows large. One
// table per flag keeps the look-up keyed by the pattern itself (no key to build).
struct CompiledPatterns {
    static constexpr qsizetype kLimit = 512;
    QHash<QString, URegularExpression *> patterns[2]; // case-sensitive, case-insensitive
    ~CompiledPatterns()
    {
        clear(patterns[0]);
        clear(patterns[1]);
    }
    static void clear(QHash<QString, URegularExpression *> &table)
    {
        for (URegularExpression *expression : std::as_const(table)) {
            if (expression)
                uregex_close(expression);
        }
        table.clear();
    }
    URegularExpression *get(const QString &pattern, bool caseInsensitive)
    {
        QHash<QString, URegularExpression *> &table = patterns[caseInsensitive ? 1 : 0];
        const auto found = table.constFind(pattern);
        if (found != table.cend())
            return found.value();
        if (table.size() >= kLimit)
            clear(table);
        uint32_t flags = UREGEX_COMMENTS;
        if (caseInsensitive)
            flags |= UREGEX_CASE_INSENSITIVE;
        UErrorCode status = U_ZERO_ERROR;
        URegularExpression *expression = uregex_open(
            QStringView(pattern).utf16(), static_cast<int32_t>(pattern.size()), flags, nullptr, &status);
        if (U_FAILURE(status)) {
            if (expression)
                uregex_close(expression);
            expression = nullptr;
        }
        table.insert(pattern, expression);
        return expression;
    }
};

thread_local CompiledPatterns t_compiledPatterns;

// ---- Words ---------------------------------------------------------------------------------

// Words are gathered on the stack and copied once into a list of their exact size (lists are
// kept in the word cache).
using WordList = QVarLengthArray<TextRange, 64>;

enum class UnitClass { Other, Digit, Dollar, Radical, Mark };

// An arithmetic operator's mark: a word of its own beside a sign it is written against ("€/4",
// "m²/2"), so that the sign is found as the phrase it is.
constexpr bool isArithmeticMark(char16_t c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'\u00D7' ||
           c == u'\u00F7' || c == u'\u2212';
}

UnitClass classOf(QStringView character)
{
    bool dollar = false;
    bool radical = false;
    for (QChar c : character) {
        if (c >= u'0' && c <= u'9')
            return UnitClass::Digit;
        if (character.size() == 1 && isArithmeticMark(c.unicode()))
            return UnitClass::Mark;
        dollar = dollar || c == u'$';
        // The radical signs, "√", "∛" and "∜", name a function against whatever follows ("√(9").
        radical = radical || (c >= u'\u221A' && c <= u'\u221C');
    }
    return dollar ? UnitClass::Dollar : radical ? UnitClass::Radical : UnitClass::Other;
}

// Cuts [start, end) around maximal runs of digit characters, of "$" characters, of radical
// signs and of arithmetic marks.
void cutDigitAndDollarRuns(QStringView text, CharacterBoundaries &characters, qsizetype start, qsizetype end,
                           WordList &words)
{
    qsizetype pieceStart = start;
    UnitClass pieceClass = UnitClass::Other;
    for (qsizetype position = start; position < end;) {
        const qsizetype next = qMin(characters.next(position), end);
        const UnitClass current = classOf(text.sliced(position, next - position));
        if (position == start) {
            pieceClass = current;
        } else if (current != pieceClass) {
            words.append({pieceStart, position - pieceStart});
            pieceStart = position;
            pieceClass = current;
        }
        position = next;
    }
    if (pieceStart < end)
        words.append({pieceStart, end - pieceStart});
}

// ---- ASCII chunks, without ICU -------------------------------------------------------------
//
// Nearly every chunk of a line is ASCII, where the word segments follow a handful of rules: the
// default word boundary rules over these classes, as ICU's root rules have them ("@" is a letter,
// ":" never joins letters). ICU's cutting stays the reference: a test holds the two equal over
// every short ASCII text.

enum class AsciiClass : quint8 { Other, Letter, Numeric, MidNumLet, SingleQuote, MidNum, ExtendNumLet };

constexpr AsciiClass classifyAscii(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'@')
        return AsciiClass::Letter;
    if (c >= u'0' && c <= u'9')
        return AsciiClass::Numeric;
    switch (c) {
    case u'.':
        return AsciiClass::MidNumLet;
    case u'\'':
        return AsciiClass::SingleQuote;
    case u',':
    case u';':
        return AsciiClass::MidNum;
    case u'_':
        return AsciiClass::ExtendNumLet;
    default:
        return AsciiClass::Other;
    }
}

// Read from a table: every unit of a line is classed.
constexpr std::array<AsciiClass, 0x80> kAsciiClasses = [] {
    std::array<AsciiClass, 0x80> classes{};
    for (char16_t c = 0; c < 0x80; ++c)
        classes[c] = classifyAscii(c);
    return classes;
}();

inline bool isAlphanumeric(AsciiClass c)
{
    return c == AsciiClass::Letter || c == AsciiClass::Numeric;
}

// Whether a word segment goes on between `before` and `after`, given the units either side of
// them (`twoBefore`, `twoAfter`; Other beyond the chunk).
inline bool asciiJoins(AsciiClass twoBefore, AsciiClass before, AsciiClass after, AsciiClass twoAfter)
{
    const bool alnumBefore = isAlphanumeric(before);
    const bool alnumAfter = isAlphanumeric(after);
    if (alnumBefore && alnumAfter)
        return true;
    const auto midLetter = [](AsciiClass c) {
        return c == AsciiClass::MidNumLet || c == AsciiClass::SingleQuote;
    };
    const auto midNum = [](AsciiClass c) {
        return c == AsciiClass::MidNum || c == AsciiClass::MidNumLet || c == AsciiClass::SingleQuote;
    };
    if (before == AsciiClass::Letter && midLetter(after) && twoAfter == AsciiClass::Letter)
        return true;
    if (midLetter(before) && after == AsciiClass::Letter && twoBefore == AsciiClass::Letter)
        return true;
    if (before == AsciiClass::Numeric && midNum(after) && twoAfter == AsciiClass::Numeric)
        return true;
    if (midNum(before) && after == AsciiClass::Numeric && twoBefore == AsciiClass::Numeric)
        return true;
    if (after == AsciiClass::ExtendNumLet && (alnumBefore || before == AsciiClass::ExtendNumLet))
        return true;
    return before == AsciiClass::ExtendNumLet && alnumAfter;
}

// A unit's run for the cuts around digits, "$" and arithmetic marks: 0 other, 1 digit, 2 "$",
// 3 a mark.
constexpr std::array<quint8, 0x80> kAsciiRuns = [] {
    std::array<quint8, 0x80> runs{};
    for (char16_t c = u'0'; c <= u'9'; ++c)
        runs[c] = 1;
    runs[u'$'] = 2;
    for (char16_t c = 0; c < 0x80; ++c)
        runs[c] = isArithmeticMark(c) ? 3 : runs[c];
    return runs;
}();

// Cuts [start, end) of ASCII units around maximal runs of digits, of "$" and of marks.
inline void cutAsciiDigitAndDollarRuns(const char16_t *units, qsizetype start, qsizetype end, WordList &words)
{
    qsizetype pieceStart = start;
    quint8 run = kAsciiRuns[units[start]];
    for (qsizetype position = start + 1; position < end; ++position) {
        const quint8 next = kAsciiRuns[units[position]];
        if (next != run) {
            words.append({pieceStart, position - pieceStart});
            pieceStart = position;
            run = next;
        }
    }
    words.append({pieceStart, end - pieceStart});
}

// Cuts the chunk [start, end) of ASCII units without white space at the start and end of every
// word segment that counts (one that holds a letter or digit, or a run of several "_"); the
// stretches between those stay whole. Each piece is then cut around digit and "$" runs.
void cutAsciiChunk(const char16_t *units, qsizetype start, qsizetype end, WordList &words)
{
    // Most chunks are a word or a number alone: one segment.
    if (std::all_of(units + start, units + end,
                    [](char16_t u) { return isAlphanumeric(kAsciiClasses[u]); })) {
        cutAsciiDigitAndDollarRuns(units, start, end, words);
        return;
    }
    // The units' classes, with two Others either side: the join rules look two units away.
    constexpr qsizetype pad = 2;
    QVarLengthArray<AsciiClass, 64> classes(end - start + 2 * pad);
    classes[0] = classes[1] = AsciiClass::Other;
    classes[end - start + pad] = classes[end - start + pad + 1] = AsciiClass::Other;
    for (qsizetype i = start; i < end; ++i)
        classes[i - start + pad] = kAsciiClasses[units[i]];
    const AsciiClass *c = classes.constData() + pad; // c[i - start] for units[i]

    qsizetype pieceStart = start;
    qsizetype segmentStart = start;
    bool counts = isAlphanumeric(c[0]);
    for (qsizetype position = start + 1; position <= end; ++position) {
        const qsizetype at = position - start;
        if (position < end && asciiJoins(c[at - 2], c[at - 1], c[at], c[at + 1])) {
            counts = counts || isAlphanumeric(c[at]);
            continue;
        }
        if (counts || position - segmentStart > 1) {
            if (segmentStart > pieceStart)
                cutAsciiDigitAndDollarRuns(units, pieceStart, segmentStart, words);
            cutAsciiDigitAndDollarRuns(units, segmentStart, position, words);
            pieceStart = position;
        }
        segmentStart = position;
        counts = position < end && isAlphanumeric(c[at]);
    }
    if (pieceStart < end)
        cutAsciiDigitAndDollarRuns(units, pieceStart, end, words);
}

// Cuts the chunk [start, end) at the start and end of every ICU word segment; the stretches
// between segments stay whole.
void cutChunkByIcu(QStringView text, CharacterBoundaries &characters, qsizetype start, qsizetype end,
                   WordList &words)
{
    UBreakIterator *iterator = t_wordIterator.iterator;
    if (!iterator) {
        cutDigitAndDollarRuns(text, characters, start, end, words);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, text.utf16() + start, static_cast<int32_t>(end - start), &status);
    qsizetype pieceStart = start;
    qsizetype segmentStart = start;
    for (int32_t boundary = ubrk_next(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
        const qsizetype segmentEnd = start + boundary;
        if (ubrk_getRuleStatus(iterator) >= UBRK_WORD_NONE_LIMIT) {
            if (segmentStart > pieceStart)
                cutDigitAndDollarRuns(text, characters, pieceStart, segmentStart, words);
            cutDigitAndDollarRuns(text, characters, segmentStart, segmentEnd, words);
            pieceStart = segmentEnd;
        }
        segmentStart = segmentEnd;
    }
    if (pieceStart < end)
        cutDigitAndDollarRuns(text, characters, pieceStart, end, words);
    ubrk_setText(iterator, u"", 0, &status);
}

void cutChunk(QStringView text, CharacterBoundaries &characters, qsizetype start, qsizetype end,
              WordList &words, bool byIcuOnly)
{
    if (!byIcuOnly &&
        std::all_of(text.begin() + start, text.begin() + end, [](QChar c) { return c.unicode() < 0x80; }))
        cutAsciiChunk(text.utf16(), start, end, words);
    else
        cutChunkByIcu(text, characters, start, end, words);
}

// The ASCII units that separate words.
constexpr std::array<bool, 0x80> kAsciiSeparators = [] {
    std::array<bool, 0x80> separators{};
    separators[u' '] = true;
    for (char16_t c = u'\t'; c <= u'\r'; ++c)
        separators[c] = true;
    return separators;
}();

// White space, asked of every unit of every line: ASCII answered in place.
inline bool separatesWords(char16_t unit)
{
    return unit < 0x80 ? unit == u' ' || (unit >= u'\t' && unit <= u'\r') : isWhitespaceOrNewline(unit);
}

QList<TextRange> cutWords(QStringView text, bool simplified, bool byIcuOnly = false)
{
    WordList words;
    // Nearly every line is ASCII: every unit a character, every chunk cut without ICU.
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    if (!byIcuOnly && std::all_of(units, units + size, [](char16_t u) { return u < 0x80; })) {
        for (qsizetype position = 0; position < size;) {
            if (kAsciiSeparators[units[position]]) {
                ++position;
                continue;
            }
            const qsizetype chunkStart = position;
            while (position < size && !kAsciiSeparators[units[position]])
                ++position;
            // A chunk of one character (a sign between spaced numbers) is a word whichever.
            if (simplified || position - chunkStart == 1)
                words.append({chunkStart, position - chunkStart});
            else
                cutAsciiChunk(units, chunkStart, position, words);
        }
        return QList<TextRange>(words.cbegin(), words.cend());
    }
    CharacterBoundaries characters(text);
    qsizetype chunkStart = -1;
    const auto endChunk = [&](qsizetype chunkEnd) {
        if (chunkStart < 0)
            return;
        if (simplified)
            words.append({chunkStart, chunkEnd - chunkStart});
        else
            cutChunk(text, characters, chunkStart, chunkEnd, words, byIcuOnly);
        chunkStart = -1;
    };
    for (qsizetype position = 0; position < text.size();) {
        // Below U+0300 a unit is a character of its own (a CR LF pair is white space either way).
        const bool simple = isSimpleCodeUnit(text[position].unicode()) &&
                            (position + 1 == text.size() || isSimpleCodeUnit(text[position + 1].unicode()));
        const qsizetype next = simple ? position + 1 : characters.next(position);
        bool whitespace = false;
        for (qsizetype i = position; i < next && !whitespace; ++i)
            whitespace = separatesWords(text[i].unicode());
        if (whitespace)
            endChunk(position);
        else if (chunkStart < 0)
            chunkStart = position;
        position = next;
    }
    endChunk(text.size());
    return QList<TextRange>(words.cbegin(), words.cend());
}

} // namespace

StringRangeDetector::StringRangeDetector() : m_phraseTrie(std::make_shared<PhraseTrie>())
{
}

QList<TextRange> StringRangeDetector::wordTextRanges(const QString &text)
{
    if (m_simplified)
        return cutWords(text, true);
    // The extractors ask for the same line's words one after the other: the last answer is
    // kept while the cache's contents stay as they were then, so that those asks cost a
    // comparison instead of a cache look-up.
    LastWords &last = m_lastWords;
    const quint64 writes = m_wordRangesCache.writes();
    if (last.valid && last.writes == writes && text == last.text)
        return last.words;
    if (std::optional<QList<TextRange>> cached = m_wordRangesCache.get(text)) {
        // Entries come from this text, so they nearly always convert: keep the shared list then.
        CharacterBoundaries boundaries(text);
        const bool valid = std::all_of(cached->cbegin(), cached->cend(), [&](const TextRange &range) {
            return range.location >= 0 && range.length >= 0 && range.end() <= text.size() &&
                   boundaries.isBoundary(range.location) && boundaries.isBoundary(range.end());
        });
        if (!valid)
            return textRanges(characterRanges(text, *cached));
        last = LastWords{text, *cached, writes, true};
        return *cached;
    }
    QList<TextRange> ranges = cutWords(text, false);
    m_wordRangesCache.fill(text, ranges);
    last = LastWords{text, ranges, writes, true};
    return ranges;
}

QList<TextRange> StringRangeDetector::wordTextRanges(QStringView text)
{
    const LastWords &last = m_lastWords;
    if (!m_simplified && last.valid && last.writes == m_wordRangesCache.writes()) {
        const QString &lastText = last.text;
        if (lastText.size() == text.size() &&
            (lastText.constData() == text.data() || QStringView(lastText) == text))
            return last.words;
    }
    return wordTextRanges(text.toString());
}

QList<TextRange> StringRangeDetector::fullModeWordsByIcu(QStringView text)
{
    return cutWords(text, false, true);
}

QList<StringRangeDetector::Word> StringRangeDetector::wordRanges(const QString &text)
{
    const QList<TextRange> ranges = wordTextRanges(text);
    QList<Word> words;
    words.reserve(ranges.size());
    for (const TextRange &range : ranges)
        words.append({text.sliced(range.location, range.length), {range.location, range.end()}});
    return words;
}

QStringList StringRangeDetector::words(const QString &text)
{
    const QList<TextRange> ranges = wordTextRanges(text);
    QStringList strings;
    strings.reserve(ranges.size());
    for (const TextRange &range : ranges)
        strings.append(text.sliced(range.location, range.length));
    return strings;
}

QList<CharacterRange> StringRangeDetector::regexRanges(const QString &text, const QString &pattern,
                                                       bool caseInsensitive, bool captureGroups,
                                                       std::optional<CharacterRange> searchRange)
{
    const RegexSearch key{text, pattern, caseInsensitive, captureGroups, searchRange};
    if (std::optional<QList<TextRange>> cached = m_regexCache.get(key))
        return characterRanges(text, *cached);

    QList<CharacterRange> result;
    if (URegularExpression *expression = t_compiledPatterns.get(pattern, caseInsensitive)) {
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(expression, QStringView(text).utf16(), static_cast<int32_t>(text.size()), &status);
        if (searchRange) {
            const qsizetype lower = qBound<qsizetype>(0, searchRange->lower, text.size());
            const qsizetype upper = qBound<qsizetype>(lower, searchRange->upper, text.size());
            uregex_setRegion64(expression, lower, upper, &status);
        }
        const int32_t groups = captureGroups ? uregex_groupCount(expression, &status) : 0;
        CharacterBoundaries boundaries(text);
        const auto take = [&](int32_t group) {
            UErrorCode groupStatus = U_ZERO_ERROR;
            const int64_t start = uregex_start64(expression, group, &groupStatus);
            const int64_t end = uregex_end64(expression, group, &groupStatus);
            if (U_FAILURE(groupStatus) || start < 0 || end < start)
                return; // the group took no part in this match
            if (boundaries.isBoundary(start) && boundaries.isBoundary(end))
                result.append({start, end});
        };
        while (U_SUCCESS(status) && uregex_findNext(expression, &status)) {
            take(0);
            for (int32_t group = 1; group <= groups; ++group)
                take(group);
        }
        if (U_FAILURE(status))
            qCWarning(lcZaltEngine) << "Regular expression search failed:" << u_errorName(status);
        UErrorCode resetStatus = U_ZERO_ERROR;
        uregex_setText(expression, u"", 0, &resetStatus);
    }
    m_regexCache.set(key, textRanges(result));
    return result;
}

size_t qHash(const StringRangeDetector::RegexSearch &search, size_t seed)
{
    const CharacterRange range = search.searchRange.value_or(CharacterRange{-1, -1});
    return qHashMulti(seed, search.text, search.pattern, search.caseInsensitive, search.captureGroups,
                      search.searchRange.has_value(), range.lower, range.upper);
}

} // namespace zalt
