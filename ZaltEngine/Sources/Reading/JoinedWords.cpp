#include "Reading/JoinedWords.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zalt::reading {

namespace {

// A mark that joins the words it is written against: a hyphen, or a dash that the minus is
// written with but the minus sign itself ("−"), which is written as the operator only; a "+", an
// "&" or a "/" ("C++", "B&B", "I/O"). An "&" joins words written apart from it too ("Fish & chips").
bool isJoiningMark(QChar c)
{
    return c == u'-' || (c.unicode() >= 0x2010 && c.unicode() <= 0x2015) || c == u'+' || c == u'&' ||
           c == u'/';
}

// A character of a word a mark joins: apostrophes too ("'s-Gravenhage", "l'agnello-l'ago").
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'\'' || c == u'\u2019';
}

// A letter, or an apostrophe that a letter follows ("'er").
bool isLetterOfWord(QStringView line, qsizetype i)
{
    if (i < 0 || i >= line.size())
        return false;
    return line[i].isLetter() ||
           ((line[i] == u'\'' || line[i] == u'\u2019') && i + 1 < line.size() && line[i + 1].isLetter());
}

} // namespace

bool colonEndsLabel(QStringView line, qsizetype colon)
{
    char32_t before = 0;
    if (colon > 0) {
        before = line[colon - 1].unicode();
        if (QChar::isLowSurrogate(before) && colon > 1 && line[colon - 2].isHighSurrogate())
            before = QChar::surrogateToUcs4(line[colon - 2], line[colon - 1]);
    }
    char32_t after = 0;
    if (colon + 1 < line.size()) {
        after = line[colon + 1].unicode();
        if (QChar::isHighSurrogate(after) && colon + 2 < line.size() && line[colon + 2].isLowSurrogate())
            after = QChar::surrogateToUcs4(line[colon + 1], line[colon + 2]);
    }
    return !(before && after && QChar::isDigit(before) && QChar::isDigit(after));
}

namespace {

// Which marks a run of joining marks holds; the strongest reading decides: "&", then "+", then
// "/", else a hyphen or dash.
enum class JoiningMark { Hyphen, Slash, Plus, Ampersand };
JoiningMark strongestMark(QStringView marks)
{
    JoiningMark strongest = JoiningMark::Hyphen;
    for (const QChar c : marks) {
        const JoiningMark mark = c == u'&'   ? JoiningMark::Ampersand
                                 : c == u'+' ? JoiningMark::Plus
                                 : c == u'/' ? JoiningMark::Slash
                                             : JoiningMark::Hyphen;
        strongest = std::max(strongest, mark);
    }
    return strongest;
}

// What the reader of a mark knows of one part of a joined word: its stretch of the line and
// what it names.
class JoinedPart {
public:
    JoinedPart(QStringView line, TextRange range, const WordNames &names)
        : m_line(line), m_range(range), m_names(names)
    {
    }
    QStringView text() const { return m_line.sliced(m_range.location, m_range.length); }
    // Written as a number: its first character is a digit ("10", "10kg").
    bool isNumber() const { return text().front().isDigit(); }
    bool isVariable() const { return m_names.isVariable && m_names.isVariable(text()); }
    bool isName() const
    {
        return isVariable() || (m_names.isConstant && m_names.isConstant(text())) || isFunction();
    }
    bool isFunction() const { return m_names.isFunction && m_names.isFunction(text()); }
    bool isScale() const { return m_names.isScale && m_names.isScale(text()); }
    bool isUnit() const { return m_names.isUnit && m_names.isUnit(text()); }
    // A suffix: it begins with an apostrophe ("'ers").
    bool isSuffix() const { return text().front() == u'\'' || text().front() == u'\u2019'; }
    // The letter of "°C" or "°F".
    bool isDegreeLetter() const { return m_range.location > 0 && m_line[m_range.location - 1] == u'\u00B0'; }
    // A unit written after its number, with at most white space between ("10 km", "500 USD").
    bool isUnitAfterNumber() const
    {
        qsizetype before = m_range.location - 1;
        while (before >= 0 && m_line[before].isSpace())
            --before;
        return before >= 0 && m_line[before].isDigit() && isUnit();
    }
    // A value on the left of a minus, or on its right. A function's name on its left is a value
    // too: one that takes no number is one ("today-1 year", "prev-3"), and before the number one
    // takes the minus is that number's sign ("abs-2.5"), as it is written apart.
    bool isValueBeforeMinus() const
    {
        return isNumber() || isName() || isDegreeLetter() || isUnitAfterNumber() || isScale();
    }
    bool isValueAfterMinus() const { return isNumber() || isName(); }
    // A value either side of a "/": units too.
    bool isValueBesideSlash() const
    {
        return isNumber() || isName() || isDegreeLetter() || isUnit() || isScale();
    }

private:
    QStringView m_line;
    TextRange m_range;
    const WordNames &m_names;
};

// Whether the marks between `left` and `right` are an operator there (see hyphenJoinedWords()).
bool marksAreOperator(JoiningMark mark, const JoinedPart &left, const JoinedPart &right)
{
    switch (mark) {
    case JoiningMark::Ampersand:
        return (left.isNumber() || left.isVariable()) && (right.isNumber() || right.isVariable());
    case JoiningMark::Plus:
        // A suffix written after it is the word's ("65+'ers").
        if (right.isSuffix())
            return false;
        return left.isNumber() || right.isNumber() || left.isDegreeLetter() ||
               (left.isVariable() && (right.isVariable() || right.isFunction()));
    case JoiningMark::Slash:
        return left.isValueBesideSlash() && right.isValueBesideSlash();
    case JoiningMark::Hyphen:
        return left.isValueBeforeMinus() && right.isValueAfterMinus();
    }
    return false;
}

// Whether `line` writes a mark against a letter, or an "&": most lines ("5 + 3", "10-5") have
// nothing to join.
bool writesMarkBesideLetter(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'&' ||
            (isJoiningMark(line[i]) && (isLetterOfWord(line, i - 1) || isLetterOfWord(line, i + 1))))
            return true;
    }
    return false;
}

