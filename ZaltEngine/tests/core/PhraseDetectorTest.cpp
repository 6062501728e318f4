#include "Core/PhraseDetector.h"

#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;

namespace {

struct Found {
    QString object;
    QString text;
    bool operator==(const Found &) const = default;
};

void PrintTo(const Found &found, std::ostream *os)
{
    *os << found.object.toStdString() << "@'" << found.text.toStdString() << "'";
}

class PhraseDetectorTest : public ::testing::Test {
protected:
    StringRangeDetector words;
    PhraseDetector<QString> detector{words};

    void add(const QStringList &phrases)
    {
        for (const QString &phrase : phrases)
            detector.add(phrase, phrase);
    }

    std::vector<Found> detect(const QString &text)
    {
        std::vector<Found> found;
        for (const PhraseMatch<QString> &match : detector.detect(text))
            found.push_back({match.object, text.sliced(match.range.lower, match.range.length())});
        return found;
    }
};

} // namespace

TEST_F(PhraseDetectorTest, LongestFirstAndEarliestStartWins)
{
    add({"new york", "new york city", "a b", "b c", "c"});
    EXPECT_EQ(detect("new york city hall"), (std::vector<Found>{{"new york city", "new york city"}}));
    EXPECT_EQ(detect("a b c"), (std::vector<Found>{{"a b", "a b"}, {"c", "c"}}));
    EXPECT_EQ(detect("new  york\tcity"), (std::vector<Found>{{"new york city", "new  york\tcity"}}));
}

TEST_F(PhraseDetectorTest, CaseIsFoldedOnlyInTheText)
{
    add({"km"});
    EXPECT_EQ(detect("5 KM"), (std::vector<Found>{{"km", "KM"}}));
    EXPECT_EQ(detect("5 Km"), (std::vector<Found>{{"km", "Km"}}));

    PhraseDetector<QString> capitals(words);
    capitals.add(QStringLiteral("Km"), QStringLiteral("Km"));
    EXPECT_TRUE(capitals.detect(QStringLiteral("5 km")).isEmpty());
    EXPECT_EQ(capitals.detect(QStringLiteral("5 Km")).size(), 1);
    EXPECT_TRUE(capitals.detect(QStringLiteral("5 KM")).isEmpty());

    // Non-ASCII capitals and canonically equivalent spellings.
    add({QStringLiteral("\u00e9t\u00e9")});
    EXPECT_EQ(detect(QStringLiteral("\u00c9T\u00c9")).size(), 1);
    EXPECT_EQ(detect(QStringLiteral("e\u0301te\u0301")).size(), 1);
}

TEST_F(PhraseDetectorTest, WindowLimitAndLastRegistrationWins)
{
    add({"a b c d e f g h", "one two three four five six seven"});
    EXPECT_TRUE(detect("a b c d e f g h").empty());
    EXPECT_EQ(detect("one two three four five six seven").size(), 1u);

    detector.add(QStringLiteral("per"), QStringLiteral("first"));
    detector.add(QStringLiteral("per"), QStringLiteral("second"));
    EXPECT_EQ(detect("5 per"), (std::vector<Found>{{"second", "per"}}));
}

TEST_F(PhraseDetectorTest, NormalizedPhrases)
{
    detector.add(QStringLiteral("  per   cent "), QStringLiteral("percent"));
    EXPECT_TRUE(detector.contains(QStringLiteral("per cent")));
    // Only whole phrases, compared as given.
    for (const char *other : {"per", "cent", "Per cent", "per cent x", "per  cent"})
        EXPECT_FALSE(detector.contains(QString::fromLatin1(other))) << other;
    EXPECT_EQ(detect("5 per cent"), (std::vector<Found>{{"percent", "per cent"}}));
    EXPECT_EQ(detect("per  cent"), (std::vector<Found>{{"percent", "per  cent"}}));
    EXPECT_EQ(detect("per\tcent"), (std::vector<Found>{{"percent", "per\tcent"}}));
    EXPECT_TRUE(detect("").empty());
    EXPECT_TRUE(detect(" \t ").empty());

    // Without normalisation the phrase is kept as given; an empty phrase is never found.
    detector.add(QStringLiteral("a  b"), QStringLiteral("raw"), false);
    EXPECT_TRUE(detect("a  b").empty());
    detector.add(QString(), QStringLiteral("empty"));
    EXPECT_TRUE(detect("x").empty());
    // Both are still registered.
    EXPECT_TRUE(detector.contains(QStringLiteral("a  b")));
    EXPECT_TRUE(detector.contains(QString()));
    EXPECT_EQ(detector.phrases().value(QStringLiteral("a  b")), QStringLiteral("raw"));
    EXPECT_EQ(detector.phrases().size(), 3);
}

