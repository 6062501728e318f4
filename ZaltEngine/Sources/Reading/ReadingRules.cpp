#include "Reading/ReadingRules.h"

#include "Core/DecimalParser.h"
#include "Core/Localizer.h"
#include "Units/SpatialUnits.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"
#include "ZaltEngine/StringUtilities.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zalt::reading {

namespace {

const QString kPercent = QStringLiteral("percent");
const QString kSecond = QStringLiteral("second");

// What an operand shows at one of its ends, next to an operator: labels, comments and spaces
// pass unseen.
enum class Edge { Blank, Word, Value };

// The first (or last) thing an operand's pieces show: a word nothing read, or anything typed
// but framing text (a number, a unit, a bracket, a name).
Edge edgeOf(const QList<Element> &elements, ElementRange range, bool last)
{
    const auto visit = [](const AttributedTextElement &piece, bool fromEnd) {
        if (isFraming(piece))
            return Edge::Blank;
        if (piece.type())
            return Edge::Value;
        const QStringView text = piece.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(fromEnd ? text.size() - 1 - i : i);
            if (!c.isSpace())
                return c.isLetter() ? Edge::Word : Edge::Value;
        }
        return Edge::Blank;
    };
    for (qsizetype n = 0; n < range.length; ++n) {
        const Element &element = elements.at(last ? range.end() - 1 - n : range.location + n);
        const AttributedText::Elements pieces = element.attributedText().elements();
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const Edge edge = visit(pieces.at(last ? pieces.size() - 1 - k : k), last);
            if (edge != Edge::Blank)
                return edge;
        }
    }
    return Edge::Blank;
}

// What an operand without a value holds: a word nothing read ("rnet"), or typed pieces that a
// calculation inside it failed to reduce ("()").
enum class Unread { Nothing, Word, Failed };
Unread unreadIn(const QList<Element> &elements, ElementRange range)
{
    Unread found = Unread::Nothing;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (piece.type() && !isFraming(piece))
                return Unread::Failed;
            if (!piece.type() && isUnreadText(piece.text()))
                found = Unread::Word;
        }
    }
    return found;
}

// A "-" or "+" written against the number after it, with a space before: the number's sign
// ("Balance -200"), not an operator between the words before it and that number.
bool isSignOfNumber(const QList<Element> &elements, qsizetype at)
{
    const Value &sign = elements.at(at).value();
    if (!(isOperator(sign, u"-") || isOperator(sign, u"+")) || at == 0 || at + 1 >= elements.size())
        return false;
    const AttributedText::Elements before = elements.at(at - 1).attributedText().elements();
    const AttributedText::Elements after = elements.at(at + 1).attributedText().elements();
    if (before.isEmpty() || after.isEmpty())
        return false;
    const QStringView beforeText = before.at(before.size() - 1).text();
    if (beforeText.isEmpty() || !beforeText.back().isSpace())
        return false;
    return isPieceOfType(after.at(0), AttributedText::numberAttributeName);
}

// Whether an operator is written as a word ("with", "to", "of") rather than a symbol.
bool isWordOperator(const Element &element)
{
    const AttributedText::Elements pieces = element.attributedText().elements();
    return !pieces.isEmpty() && isPieceOfType(pieces.at(0), AttributedText::operatorAttributeName);
}

bool isPlainNumber(const Value &value)
{
    const Decimal *d = value.decimal();
    return d && !d->isNaN() && !value.unit();
}

// The plain pieces of [from, to), lower-cased, with single spaces; empty when an element there
// carries a value.
std::optional<QString> plainWords(const QList<Element> &elements, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        if (!elements.at(i).value().isEmpty())
            return std::nullopt;
        text += elements.at(i).attributedText().compoundString();
    }
    return text.toLower().simplified();
}

QSet<QString> lowered(const QStringList &words)
{
    QSet<QString> set;
    for (const QString &word : words)
        set.insert(word.toLower().simplified());
    return set;
}

QStringList operationsWords(const Localizer &localizer, const char *key)
{
    return localizer.variants(QString::fromLatin1(key) + QStringLiteral(".variants"),
                              QStringLiteral("Operations"), true, false);
}

// A function written as a sign ("√", "∛"), not a word: it sizes the number after it, and unlike a
// word ("round trip") it is never prose.
bool isFunctionSign(const Element &element)
{
    if (!element.value().string(keys::fn))
        return false;
    const QString text = element.attributedText().compoundString();
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Brackets nested deeper than this refuse the line: every level is one more nested evaluation
// (stack and time grow with it), and no one writes such a line by hand.
constexpr qsizetype kMaxBracketDepth = 128;

} // namespace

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

} // namespace

