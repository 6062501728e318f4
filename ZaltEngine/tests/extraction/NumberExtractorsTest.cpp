#include "Extraction/NumberExtractors.h"

#include "LineExtractionFixture.h"

#include "Core/StringRangeDetector.h"
#include "Extraction/ScientificParser.h"
#include "Extraction/StringExtractor.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

class NumberExtraction : public LineExtraction {};

QString repeated(const char *prefix, QChar digit, int count)
{
    return QString::fromLatin1(prefix) + QString(count, digit);
}

// The description of a number piece over `text` with `attributes`.
std::string numberPiece(const QString &text, const QString &attributes)
{
    return (QLatin1Char('[') + text + QStringLiteral("] num ") + attributes).toStdString();
}

bool hasPieceWith(const std::vector<std::string> &pieces, const std::string &part)
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const std::string &piece) { return piece.find(part) != std::string::npos; });
}

} // namespace

TEST_F(NumberExtraction, DecimalLiteralsJoinDigitGroups)
{
    const std::vector<PieceRow> rows = {
        {"1,000.5", {"[1,000.5] num decimal=1000.5"}},
        {"1_000_000", {"[1_000_000] num decimal=1000000"}},
        {"3 4", {"[3] num decimal=3", "[ ]", "[4] num decimal=4"}},
        // White space groups no digits where the locale groups them with a comma.
        {"12 345", {"[12] num decimal=12", "[ ]", "[345] num decimal=345"}},
        {"1 000 000", {"[1] num decimal=1", "[ ]", "[000] num decimal=0", "[ ]", "[000] num decimal=0"}},
        {".5", {"[.5] num decimal=0.5"}},
        // A trailing point or comma is given back.
        {"5.", {"[5] num decimal=5", "[.]"}},
        {"9,", {"[9] num decimal=9", "[,]"}},
        {"12\n", {"[12] num decimal=12", "[\\n]"}},
    };
    expectPieces(rows);
    // A locale that groups digits with a space joins a group of three after white space.
    expectFrenchPieces({
        {"1 000 000", {"[1 000 000] num decimal=1000000"}},
        {"12 345", {"[12 345] num decimal=12345"}},
        {"1 250,50", {"[1 250,50] num decimal=1250.5"}},
        {"3 4", {"[3] num decimal=3", "[ ]", "[4] num decimal=4"}},
        {"1234 567", {"[1234] num decimal=1234", "[ ]", "[567] num decimal=567"}},
        {"1 000e3", {"[1 000e3] num decimal=1000000 nsystem=sci"}},
    });
}

// A whole number beside a proper fraction is one mixed number; beside any other fraction, or where
// a three-digit numerator also groups with the whole to another worth, its piece is a refusal. Where
// the shape is not met the numbers stay apart.
TEST_F(NumberExtraction, WholeNumbersBesideFractions)
{
    const std::vector<PieceRow> rows = {
        {"1 1/2", {"[1 1/2] num decimal=1.5"}},
        {"2  3/4 cup", {"[2  3/4] num decimal=2.75", "[ ]", "[cup] unit unit=cup"}},
        {"10 1/8kg", {"[10 1/8] num decimal=10.125", "[kg] unit unit=kgram"}},
        {"1 1/3", {"[1 1/3] num decimal=1.3333333333333333333333333333333333333"}},
        {"1 3/2", {"[1 3/2] num error=ambiguous mixed number"}},
        {"1 2/2", {"[1 2/2] num error=ambiguous mixed number"}},
        {"1 1/0", {"[1 1/0] num error=ambiguous mixed number"}},
        // Where white space groups no digits, three digits after it are the numerator.
        {"1 250/500", {"[1 250/500] num decimal=1.5"}},
        {"12 500/1000", {"[12 500/1000] num decimal=12.5"}},
        // A zero-led numerator is none.
        {"10 000/4",
         {"[10] num decimal=10", "[ ]", "[000] num decimal=0", "[/] oprtrsmb operation=/",
          "[4] num decimal=4"}},
        // No fraction, or one that is part of something longer.
        {"1 / 2", {"[1] num decimal=1", "[ ]", "[/] oprtrsmb operation=/", "[ ]", "[2] num decimal=2"}},
        {"1.5 1/2",
         {"[1.5] num decimal=1.5", "[ ]", "[1] num decimal=1", "[/] oprtrsmb operation=/",
          "[2] num decimal=2"}},
        {"1 1/2.5",
         {"[1] num decimal=1", "[ ]", "[1] num decimal=1", "[/] oprtrsmb operation=/",
          "[2.5] num decimal=2.5"}},
    };
    expectPieces(rows);
    // Where white space groups digits, a three-digit numerator also groups with the whole.
    expectFrenchPieces({
        {"1 250/500", {"[1 250/500] num error=ambiguous mixed number"}},
        {"12 500/1000", {"[12 500/1000] num decimal=12.5"}},
        {"10 000/4", {"[10 000] num decimal=10000", "[/] oprtrsmb operation=/", "[4] num decimal=4"}},
        {"1 000 1/2",
         {"[1 000] num decimal=1000", "[ ]", "[1] num decimal=1", "[/] oprtrsmb operation=/",
          "[2] num decimal=2"}},
    });
}

