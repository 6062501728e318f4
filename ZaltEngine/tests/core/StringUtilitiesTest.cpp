/*
 * Checks the engine's text helpers against hand-worked cases. It covers splitting a text into
 * paragraphs at its line ends, which characters count as line ends and how they become line feeds,
 * trimming, cutting by whole characters, variable-name checks, conversion between UTF-16 ranges
 * and character ranges, and SHA-1 hashing. TextRange holds a location and a length in UTF-16
 * units, while CharacterRange holds a start and an end. Each table-driven test wraps its checks in
 * SCOPED_TRACE, so a failure names its row.
 */
#include "ZaltEngine/StringUtilities.h"

#include "support/TextPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace zalt;

namespace {
const QString kTextA = QStringLiteral("ab\ncd"); // paragraphs [0, 3) and [3, 5)
const QString kTextB = QStringLiteral("ab\n");   // one paragraph [0, 3)
// CR LF is two units but one line end, so the first paragraph spans [0, 4) and the second [4, 6).
const QString kCrLf = QStringLiteral("ab\r\ncd");
// Three one-letter paragraphs, [0, 2), [2, 4) and [4, 5), used for the neighbour lookups.
const QString kThree = QStringLiteral("a\nb\nc");
} // namespace

TEST(StringUtilities, ParagraphCount)
{
    // A trailing line end opens no empty paragraph after it, so kTextB counts 1, yet "\n\n" counts
    // 2 because each line end closes one paragraph. Vertical tab and form feed are not line ends,
    // so the last row is a single paragraph.
    const struct {
        QString text;
        qsizetype count;
    } rows[] = {{"", 0},
                {"ab", 1},
                {kTextB, 1},
                {kTextA, 2},
                {"\n\n", 2},
                {kCrLf, 2},
                {"ab\rcd", 2},
                {QStringLiteral("ab\u2029cd"), 2},
                {QStringLiteral("ab\u2028cd"), 2},
                {QStringLiteral("ab\u0085cd"), 2},
                {QStringLiteral("ab\u000Bcd\u000C"), 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(paragraphCount(row.text), row.count);
    }
}

TEST(StringUtilities, ParagraphIndexForCharacterIndex)
{
    // An index past the end falls in the last paragraph: 9 in the five-unit kTextA gives 1. The
    // end of kTextB stays in paragraph 0. On the empty text only index 0 finds a paragraph, and
    // index 1 gives -1.
    const struct {
        QString text;
        qsizetype index;
        qsizetype paragraph;
    } rows[] = {{kTextA, 0, 0}, {kTextA, 1, 0}, {kTextA, 2, 0}, {kTextA, 3, 1}, {kTextA, 4, 1},
                {kTextA, 5, 1}, {kTextA, 9, 1}, {kTextB, 3, 0}, {"", 0, 0},     {"", 1, -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString() + " @" + std::to_string(row.index));
        EXPECT_EQ(paragraphIndexForCharacterIndex(row.text, row.index), row.paragraph);
    }
}

TEST(StringUtilities, ParagraphRanges)
{
    // Paragraph ranges include their line end. Index 2, one past the last paragraph, and index -1
    // both give the empty range at the text's end, 5 for kTextA.
    EXPECT_EQ(characterRangeForParagraphAtIndex(kTextA, 0), (TextRange{0, 3}));
    EXPECT_EQ(characterRangeForParagraphAtIndex(kTextA, 1), (TextRange{3, 2}));
    EXPECT_EQ(characterRangeForParagraphAtIndex(kTextA, 2), (TextRange{5, 0}));
    EXPECT_EQ(characterRangeForParagraphAtIndex(kTextA, -1), (TextRange{5, 0}));
    EXPECT_EQ(characterRangeForParagraphAtIndex(kTextB, 1), (TextRange{3, 0}));
    EXPECT_EQ(characterRangeForParagraphAtIndex(kCrLf, 0), (TextRange{0, 4}));
    // The content range drops the line end, so kCrLf's first paragraph shrinks from length 4 to 2.
    EXPECT_EQ(characterRangeForParagraphContentAtIndex(kCrLf, 0), (TextRange{0, 2}));
    EXPECT_EQ(characterRangeForParagraphContentAtIndex(kCrLf, 1), (TextRange{4, 2}));
    // The paragraph text keeps its line end, and an index past the last paragraph gives an empty
    // string.
    EXPECT_EQ(paragraphAtIndex(kCrLf, 0), QStringLiteral("ab\r\n"));
    EXPECT_EQ(paragraphAtIndex(kTextA, 1), QStringLiteral("cd"));
    EXPECT_EQ(paragraphAtIndex(kTextA, 2), QString());

    // The position between CR and LF belongs to the paragraph the pair ends.
    EXPECT_EQ(paragraphRangeForCharacterIndex(kCrLf, 3), (TextRange{0, 4}));
    // Position 4, just after the LF, starts the second paragraph. Position 99 falls in the last
    // paragraph, and an empty text gives the empty range at 0.
    EXPECT_EQ(paragraphRangeForCharacterIndex(kCrLf, 4), (TextRange{4, 2}));
    EXPECT_EQ(paragraphRangeForCharacterIndex(kTextA, 99), (TextRange{3, 2}));
    EXPECT_EQ(paragraphRangeForCharacterIndex(QString(), 0), (TextRange{0, 0}));
}

// A paragraph ends at every line end the engine cuts lines at, which belongs to the paragraph it
// ends.
TEST(StringUtilities, EveryLineEndEndsAParagraph)
{
    // The six line ends are one or two units long. The value second is where "cd" starts: 3 after
    // a one-unit end, 4 after CR LF.
    for (const char16_t *lineEnd : {u"\n", u"\r", u"\r\n", u"\u0085", u"\u2028", u"\u2029"}) {
        const QString end = QString::fromUtf16(lineEnd);
        const QString text = QStringLiteral("ab") + end + QStringLiteral("cd");
        SCOPED_TRACE(end.toUtf8().toHex().toStdString());
        const qsizetype second = 2 + end.size();
        EXPECT_EQ(paragraphCount(text), 2);
        EXPECT_EQ(characterRangeForParagraphAtIndex(text, 0), (TextRange{0, second}));
        EXPECT_EQ(characterRangeForParagraphContentAtIndex(text, 0), (TextRange{0, 2}));
        EXPECT_EQ(characterRangeForParagraphAtIndex(text, 1), (TextRange{second, 2}));
        EXPECT_EQ(paragraphIndexForCharacterIndex(text, second), 1);
        EXPECT_EQ(paragraphRangeForCharacterIndex(text, second + 1), (TextRange{second, 2}));
        // A caret inside "ab" widens to the whole first paragraph, line end included.
        EXPECT_EQ(paragraphRange(text, {1, 0}), (TextRange{0, second}));
        EXPECT_TRUE(isRangePointsToEndOfParagraph(text, {0, second}));
    }
}

TEST(StringUtilities, RangePointsToEndOfParagraph)
{
    // A range counts only when its end lands just past a line end or at the text's end. {2, 1} and
    // {0, 3} reach 3 by covering the line feed, while carets at 2 and at 3 do not count. {5, 0} is
    // the text's end.
    const struct {
        TextRange range;
        bool atEnd;
    } rows[] = {{{2, 1}, true}, {{2, 0}, false}, {{3, 0}, false}, {{5, 0}, true}, {{0, 3}, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.range.location) + "," + std::to_string(row.range.length));
        EXPECT_EQ(isRangePointsToEndOfParagraph(kTextA, row.range), row.atEnd);
    }
}

