// The date and time-zone extractors, alone with a stand-in detector and inside a calculator's
// extraction.
#include "DatesFixture.h"

#include "Core/Localizer.h"
#include "Core/StringRangeDetector.h"
#include "Dates/DateRecognizer.h"
#include "Dates/TimeZoneAbbreviations.h"
#include "Extraction/DateExtractor.h"
#include "Extraction/StringExtractor.h"
#include "Extraction/TimeZoneAbbreviationsExtractor.h"

#include <QSet>

using namespace zalt;
using namespace zalt::testing;

namespace {

// Reports fixed stretches of whatever text it is given, each as noon of 5 March 2026.
class StretchDetector final : public DateDetector {
public:
    explicit StretchDetector(QList<TextRange> ranges) : m_ranges(std::move(ranges)) {}
    QList<RecognizedDate> detect(const QString &text) const override
    {
        m_seen = text;
        QList<RecognizedDate> found;
        for (const TextRange &range : m_ranges)
            found.append({range, berlinTime(2026, 3, 5)});
        return found;
    }
    mutable QString m_seen;

private:
    QList<TextRange> m_ranges;
};

// A date extractor with the parts it refers to.
struct DateExtraction {
    explicit DateExtraction(std::shared_ptr<const DateDetector> detector)
        : extractor(Localizer(QStringLiteral("Base")), strings, std::move(detector))
    {
    }
    QList<Extraction> extract(const QString &line, Context &context)
    {
        return extractor.extract(line, context);
    }

    StringRangeDetector words;
    StringExtractor strings{words};
    DateExtractor extractor;
};

} // namespace

// The detector reads "-" and "+" as "*"; the piece keeps the line's own text, so the pieces of a
// line always spell out the line.
TEST(DateExtractor, PieceTextIsTheLineItself)
{
    const QString line = QStringLiteral("5 - 2 + 1 at 10:30\n");
    auto detector = std::make_shared<StretchDetector>(QList<TextRange>{{0, 9}, {13, 5}});
    DateExtraction extractor(detector);
    Context context;
    const QList<Extraction> extractions = extractor.extract(line, context);
    EXPECT_EQ(detector->m_seen, QStringLiteral("5 * 2 * 1 at 10:30\n"));
    ASSERT_EQ(extractions.size(), 2);
    EXPECT_EQ(extractions[0].element().attributedText().compoundString(), QStringLiteral("5 - 2 + 1"));
    EXPECT_EQ(extractions[0].priority(), 0);
    EXPECT_EQ(extractions[1].element().attributedText().compoundString(), QStringLiteral("10:30"));
    EXPECT_EQ(extractions[1].priority(), 30);
    const Value &value = extractions[0].element().value();
    EXPECT_EQ(value.date(keys::date), berlinTime(2026, 3, 5));
    EXPECT_EQ(*value.unit(), QStringLiteral("date"));
    EXPECT_FALSE(value.hasAttribute(keys::decimal));
}

// Line after line through one extractor, longer and shorter, with and without signs: the
// detector reads each as written but for its signs (those inside a numeric date stay), and a
// text it kept from an earlier line reads as it did.
TEST(DateExtractor, DetectorReadsEachLineInTurnWithItsSignsWrittenOver)
{
    const QString longLine = QStringLiteral("1 - 2 ").repeated(300);
    const struct {
        QString line;
        QString seen;
    } rows[] = {
        {QStringLiteral("5 - 2 + 1 at 10:30\n"), QStringLiteral("5 * 2 * 1 at 10:30\n")},
        {QStringLiteral("1-2"), QStringLiteral("1*2")},
        {QStringLiteral("2026-01-15 - 3 days"), QStringLiteral("2026-01-15 * 3 days")},
        {QStringLiteral("no signs here at all"), QStringLiteral("no signs here at all")},
        {QStringLiteral("+"), QStringLiteral("*")},
        {longLine, QString(longLine).replace(u'-', u'*')},
        {QStringLiteral("4+4"), QStringLiteral("4*4")},
    };
    auto detector = std::make_shared<StretchDetector>(QList<TextRange>{});
    DateExtraction extractor(detector);
    Context context;
    QString kept;
    QString keptExpected;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line.left(40).toStdString());
        extractor.extract(row.line, context);
        EXPECT_EQ(detector->m_seen, row.seen);
        EXPECT_EQ(kept, keptExpected);
        kept = detector->m_seen;
        keptExpected = row.seen;
    }
}