TEST_F(NumberExtraction, HexadecimalLiterals)
{
    const std::vector<PieceRow> rows = {
        {"0x1F", {"[0x1F] num decimal=31 nsystem=hex"}},
        {"0xff + 1",
         {"[0xff] num decimal=255 nsystem=hex", "[ ]", "[+] oprtrsmb operation=+", "[ ]",
          "[1] num decimal=1"}},
        {"(0x10)",
         {"[(] prnth parenthesis=(", "[0x10] num decimal=16 nsystem=hex", "[)] prnth parenthesis=)"}},
        {"2*0x10", {"[2] num decimal=2", "[*] oprtrsmb operation=*", "[0x10] num decimal=16 nsystem=hex"}},
        // A literal does not begin inside a number: the x between digits multiplies.
        {"10x2", {"[10] num decimal=10", "[x] oprtr operation=*", "[2] num decimal=2"}},
        {"1.0x2", {"[1.0] num decimal=1", "[x] oprtr operation=*", "[2] num decimal=2"}},
        // Read exactly, also beyond 2^53 and 2^64.
        {"0x20000000000001", {"[0x20000000000001] num decimal=9007199254740993 nsystem=hex"}},
        {"0xFFFFFFFFFFFFFFFF", {"[0xFFFFFFFFFFFFFFFF] num decimal=18446744073709551615 nsystem=hex"}},
        {"0x10000000000000000", {"[0x10000000000000000] num decimal=18446744073709551616 nsystem=hex"}},
        // Read whole or not at all: underscores group digits, anything else in the word refuses.
        {"0x0000_00ff", {"[0x0000_00ff] num decimal=255 nsystem=hex"}},
        {"0x0123456789abcdefg", {"[0x0123456789abcdefg] num error=a digit its base does not have"}},
        {"0xff__ff", {"[0xff__ff] num error=a digit its base does not have"}},
        {"0xff_", {"[0xff_] num error=a digit its base does not have"}},
        {"0o012345678", {"[0o012345678] num error=a digit its base does not have"}},
        {"0b012", {"[0b012] num error=a digit its base does not have"}},
        {"0b1_0", {"[0b1_0] num decimal=2 nsystem=bin"}},
    };
    expectPieces(rows);
}

TEST_F(NumberExtraction, LongLiteralsGiveNoNumber)
{
    // 16^32 - 1 has 39 digits, more than the decimal holds: read, it would show digits no one typed.
    const QString thirtyTwo = repeated("0x", u'F', 32);
    expectPieces({{thirtyTwo, {numberPiece(thirtyTwo, "error=more digits than a number holds")}}});
    // 16^31 has 38: it is read exactly, however many digits it is written with.
    const QString thirtyOne = QStringLiteral("0x1") + QString(31, u'0');
    expectPieces({{thirtyOne,
                   {numberPiece(thirtyOne, "decimal=21267647932558653966460912964485513216 nsystem=hex")}}});
    // Far beyond the decimal's range: like any overflow.
    const QString huge = repeated("0x", u'1', 200);
    expectPieces({{huge, {numberPiece(huge, "error=a number too small or too large to hold")}}});
    const QString decimal = QStringLiteral("123456789012345678901234567890123456789");
    expectPieces({{decimal, {numberPiece(decimal, "error=more digits than a number holds")}}});
    // Zeros before the first digit and after the last cost nothing.
    const QString round = QStringLiteral("1") + QString(44, u'0');
    expectPieces({{round, {numberPiece(round, "decimal=1" + QString(44, u'0'))}}});
}