TEST(StringUtilities, ParagraphNeighboursAndParagraphNumbers)
{
    // A caret in the middle paragraph widens to all three paragraphs (0 to 5). At the first
    // paragraph it takes that one and the next, [0, 4); in the last it takes that one and the
    // previous, [2, 5).
    EXPECT_EQ(paragraphRangeWithNeighboursForRange(kThree, {2, 0}), (TextRange{0, 5}));
    EXPECT_EQ(paragraphRangeWithNeighboursForRange(kThree, {0, 0}), (TextRange{0, 4}));
    EXPECT_EQ(paragraphRangeWithNeighboursForRange(kThree, {4, 1}), (TextRange{2, 3}));
    // The result's location is the first paragraph and its length a count of paragraphs. {0, 2}
    // stops short of the line end and gives length 0, while {0, 3} covers paragraph 0 with its
    // line end and gives 1.
    EXPECT_EQ(characterRangeToParagraphRange(kTextA, {0, 2}), (TextRange{0, 0}));
    EXPECT_EQ(characterRangeToParagraphRange(kTextA, {0, 3}), (TextRange{0, 1}));
}

TEST(StringUtilities, TrimAndEmptyContent)
{
    // trim strips line ends, U+2029, CR LF, tabs and the no-break space from both ends but keeps
    // inner spaces. isEmptyContent accepts blanks and no-break spaces, but not a line feed.
    EXPECT_EQ(trim(u"\n"), QString());
    EXPECT_EQ(trim(u" \t a b\u2029\r\n\u00a0"), QStringLiteral("a b"));
    EXPECT_TRUE(isEmptyContent(u""));
    EXPECT_TRUE(isEmptyContent(u" \t\u00a0 "));
    EXPECT_FALSE(isEmptyContent(u"\n"));
    EXPECT_FALSE(isEmptyContent(u" a "));
}