QList<TextRange> hyphenJoinedWords(QStringView line, const WordNames &names)
{
    const qsizetype n = line.size();
    // Most lines write no mark against a letter ("5 + 3", "10-5") and no "&": nothing to join.
    bool markBesideLetter = false;
    for (qsizetype i = 0; i < n && !markBesideLetter; ++i)
        markBesideLetter = line[i] == u'&' || (isJoiningMark(line[i]) &&
                                               (isLetterOfWord(line, i - 1) || isLetterOfWord(line, i + 1)));
    if (!markBesideLetter)
        return {};
    // A point or comma between digits belongs to a number ("1.5-inch"), a point between letters
    // to an abbreviation ("e.a.").
    const auto inPart = [&](qsizetype i, qsizetype partStart) {
        if (isWordCharacter(line[i]))
            return true;
        if (i == partStart || i + 1 >= n)
            return false;
        const bool digits = line[i - 1].isDigit() && line[i + 1].isDigit();
        const bool letters = line[i - 1].isLetter() && line[i + 1].isLetter();
        return (line[i] == u'.' && (digits || letters)) || (line[i] == u',' && digits);
    };
    // The end of the run of joining marks from `i`.
    const auto afterMarks = [&](qsizetype i) {
        while (i < n && isJoiningMark(line[i]))
            ++i;
        return i;
    };
    // The start of the word after an "&" written apart from a word that ends at `i`, with white
    // space on one side or both ("Fish & chips", "M &S"), where a letter begins it; `i` otherwise.
    const auto afterAmpersandApart = [&](qsizetype i) {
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
    };
    QList<TextRange> words;
    for (qsizetype i = 0; i < n;) {
        // Marks written against the word after them and apart from what stands before ("-cijferig").
        const qsizetype marksEnd =
            isJoiningMark(line[i]) && (i == 0 || !isWordCharacter(line[i - 1])) ? afterMarks(i) : i;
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
            while (i < n && inPart(i, partStart))
                ++i;
            parts.append(TextRange{partStart, i - partStart});
            qsizetype next = afterMarks(i);
            if (next == i && line[partStart].isLetter())
                next = afterAmpersandApart(i);
            if (next == i || next >= n || !isWordCharacter(line[next]))
                break;
            if (isLetterOfWord(line, i - 1) || isLetterOfWord(line, next)) {
                qsizetype nextEnd = next;
                while (nextEnd < n && inPart(nextEnd, next))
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
        const qsizetype trailingEnd = afterMarks(i);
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

namespace {

// The words of a label that take a role right before a number, by the rule that gives each its
// role: the only words a label may hold that change a value. Reviewed word by word, from the word
// lists of every language whose numbers the engine reads (WordListsTest.cpp puts whole
// dictionaries where a label stands and prints any other word that changes a value).
struct WordsOfARole {
    // The role, and the rule that gives it.
    const char *role;
    // Whether the words take their role in any capitalisation, or only as written.
    bool anyCase;
    std::initializer_list<const char16_t *> words;
};

const WordsOfARole kRolesBeforeANumber[] = {
    {"a function's name: the function of the number after it (the function table)",
     true,
     {u"abs", u"cos", u"fact", u"floor", u"ln", u"round", u"sin", u"tan"}},
    {"a scale or multiplier word written before its number: the number that many times "
     "(leadingScaleReading())",
     true,
     {u"double", u"half", u"quadruple", u"quarter", u"thrice", u"triple", u"twice"}},
    {"a currency's code in capitals right before its number: money (writesMoney())",
     false,
     {u"AED", u"ALL", u"AMD", u"ANG",  u"ARS",  u"BAM", u"BND", u"BOB", u"BSD", u"CAD",
      u"CHF", u"COP", u"CUP", u"DASH", u"DOGE", u"DOP", u"ETH", u"EUR", u"FTC", u"GBP",
      u"GEL", u"GIP", u"HUF", u"ILS",  u"IRR",  u"JMD", u"JOD", u"KES", u"LAK", u"MAD",
      u"MDL", u"MOP", u"MUR", u"NOK",  u"NPR",  u"PEN", u"PHP", u"PLN", u"RON", u"RUB",
      u"SAR", u"SEK", u"SOS", u"SRD",  u"STD",  u"TOP", u"TRY", u"USD", u"ZAR"}},
};

// The words of kRolesBeforeANumber that are common words of a language whose numbers the engine
// reads, with another meaning there (in the word lists WordListsTest.cpp reads). In a line read
// in that language they take their role only as a call ("sin(30)"). A word whose meaning is the
// same there (French "double", "triple"; Spanish "triple") keeps its role.
struct CommonWordsOfALanguage {
    QLocale::Language language;
    std::initializer_list<const char16_t *> words;
    const char *meanings;
};
const CommonWordsOfALanguage kCommonWordsOfALanguage[] = {
    {QLocale::German, {u"half", u"double"}, "\"half\": helped; \"Double\": a stand-in"},
    {QLocale::French,
     {u"round", u"tan", u"quarter"},
     "\"round\": a boxing round; \"tan\": tanbark; "
     "\"quarter\": an old measure"},
    {QLocale::Spanish, {u"sin", u"tan"}, "\"sin\": without; \"tan\": so, as"},
};

} // namespace

bool isCommonWordOf(QStringView word, QLocale::Language language)
{
    for (const CommonWordsOfALanguage &row : kCommonWordsOfALanguage) {
        if (row.language != language)
            continue;
        for (const char16_t *listed : row.words) {
            if (word.compare(QStringView(listed), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool takesRoleBeforeANumber(QStringView text, QLocale::Language language)
{
    // The word right before the number: the last, past an elided article ("all'agosto").
    QStringView word = text.trimmed();
    word = word.sliced(word.lastIndexOf(u' ') + 1);
    for (const QChar apostrophe : {QChar(u'\''), QChar(u'\u2019')})
        word = word.sliced(word.lastIndexOf(apostrophe) + 1);
    if (isCommonWordOf(word, language))
        return false;
    for (const WordsOfARole &role : kRolesBeforeANumber) {
        for (const char16_t *listed : role.words) {
            if (word.compare(QStringView(listed), role.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
                0)
                return true;
        }
    }
    return false;
}

namespace {

// Whether `word` is one of the words of `roles`.
bool isWordOfARole(QStringView word, std::span<const WordsOfARole> roles)
{
    for (const WordsOfARole &role : roles) {
        for (const char16_t *listed : role.words) {
            if (word.compare(QStringView(listed), role.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
                0)
                return true;
        }
    }
    return false;
}

// Quantities and money written after an amount, from the word lists of every language whose
// numbers the engine reads: the amount in that unit or currency, after the amount itself
// ("Lunch 12.5 <word> downtown"), after words after it ("5 apples kg"), or after a conversion
// word ("12.5 in <word>"). A symbol or code that is a word of the line's language is none of
// them there (kSymbolsThatAreWords).
const WordsOfARole kUnitsAndMoney[] = {
    {"a unit's name or symbol: the amount in that unit (the unit tables; DecimalUnitEvaluator)",
     true,
     {u"ac",
      u"acre",
      u"acres",
      u"are",
      u"ares",
      u"b",
      u"bit",
      u"bits",
      u"byte",
      u"bytes",
      u"cable",
      u"carat",
      u"carats",
      u"cc",
      u"celsius",
      u"centigrade",
      u"centigram",
      u"centigramme",
      u"centigrammes",
      u"centigrams",
      u"centiliter",
      u"centiliters",
      u"centilitre",
      u"centilitres",
      u"centimeter",
      u"centimeters",
      u"ch",
      u"cl",
      u"cm",
      u"ct",
      u"cup",
      u"cups",
      u"d",
      u"day",
      u"days",
      u"degree",
      u"degrees",
      u"dl",
      u"dm",
      u"em",
      u"ems",
      u"exabyte",
      u"exabytes",
      u"fahrenheit",
      u"feet",
      u"foot",
      u"ft",
      u"fur",
      u"furlong",
      u"furlongs",
      u"g",
      u"gal",
      u"gallon",
      u"gallons",
      u"gb",
      u"gbit",
      u"gbyte",
      u"gib",
      u"gigabit",
      u"gigabits",
      u"gigabyte",
      u"gigabytes",
      u"gram",
      u"gramme",
      u"grammes",
      u"grams",
      u"h",
      u"ha",
      u"hectare",
      u"hectares",
      u"hectogramme",
      u"hectogrammes",
      u"hectolitre",
      u"hectolitres",
      u"hl",
      u"hour",
      u"hours",
      u"hr",
      u"hrs",
      u"inch",
      u"inches",
      u"k",
      u"kb",
      u"kbyte",
      u"kelvin",
      u"kelvins",
      u"kg",
      u"kib",
      u"kilobyte",
      u"kilobytes",
      u"kilogram",
      u"kilogramme",
      u"kilogrammes",
      u"kilograms",
      u"kilometer",
      u"kilometers",
      u"kiloton",
      u"kilotonne",
      u"kilotons",
      u"km",
      u"kt",
      u"l",
      u"lb",
      u"lbs",
      u"league",
      u"leagues",
      u"liter",
      u"liters",
      u"litre",
      u"litres",
      u"m",
      u"mb",
      u"mbit",
      u"mbyte",
      u"megabit",
      u"megabyte",
      u"megabytes",
      u"megaton",
      u"megatons",
      u"meter",
      u"meters",
      u"mg",
      u"mi",
      u"mib",
      u"micrometer",
      u"micrometers",
      u"microsecond",
      u"microseconds",
      u"mile",
      u"miles",
      u"milligram",
      u"milligramme",
      u"milligrammes",
      u"milligrams",
      u"milliliter",
      u"milliliters",
      u"millilitre",
      u"millimeter",
      u"millimeters",
      u"millisecond",
      u"milliseconds",
      u"min",
      u"minute",
      u"minutes",
      u"ml",
      u"mm",
      u"mo",
      u"month",
      u"months",
      u"ms",
      u"mt",
      u"nanometer",
      u"nanosecond",
      u"nanoseconds",
      u"ounce",
      u"ounces",
      u"oz",
      u"pb",
      u"petabyte",
      u"petabytes",
      u"ping",
      u"pings",
      u"pint",
      u"pints",
      u"pixel",
      u"pixels",
      u"point",
      u"points",
      u"pound",
      u"pounds",
      u"pt",
      u"px",
      u"qt",
      u"quart",
      u"quarts",
      u"rad",
      u"radian",
      u"rads",
      u"s",
      u"sec",
      u"second",
      u"seconds",
      u"secs",
      u"st",
      u"stone",
      u"stones",
      u"t",
      u"tablespoon",
      u"tablespoons",
      u"tb",
      u"tbs",
      u"tbsp",
      u"tbyte",
      u"teaspoon",
      u"teaspoons",
      u"terabit",
      u"terabits",
      u"terabyte",
      u"terabytes",
      u"ton",
      u"tonne",
      u"tonnes",
      u"tons",
      u"tsp",
      u"week",
      u"weeks",
      u"wk",
      u"yard",
      u"yards",
      u"yb",
      u"yd",
      u"year",
      u"years",
      u"yr",
      u"yrs"}},
    {"a currency's name: the amount in that currency (the \"Currency\" table)",
     true,
     {u"afghani",      u"baht",         u"balboa",    u"balboas",      u"birr",     u"bitcoin", u"bitcoins",
      u"bolivar",      u"bolivars",     u"boliviano", u"bol\u00EDvar", u"buck",     u"bucks",   u"cordoba",
      u"c\u00F3rdoba", u"dollar",       u"dollars",   u"escudo",       u"escudos",  u"ether",   u"eur",
      u"euro",         u"euros",        u"forint",    u"franc",        u"francs",   u"gourde",  u"gourdes",
      u"guarani",      u"guaran\u00ED", u"kip",       u"kronor",       u"kyat",     u"lats",    u"lei",
      u"lek",          u"lempira",      u"lev",       u"leva",         u"lira",     u"liras",   u"litas",
      u"loti",         u"metical",      u"naira",     u"ouguiya",      u"pataca",   u"peso",    u"pesos",
      u"quetzal",      u"quid",         u"rand",      u"rands",        u"riel",     u"ripple",  u"ripples",
      u"rouble",       u"roubles",      u"ruble",     u"rubles",       u"rupee",    u"rupees",  u"shekel",
      u"shekels",      u"sol",          u"soles",     u"stellar",      u"sterling", u"tala",    u"usd",
      u"yen",          u"yuan",         u"zloty",     u"zlotys"}},
    {"a currency's code in capitals: money (writesMoney())",
     false,
     {u"ALL", u"AMD", u"ARS", u"BND", u"BOB", u"BSD", u"CAD", u"CHF", u"COP", u"CUP", u"DASH", u"DOGE",
      u"ETH", u"EUR", u"FTC", u"GEL", u"HUF", u"ILS", u"IRR", u"JMD", u"JOD", u"MAD", u"MOP",  u"MUR",
      u"NPR", u"PEN", u"PHP", u"RON", u"RUB", u"SEK", u"SOS", u"STD", u"TOP", u"TRY", u"USD",  u"ZAR"}},
    {"a percentage: the amount as one", true, {u"percent", u"pct"}},
};

// What else takes a role right after an amount: what sizes it.
const WordsOfARole kRolesAfterANumber[] = {
    {"a scale word after its number: the number that many times (ScaleEvaluator)",
     true,
     {u"billiarde",    u"billiarden",  u"billion",     u"billionen",  u"billions",  u"bill\u00F3n",
      u"dozen",        u"dozens",      u"hundred",     u"hundreds",   u"k",         u"mil",
      u"mille",        u"milliard",    u"milliarde",   u"milliarden", u"milliards", u"million",
      u"millionen",    u"millions",    u"mill\u00F3n", u"mio",        u"mrd",       u"quadrillion",
      u"quadrillions", u"quintillion", u"tausend",     u"thousand",   u"thousands", u"trillion",
      u"trillionen",   u"trillions",   u"trill\u00F3n"}},
    {"a power word: the number raised (valueBeforePower())", true, {u"squared", u"cubed"}},
};

// What else takes a role after a conversion word after an amount: what it is converted to.
const WordsOfARole kRolesAfterAConversionWord[] = {
    {"a numeral system: the amount written in it (NumeralRepresentationExtractor)",
     true,
     {u"hex", u"hexadecimal", u"bin", u"binary", u"oct", u"octal", u"dec", u"decimal", u"sci",
      u"scientific"}},
    {"\"in\" the inch before a conversion word, or the conversion word after it: the amount in inches "
     "(readsAsInch())",
     true,
     {u"in", u"into", u"to", u"as"}},
};

// What takes a role after an arithmetic word after a value ("12.5 minus <word>"), where any
// other word gives nothing, and before a bracket besides the words of kRolesBeforeANumber.
const WordsOfARole kConstants[] = {
    {"a constant's name: its value (registerConstants())", true, {u"pi", u"\u03C0", u"e", u"r"}},
};

} // namespace

namespace {

// Whether `word` is a symbol or code that is a word of `language` (kSymbolsThatAreWords).
bool isSymbolWordOf(QStringView word, QLocale::Language language)
{
    return symbolWordReading(word, language) != SymbolWord::None;
}

} // namespace

bool takesRoleAt(WordPlace place, QStringView word, QLocale::Language language)
{
    // A full stop after a word ends an abbreviation or a sentence ("ch.", "r.").
    while (word.size() > 1 && word.back() == u'.')
        word.chop(1);
    switch (place) {
    case WordPlace::BeforeANumber:
        return takesRoleBeforeANumber(word, language);
    case WordPlace::AfterANumber:
        return isWordOfARole(word, kRolesAfterANumber) ||
               (!isSymbolWordOf(word, language) && isWordOfARole(word, kUnitsAndMoney));
    case WordPlace::AfterAPreposition:
        return false;
    case WordPlace::AfterAConversionWord:
        return isWordOfARole(word, kRolesAfterAConversionWord) ||
               (!isSymbolWordOf(word, language) && isWordOfARole(word, kUnitsAndMoney));
    case WordPlace::BeforeABracket:
        return takesRoleBeforeANumber(word, language) || isWordOfARole(word, kConstants);
    case WordPlace::AfterAnArithmeticWord:
        return isWordOfARole(word, kConstants);
    }
    return false;
}

bool holdsUnreadWord(const Element &element)
{
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (!piece.type() && isUnreadText(piece.text()))
            return true;
    }
    return false;
}

bool isPercentage(const Value &value)
{
    const QString *unit = value.unit();
    return unit && *unit == kPercent;
}

bool isMeasured(const Value &value)
{
    return value.unit() && !isPercentage(value);
}

bool carriesValue(const Value &value)
{
    return !value.isEmpty() &&
           (value.decimal() || value.hasAttribute(keys::date) || value.hasAttribute(keys::error));
}

Value valueOf(const ElementList &evaluated)
{
    qsizetype values = 0;
    const Value *firstValue = nullptr;
    bool sizeApart = false;
    bool factorialApart = false;
    for (const Element &element : evaluated) {
        const Value &value = element.value();
        // Most elements are numbers, or words and signs without attributes.
        if (value.isEmpty())
            continue;
        if (!value.decimal()) {
            if (isRefusal(value))
                return value;
            if (!value.hasAttribute(keys::date)) {
                sizeApart = sizeApart || sizesNumber(value) || isFunctionSign(element);
                factorialApart = factorialApart || isFactorialSign(value);
                continue;
            }
        }
        ++values;
        firstValue = firstValue ? firstValue : &value;
    }
    if (firstValue && factorialApart)
        return refused(Refusal::FactorialApart);
    if (values > 1)
        return refused(Refusal::SideBySide);
    if (evaluated.isEmpty())
        return Value();
    const Value &first = evaluated.at(0).value();
    if (firstValue && firstValue != &first && !first.isEmpty())
        return refused(sizesNumber(first)       ? Refusal::SizeApart
                       : first.string(keys::fn) ? Refusal::FunctionWithoutResult
                                                : Refusal::WordBeforeValue);
    if (firstValue && sizeApart)
        return refused(Refusal::SizeApart);
    return first;
}

bool isTooLongToRead(QStringView line)
{
    while (!line.isEmpty() && isLineEnd(line.back().unicode()))
        line.chop(1);
    return line.size() > longestReadLine;
}

Value lineValue(const ElementList &evaluated)
{
    const Value value = valueOf(evaluated);
    if (const Decimal *decimal = value.decimal())
        return decimal->isNaN() ? refused(Refusal::NoResult) : value;
    if (holdsNotANumber(value))
        return refused(Refusal::NoResult);
    if (carriesValue(value))
        return value;
    const bool holdsNumber = std::any_of(evaluated.begin(), evaluated.end(), [](const Element &element) {
        return element.attributedText().hasAttributeOf(AttributedText::numberAttributeName);
    });
    if (!holdsNumber)
        return value;
    if (value.isEmpty())
        return refused(Refusal::NoAmount);
    if (value.string(keys::fn))
        return refused(Refusal::FunctionWithoutResult);
    if (value.hasAttribute(keys::timeZone))
        return refused(Refusal::ZoneWithoutTime);
    return refused(Refusal::NoAmount);
}

OperandForm formOf(const QList<Element> &elements, ElementRange range)
{
    OperandForm form;
    bool seenNumber = false;
    bool numberFirst = false;
    bool seenTyped = false;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (!piece.type()) {
                if (seenNumber && isUnreadText(piece.text()))
                    form.unreadText = true;
                continue;
            }
            if (isPieceOfType(piece, AttributedText::numberAttributeName)) {
                numberFirst = numberFirst || !seenTyped;
                seenNumber = true;
            } else if (numberFirst && isPieceOfType(piece, AttributedText::unitAttributeName)) {
                form.unitAfterNumber = true;
            }
            seenTyped = true;
        }
    }
    return form;
}

ElementRange OperatorSequence::span(qsizetype g) const
{
    const qsizetype operators = static_cast<qsizetype>(operatorAt.size());
    const qsizetype from = g == 0 ? 0 : operatorAt[g - 1] + 1;
    const qsizetype to = g < operators ? operatorAt[g] : elements.size();
    return ElementRange{from, to - from};
}

bool endsWithListMark(const QList<Element> &elements, ElementRange range)
{
    bool spaceAfter = false;
    for (qsizetype i = range.end() - 1; i >= range.location; --i) {
        const AttributedText::Elements pieces = elements.at(i).attributedText().elements();
        for (qsizetype k = pieces.size() - 1; k >= 0; --k) {
            const QStringView text = pieces.at(k).text();
            for (qsizetype c = text.size() - 1; c >= 0; --c) {
                if (!text.at(c).isSpace())
                    return spaceAfter && text.at(c) == u',';
                spaceAfter = true;
            }
        }
    }
    return false;
}

namespace {

// Whether operand g of `sequence` is what a conversion word aims at, and names a unit: "30 C in F",
// "100 km/h in mph".
bool namesTargetUnit(const OperatorSequence &sequence, qsizetype g)
{
    if (g == 0 || !isOperator(sequence.elements.at(sequence.operatorAt[g - 1]).value(), u"in"))
        return false;
    return targetWordAfter(sequence.operands.first(static_cast<size_t>(g)), sequence.givesMoment) ==
           TargetWord::Unit;
}

// The words nothing read in `range`, as written, with single spaces.
QString unreadWords(const QList<Element> &elements, ElementRange range)
{
    QString text;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (!piece.type())
                text += piece.text();
        }
    }
    return text.simplified();
}

} // namespace

namespace {

// The first character of the elements from `from` on, stepping by `step` (1 or -1), that is not
// white space, when a plain piece holds it; empty when there is none or a typed piece comes first.
std::optional<QChar> plainCharacterBeside(const QList<Element> &elements, qsizetype from, int step)
{
    for (qsizetype i = from; i >= 0 && i < elements.size(); i += step) {
        const AttributedText::Elements pieces = elements.at(i).attributedText().elements();
        for (qsizetype k = step > 0 ? 0 : pieces.size() - 1; k >= 0 && k < pieces.size(); k += step) {
            const AttributedTextElement &piece = pieces.at(k);
            const QStringView text = piece.text();
            for (qsizetype c = step > 0 ? 0 : text.size() - 1; c >= 0 && c < text.size(); c += step) {
                if (text.at(c).isSpace())
                    continue;
                if (piece.type())
                    return std::nullopt;
                return text.at(c);
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QChar> unreadMarkBeside(const QList<Element> &elements, qsizetype at)
{
    const auto assignment = [&elements](qsizetype i) {
        return i >= 0 && i < elements.size() && elements.at(i).value().hasAttribute(keys::assignment);
    };
    if (assignment(at) && (assignment(at - 1) || assignment(at + 1)))
        return u'=';
    for (const int step : {-1, 1}) {
        const std::optional<QChar> beside = plainCharacterBeside(elements, at + step, step);
        if (beside && isUnreadMark(*beside))
            return beside;
    }
    return std::nullopt;
}

std::optional<Value> sequenceRefusal(const OperatorSequence &sequence)
{
    const qsizetype count = static_cast<qsizetype>(sequence.operands.size());
    const qsizetype operators = static_cast<qsizetype>(sequence.operatorAt.size());
    const QList<Element> &elements = sequence.elements;
    for (const qsizetype at : sequence.operatorAt) {
        if (const std::optional<QChar> mark = unreadMarkBeside(elements, at))
            return refused(Refusal::UnreadMark, {QStringView(&*mark, 1)});
    }
    for (qsizetype g = 0; g + 1 < count; ++g) {
        const Value &sign = elements.at(sequence.operatorAt[g]).value();
        if ((isOperator(sign, u"-") || isOperator(sign, u"+")) && !sequence.operands[g].isEmpty() &&
            !sequence.operands[g + 1].isEmpty() && endsWithListMark(elements, sequence.span(g)))
            return refused(Refusal::SideBySide);
    }
    for (qsizetype g = 0; g < count; ++g) {
        const ElementRange span = sequence.span(g);
        const Value &operand = sequence.operands[g];
        if (!operand.isEmpty() && !operand.decimal() && sizesNumber(operand))
            return refused(Refusal::SizeApart);
        if (!operand.isEmpty() && isFactorialSign(operand))
            return refused(Refusal::FactorialApart);
        // An operator word reads the value right after it: a word nothing reads there is its
        // operand, whatever number follows ("2 plus tax 5").
        if (g > 0 && !operand.isEmpty() && isWordOperator(elements.at(sequence.operatorAt[g - 1])) &&
            !isOperator(elements.at(sequence.operatorAt[g - 1]).value(), u"in") &&
            edgeOf(elements, span, false) == Edge::Word)
            return refused(Refusal::UnreadWordAsOperand);
        if (span.length == 0 || !sequence.operands[g].isEmpty())
            continue;
        const Unread unread = unreadIn(elements, span);
        if (unread == Unread::Failed)
            return refused(Refusal::OperandWithoutValue);
        if (unread == Unread::Nothing)
            continue;
        if (namesTargetUnit(sequence, g))
            return refused(Refusal::UnknownUnit, {unreadWords(elements, span)});
        // The operator before it, of which it is the right operand.
        const bool afterOperator = g > 0;
        // The operator after it, of which it is the left operand.
        const bool beforeOperator = g < count - 1 && !isSignOfNumber(elements, sequence.operatorAt[g]);
        if (afterOperator || beforeOperator)
            return refused(Refusal::UnreadWordAsOperand);
    }
    // An operator with no operand before it is a sign only where a sign is written ("2 * -3"),
    // never as a word ("minus 5", "2 * minus 3").
    for (qsizetype i = 0; i < operators && i < count; ++i) {
        if (!sequence.operands[i].isEmpty())
            continue;
        const Element &operation = elements.at(sequence.operatorAt[i]);
        const bool word = isWordOperator(operation);
        const bool sign = isOperator(operation.value(), u"-") || isOperator(operation.value(), u"+");
        if ((i > 0 && (word || !sign)) || (word && isOperator(operation.value(), u"-")))
            return refused(Refusal::MissingOperand);
    }
    return std::nullopt;
}

std::optional<qint64> signPriority(const Value &operatorValue, const Value &leftOperand,
                                   qsizetype signsBefore)
{
    if (!leftOperand.isEmpty() || !(isOperator(operatorValue, u"-") || isOperator(operatorValue, u"+")))
        return std::nullopt;
    // Above every operator's own; ties go to the leftmost, so a later sign of a run goes first.
    constexpr qint64 signs = 1000;
    return signs + signsBefore;
}

namespace {

// Whether the operator reads its operands digit by digit.
bool readsEveryDigit(const QString *operatorId)
{
    static const QStringList operators = {QStringLiteral("mod"),        QStringLiteral("and"),
                                          QStringLiteral("or"),         QStringLiteral("xor"),
                                          QStringLiteral("left_shift"), QStringLiteral("right_shift")};
    return operatorId && operators.contains(*operatorId);
}

// Whether the whole part of a number holds more digits than a number keeps: 1E38 or more.
bool lostWholeDigits(const Value &value)
{
    static const Decimal heldWhole = Decimal::fromString(u"1e38");
    const Decimal *number = value.decimal();
    return number && !number->isNaN() && (*number >= heldWhole || *number <= heldWhole.negated());
}

} // namespace

std::optional<Refusal> refusalToMeet(const QString *operatorId, const Value &lhs, OperandForm leftForm,
                                     const Value &rhs, OperandForm rightForm, const UnitConverter &units)
{
    if (readsEveryDigit(operatorId) && (lostWholeDigits(lhs) || lostWholeDigits(rhs)))
        return Refusal::TooManyDigits;
    if (leftForm.unreadText && unitBelongsToFraction(operatorId, lhs, rhs, rightForm))
        return Refusal::CountGivenUnit;
    const bool leftUnread = leftForm.unreadText && !lhs.unit();
    const bool rightUnread = rightForm.unreadText && !rhs.unit();
    if (!(leftUnread && isMeasured(rhs)) && !(rightUnread && isMeasured(lhs)))
        return std::nullopt;
    // A count of things times a price, or a price shared among them, is money.
    const QString *unit = leftUnread ? rhs.unit() : lhs.unit();
    const bool price = operatorId && units.isCurrency(*unit);
    if (price && (isOperator(operatorId, u"*") || (isOperator(operatorId, u"/") && rightUnread)))
        return std::nullopt;
    return Refusal::CountGivenUnit;
}

bool unitBelongsToFraction(const QString *operatorId, const Value &lhs, const Value &rhs,
                           OperandForm rightForm)
{
    return isOperator(operatorId, u"/") && rightForm.unitAfterNumber && isPlainNumber(lhs) && rhs.decimal() &&
           isMeasured(rhs);
}

bool givesUnitToUnitless(const QString &operatorId)
{
    return isOperator(&operatorId, u"in") || isOperator(&operatorId, u"+") || isOperator(&operatorId, u"-");
}

bool countGivenUnit(const QString *operatorId, const Value &lhs, OperandForm leftForm, const Value &rhs,
                    OperandForm rightForm, const Value &result)
{
    return operatorId && givesUnitToUnitless(*operatorId) && result.unit() &&
           ((leftForm.unreadText && !lhs.unit()) || (rightForm.unreadText && !rhs.unit()));
}

bool holdsNotANumber(const Value &value)
{
    if (const Decimal *decimal = value.decimal(); decimal && decimal->isNaN())
        return true;
    const std::optional<Date> date = value.hasAttribute(keys::date) ? value.date(keys::date) : std::nullopt;
    return date && !date->isValid();
}

Refusal noCombinationReason(const Value &lhs, const Value &rhs, const UnitConverter &units)
{
    const QString *leftUnit = lhs.unit();
    const QString *rightUnit = rhs.unit();
    if (leftUnit && rightUnit && units.isCurrency(*leftUnit) && units.isCurrency(*rightUnit))
        return Refusal::NoExchangeRate;
    return Refusal::OperandsDoNotCombine;
}

Refusal failureReason(const QString *operatorId, const Value &lhs, const Value &rhs,
                      const UnitConverter &units)
{
    // Two quantities (or a date and an amount) whose kinds do not convert into each other.
    const QString *leftUnit = lhs.unit();
    const QString *rightUnit = rhs.unit();
    if (leftUnit && rightUnit && !isPercentage(lhs) && !isPercentage(rhs)) {
        const auto kindOf = [&units](const Value &value, const QString &unit) {
            return value.hasAttribute(keys::date) ? std::optional<QString>(kSecond) : units.baseUnitId(unit);
        };
        if (kindOf(lhs, *leftUnit) != kindOf(rhs, *rightUnit))
            return Refusal::KindsDoNotMeet;
        // Two currencies, one of them without a rate.
        if (units.isCurrency(*leftUnit) && units.isCurrency(*rightUnit))
            return Refusal::NoExchangeRate;
    }
    // Operators that divide by one operand, or by a part of it ("0% of what is 10").
    static const QStringList dividing = {QStringLiteral("/"),
                                         QStringLiteral("mod"),
                                         QStringLiteral("percent_of_what_is"),
                                         QStringLiteral("percent_on_what_is"),
                                         QStringLiteral("percent_off_what_is"),
                                         QStringLiteral("as_a_percent_of"),
                                         QStringLiteral("as_a_percent_on"),
                                         QStringLiteral("as_a_percent_off")};
    // The four plain operations on two numbers fail, but for a division by zero, only where the
    // result leaves the decimal's range ("1e-100 * 1e-100", "1e100 * 1e100"); so does a
    // percentage of a number ("5% of 1e-127").
    static const QStringList plain = {QStringLiteral("+"),          QStringLiteral("-"),
                                      QStringLiteral("*"),          QStringLiteral("/"),
                                      QStringLiteral("percent_of"), QStringLiteral("percent_on"),
                                      QStringLiteral("percent_off")};
    const Decimal *left = lhs.decimal();
    const Decimal *right = rhs.decimal();
    const bool numbers = left && !left->isNaN() && right && !right->isNaN();
    // A power fails where a negative number has no real root of the exponent's fraction ("(-8)^0.5"),
    // where it divides by zero ("0^-1"), and otherwise only beyond the range ("2^600", "2^-500").
    if (numbers && isOperator(operatorId, u"^")) {
        if (left->isNegative() && !(right->rounded(0, platform::RoundingMode::Plain) == *right))
            return Refusal::NoRealRoot;
        return left->isZero() && right->isNegative() ? Refusal::DivisionByZero : Refusal::OutOfRange;
    }
    if (operatorId && plain.contains(*operatorId) && numbers && !(*operatorId == u"/" && right->isZero()))
        return Refusal::OutOfRange;
    if (operatorId && dividing.contains(*operatorId))
        return Refusal::DivisionByZero;
    return Refusal::NoResult;
}

bool unitMeasuresRate(const QList<Element> &elements, qsizetype number, qsizetype unit,
                      const QSet<QString> &rateWords)
{
    if (rateWords.isEmpty())
        return false;
    // The plain text after the number's last typed piece, that of the elements between (which
    // carry no value), and the plain text before the unit's first typed piece, in order; false
    // when an element between carries a value.
    const auto forEachBetween = [&](const auto &visit) {
        const AttributedText::Elements numberPieces = elements.at(number).attributedText().elements();
        qsizetype after = numberPieces.size();
        while (after > 0 && !numberPieces.at(after - 1).type())
            --after;
        for (qsizetype k = after; k < numberPieces.size(); ++k)
            visit(numberPieces.at(k).text());
        for (qsizetype i = number + 1; i < unit; ++i) {
            if (!elements.at(i).value().isEmpty())
                return false;
            for (const AttributedTextElement &piece : elements.at(i).attributedText().elements())
                visit(piece.text());
        }
        for (const AttributedTextElement &piece : elements.at(unit).attributedText().elements()) {
            if (piece.type())
                break;
            visit(piece.text());
        }
        return true;
    };
    // Most units stand right after their number, or with white space between: no word at all.
    bool letters = false;
    if (!forEachBetween([&](QStringView text) {
            letters = letters || std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        }) ||
        !letters)
        return false;
    QString between;
    forEachBetween([&](QStringView text) { between += text; });
    return rateWords.contains(between.toLower().simplified().section(u' ', -1));
}

bool unitBelongsToNextNumber(const QList<Element> &elements, qsizetype number, qsizetype unit)
{
    if (!(unit > number + 1 && unit + 1 < elements.size()))
        return false;
    const Value &next = elements.at(unit + 1).value();
    return next.decimal() && !next.unit();
}

bool alikeQuantities(const Value &first, const Value &second, const UnitConverter &units)
{
    const QString *firstUnit = first.unit();
    const QString *secondUnit = second.unit();
    if (!firstUnit || !secondUnit || isPercentage(first) || isPercentage(second))
        return false;
    const std::optional<QString> base = units.baseUnitId(*firstUnit);
    return base && base == units.baseUnitId(*secondUnit);
}

std::optional<QString> unitOfFunctionResult(const QString &unitId, int degree, const UnitConverter &units)
{
    if (degree == 0)
        return unitId;
    if (degree < 0 || spatialDimension(units, unitId) != degree)
        return std::nullopt;
    return lengthOf(units, unitId, degree);
}

bool joinsOneAmount(const QList<Element> &elements, qsizetype from, qsizetype to,
                    const QSet<QString> &joiningWords)
{
    const std::optional<QString> words = plainWords(elements, from, to);
    if (!words)
        return false;
    QString rest = *words;
    rest.replace(u',', u' ');
    for (const QString &word : rest.split(u' ', Qt::SkipEmptyParts)) {
        if (!joiningWords.contains(word))
            return false;
    }
    return true;
}

bool holdsBracket(const ElementList &elements)
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const Element &element) { return element.value().string(keys::parenthesis); });
}

std::optional<QString> unknownFunctionCalled(const QList<Element> &elements, qsizetype bracket)
{
    if (bracket == 0 || !elements.at(bracket - 1).value().isEmpty())
        return std::nullopt;
    const AttributedText::Elements pieces = elements.at(bracket - 1).attributedText().elements();
    if (pieces.isEmpty() || pieces.at(pieces.size() - 1).type())
        return std::nullopt;
    const QStringView text = pieces.at(pieces.size() - 1).text();
    qsizetype start = text.size();
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
        --start;
    const QStringView word = text.sliced(start);
    if (std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    return word.toString();
}

std::optional<Refusal> bracketRefusal(const ElementList &elements)
{
    qsizetype level = 0;
    qsizetype deepest = 0;
    for (const Element &element : elements) {
        const QString *bracket = element.value().string(keys::parenthesis);
        if (!bracket)
            continue;
        if (isBracket(*bracket, u'(')) {
            deepest = std::max(deepest, ++level);
        } else if (isBracket(*bracket, u')') && --level < 0) {
            return Refusal::BracketNotOpened;
        }
    }
    if (deepest > kMaxBracketDepth)
        return Refusal::BracketsTooDeep;
    if (level > 0)
        return Refusal::BracketNotClosed;
    return std::nullopt;
}

std::optional<std::pair<int, int>> vulgarFraction(QChar c)
{
    if (c.unicode() < 0x80 || c.decompositionTag() != QChar::Fraction)
        return std::nullopt;
    // Written "1⁄2", with the fraction slash, in the character's decomposition.
    const QString written = c.decomposition();
    const qsizetype slash = written.indexOf(QChar(0x2044));
    bool numeratorRead = false;
    bool denominatorRead = false;
    const int numerator = slash > 0 ? QStringView(written).first(slash).toInt(&numeratorRead) : 0;
    const int denominator = slash > 0 ? QStringView(written).sliced(slash + 1).toInt(&denominatorRead) : 0;
    if (!numeratorRead || !denominatorRead || denominator <= 0 || numerator < 0)
        return std::nullopt;
    return std::pair(numerator, denominator);
}

bool holdsMoreDigitsThanANumber(QStringView literal)
{
    qsizetype digits = 0;
    qsizetype first = -1;
    qsizetype last = -1;
    for (const QChar c : literal) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        if (c.digitValue() != 0) {
            first = first < 0 ? digits : first;
            last = digits;
        }
        ++digits;
    }
    return first >= 0 && last - first + 1 > Decimal::kMaxDigits;
}

namespace {

// Whether `c` is a digit of `base` (2, 8 or 16), in either case.
bool isDigitOfBase(QChar c, int base)
{
    const char16_t u = c.unicode();
    const int value = u >= u'0' && u <= u'9'   ? u - u'0'
                      : u >= u'a' && u <= u'z' ? u - u'a' + 10
                      : u >= u'A' && u <= u'Z' ? u - u'A' + 10
                                               : base;
    return value < base;
}

} // namespace

std::optional<QString> prefixedDigits(QStringView literal, int base)
{
    const auto isDigit = [base](QChar c) { return isDigitOfBase(c, base); };
    const QStringView written = literal.sliced(std::min<qsizetype>(2, literal.size()));
    QString digits;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        const bool grouping = c == u'_' && i > 0 && i + 1 < written.size() && isDigit(written[i - 1]) &&
                              isDigit(written[i + 1]);
        if (grouping)
            continue;
        if (!isDigit(c))
            return std::nullopt;
        digits.append(c);
    }
    return digits.isEmpty() ? std::nullopt : std::optional<QString>(digits);
}

Refusal unreadPrefixedReason(QStringView literal, int base)
{
    return literal.size() > 2 && isDigitOfBase(literal[2], base) ? Refusal::DigitOutsideBase
                                                                 : Refusal::PrefixWithoutDigits;
}

Refusal unreadLiteralReason(const DecimalParser &parser, QStringView literal)
{
    return parser.groupsDigits(literal) ? Refusal::OutOfRange : Refusal::MisgroupedNumber;
}

bool endsSentence(QStringView line, qsizetype at,
                  const std::function<bool(QStringView)> &namesValueOrFunction)
{
    qsizetype end = at;
    while (end > 0 && line[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && line[start - 1].isLetter())
        --start;
    return start < end && !namesValueOrFunction(line.sliced(start, end - start));
}

qsizetype nextNonBlank(const QList<Element> &elements, qsizetype from)
{
    while (from < elements.size() && isWhiteSpace(elements.at(from)))
        ++from;
    return from;
}

bool isWhiteSpace(const Element &element)
{
    if (!element.value().isEmpty())
        return false;
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (piece.type())
            return false;
        const QStringView text = piece.text();
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
            return false;
    }
    return true;
}

std::optional<qsizetype> valueBeforePower(const QList<Element> &elements, qsizetype sign)
{
    qsizetype at = sign - 1;
    while (at >= 0 && isWhiteSpace(elements.at(at)))
        --at;
    if (at < 0 || !elements.at(at).value().decimal())
        return std::nullopt;
    // A superscript against a unit's letters ("m²" that no unit took whole) belongs to the unit.
    if (at == sign - 1) {
        std::optional<QString> lastType;
        for (const AttributedTextElement &piece : elements.at(at).attributedText().elements())
            lastType = piece.type();
        if (lastType == AttributedText::unitAttributeName)
            return std::nullopt;
    }
    // A unit before the number ("$5²") makes a quantity, whose power is none of a plain number.
    qsizetype before = at - 1;
    while (before >= 0 && isWhiteSpace(elements.at(before)))
        --before;
    if (before >= 0 && elements.at(before).value().unit() && !elements.at(before).value().decimal())
        return std::nullopt;
    return at;
}

LeadingScale leadingScaleReading(const QList<Element> &elements, qsizetype scale)
{
    qsizetype before = scale - 1;
    while (before >= 0 && isWhiteSpace(elements.at(before)))
        --before;
    if (before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before)))
        return {LeadingScale::Prose};
    qsizetype at = scale + 1;
    while (at < elements.size() && isWhiteSpace(elements.at(at)))
        ++at;
    if (at == elements.size())
        return {LeadingScale::Apart};
    const Value &next = elements.at(at).value();
    if (next.decimal())
        return {LeadingScale::Sizes, at};
    if (next.isEmpty() && edgeOf(elements, ElementRange{at, 1}, false) == Edge::Word)
        return {LeadingScale::Prose};
    return {LeadingScale::Apart};
}

bool scaleWordIsProse(const QList<Element> &elements, qsizetype scale)
{
    const auto holdsValue = [](const Element &element) { return !element.value().isEmpty(); };
    return std::none_of(elements.begin(), elements.begin() + scale, holdsValue) &&
           leadingScaleReading(elements, scale).reading == LeadingScale::Prose;
}

namespace {

// The index of the last element up to `from` that is not white space alone; -1 when there is
// none.
qsizetype previousNonBlank(const QList<Element> &elements, qsizetype from)
{
    while (from >= 0 && isWhiteSpace(elements.at(from)))
        --from;
    return from;
}

// Whether `element` is a number that is no date, or a number literal that gives none ("12.50" in
// German, which groups no three digits): written where an amount stands either way.
bool isAmount(const Element &element)
{
    const Value &value = element.value();
    if (value.decimal())
        return !value.hasAttribute(keys::date);
    return isRefusal(value) && element.attributedText().hasAttributeOf(AttributedText::numberAttributeName);
}

// Whether an amount starts at `at`: a number, or a unit right before one ("$5").
bool startsAmount(const QList<Element> &elements, qsizetype at)
{
    if (isAmount(elements.at(at)))
        return true;
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal())
        return false;
    const qsizetype next = nextNonBlank(elements, at + 1);
    return next < elements.size() && isAmount(elements.at(next));
}

// Whether an amount stands somewhere after `at`.
bool numberAfter(const QList<Element> &elements, qsizetype at)
{
    return std::any_of(elements.begin() + at + 1, elements.end(), isAmount);
}

// The kind of the amount that ends at `at`, as extracted: a number, a value (a bracket, a
// variable, a date), or a unit right after a number ("5 kg", "8 %"); empty where none ends there.
std::optional<AmountKind> amountEndingAt(const QList<Element> &elements, qsizetype at)
{
    if (at < 0 || at >= elements.size())
        return std::nullopt;
    const auto kindOf = [](const Value &value) {
        return isPercentage(value) ? AmountKind::Percentage
               : value.unit()      ? AmountKind::Quantity
                                   : AmountKind::Plain;
    };
    const Value &value = elements.at(at).value();
    if (carriesValue(value))
        return kindOf(value);
    if (!value.unit() || value.hasAttribute(keys::operation))
        return std::nullopt;
    const qsizetype number = previousNonBlank(elements, at - 1);
    if (number < 0 || !elements.at(number).value().decimal() || elements.at(number).value().unit())
        return std::nullopt;
    return kindOf(value);
}

// Whether `element` is a function written as a word ("sqrt", not "√").
bool isFunctionWord(const Element &element)
{
    return element.value().string(keys::fn) && !isFunctionSign(element);
}

} // namespace

namespace {

// The operator words after a value, and whether each asks for an operation there, with the
// reason. A word not listed (a conversion word: targetWordAfter()) keeps the rule of
// operatorWordIsProse(). Reviewed word by word: the "Operations" and "Percent" tables' words.
struct OperatorWordAfterAValue {
    const char16_t *word;
    enum { Asks, AsksAfterANumber, AsksAfterAPercentage, Prose } reading;
    const char *reason;
};
const OperatorWordAfterAValue kOperatorWordsAfterAValue[] = {
    {u"plus", OperatorWordAfterAValue::Asks, "arithmetic's own word: no one writes it as prose"},
    {u"minus", OperatorWordAfterAValue::Asks, "arithmetic's own word"},
    {u"times", OperatorWordAfterAValue::Asks, "arithmetic's own word after a number (\"38 times rate\")"},
    {u"multiplied by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"multiply by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"mul", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"divided by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"divide by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"div", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"mod", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"xor", OperatorWordAfterAValue::Asks, "an operator's name"},
    {u"of", OperatorWordAfterAValue::AsksAfterANumber,
     "a percentage or a number's part of what follows (\"8.25% of subtotal\", \"10 of subtotal\"); after "
     "a quantity, prose (\"5 kg of flour\")"},
    {u"on", OperatorWordAfterAValue::AsksAfterAPercentage,
     "a percentage on what follows (\"Tax 8% on subtotal\"); after an amount, prose (\"Paid 12 on "
     "Monday\")"},
    {u"off", OperatorWordAfterAValue::AsksAfterAPercentage,
     "a percentage off what follows (\"30% off list price\"); after an amount, prose"},
    {u"with", OperatorWordAfterAValue::Prose, "a word of prose after an amount (\"Lunch 12.50 with Tom\")"},
    {u"without", OperatorWordAfterAValue::Prose,
     "a word of prose after an amount (\"Salary 3000 without bonus\")"},
    {u"or", OperatorWordAfterAValue::Prose, "a word of prose after an amount (\"Tips 5 or so\")"},
};

} // namespace

bool operatorWordAsksAfterValue(QStringView written, AmountKind kind)
{
    const QString word = written.toString().toLower().simplified();
    for (const OperatorWordAfterAValue &row : kOperatorWordsAfterAValue) {
        if (word == QStringView(row.word)) {
            switch (row.reading) {
            case OperatorWordAfterAValue::Asks:
                return true;
            case OperatorWordAfterAValue::AsksAfterANumber:
                return kind != AmountKind::Quantity;
            case OperatorWordAfterAValue::AsksAfterAPercentage:
                return kind == AmountKind::Percentage;
            case OperatorWordAfterAValue::Prose:
                return false;
            }
        }
    }
    // The percentage questions written out ("is what % of", "of what is") are never prose.
    return word.contains(u' ') && (word.contains(u'%') || word.contains(QStringLiteral("what")));
}

bool operatorWordIsProse(const QList<Element> &elements, qsizetype at)
{
    const Element &element = elements.at(at);
    const QString *operation = element.value().string(keys::operation);
    if (!operation || !isWordOperator(element))
        return false;
    const qsizetype before = previousNonBlank(elements, at - 1);
    const qsizetype after = nextNonBlank(elements, at + 1);
    const auto isWord = [&elements](qsizetype i) {
        return i >= 0 && i < elements.size() && elements.at(i).value().isEmpty() &&
               holdsUnreadWord(elements.at(i));
    };
    // A value, a unit or a function: no operator, assignment or plain text.
    const auto isValue = [&elements](qsizetype i) {
        if (i < 0 || i >= elements.size())
            return false;
        const Value &value = elements.at(i).value();
        return !value.isEmpty() && !value.string(keys::operation) && !value.hasAttribute(keys::assignment);
    };
    if (const std::optional<AmountKind> kind = amountEndingAt(elements, before);
        kind && operatorWordAsksAfterValue(element.attributedText().compoundString(), *kind))
        return false;
    if (isOperator(operation, u"percent_of") && isValue(after))
        return false;
    if (!isOperator(operation, u"in"))
        return isWord(before) || isWord(after);
    // A conversion word: no value on its left, back to the operator or assignment before it.
    bool wordBefore = false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Value &value = elements.at(i).value();
        if (value.string(keys::operation) || value.hasAttribute(keys::assignment))
            break;
        if (!value.isEmpty())
            return false;
        wordBefore = wordBefore || holdsUnreadWord(elements.at(i));
    }
    return wordBefore || isWord(after);
}

bool oneLetterUnitIsProse(const QList<Element> &elements, qsizetype at)
{
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // Written as one letter, white space aside: read in place, as most units are longer.
    qsizetype written = 0;
    for (const AttributedTextElement &piece : elements.at(at).attributedText().elements()) {
        for (const QChar c : piece.text()) {
            if (!c.isSpace() && (++written > 1 || !c.isLetter()))
                return false;
        }
    }
    if (written != 1)
        return false;
    // A letter an apostrophe follows is an elided word ("l'", "d'" in French).
    if (const std::optional<QChar> next = plainCharacterBeside(elements, at + 1, 1);
        next && (*next == u'\'' || *next == u'\u2019'))
        return true;
    const qsizetype before = previousNonBlank(elements, at - 1);
    return before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before));
}