// Whether the character at `i` belongs to the part of a joined word that starts at `partStart`.
// A point or comma between digits belongs to a number ("1.5-inch"), a point between letters to an
// abbreviation ("e.a.").
bool inPart(QStringView line, qsizetype i, qsizetype partStart)
{
    const qsizetype n = line.size();
    if (isWordCharacter(line[i]))
        return true;
    if (i == partStart || i + 1 >= n)
        return false;
    const bool digits = line[i - 1].isDigit() && line[i + 1].isDigit();
    const bool letters = line[i - 1].isLetter() && line[i + 1].isLetter();
    return (line[i] == u'.' && (digits || letters)) || (line[i] == u',' && digits);
}

// The end of the run of joining marks from `i`.
qsizetype afterMarks(QStringView line, qsizetype i)
{
    while (i < line.size() && isJoiningMark(line[i]))
        ++i;
    return i;
}

// The start of the word after an "&" written apart from a word that ends at `i`, with white
// space on one side or both ("Fish & chips", "M &S"), where a letter begins it; `i` otherwise.
qsizetype afterAmpersandApart(QStringView line, qsizetype i)
{
    const qsizetype n = line.size();
    const auto blank = [&](qsizetype at) { return at < n && (line[at] == u' ' || line[at] == u'\t'); };
    qsizetype at = i;
    while (blank(at))
        ++at;
    if (at == n || line[at] != u'&')
        return i;
    qsizetype after = at + 1;
    while (blank(after))
        ++after;
    const bool apart = at > i || after > at + 1;
    return apart && after < n && line[after].isLetter() ? after : i;
}

} // namespace

QList<TextRange> hyphenJoinedWords(QStringView line, const WordNames &names)
{
    if (!writesMarkBesideLetter(line))
        return {};
    const qsizetype n = line.size();
    QList<TextRange> words;
    for (qsizetype i = 0; i < n;) {
        // Marks written against the word after them and apart from what stands before ("-cijferig").
        const qsizetype marksEnd =
            isJoiningMark(line[i]) && (i == 0 || !isWordCharacter(line[i - 1])) ? afterMarks(line, i) : i;
        const bool leading = marksEnd > i && isLetterOfWord(line, marksEnd);
        if (!leading && !isWordCharacter(line[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        i = leading ? marksEnd : i;
        QVarLengthArray<TextRange, 4> parts;
        // Whether a run of marks between two parts joins them, a letter beside it.
        bool joinsBetween = false;
        for (;;) {
            const qsizetype partStart = i;
            while (i < n && inPart(line, i, partStart))
                ++i;
            parts.append(TextRange{partStart, i - partStart});
            qsizetype next = afterMarks(line, i);
            if (next == i && line[partStart].isLetter())
                next = afterAmpersandApart(line, i);
            if (next == i || next >= n || !isWordCharacter(line[next]))
                break;
            if (isLetterOfWord(line, i - 1) || isLetterOfWord(line, next)) {
                qsizetype nextEnd = next;
                while (nextEnd < n && inPart(line, nextEnd, next))
                    ++nextEnd;
                const JoinedPart left(line, parts.back(), names);
                const JoinedPart right(line, TextRange{next, nextEnd - next}, names);
                joinsBetween =
                    joinsBetween || !marksAreOperator(strongestMark(line.sliced(i, next - i)), left, right);
            }
            i = next;
        }
        // Marks written against the word before them and apart from what follows, with white
        // space or a sentence's mark after them ("Demi- ", "C++,"): a sign or a bracket after
        // them is their operand's ("kg+$1").
        const qsizetype trailingEnd = afterMarks(line, i);
        const auto endsMarks = [&](qsizetype at) {
            static const QString sentenceMarks = QStringLiteral(".,;:!?)\"'");
            return at == n || line[at].isSpace() || sentenceMarks.contains(line[at]);
        };
        const bool trailing = trailingEnd > i && line[i - 1].isLetter() && endsMarks(trailingEnd);
        // A sign before a value is a sign, after one an operator with nothing on its right.
        const auto isSignedValue = [&](TextRange part) {
            const JoinedPart written(line, part, names);
            return written.isNumber() || written.isName();
        };
        const bool joined = joinsBetween || (leading && !isSignedValue(parts.front())) ||
                            (trailing && !isSignedValue(parts.back()));
        i = trailing ? trailingEnd : i;
        if (joined)
            words.append(TextRange{start, i - start});
    }
    return words;
}

} // namespace zalt::reading