TEST_F(PhraseDetectorTest, PhrasesRegisteredInSimplifiedModeAndFoundInFullMode)
{
    words.setSimplifiedWordRangesDetection(true);
    add({"km/h", "km"});
    words.setSimplifiedWordRangesDetection(false);
    EXPECT_TRUE(detector.contains(QStringLiteral("km/h")));
    // «5 km/h» is cut into 5, km, /, h: the window «km / h» is not «km/h».
    EXPECT_EQ(detect("5 km/h"), (std::vector<Found>{{"km", "km"}}));
    // Nor is the phrase found when the line is the phrase itself.
    EXPECT_EQ(detect("km/h"), (std::vector<Found>{{"km", "km"}}));
}

TEST(PhraseDetectorObjects, MatchesCompareObjectsAndBounds)
{
    StringRangeDetector words;
    PhraseDetector<int> detector(words);
    detector.add(QStringLiteral("x"), 7);
    const QList<PhraseMatch<int>> matches = detector.detect(QStringLiteral("3 x 4"));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.front(), (PhraseMatch<int>{7, {2, 3}}));
    EXPECT_NE(matches.front(), (PhraseMatch<int>{8, {2, 3}}));
    EXPECT_EQ(detector.detect(QStringLiteral("3x4")).size(), 1);
}

namespace zalt {
void PrintTo(const PhraseMatch<QString> &match, std::ostream *os)
{
    *os << match.object.toStdString() << "@" << match.range.lower << ".." << match.range.upper;
}
} // namespace zalt

namespace {

// The rules read plainly: from each word, every window from the longest down, looked up as
// written and then lower-cased, the first found taken and the words after it searched on.
QList<PhraseMatch<QString>> plainDetect(const PhraseDetector<QString> &detector, const QString &text)
{
    QList<PhraseMatch<QString>> matches;
    const QHash<QString, QString> phrases = detector.phrases();
    const QList<TextRange> words = detector.stringRangeDetector().wordTextRanges(text);
    for (qsizetype i = 0; i < words.size();) {
        qsizetype found = 0;
        for (qsizetype k = qMin(detector.maxWordsLookup(), words.size() - i); k >= 1 && found == 0; --k) {
            QStringList parts;
            for (qsizetype w = i; w < i + k; ++w)
                parts.append(text.sliced(words[w].location, words[w].length));
            const QString candidate = parts.join(u' ');
            auto object = phrases.constFind(canonicalForm(candidate));
            if (object == phrases.cend())
                object = phrases.constFind(canonicalForm(candidate.toLower()));
            if (object != phrases.cend()) {
                matches.append({object.value(), {words[i].location, words[i + k - 1].end()}});
                found = k;
            }
        }
        i += qMax<qsizetype>(found, 1);
    }
    return matches;
}

} // namespace