bool oneLetterConstantIsProse(const QList<Element> &elements, qsizetype at,
                              const std::function<bool(QStringView)> &isConstant)
{
    const AttributedText::Elements pieces = elements.at(at).attributedText().elements();
    QStringView written;
    for (const AttributedTextElement &piece : pieces) {
        const QStringView text = piece.text();
        if (isPieceOfType(piece, AttributedText::variableAttributeName))
            written = text.trimmed();
        else if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
            return false;
    }
    if (written.size() != 1 || !written.front().isLetter() || !isConstant || !isConstant(written))
        return false;
    const qsizetype before = previousNonBlank(elements, at - 1);
    return before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before));
}

bool writesMoney(QStringView written, const QString &unitId)
{
    written = written.trimmed();
    const bool sign = std::any_of(written.begin(), written.end(),
                                  [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    return sign || (written == unitId && unitId == unitId.toUpper());
}

bool unitBeforeNumberIsProse(const QList<Element> &elements, qsizetype at, const UnitConverter &units)
{
    const Value &value = elements.at(at).value();
    const QString *unit = value.unit();
    if (!unit || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // A number on its left takes it ("5 kg M"): that is no label.
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Value &before = elements.at(i).value();
        if (!before.isEmpty()) {
            if (before.decimal())
                return false;
            break;
        }
    }
    // The number on its right, past words ("MB pro 1999").
    qsizetype number = at + 1;
    while (number < elements.size() && elements.at(number).value().isEmpty())
        ++number;
    if (number == elements.size() || !isAmount(elements.at(number)) || elements.at(number).value().unit())
        return false;
    // Money stays money right before its number, written as money.
    return !(units.isCurrency(*unit) && nextNonBlank(elements, at + 1) == number &&
             writesMoney(elements.at(at).attributedText().compoundString(), *unit));
}

Element proseOf(const Element &element)
{
    return Element(Value(), AttributedText(element.attributedText().compoundString(), std::nullopt));
}

bool functionWordIsProse(const QList<Element> &elements, qsizetype at, const TakesNoNumber &takesNoNumber)
{
    const Element &element = elements.at(at);
    const QString *function = element.value().string(keys::fn);
    if (!function || !isFunctionWord(element))
        return false;
    const qsizetype next = nextNonBlank(elements, at + 1);
    if (next == elements.size())
        return false;
    const Element &following = elements.at(next);
    if (following.value().isEmpty())
        return holdsUnreadWord(following) && numberAfter(elements, next);
    return startsAmount(elements, next) && takesNoNumber(*function);
}

namespace {

// The symbols and codes of units, currencies and numeral systems, and a few units' names, that
// are words of a language in the case written, from the word lists WordListsTest.cpp reads: one
// written lower-case stands for its capitalised form too (a sentence's first word), and, but for
// a currency's code (which keeps its role in capitals: "ALL", "BOB"), for its capitals. Reviewed
// word by word.
struct SymbolsThatAreWords {
    QLocale::Language language;
    SymbolWord reading;
    // Whether the words' capitals are the words too, not a code.
    bool capitalsToo;
    std::initializer_list<const char16_t *> words;
    const char *reason;
};
const SymbolsThatAreWords kSymbolsThatAreWords[] = {
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"all", u"bob", u"cad", u"cop", u"dash", u"gel", u"mad", u"mop", u"pen", u"rub", u"sos", u"top",
      u"try"},
     "currency codes (ALL, BOB, ...) written in lower case: English words"},
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"Ron", u"Bob", u"SOs"},
     "currency codes (RON, BOB, SOS) written as names and plurals"},
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"AC", u"Ac", u"CT", u"Cl", u"Cm", u"IN", u"In", u"Lea", u"MI", u"MS", u"Ms", u"Mg", u"NM", u"Oz",
      u"PX", u"Pt", u"St"},
     "unit symbols written in another case than their own (ac, ct, cl, cm, in, lea, mi, ms, mg, nm, oz, px, "
     "pt, st): abbreviations, names and elements of English"},
    {QLocale::English, SymbolWord::Prose, false, {u"Oct"}, "October, not the octal system (\"oct\")"},
    {QLocale::English,
     SymbolWord::Prose,
     true,
     {u"are", u"point", u"points", u"cable", u"cables", u"chain", u"chains", u"fur", u"lea"},
     "unit names and symbols that are common English words with another meaning (\"30 are left\", "
     "\"12 points\", \"5 cables\"): the are, the point, the cable, the chain, the furlong and the league "
     "are read as \"a\", \"pt\", \"cbl\", \"ch\", \"furlong\" and \"league\""},
    {QLocale::German,
     SymbolWord::Prose,
     false,
     {u"all", u"irr", u"jmd", u"Bob", u"Doge", u"Gel", u"Huf", u"Jod", u"Top", u"Zar"},
     "currency codes (ALL, IRR, JMD, BOB, DOGE, GEL, HUF, JOD, TOP, ZAR) in another case: German words"},
    {QLocale::German,
     SymbolWord::Prose,
     false,
     {u"Ch", u"EM", u"NS", u"Rad", u"St", u"Okt"},
     "unit symbols in another case than their own (ch, em, ns, rad, st) and the month \"Okt\": German "
     "words and abbreviations"},
    {QLocale::German,
     SymbolWord::UnknownUnit,
     false,
     {u"Std", u"sek", u"Sek"},
     "German abbreviations of \"Stunde\" and \"Sekunde\", not the currencies STD and SEK: a unit the "
     "engine reads only as \"h\" and \"s\""},
    {QLocale::French,
     SymbolWord::Prose,
     false,
     {u"ars", u"bob", u"doge", u"gel", u"ils", u"mur", u"top"},
     "currency codes (ARS, BOB, DOGE, GEL, ILS, MUR, TOP) in lower case: French words"},
    {QLocale::French,
     SymbolWord::Prose,
     true,
     {u"ch", u"picotons"},
     "\"ch\" is the horsepower (\"chevaux\"), not the chain; \"picotons\" a form of \"picoter\", not the "
     "picotonne"},
    {QLocale::Spanish,
     SymbolWord::Prose,
     false,
     {u"huf", u"mur", u"ron", u"sos", u"top", u"zar"},
     "currency codes (HUF, MUR, RON, SOS, TOP, ZAR) in lower case: Spanish words"},
};

