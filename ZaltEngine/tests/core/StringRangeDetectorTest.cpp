#include "Core/StringRangeDetector.h"

#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;

namespace {
QStringList strings(const QString &text, const QList<CharacterRange> &ranges)
{
    QStringList result;
    for (const CharacterRange &range : ranges)
        result.append(text.sliced(range.lower, range.length()));
    return result;
}
} // namespace

TEST(StringRangeDetector, FullModeWords)
{
    const struct {
        QString text;
        QStringList words;
    } rows[] = {
        {"", {}},
        {" \t\n ", {}},
        {"12abc", {"12", "abc"}},
        {"$5", {"$", "5"}},
        {"US$", {"US", "$"}},
        // A radical sign stands apart from what it is written against, as "$" does.
        {QStringLiteral("\u221A(9"), {QStringLiteral("\u221A"), "(", "9"}},
        {QStringLiteral("\u221B27"), {QStringLiteral("\u221B"), "27"}},
        {"3.14", {"3", ".", "14"}},
        {"(5+3)", {"(", "5", "+", "3", ")"}},
        {"5+-3", {"5", "+-", "3"}},
        {"a  b", {"a", "b"}},
        {"km/h", {"km", "/", "h"}},
        {"20% of 50\n", {"20", "%", "of", "50"}},
        {"10 as a% of 50", {"10", "as", "a", "%", "of", "50"}},
        {"1,000.5", {"1", ",", "000", ".", "5"}},
        {QStringLiteral("caf\u00e9\u00a0\u20ac5"),
         {QStringLiteral("caf\u00e9"), QStringLiteral("\u20ac"), "5"}},
        // A space with a combining mark on it is still white space.
        {QStringLiteral("a \u0301b"), {"a", "b"}},
    };
    StringRangeDetector detector;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(detector.words(row.text), row.words);
        // Asked again (from the cache), the answer is the same, with ranges that fit the strings.
        const QList<StringRangeDetector::Word> words = detector.wordRanges(row.text);
        ASSERT_EQ(words.size(), row.words.size());
        for (const StringRangeDetector::Word &word : words)
            EXPECT_EQ(row.text.sliced(word.range.lower, word.range.length()), word.string);
    }
}