// Detectors share one trie of words: each must still find exactly what it would find alone,
// also after phrases are added between two looks at the same line, after a detector sharing
// the trie goes away, and in a copy.
TEST(PhraseDetectorSharing, EachDetectorFindsWhatItsOwnPhrasesGive)
{
    StringRangeDetector words;
    PhraseDetector<QString> units(words);
    PhraseDetector<QString> operators(words);
    PhraseDetector<QString> short2(words);
    short2.setMaxWordsLookup(2);
    const auto add = [](PhraseDetector<QString> &detector, const QStringList &phrases) {
        for (const QString &phrase : phrases)
            detector.add(phrase, phrase);
    };
    add(units, {"km", "m", "Km", "kilo meter", "new york", "new york city", "per cent", "m 2", "US $",
                QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00b5m"), "a b c d e f g"});
    add(operators, {"in", "to", "as a % of", "of", "new", "per", "a b c d e f g h"});
    add(short2, {"a b c", "a b", "x", "new york", "york city"});
    const QStringList lines = {
        "5 km in m",
        "5 KM to Km\n",
        "New York City in new  york\tcity",
        "new york cit new york",
        "10 as a % of 50 per cent",
        "5m2 and m 2 and 5 m 2",
        "3 US$ in US $",
        QStringLiteral("\u00c9T\u00c9 e\u0301te\u0301 \u00b5M"),
        "a b c d e f g h i",
        "a b c x a b",
        "",
        " \t ",
        "kilo meter kilo meters KILO Meter",
    };
    const auto expectPlain = [&](const char *when) {
        for (const QString &line : lines) {
            SCOPED_TRACE(std::string(when) + ": " + line.toStdString());
            for (const PhraseDetector<QString> *detector : {&units, &operators, &short2})
                EXPECT_EQ(detector->detect(line), plainDetect(*detector, line));
        }
    };
    expectPlain("at first");
    EXPECT_EQ(units.detect("5 kilo meter").size(), 1);

    // Added between two looks at a line, a phrase is found in it at once.
    add(operators, {"kilo", "york"});
    add(units, {"5"});
    EXPECT_EQ(operators.detect("5 kilo meter").size(), 1);
    expectPlain("after additions");

    {
        PhraseDetector<QString> passing(words);
        add(passing, {"km", "city", "a"});
        EXPECT_EQ(passing.detect("5 km city").size(), 2);
        PhraseDetector<QString> copy(units);
        EXPECT_EQ(copy.phrases(), units.phrases());
        for (const QString &line : lines)
            EXPECT_EQ(copy.detect(line), plainDetect(units, line));
    }
    expectPlain("after a detector went");
}

// The trie keeps the text of its words one after another in blocks: words that fill several
// blocks, one longer than any block, and phrases ending at a node of several detectors (one of
// them gone) must all still be found as registered.
TEST(PhraseDetectorSharing, ManyLongAndSharedWordsAreFoundAsRegistered)
{
    StringRangeDetector words;
    PhraseDetector<QString> many(words);
    PhraseDetector<QString> same(words);
    // Words of letters alone (a digit run would be a word of its own), distinct by the letters
    // that spell their number.
    const auto spelled = [](int number) {
        QString letters;
        for (; number > 0; number /= 26)
            letters.append(QChar(u'a' + number % 26));
        return letters;
    };
    QStringList phrases;
    for (int i = 1; i <= 700; ++i)
        phrases.append(QStringLiteral("w") + spelled(i) + QString(i % 7 + 1, u'q'));
    phrases.append(QString(5000, u'w'));
    phrases.append(QStringLiteral("wb") + QString(6000, u'v') + QStringLiteral(" tail"));
    for (const QString &phrase : std::as_const(phrases))
        many.add(phrase, phrase);
    {
        PhraseDetector<QString> gone(words);
        for (const QString &phrase : std::as_const(phrases))
            gone.add(phrase, QStringLiteral("gone"));
    }
    for (qsizetype i = 0; i < phrases.size(); i += 3)
        same.add(phrases.at(i), QStringLiteral("same"));

    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const QString line = QStringLiteral("1 ") + phrases.at(i) + QStringLiteral(" 2");
        SCOPED_TRACE(i);
        ASSERT_EQ(many.detect(line), plainDetect(many, line));
        EXPECT_EQ(many.detect(line).size(), 1);
        EXPECT_EQ(same.detect(line), plainDetect(same, line));
        EXPECT_EQ(same.detect(line).size(), i % 3 == 0 ? 1 : 0);
    }
    EXPECT_TRUE(many.detect(QString(4999, u'w')).isEmpty());
    EXPECT_TRUE(many.detect(QStringLiteral("wbq")).isEmpty());
}