// The written text of the one typed piece of `element`; empty when it has none or several.
QStringView typedText(const Element &element)
{
    QStringView typed;
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (!piece.type())
            continue;
        if (!typed.isEmpty())
            return {};
        typed = piece.text();
    }
    return typed.trimmed();
}

} // namespace

SymbolWord symbolWordReading(QStringView written, QLocale::Language language)
{
    if (written.isEmpty())
        return SymbolWord::None;
    // A lower-case word stands for its capitalised form too, and for its capitals where they are
    // the word's.
    const QString lowered = written.toString().toLower();
    const bool capitalised = written.front().isUpper() && written.sliced(1) == QStringView(lowered).sliced(1);
    const bool capitals = written == QStringView(written.toString().toUpper());
    for (const SymbolsThatAreWords &row : kSymbolsThatAreWords) {
        if (row.language != language)
            continue;
        for (const char16_t *word : row.words) {
            const QStringView listed(word);
            if (written == listed || ((capitalised || (capitals && row.capitalsToo)) && listed == lowered))
                return row.reading;
        }
    }
    return SymbolWord::None;
}

SymbolWord symbolWordReading(const Element &element, QLocale::Language language)
{
    const Value &value = element.value();
    if (!(value.unit() && !value.decimal()) && !value.string(keys::nsystem))
        return SymbolWord::None;
    return symbolWordReading(typedText(element), language);
}