// A stretch whose words include an hour phrase is a duration; "h" being one of them must not
// refuse words that merely contain the letter.
TEST(DateExtractor, RefusesStretchesThatNameHoursAsWholeWords)
{
    const struct {
        const char *line;
        bool taken;
    } rows[] = {
        {"in 3 hours", false}, {"3 h", false},      {"3h", false},        {"2 HRS ago", false},
        {"March 5", true},     {"Thursday", true},  {"this month", true}, {"5th", true},
        {"10:30", true},       {"hourglass", true}, {"chr 5", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const QString line = QString::fromUtf8(row.line);
        DateExtraction extractor(std::make_shared<StretchDetector>(QList<TextRange>{{0, line.size()}}));
        EXPECT_TRUE(extractor.extractor.hourPhrases().contains(QStringLiteral("h")));
        Context context;
        EXPECT_EQ(extractor.extract(line, context).size(), row.taken ? 1 : 0);
    }
}

TEST(DateExtractor, WithoutDetectorFindsNothing)
{
    DateExtraction extractor(nullptr);
    Context context;
    EXPECT_TRUE(extractor.extract(QStringLiteral("March 5"), context).isEmpty());
}

TEST(TimeZoneAbbreviations, EveryZoneOfTheTableExists)
{
    QSet<QString> seen;
    for (const TimeZoneAbbreviations::Entry &entry : TimeZoneAbbreviations::entries()) {
        SCOPED_TRACE(entry.abbreviation);
        const QString abbreviation = QString::fromLatin1(entry.abbreviation);
        EXPECT_EQ(abbreviation, abbreviation.toUpper());
        EXPECT_FALSE(seen.contains(abbreviation));
        seen.insert(abbreviation);
        EXPECT_TRUE(QTimeZone(entry.zoneId).isValid()) << entry.zoneId;
        EXPECT_EQ(TimeZoneAbbreviations::timeZone(abbreviation.toLower()), QTimeZone(entry.zoneId));
    }
    // English words stay text in any capitalisation.
    for (const char *word : {"cat", "eat", "art", "pet", "cot", "wet", "west", "met", "sat", "sun"})
        EXPECT_FALSE(TimeZoneAbbreviations::timeZone(QString::fromLatin1(word))) << word;
}

TEST(TimeZoneAbbreviationsExtractor, FindsAbbreviationsInAnyCapitalisation)
{
    StringRangeDetector words;
    StringExtractor strings(words);
    words.setSimplifiedWordRangesDetection(true);
    TimeZoneAbbreviationsExtractor extractor(words, strings);
    words.setSimplifiedWordRangesDetection(false);
    Context context;

    const QList<Extraction> found = extractor.extract(QStringLiteral("PST 10:30 in cet, Jst"), context);
    ASSERT_EQ(found.size(), 3);
    const char *zones[] = {"America/Los_Angeles", "Europe/Paris", "Asia/Tokyo"};
    const char *texts[] = {"PST", "cet", "Jst"};
    for (int i = 0; i < 3; ++i) {
        const Element &element = found[i].element();
        EXPECT_EQ(element.attributedText().compoundString().toStdString(), texts[i]);
        EXPECT_EQ(element.attributedText().elementAt(0).type(), QStringLiteral("unit"));
        EXPECT_EQ(element.value().attributeCount(), 1);
        EXPECT_EQ(element.value().timeZone(keys::timeZone), QTimeZone(zones[i]));
        EXPECT_EQ(found[i].priority(), 0);
    }
    // A zone read once serves every later line.
    const QList<Extraction> again = extractor.extract(QStringLiteral("10 pst"), context);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].element().value().timeZone(keys::timeZone), QTimeZone("America/Los_Angeles"));
    // "GMT" belongs to the function of that name; words glued to others are not abbreviations.
    EXPECT_TRUE(extractor.extract(QStringLiteral("gmt + 2"), context).isEmpty());
    EXPECT_TRUE(extractor.extract(QStringLiteral("5 cat food"), context).isEmpty());
    EXPECT_TRUE(extractor.extract(QStringLiteral("ESTIMATE"), context).isEmpty());
}

class DateExtractionInLines : public DatesTest {};

// What the merge keeps of dates among the other extractors' proposals.
TEST_F(DateExtractionInLines, DatesWinWhereTheyAreLonger)
{
    const struct {
        const char *line;
        std::vector<std::pair<std::string, std::string>> pieces; // text, type
    } rows[] = {
        // A time beats the label "10:" by its priority 30.
        {"10:30", {{"10:30", "num"}}},
        {"March 5 - 2 weeks",
         {{"March 5", "num"},
          {" ", ""},
          {"-", "oprtrsmb"},
          {" ", ""},
          {"2", "num"},
          {" ", ""},
          {"weeks", "unit"}}},
        // "oct" and "dec" are numeral-system words too; the longer date wins.
        {"oct 5", {{"oct 5", "num"}}},
        {"12 Dec 2026", {{"12 Dec 2026", "num"}}},
        {"PST 10:30", {{"PST", "unit"}, {" ", ""}, {"10:30", "num"}}},
        // A slash date is a division unless it carries a time (priority 30 beats the "/" sign).
        {"3/5", {{"3", "num"}, {"/", "oprtrsmb"}, {"5", "num"}}},
        {"3/5/2026 10:30", {{"3/5/2026 10:30", "num"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<std::pair<std::string, std::string>> actual;
        for (const Element &element : extract(QString::fromUtf8(row.line))) {
            const AttributedText &text = element.attributedText();
            actual.emplace_back(text.compoundString().toStdString(),
                                text.elementAt(0).type().value_or(QString()).toStdString());
        }
        EXPECT_EQ(actual, row.pieces);
    }
    const MutableElementList octal = extract(QStringLiteral("255 in oct"));
    for (const Element &element : octal)
        EXPECT_FALSE(element.value().hasAttribute(keys::date));
}
