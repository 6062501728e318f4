/*
 * Checks each text scanner in `scan` against a reference regular expression or table, by comparing
 * the ranges both find on the same lines. `shapes()` pairs each scanner with its pattern and the
 * flags `regexRanges` is run with. `patternRanges` turns the detector's ranges into `TextRange`s,
 * so both sides have one type. Both `shown` overloads render strings and range lists as printable
 * text, which is what the assertions compare. The lines are the hand-picked edge cases plus seeded
 * lines built from awkward fragments; separate tests cover dates, literal phrase alternations,
 * `isLiteral`, vulgar fractions and superscripts.
 */
#include "Extraction/LiteralScanner.h"

#include "Core/StringRangeDetector.h"
#include "Extraction/StringExtractor.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace zalt;

// The scanners replace pattern searches; the patterns stay here as the reference they must
// agree with, on hand-picked lines and on many lines put together from awkward pieces.

namespace {

// One scanner together with the pattern it must agree with; `name` only labels failures.
struct Shape {
    const char *name;
    QString pattern;
    bool caseInsensitive;
    bool captureGroups;
    // Called on the same line as the pattern; its ranges must match the pattern's range for range,
    // in the same order.
    std::function<QList<TextRange>(QStringView)> scan;
};

// A pattern's "." but for vertical tab and form feed, which end no line.
const QString notLineEnd = QStringLiteral(R"([^\n\r\x{85}\x{2028}\x{2029}])");

// Built once on first call and returned by reference. Hex alone passes false for
// case-insensitivity, and `prefixedIntegers` gets the same flag as its third argument, so "0X1F"
// is refused by both. Only the two decimal shapes ask for capture groups; their patterns put the
// number in one capturing group, after the optional sign.
const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> list = {
        {"decimal",
         // Digits written against a letter join no group after white space.
         QStringLiteral(
             R"((?:[+-][\s]*)? ( (?<=\p{Alphabetic}) \d+ [\d\._,]* |)"
             R"( \.? \d+ (?: [\d\._,] | (?<=\d) (?<!\d{4}) \s+ (?= \d{3} (?!\d) ) )* ) (?<!\s|,|\.))"),
         true, true, [](QStringView t) { return scan::decimalNumbers(t, true); }},
        // Where the locale groups digits with no space, white space joins none.
        {"decimal apart", QStringLiteral(R"((?:[+-][\s]*)? ( \.? \d+ [\d\._,]* ) (?<!\s|,|\.))"), true, true,
         [](QStringView t) { return scan::decimalNumbers(t, false); }},
        // A prefix takes the word it starts, digits of its base or not.
        {"hex", QStringLiteral(R"((?<![\w.])0x\w*)"), false, false,
         [](QStringView t) { return scan::prefixedIntegers(t, u'x', false); }},
        {"octal", QStringLiteral(R"((?<![\w.])0o\w*)"), true, false,
         [](QStringView t) { return scan::prefixedIntegers(t, u'o', true); }},
        {"binary", QStringLiteral(R"((?<![\w.])0b\w*)"), true, false,
         [](QStringView t) { return scan::prefixedIntegers(t, u'b', true); }},
        {"scientific", QStringLiteral(R"((?: \. | (?<!\d) ) \d++ [\s\d\._,]*+ (?<!\s|,|\.) [Ee] [+-]? \d+)"),
         true, false, [](QStringView t) { return scan::scientificNumbers(t, true); }},
        {"scientific apart", QStringLiteral(R"((?: \. | (?<!\d) ) \d++ [\d\._,]*+ (?<!,|\.) [Ee] [+-]? \d+)"),
         true, false, [](QStringView t) { return scan::scientificNumbers(t, false); }},
        {"quoted", QStringLiteral(R"("[^"]*")"), true, false,
         [](QStringView t) { return scan::quotedComments(t); }},
        {"slash", QStringLiteral(R"(//)") + notLineEnd + u'*', true, false,
         [](QStringView t) { return scan::slashComments(t); }},
        {"header", QStringLiteral(R"(\s*\#)") + notLineEnd + u'*', true, false,
         [](QStringView t) { return scan::headers(t); }},
        {"label", notLineEnd + QStringLiteral(R"(*(?:(?<!\d):|:(?!\d)))"), true, false,
         [](QStringView t) { return scan::labels(t); }},
        {"brackets", QStringLiteral(R"([\(\)])"), true, false,
         [](QStringView t) { return scan::characters(t, u'(', u')'); }},
    };
    return list;
}

// Runs `pattern` through the shared detector and converts each `CharacterRange` it returns to a
// `TextRange`.
QList<TextRange> patternRanges(StringRangeDetector &detector, const QString &text, const QString &pattern,
                               bool caseInsensitive, bool captureGroups)
{
    QList<TextRange> ranges;
    for (const CharacterRange &range : detector.regexRanges(text, pattern, caseInsensitive, captureGroups))
        ranges.append(range.toTextRange());
    return ranges;
}

std::string shown(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out.toStdString();
}

// Writes each range half-open as [location,end) followed by a space; an empty list gives an empty
// string. Comparing these strings rather than the lists makes a failure print both sides readably.
std::string shown(const QList<TextRange> &ranges)
{
    QString out;
    for (const TextRange &range : ranges)
        out += QStringLiteral("[%1,%2) ").arg(range.location).arg(range.end());
    return out.toStdString();
}

// Pieces that meet the shapes' edges: digits of several scripts and planes, every kind of
// white space and line end, separators, prefixes, signs, marks that join the character before,
// word characters outside ASCII and lone surrogates.
const QStringList &fragments()
{
    // The two lone surrogate fragments can land next to each other: 0xD800 then 0xDC00 forms the
    // valid pair for U+10000, so generated lines also hold supplementary characters that no single
    // fragment carries.
    static const QStringList list = {
        "0",
        "1",
        "2",
        "7",
        "9",
        "12",
        "345",
        "1000",
        "0x",
        "0X",
        "0o",
        "0O",
        "0b",
        "0B",
        "a",
        "f",
        "F",
        "g",
        "e",
        "E",
        "x",
        "o",
        "b",
        ".",
        ",",
        "_",
        " ",
        "  ",
        "\t",
        "\n",
        "\r",
        "\r\n",
        QStringLiteral("\u000B"),
        QStringLiteral("\u000C"),
        QStringLiteral("\u0085"),
        QStringLiteral("\u00A0"),
        QStringLiteral("\u2009"),
        QStringLiteral("\u202F"),
        QStringLiteral("\u3000"),
        QStringLiteral("\u2028"),
        QStringLiteral("\u1680"),
        QStringLiteral("\u200B"),
        "+",
        "-",
        "#",
        ":",
        "\"",
        "/",
        "//",
        "(",
        ")",
        "%",
        "=",
        "*",
        QStringLiteral("\u00D7"),
        QStringLiteral("\u2212"),
        QStringLiteral("\u0663"),
        QStringLiteral("\u0966"),
        QString::fromUcs4(U"\U0001D7CE"),
        QString::fromUcs4(U"\U0001D7D9"),
        QStringLiteral("\u0301"),
        QStringLiteral("\u20E3"),
        QStringLiteral("\uFE0F"),
        QStringLiteral("\u200C"),
        QStringLiteral("\u200D"),
        QStringLiteral("\u2163"),
        QStringLiteral("\u00E9"),
        QStringLiteral("\u00B2"),
        QStringLiteral("\u203F"),
        QStringLiteral("\u01C5"),
        QStringLiteral("\u0345"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QString::fromUcs4(U"\U0001F600"),
    };
    return list;
}

// Lines put together from `count` random fragments each, the same every run.
QStringList generatedLines(int lines, int maxFragments, unsigned seed)
{
    // mt19937's sequence is fixed by the standard, but `uniform_int_distribution`'s mapping is
    // left to each library. The same seed therefore gives the same lines only with the same
    // standard library.
    std::mt19937 random(seed);
    const QStringList &pieces = fragments();
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    // Each line gets 1 to `maxFragments` pieces inclusive, so no generated line is empty; the
    // hand-picked list supplies the empty line.
    std::uniform_int_distribution<int> length(1, maxFragments);
    QStringList result;
    for (int i = 0; i < lines; ++i) {
        QString line;
        for (int n = length(random); n > 0; --n)
            line += pieces.at(pick(random));
        result.append(line);
    }
    return result;
}

// Lines aimed at the decimal pattern's white space rule. In "1 000 000" each space joins, because
// at most three digits come before it and exactly three follow. In "1 0000" four digits follow, so
// (?!\d) fails. In "1234 567" four digits come before the space, so (?<!\d{4}) stops the join.
const QStringList handPicked = {
    "",
    "1,000.5",
    "1 000 000",
    "1 0000",
    "12 345 6789",
    "1234 567 and 123 456 789 and 1, 234 and 1 ,234 and 1.5 000 and 1_000 000",
    "- 5",
    "+ .5",
    "+.",
    "-\t\n3",
    "1.2.3,",
    "1_",
    "5. 000",
    "3 4",
    "log 2 8",
    QStringLiteral("1\u00A0000"),
    QStringLiteral("1 \u0663\u0663\u0663"),
    QStringLiteral("1 ") + QString::fromUcs4(U"\U0001D7CE\U0001D7CE\U0001D7CE") + "!",
    QStringLiteral("1 ") + QString::fromUcs4(U"\U0001D7CE\U0001D7CE\U0001D7CE\U0001D7CE"),
    QStringLiteral("5\u0301 + 1\u20E3"),
    "0x1F 0xg 10x2 a0x1 .0x1 _0x1 0X1F 0x",
    QStringLiteral("\u00E90x1 \u03010x1 \u200C0x1 \u00B20x1 \u21630o7"),
    "0o17 0O17 0o8 0b101 0B1 0b2 00b1",
    "1e5 1.5e3 2E-4 1e+ 1e- 1.e3 1,e3 1 e3 1_e3 .5e1 5e3e4 1 000e3 12e",
    "1e5e3 1.5.e3 9999999999e99999",
    "say \"hi\" and \"unclosed",
    "a // b // c\nd // e",
    "a # b\n  # c",
    "#\n#",
    "  # x",
    "Cost: 5 :",
    "Mortar mix 1:4",
    "Time: 10:30 and 1:2:3",
    "9:",
    ":5",
    "a:b\nc:d\re",
    "no colon",
    "(1 + (2))",
    QStringLiteral("a\u2028b: c\u0085d:"),
};

} // namespace

// Every shape is tried on every line, the hand-picked ones plus 4000 generated lines of up to 14
// fragments. ASSERT stops at the first disagreement and names the shape and the line.
TEST(LiteralScanner, AgreesWithThePatternsItReplaces)
{
    // One detector serves every shape and line.
    StringRangeDetector detector;
    QStringList lines = handPicked;
    lines += generatedLines(4000, 14, 20261215);
    for (const Shape &shape : shapes()) {
        for (const QString &line : std::as_const(lines)) {
            const QList<TextRange> expected =
                patternRanges(detector, line, shape.pattern, shape.caseInsensitive, shape.captureGroups);
            const QList<TextRange> actual = shape.scan(line);
            ASSERT_EQ(shown(actual), shown(expected)) << shape.name << " on \"" << shown(line) << "\"";
        }
    }
}

// The reference takes one- or two-digit day and month with a four-digit year, in either order. The
// backreferences \1 and \2 demand the same separator twice, so "1/2-2026" is no date. Nothing of
// word, dot, comma, slash or hyphen may come before. After it may come no word character, slash or
// hyphen, and no dot or comma followed by a digit. "1/2/2026." matches; "x 1/2/2026.5" does not.
TEST(LiteralScanner, NumericDatesAgreeWithTheirPattern)
{
    const QRegularExpression shape(QStringLiteral(
        R"((?<![\w.,/\-])(?:\d{1,2}([/.\-])\d{1,2}\1\d{4}|\d{4}([/.\-])\d{1,2}\2\d{1,2})(?![\w/\-]|[.,]\d))"));
    QStringList lines = handPicked;
    lines += {"1/15/2026",
              "15.01.2026",
              "2026-01-15",
              "2026-1-5",
              "1/2/20266",
              "12026-01-15",
              "1/2-2026",
              "3/4",
              "a1/2/2026",
              "x 1/2/2026.5",
              "1/2/2026.",
              "1/2/2026,x",
              "2026/01/15/",
              "123/4/2026",
              "2026-01-155",
              "2026-01-15-",
              QStringLiteral("\u06631/2/2026 2026.1.2\u0663")};
    // Dates need runs of digits of the right lengths between separators: built from those.
    std::mt19937 random(42);
    // Digit runs of one to four digits, every separator the pattern knows, and characters its
    // edges reject, so random joins reach both matching and refused shapes.
    const QStringList pieces = {"1",
                                "12",
                                "2026",
                                "123",
                                "/",
                                ".",
                                "-",
                                ",",
                                " ",
                                "a",
                                "_",
                                QStringLiteral("\u0663"),
                                QString::fromUcs4(U"\U0001D7CE")};
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    for (int i = 0; i < 4000; ++i) {
        QString line;
        // Line length cycles through 1 to 9 pieces as `i` counts up, rather than being drawn at
        // random.
        for (int n = 1 + i % 9; n > 0; --n)
            line += pieces.at(pick(random));
        lines << line;
    }
    for (const QString &line : std::as_const(lines)) {
        QList<TextRange> expected;
        for (QRegularExpressionMatchIterator it = shape.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // The whole match is taken, not a capture group: the groups only carry the separator
            // for the backreference.
            expected.append(TextRange{match.capturedStart(), match.capturedLength()});
        }
        ASSERT_EQ(shown(scan::numericDates(line)), shown(expected)) << "on \"" << shown(line) << "\"";
    }
}

// Each phrase list is escaped and joined into an alternation, which the detector runs
// case-insensitively. `literalPhrases` must find the same ranges. The lists {"*", "**", ×} and
// {"**", "*"} order their phrases differently, so the scanner has to follow the list's order and
// not only its contents.
TEST(LiteralScanner, LiteralPhrasesAgreeWithTheAlternation)
{
    const QList<QStringList> phraseLists = {
        {"+"},
        {"*", "**", QStringLiteral("\u00D7")},
        {"**", "*"},
        {"/", "//", QStringLiteral("\u00F7")},
        {"-", QStringLiteral("\u2212")},
        {"<<", "<", "<="},
        {"%"},
        {"="},
        {" + ", "\t"},
        {"1", "12"},
    };
    StringRangeDetector detector;
    QStringList lines = handPicked;
    lines +=
        {"a ** b * c", "1 << 2 <= 3 < 4", "x // y / z", QStringLiteral("5 \u00D7 3 \u2212 1"), "1 + 2\t+3"};
    lines += generatedLines(1500, 14, 7);
    for (const QStringList &phrases : phraseLists) {
        QStringList escaped;
        for (const QString &phrase : phrases) {
            // Only phrases `isLiteral` accepts are compared; a refused phrase fails the test here,
            // before any comparison.
            ASSERT_TRUE(scan::isLiteral(phrase, true)) << shown(phrase);
            escaped << StringExtractor::escapedPattern(phrase);
        }
        const QString pattern = escaped.join(QLatin1Char('|'));
        for (const QString &line : std::as_const(lines)) {
            ASSERT_EQ(shown(scan::literalPhrases(line, phrases)),
                      shown(patternRanges(detector, line, pattern, true, false)))
                << shown(pattern) << " on \"" << shown(line) << "\"";
        }
    }
}

TEST(LiteralScanner, LiteralPhrases)
{
    // `literal` is what `isLiteral` must answer for `phrase` under `caseInsensitive`. "x" and
    // "mod" are refused when case-insensitive, while "a b" passes case-sensitively.
    const struct {
        QString phrase;
        bool caseInsensitive;
        bool literal;
    } rows[] = {
        {"+", true, true},
        {"<=", true, true},
        {"a b", false, true},
        {QStringLiteral("\u00D7"), true, true},
        {"", true, false},
        {"x", true, false},
        {"mod", true, false},
        // Letters with cases, a character that is the image of a case mapping, white space a
        // pattern skips, half a surrogate pair.
        {QStringLiteral("\u00E9"), true, false},
        {QStringLiteral("\u00DF"), true, false},
        {QStringLiteral("\u0308"), true, false},
        {QStringLiteral("a\u2028"), false, false},
        {QString(QChar(0xD83D)), false, false},
    };
    for (const auto &row : rows) {
        // Puts the rendered phrase into any failure message from the expectation below.
        SCOPED_TRACE(shown(row.phrase));
        EXPECT_EQ(scan::isLiteral(row.phrase, row.caseInsensitive), row.literal);
    }
}

// A vulgar fraction is found with the whole number written against it, or with spaces or tabs
// between; a number it cannot join (a digit group, a decimal, a word's digits) leaves it alone.
TEST(LiteralScanner, VulgarFractions)
{
    // `fractions` lists the text of each range found, in order. An empty list would mean no
    // fraction is found.
    const struct {
        QString text;
        QStringList fractions;
    } rows[] = {
        {QStringLiteral("\u00BD"), {QStringLiteral("\u00BD")}},
        {QStringLiteral("1\u00BD cups"), {QStringLiteral("1\u00BD")}},
        {QStringLiteral("2 \t\u00BE"), {QStringLiteral("2 \t\u00BE")}},
        {QStringLiteral("1,000\u00BD + 2.5\u00BD"), {QStringLiteral("\u00BD"), QStringLiteral("\u00BD")}},
        {QStringLiteral("Q1\u00BD"), {QStringLiteral("\u00BD")}},
        // Every character Unicode writes as a fraction, but a numerator alone.
        {QStringLiteral("\u2150\u2189\u215F"), {QStringLiteral("\u2150"), QStringLiteral("\u2189")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(shown(row.text));
        QStringList found;
        // Each range is turned back into its text, so rows are written as strings rather than
        // offsets.
        for (const TextRange &range : scan::vulgarFractions(row.text))
            found.append(row.text.mid(range.location, range.length));
        EXPECT_EQ(found, row.fractions);
        // Every row holds at least one fraction character outside ASCII; the plain-ASCII line
        // below must report none.
        EXPECT_TRUE(scan::holdsNonAscii(row.text));
    }
    EXPECT_FALSE(scan::holdsNonAscii(QStringLiteral("1 1/2 cups\n")));
}

// A superscript number is a run of superscript digits, with a superscript sign before it.
TEST(LiteralScanner, SuperscriptNumbers)
{
    // `ascii` is `superscriptAsAscii` of each found text. Superscript minus becomes "-", while a
    // leading superscript plus is dropped: "⁺³" gives "3". In "2¹⁰⁺" the plus after the digits
    // stays outside the number. A sign standing alone, and ½, give nothing.
    const struct {
        QString text;
        QStringList numbers;
        QStringList ascii;
    } rows[] = {
        {QStringLiteral("2\u00B2 + 10\u207B\u00B3"),
         {QStringLiteral("\u00B2"), QStringLiteral("\u207B\u00B3")},
         {"2", "-3"}},
        {QStringLiteral("2\u00B9\u2070\u207A"), {QStringLiteral("\u00B9\u2070")}, {"10"}},
        {QStringLiteral("\u207A\u00B3 m\u00B2"),
         {QStringLiteral("\u207A\u00B3"), QStringLiteral("\u00B2")},
         {"3", "2"}},
        {QStringLiteral("\u207B x \u00BD"), {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(shown(row.text));
        QStringList found;
        QStringList ascii;
        for (const TextRange &range : scan::superscriptNumbers(row.text)) {
            found.append(row.text.mid(range.location, range.length));
            // `found.back()` is the text just appended for this range.
            ascii.append(scan::superscriptAsAscii(found.back()));
        }
        EXPECT_EQ(found, row.numbers);
        EXPECT_EQ(ascii, row.ascii);
    }
    // A sign after the digits writes no number.
    EXPECT_EQ(scan::superscriptAsAscii(QStringLiteral("\u00B2\u207B")), QString());
}