namespace {

// The words of a language that open a phrase of their own after an amount ("Paid 12 for ...",
// "Kaffee 3,5 mit ..."): what follows them is no part of the amount. The conversion and rate
// words ("in", "to", "per", "a") have rules of their own. Reviewed word by word.
struct Prepositions {
    QLocale::Language language;
    std::initializer_list<const char16_t *> words;
};
const Prepositions kPrepositions[] = {
    {QLocale::English,
     {u"for", u"at", u"by", u"from", u"with", u"without", u"on", u"off", u"of", u"about", u"after",
      u"before"}},
    {QLocale::German,
     {u"f\u00FCr", u"an", u"am", u"auf", u"bei", u"beim", u"mit", u"von", u"vom", u"zu", u"zum", u"zur",
      u"aus", u"nach", u"ohne", u"um", u"im"}},
    {QLocale::French,
     {u"pour", u"\u00E0", u"au", u"aux", u"chez", u"avec", u"sans", u"par", u"de", u"du", u"des", u"en",
      u"sur"}},
    {QLocale::Spanish,
     {u"para", u"por", u"a", u"al", u"con", u"sin", u"de", u"del", u"en", u"desde", u"hasta", u"sobre"}},
};

bool isPreposition(QStringView word, QLocale::Language language)
{
    for (const Prepositions &row : kPrepositions) {
        if (row.language != language)
            continue;
        for (const char16_t *listed : row.words) {
            if (word.compare(QStringView(listed), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool unitAfterPrepositionIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language)
{
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // The plain words back to the number it would belong to.
    bool preposition = false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Element &element = elements.at(i);
        if (!element.value().isEmpty())
            return preposition && element.value().decimal() && !element.value().unit();
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            for (const QStringView word : piece.text().split(u' ', Qt::SkipEmptyParts))
                preposition = preposition || isPreposition(word.trimmed(), language);
        }
    }
    return false;
}

bool ampersandIsProse(const QList<Element> &elements, qsizetype at,
                      const std::function<bool(QStringView)> &isConstant)
{
    const Element &element = elements.at(at);
    if (!isOperator(element.value(), u"and") || element.attributedText().compoundString().trimmed() != u"&")
        return false;
    // A number, a variable or a bracket's value; no constant, unit or word.
    const auto isOperand = [&](qsizetype i) {
        if (i < 0 || i >= elements.size() || !elements.at(i).value().decimal())
            return false;
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (isPieceOfType(piece, AttributedText::variableAttributeName) && isConstant &&
                isConstant(piece.text().trimmed()))
                return false;
        }
        return true;
    };
    return !isOperand(previousNonBlank(elements, at - 1)) || !isOperand(nextNonBlank(elements, at + 1));
}

bool commonWordIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language)
{
    const Element &element = elements.at(at);
    const Value &value = element.value();
    if (!value.string(keys::fn) && !value.hasAttribute(keys::scale))
        return false;
    if (!isCommonWordOf(element.attributedText().compoundString().trimmed(), language))
        return false;
    // A call: its bracket written against it.
    if (at + 1 < elements.size()) {
        const AttributedText::Elements next = elements.at(at + 1).attributedText().elements();
        if (!next.isEmpty() && next.at(0).text().startsWith(u'('))
            return false;
    }
    return true;
}

bool isLabelWord(const QList<Element> &elements, qsizetype at, const LabelKnowledge &knowledge)
{
    return operatorWordIsProse(elements, at) || unitBeforeNumberIsProse(elements, at, knowledge.units) ||
           oneLetterUnitIsProse(elements, at) ||
           oneLetterConstantIsProse(elements, at, knowledge.isConstant) ||
           functionWordIsProse(elements, at, knowledge.takesNoNumber) ||
           commonWordIsProse(elements, at, knowledge.language) ||
           symbolWordReading(elements.at(at), knowledge.language) == SymbolWord::Prose ||
           ampersandIsProse(elements, at, knowledge.isConstant) ||
           unitAfterPrepositionIsProse(elements, at, knowledge.language);
}

bool whiteSpaceGroupsDigits(const QLocale &locale)
{
    const QString mark = locale.groupSeparator();
    return !mark.isEmpty() && std::all_of(mark.cbegin(), mark.cend(), [](QChar c) { return c.isSpace(); });
}

std::optional<Decimal> mixedNumber(const Decimal &whole, const Decimal &top, const Decimal &bottom,
                                   qsizetype topDigits, bool spacesGroup)
{
    constexpr platform::RoundingBehavior engine = platform::RoundingBehavior::engine();
    if (bottom.isZero() || !(top < bottom))
        return std::nullopt;
    // (whole × bottom + top) / bottom: one rounding.
    const Decimal mixed =
        Decimal::divide(Decimal::add(Decimal::multiply(whole, bottom, engine), top, engine), bottom, engine);
    if (topDigits == 3 && spacesGroup) {
        // White space before three digits also groups them with the whole ("1 250").
        const Decimal grouped = Decimal::divide(
            Decimal::add(Decimal::multiply(whole, Decimal(std::int64_t{1000}), engine), top, engine), bottom,
            engine);
        if (!(grouped == mixed))
            return std::nullopt;
    }
    return mixed;
}

bool takesTooManyNumbers(std::optional<int> count, qsizetype given, bool bracketedList)
{
    return count && (given > *count || (given > 1 && bracketedList));
}

bool isBracketedList(const QList<Element> &arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString first = arguments.front().attributedText().compoundString().trimmed();
    return first.startsWith(u'(') && !first.endsWith(u')');
}

bool addsToGrandTotal(const Value &value, bool restatesLines)
{
    return value.decimal() && !restatesLines && !isPercentage(value);
}

bool readsRefusedLine(const ValuesList &values, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (isRefusal(values.at(i)))
            return true;
    }
    return false;
}