// ASCII stretches are cut without ICU; the cut must be ICU's on every short text: each pair of
// ASCII characters, each character between any two of a set standing for every word-break
// class, and every text of up to five characters from that set (white space among them, which
// parts the chunks that are cut).
TEST(StringRangeDetector, AsciiWordsAreCutAsIcuCutsThem)
{
    StringRangeDetector detector;
    detector.wordRangesCache().setEnabled(false);
    const QString classes = QStringLiteral("aZ7@:.',;_\"$-( ");
    qsizetype mismatches = 0;
    const auto check = [&](const QString &text) {
        const QList<TextRange> expected = StringRangeDetector::fullModeWordsByIcu(text);
        const QList<TextRange> actual = detector.wordTextRanges(text);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << "words of " << text.toUtf8().toHex(' ').toStdString() << ": "
                          << testing::PrintToString(actual) << " instead of ICU's "
                          << testing::PrintToString(expected);
    };
    for (char16_t a = 0; a < 0x80; ++a) {
        for (char16_t b = 0; b < 0x80; ++b)
            check(QString(QChar(a)) + QChar(b));
        for (QChar before : classes) {
            for (QChar after : classes)
                check(QString(before) + QChar(a) + after);
        }
    }
    QList<QString> texts{QString()};
    for (int length = 1; length <= 5; ++length) {
        QList<QString> longer;
        for (const QString &text : std::as_const(texts)) {
            for (QChar c : classes) {
                longer.append(text + c);
                check(longer.last());
            }
        }
        texts = std::move(longer);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(StringRangeDetector, SimplifiedModeWords)
{
    StringRangeDetector detector;
    detector.setSimplifiedWordRangesDetection(true);
    EXPECT_EQ(detector.words(QStringLiteral("12abc")), QStringList{"12abc"});
    EXPECT_EQ(detector.words(QStringLiteral("(5+3) kg")), (QStringList{"(5+3)", "kg"}));
    EXPECT_EQ(detector.words(QStringLiteral("  per   cent ")), (QStringList{"per", "cent"}));
}

// A text cut in one mode is never answered with the other mode's words: the set-up registers
// phrases in simplified mode, and a later line with the same text is cut in full mode.
TEST(StringRangeDetector, WordsDoNotLeakBetweenModes)
{
    StringRangeDetector detector;
    const QString text = QStringLiteral("km/h");
    detector.setSimplifiedWordRangesDetection(true);
    EXPECT_EQ(detector.words(text), QStringList{"km/h"});
    detector.setSimplifiedWordRangesDetection(false);
    EXPECT_EQ(detector.words(text), (QStringList{"km", "/", "h"}));
    detector.setSimplifiedWordRangesDetection(true);
    EXPECT_EQ(detector.words(text), QStringList{"km/h"});
}

TEST(StringRangeDetector, WordsAreCachedPerText)
{
    StringRangeDetector detector;
    StringRangeDetector::RangesCache *cache = &detector.wordRangesCache();
    detector.words(QStringLiteral("5 km"));
    EXPECT_EQ(cache->get(QStringLiteral("5 km")), (QList<TextRange>{{0, 1}, {2, 2}}));
    // What the cache holds is what the detector answers (it is the calculator's to share).
    cache->set(QStringLiteral("5 km"), QList<TextRange>{{0, 4}});
    EXPECT_EQ(detector.words(QStringLiteral("5 km")), QStringList{"5 km"});
}

// The words of a line follow what the cache holds for it as it changes, also right after the
// same line was asked for.
TEST(StringRangeDetector, WordsFollowTheCacheFromOneAskToTheNext)
{
    StringRangeDetector detector;
    EXPECT_EQ(detector.words(QStringLiteral("5 km")), (QStringList{"5", "km"}));
    detector.wordRangesCache().set(QStringLiteral("5 km"), QList<TextRange>{{0, 4}});
    EXPECT_EQ(detector.words(QStringLiteral("5 km")), QStringList{"5 km"});
    detector.wordRangesCache().clearCache();
    EXPECT_EQ(detector.words(QStringLiteral("5 km")), (QStringList{"5", "km"}));
}

TEST(StringRangeDetector, RegexRanges)
{
    const QString surrogate = QStringLiteral("a\U0001F600b");
    const struct {
        const char *name;
        QString text;
        QString pattern;
        bool caseInsensitive;
        bool captureGroups;
        QStringList matches;
    } rows[] = {
        {"plain space ignored", "ab a b", "a b", false, false, {"ab"}},
        {"escaped space", "ab a b", "a\\ b", false, false, {"a b"}},
        {"comment", "ab", "a # the letter a", false, false, {"a"}},
        {"case", "Ab aB", "ab", false, false, {}},
        {"case-insensitive", "Ab aB", "ab", true, false, {"Ab", "aB"}},
        {"groups, second alternative", "b", "(a)|(b)", false, true, {"b", "b"}},
        {"groups, first alternative", "a", "(a)|(b)", false, true, {"a", "a"}},
        {"groups off", "ab", "(a)|(b)", false, false, {"a", "b"}},
        {"invalid", "((", "((", false, false, {}},
        {"empty pattern", "abc", "", false, false, {}},
        {"inside a character", QStringLiteral("e\u0301"), QStringLiteral("\u0301"), false, false, {}},
        {"half a surrogate pair",
         surrogate,
         QStringLiteral("\\x{1F600}"),
         false,
         false,
         {QStringLiteral("\U0001F600")}},
        {"whole line", "5 + 3\n", "\\d+", true, false, {"5", "3"}},
    };
    StringRangeDetector detector;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The second call is answered from the cache.
        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(strings(row.text, detector.regexRanges(row.text, row.pattern, row.caseInsensitive,
                                                             row.captureGroups)),
                      row.matches);
        }
    }
}

TEST(StringRangeDetector, RegexSearchRangeAndCacheKeys)
{
    StringRangeDetector detector;
    const QString text = QStringLiteral("1 2 3");
    EXPECT_EQ(detector.regexRanges(text, QStringLiteral("\\d"), false, false, CharacterRange{1, 4}),
              (QList<CharacterRange>{{2, 3}}));
    EXPECT_EQ(detector.regexRanges(text, QStringLiteral("\\d"), false, false),
              (QList<CharacterRange>{{0, 1}, {2, 3}, {4, 5}}));
    // Requests that would read the same when text and pattern are joined with "_" stay apart.
    EXPECT_EQ(detector.regexRanges(QStringLiteral("a_b"), QStringLiteral("c"), false, false).size(), 0);
    EXPECT_EQ(detector.regexRanges(QStringLiteral("a"), QStringLiteral("b_c"), false, false).size(), 0);
    EXPECT_EQ(detector.regexRanges(QStringLiteral("a"), QStringLiteral("a|b_c"), false, false).size(), 1);
    EXPECT_EQ(detector.regexRanges(QStringLiteral("a_a|b"), QStringLiteral("c"), false, false).size(), 0);
}