TEST_F(NumberExtraction, UpperCaseHexadecimalPrefixIsNoLiteral)
{
    const std::vector<std::string> found = pieces(QStringLiteral("0X1F"));
    EXPECT_FALSE(hasPieceWith(found, "nsystem")) << ::testing::PrintToString(found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "[0] num decimal=0");
}

TEST_F(NumberExtraction, OctalAndBinaryLiteralsInEitherCase)
{
    const std::vector<PieceRow> rows = {
        {"0o17", {"[0o17] num decimal=15 nsystem=oct"}},
        {"0O17", {"[0O17] num decimal=15 nsystem=oct"}},
        {"0b101", {"[0b101] num decimal=5 nsystem=bin"}},
        {"0B101", {"[0B101] num decimal=5 nsystem=bin"}},
        {"0o1777777777777777777777",
         {"[0o1777777777777777777777] num decimal=18446744073709551615 nsystem=oct"}},
        {"0o2000000000000000000000",
         {"[0o2000000000000000000000] num decimal=18446744073709551616 nsystem=oct"}},
        // Like a hexadecimal one, a literal does not begin inside a number or a word.
        {"10o7", {"[10] num decimal=10", "[o]", "[7] num decimal=7"}},
        {"10b1", {"[10] num decimal=10", "[b] unit unit=bit", "[1] num decimal=1"}},
        {"x0b1", {"[x] oprtr operation=*", "[0] num decimal=0", "[b] unit unit=bit", "[1] num decimal=1"}},
        {"(0o7)", {"[(] prnth parenthesis=(", "[0o7] num decimal=7 nsystem=oct", "[)] prnth parenthesis=)"}},
    };
    expectPieces(rows);
}

TEST_F(NumberExtraction, LongBinaryLiteralsAreExact)
{
    const struct {
        QString line;
        const char *decimal;
    } rows[] = {
        {repeated("0b", u'1', 64), "18446744073709551615"},
        {QStringLiteral("0b1") + QString(64, u'0'), "18446744073709551616"},
        {repeated("0b", u'1', 65), "36893488147419103231"},
    };
    for (const auto &row : rows) {
        const QString attributes = QStringLiteral("decimal=%1 nsystem=bin").arg(QLatin1String(row.decimal));
        expectPieces({{row.line, {numberPiece(row.line, attributes)}}});
    }
}

TEST_F(NumberExtraction, ScientificLiterals)
{
    const std::vector<PieceRow> rows = {
        {"1.5e3", {"[1.5e3] num decimal=1500 nsystem=sci"}},
        {"1.5E-3", {"[1.5E-3] num decimal=0.0015 nsystem=sci"}},
        {"2e+5", {"[2e+5] num decimal=200000 nsystem=sci"}},
        {"1 000e3", {"[1] num decimal=1", "[ ]", "[000e3] num decimal=0 nsystem=sci"}},
        // The exponent's magnitude is 32767 or more: not a number.
        {"2e40000", {"[2e40000] num error=a number too small or too large to hold"}},
        // The sign belongs to the operator, the mantissa has none.
        {"-2e5", {"[-] oprtrsmb operation=-", "[2e5] num decimal=200000 nsystem=sci"}},
    };
    expectPieces(rows);
}