namespace {

// The kinds of quantity a reason names, by their base unit: as a kind ("a length") and as what a
// quantity is measured per ("per length").
struct KindName {
    const char16_t *baseUnit;
    const char *name;
    const char *perName;
};
constexpr KindName kKindNames[] = {
    {u"m", "a length", "length"},
    {u"m2", "an area", "area"},
    {u"m3", "a volume", "volume"},
    {u"gram", "a weight", "weight"},
    {u"second", "a duration", "time"},
    {u"kelvin", "a temperature", "temperature"},
    {u"bit", "an amount of data", "amount of data"},
    {u"radian", "an angle", "angle"},
};

// The entry of kKindNames for the kind of `unit`; null for a kind without a name there.
const KindName *kindNameOf(const QString &unit, const UnitConverter &units)
{
    const std::optional<QString> base = units.baseUnitId(unit);
    for (const KindName &kind : kKindNames) {
        if (base && QStringView(*base) == QStringView(kind.baseUnit))
            return &kind;
    }
    return nullptr;
}

// The kind of a value a total adds, as a reason names it: plain numbers, money, or the kind of
// its quantity (the unit itself where the kind has no name here).
QString kindOfAmount(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    if (value.hasAttribute(keys::timeZone) && !unit)
        return QStringLiteral("a time zone");
    if (!unit)
        return QStringLiteral("plain numbers");
    if (value.hasAttribute(keys::date))
        return QStringLiteral("a date");
    if (units.isCurrency(*unit))
        return QStringLiteral("money");
    const KindName *kind = kindNameOf(*unit, units);
    return kind ? QString::fromLatin1(kind->name) : *unit;
}

// A quantity in a unit that is no money and no percentage: a length, a weight, a duration.
bool isMeasureOtherThanMoney(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    return unit && value.decimal() && !isPercentage(value) && !value.hasAttribute(keys::date) &&
           !units.isCurrency(*unit);
}

bool isPlainAmount(const Value &value)
{
    return value.decimal() && !value.unit() && !value.hasAttribute(keys::date);
}

} // namespace