TEST(StringUtilities, LineEndLength)
{
    // CR LF, then CR and LF apart from each other and the other line ends; a vertical tab is none.
    const QString text = QString::fromUtf16(u"a\r\nb\r\u0085\u2028\u2029\n\u000B\r");
    // From position -1 to one past the end.
    const qsizetype lengths[] = {0, 0, 2, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0};
    // The table has one entry per position from -1 to one past the end, so the assert ties it to
    // the text. Position 1 gives 2 for the pair, position 2 still gives 1 for its LF read alone,
    // and a CR before U+0085 counts 1.
    ASSERT_EQ(std::size(lengths), size_t(text.size() + 2));
    for (qsizetype position = -1; position <= text.size(); ++position)
        EXPECT_EQ(lineEndLength(text, position), lengths[position + 1]) << position;
    // Order matters: only CR followed by LF is a pair.
    EXPECT_TRUE(isCrLf(u'\r', u'\n'));
    EXPECT_FALSE(isCrLf(u'\n', u'\r'));
}

// Every line end becomes one line feed: the lines of the result are the lines the engine cuts the
// text into.
TEST(StringUtilities, NormalizedLineEnds)
{
    // A CR LF pair collapses to one LF. CR CR LF and LF CR each give two, because a pair must
    // start with CR.
    const struct {
        const char16_t *text;
        const char16_t *expected;
    } rows[] = {
        {u"", u""},
        {u"a\nb\n", u"a\nb\n"},
        {u"a\r\nb", u"a\nb"},
        {u"a\rb\r", u"a\nb\n"},
        {u"a\r\r\nb", u"a\n\nb"},
        {u"a\n\rb", u"a\n\nb"},
        {u"a\u2028b\u0085c\u2029d", u"a\nb\nc\nd"},
        // Not line ends: vertical tab, form feed, no-break space.
        {u"a\u000Bb\u000Cc\u00A0d", u"a\u000Bb\u000Cc\u00A0d"},
    };
    for (const auto &row : rows) {
        const QString text = QString::fromUtf16(row.text);
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        const QString normalized = normalizedLineEnds(text);
        EXPECT_EQ(normalized, QString::fromUtf16(row.expected));
        // Besides matching the expected text, no line end other than LF may survive.
        EXPECT_FALSE(std::any_of(normalized.cbegin(), normalized.cend(),
                                 [](QChar c) { return c != u'\n' && isLineEnd(c.unicode()); }));
    }
    // A text with nothing to change is handed back without a copy.
    const QString plain = QStringLiteral("1 + 1\n2 * 2");
    EXPECT_EQ(normalizedLineEnds(plain).constData(), plain.constData());
}