TEST_F(NumberExtraction, ScientificMatchesAreThoseOfThePlainPattern)
{
    // The extractor's pattern is written for linear time; it must find exactly what the plain
    // one finds. Tricky lines first, then a fixed pseudo-random sample over the characters
    // that matter.
    // en_US groups digits with a comma: no white space in the mantissa.
    const QString plain = QStringLiteral(R"(\.? \d+ [\d\._,]* (?<!,|\.) [Ee] [+-]? \d+)");
    QStringList lines = {
        QStringLiteral("1e2.5e3"),        QStringLiteral("1,000.5e3"), QStringLiteral("1 e5"),
        QStringLiteral(". 5e3"),          QStringLiteral("1._5e3"),    QStringLiteral("12e3 4e5"),
        QStringLiteral("..5e-3"),         QStringLiteral("5 ,e3"),     QStringLiteral("x1e3y"),
        QStringLiteral("\u0661\u0662e3"),
    };
    const QString alphabet = QStringLiteral("12 ._,eE+-x\u0663\u00a0");
    quint32 seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 3000; ++i) {
        QString line;
        for (quint32 n = next() % 14; n > 0; --n)
            line += alphabet.at(next() % alphabet.size());
        lines << line;
    }

    ScientificNumberExtractor extractor(calculator().scientificParser());
    for (const QString &line : lines) {
        QList<TextRange> expected;
        for (const CharacterRange &range :
             calculator().stringRangeDetector().regexRanges(line, plain, true, false))
            expected << range.toTextRange();
        QList<TextRange> found;
        Context context;
        for (const Extraction &extraction : extractor.extract(line, context))
            found << extraction.range();
        ASSERT_EQ(found, expected) << line.toStdString();
    }
}

TEST_F(NumberExtraction, LongDigitRunIsOneLiteral)
{
    const QString digits(3000, QLatin1Char('9'));
    const std::vector<std::string> found = pieces(digits);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().rfind("[999", 0), 0u);
    // Beyond the decimal's range: one number piece that says so, not a run of numbers.
    EXPECT_NE(found.front().find("] num error=a number too small or too large to hold"), std::string::npos);
    EXPECT_FALSE(hasPieceWith(found, "nsystem"));
}

TEST_F(NumberExtraction, MantissaMayNotEndInWhiteSpace)
{
    const std::vector<std::string> found = pieces(QStringLiteral("2 e5"));
    EXPECT_FALSE(hasPieceWith(found, "nsystem=sci")) << ::testing::PrintToString(found);
    EXPECT_EQ(found.front(), "[2] num decimal=2");
    // Where "e" names nothing, it and the digits against it are one word.
    EXPECT_EQ(found.back(), "[e5]");
}

TEST_F(NumberExtraction, NumeralSystemWords)
{
    const std::vector<PieceRow> rows = {
        {"255 in hex",
         {"[255] num decimal=255", "[ ]", "[in] oprtr operation=in", "[ ]", "[hex] unit nsystem=hex"}},
        {"255 in Hexadecimal",
         {"[255] num decimal=255", "[ ]", "[in] oprtr operation=in", "[ ]",
          "[Hexadecimal] unit nsystem=hex"}},
        {"0x1F in decimal",
         {"[0x1F] num decimal=31 nsystem=hex", "[ ]", "[in] oprtr operation=in", "[ ]",
          "[decimal] unit nsystem=decimal"}},
        {"5 in binary",
         {"[5] num decimal=5", "[ ]", "[in] oprtr operation=in", "[ ]", "[binary] unit nsystem=bin"}},
        {"8 in oct",
         {"[8] num decimal=8", "[ ]", "[in] oprtr operation=in", "[ ]", "[oct] unit nsystem=oct"}},
        {"9 in scientific",
         {"[9] num decimal=9", "[ ]", "[in] oprtr operation=in", "[ ]", "[scientific] unit nsystem=sci"}},
    };
    expectPieces(rows);
}

TEST_F(NumberExtraction, ScientificParserReadsMantissaAndExponent)
{
    const ScientificParser &parser = calculator().scientificParser();

    const struct {
        const char *text;
        const char *expected; // nullptr: no number
    } rows[] = {
        {"1.5e3", "1500"},    {"1.5E-3", "0.0015"},  {"1,000e2", "100000"}, {"7e0", "7"},
        {"1e", nullptr},      {"e5", nullptr},       {"1e2e3", nullptr},    {"15", nullptr},
        {"2e32767", nullptr}, {"2e-32767", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<Decimal> value = parser.decimalNumberFromString(QString::fromLatin1(row.text));
        if (!row.expected) {
            EXPECT_FALSE(value.has_value()) << value->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toString().toStdString(), row.expected);
    }
}