bool addsToTotalOfKind(const Value &total, const Value &value, const UnitConverter &units)
{
    return !(isPlainAmount(total) && isMeasureOtherThanMoney(value, units)) &&
           !(isMeasureOtherThanMoney(total, units) && isPlainAmount(value));
}

Value totalOfTwoKinds(qsizetype line, const Value &total, const Value &value, const UnitConverter &units)
{
    return refused(Refusal::TotalOfTwoKinds,
                   {QString::number(line), kindOfAmount(value, units), kindOfAmount(total, units)});
}

Value quotientOfKinds(const Value &dividend, const Value &divisor, const UnitConverter &units)
{
    const QString *dividendUnit = dividend.unit();
    const QString *divisorUnit = divisor.unit();
    QString per = divisorUnit ? *divisorUnit : QString();
    if (divisorUnit && units.isCurrency(*divisorUnit))
        per = QStringLiteral("money");
    else if (const KindName *kind = divisorUnit ? kindNameOf(*divisorUnit, units) : nullptr)
        per = QString::fromLatin1(kind->perName);
    return refused(Refusal::QuotientOfKinds,
                   {dividendUnit ? kindOfAmount(dividend, units) : QStringLiteral("plain numbers"), per});
}

Refusal functionFailureReason(const QString &function, const QList<Value> &arguments)
{
    const auto argument = [&arguments](qsizetype index) -> const Decimal * {
        return index < arguments.size() ? arguments.at(index).decimal() : nullptr;
    };
    const auto negative = [](const Decimal *x) { return x && x->isNegative(); };
    const auto notPositive = [](const Decimal *x) { return x && (x->isNegative() || x->isZero()); };
    // "root" takes its degree first; a negative radicand has a real root of odd degree only.
    if ((function == u"sqrt" && negative(argument(0))) || (function == u"root" && negative(argument(1))))
        return Refusal::NoRealRoot;
    // "log" takes its base first.
    if ((function == u"ln" && notPositive(argument(0))) ||
        (function == u"log" && (notPositive(argument(0)) || notPositive(argument(1)))))
        return Refusal::NoLogarithm;
    static const QStringList failOnlyBeyondRange = {QStringLiteral("fact"), QStringLiteral("root"),
                                                    QStringLiteral("sinh"), QStringLiteral("cosh")};
    return failOnlyBeyondRange.contains(function) ? Refusal::OutOfRange : Refusal::NoResult;
}