TEST(StringUtilities, CharacterHelpers)
{
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // one character, four units
    // The text is e with a combining acute, the flag, then x: three characters in seven units.
    const QString text = QStringLiteral("e\u0301") + flag + QStringLiteral("x");
    // One prefix per whole character, never splitting the mark from its e or the flag's surrogate
    // pairs.
    EXPECT_EQ(allSubstringsFromBeginning(text),
              (QStringList{QStringLiteral("e\u0301"), QStringLiteral("e\u0301") + flag, text}));
    EXPECT_TRUE(allSubstringsFromBeginning(QString()).isEmpty());
    // Counts are in characters: dropping 1 removes e with its mark, and dropping 2 from the end
    // removes x and the flag. Dropping all 3 leaves an empty string.
    EXPECT_EQ(chopPrefix(text, 1), flag + QStringLiteral("x"));
    EXPECT_EQ(chopSuffix(text, 2), QStringLiteral("e\u0301"));
    EXPECT_EQ(chopSuffix(text, 0), text);
    EXPECT_EQ(chopPrefix(text, 3), QString());

    // Whole characters compare, under canonical equivalence: a decomposed é is kept for a
    // precomposed one, and a plain e is not kept for it.
    EXPECT_EQ(stringWithCharactersFromString(QStringLiteral("1 e\u0301 e 2"), QStringLiteral("12\u00e9")),
              QStringLiteral("1e\u03012"));
    // Characters outside the allowed set are dropped and the rest keep their order: letters, the
    // currency sign, the space and the comma go, while digits and the point stay.
    EXPECT_EQ(stringWithCharactersFromString(QStringLiteral("US$ 1,000.50"), QStringLiteral("0123456789.")),
              QStringLiteral("1000.50"));

    EXPECT_TRUE(containsCharacter(u"a$b", u"$"));
    EXPECT_FALSE(containsCharacter(u"", u"$"));
    EXPECT_EQ(substring(QStringLiteral("hello"), {1, 3}), QStringLiteral("ell"));
}

TEST(StringUtilities, VariableNames)
{
    // A name may not be empty or begin with a digit, yet a leading space still passes.
    const struct {
        QString name;
        bool valid;
    } rows[] = {{"", false}, {"7up", false}, {"0", false}, {"price", true}, {" x", true}, {"x7", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(isValidVariableName(row.name), row.valid);
    }
}

TEST(StringUtilities, RangeConversions)
{
    // "a", then U+1F600 (a surrogate pair), then "b".
    const QString text = QStringLiteral("a\U0001F600b");
    // A range converts only when both of its ends fall on character boundaries inside the text.
    // {1, 2} covers the whole pair and gives {1, 3}, and the empty range {4, 0} at the end gives
    // {4, 4}.
    EXPECT_EQ(characterRange(text, {1, 2}), (CharacterRange{1, 3}));
    EXPECT_EQ(characterRange(text, {0, 4}), (CharacterRange{0, 4}));
    EXPECT_EQ(characterRange(text, {4, 0}), (CharacterRange{4, 4}));
    EXPECT_EQ(characterRange(text, {1, 1}), std::nullopt); // ends inside the pair
    EXPECT_EQ(characterRange(text, {2, 1}), std::nullopt); // starts inside the pair
    EXPECT_EQ(characterRange(text, {3, 2}), std::nullopt); // ends past the text
    EXPECT_EQ(characterRange(text, {-1, 1}), std::nullopt);
    // A base letter and its combining mark, and CR LF, are single characters too.
    EXPECT_EQ(characterRange(u"e\u0301", {0, 1}), std::nullopt);
    EXPECT_EQ(characterRange(u"a\r\n", {0, 2}), std::nullopt);
    // Starting at the CR and covering the whole CR LF is accepted.
    EXPECT_EQ(characterRange(u"a\r\n", {1, 2}), (CharacterRange{1, 3}));

    // Ranges that cannot convert are dropped and the order is kept: {1, 1} splits the pair, so
    // four inputs give three.
    EXPECT_EQ(characterRanges(text, {{0, 1}, {1, 1}, {1, 2}, {3, 1}}),
              (QList<CharacterRange>{{0, 1}, {1, 3}, {3, 4}}));
    // Converts back from start and end to location and length.
    EXPECT_EQ(textRanges({{0, 1}, {1, 3}}), (QList<TextRange>{{0, 1}, {1, 2}}));
}

TEST(StringUtilities, Sha1)
{
    // The digest of the non-ASCII text is not spelled out, so it is checked only for being 40
    // lowercase hex digits.
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    EXPECT_EQ(sha1(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(sha1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    const auto unicode = sha1(QStringLiteral("Gr\u00fc\u00dfe \U0001F600"));
    ASSERT_TRUE(unicode.has_value());
    EXPECT_TRUE(hex.match(*unicode).hasMatch());
    // An unpaired surrogate has no UTF-8 form.
    EXPECT_EQ(sha1(QString(QChar(0xD800))), std::nullopt);
}