bool losesDigitsShown(const Value &value, bool shown)
{
    const Decimal *number = value.decimal();
    return !shown && number && !number->isNaN() && number->heldDigits() < Decimal::kMaxDigits;
}

std::optional<Value> durationOf(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    if (!unit || value.hasAttribute(keys::date) || units.baseUnitId(*unit) != kSecond)
        return std::nullopt;
    // A time unit alone is one of it ("a week ago").
    if (!value.decimal())
        return value.with(IsEquatable(Decimal::one()), keys::decimal);
    if (value.decimal()->isNaN())
        return std::nullopt;
    return value;
}

bool readsAsInch(const QString &line, TextRange range, const ReadingWords &words, int depth)
{
    qsizetype before = range.location - 1;
    while (before >= 0 && line.at(before).isSpace())
        --before;
    if (before < 0)
        return false;
    if (line.at(before).isLetter()) {
        qsizetype wordStart = before;
        while (wordStart > 0 && line.at(wordStart - 1).isLetter())
            --wordStart;
        const bool separate = wordStart == 0 || !line.at(wordStart - 1).isLetterOrNumber();
        const TextRange previous{wordStart, before + 1 - wordStart};
        const QStringView word = QStringView(line).sliced(previous.location, previous.length);
        // A previous "in" converts only when it is not itself the inch ("6 ft 2 in in cm");
        // looked back a short way only, so that a run of "in"s stays linear.
        const bool converts =
            words.isConversionWord(word) && (word.compare(u"in", Qt::CaseInsensitive) != 0 ||
                                             (depth < 2 && !readsAsInch(line, previous, words, depth + 1)));
        return separate && before < range.location - 1 && converts;
    }
    if (!line.at(before).isDigit())
        return false;

    qsizetype after = range.location + range.length;
    while (after < line.size() && line.at(after).isSpace())
        ++after;
    if (after == line.size())
        return true;
    static const QString closers = QStringLiteral("+-*/^)=,;\u00D7\u00F7\u2212");
    if (closers.contains(line.at(after)))
        return true;
    qsizetype wordEnd = after;
    while (wordEnd < line.size() && line.at(wordEnd).isLetter())
        ++wordEnd;
    const bool wordEnds = wordEnd == line.size() || line.at(wordEnd).isSpace();
    return wordEnds && words.isConversionWord(QStringView(line).sliced(after, wordEnd - after));
}

ReadingWords::ReadingWords(const Localizer &localizer)
    : ReadingWords(operationsWords(localizer, "conversion"), operationsWords(localizer, "multiply_letter"),
                   operationsWords(localizer, "rate"), operationsWords(localizer, "unit_sequence"))
{
}

ReadingWords::ReadingWords(const QStringList &conversionWords, const QStringList &multiplicationLetters,
                           const QStringList &rateWords, const QStringList &joiningWords)
    : m_conversionWords(conversionWords), m_multiplicationLetters(multiplicationLetters),
      m_rateWords(lowered(rateWords)), m_joiningWords(lowered(joiningWords))
{
}

namespace {

// Whether `text` is one of the few `words`, whatever its case.
bool isOneOf(QStringView text, const QStringList &words)
{
    return std::any_of(words.cbegin(), words.cend(), [text](const QString &word) {
        return word.size() == text.size() && text.compare(word, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool ReadingWords::isConversionWord(QStringView word) const
{
    return isOneOf(word, m_conversionWords);
}

bool ReadingWords::isMultiplicationLetter(QStringView text) const
{
    return isOneOf(text, m_multiplicationLetters);
}

} // namespace zalt::reading
