/*
 * Tests how a line of text is split into typed pieces: comments, headers, labels, numbers,
 * operators, brackets, percent signs and scale words. Each row pairs an input line with its
 * expected pieces, written as the bracketed text followed by the piece's kind and attributes. A
 * piece with no kind, such as "[ ]" or "[box ]", is text that no extractor claimed. The row lists
 * go to expectPieces from the LineExtraction fixture. The last test checks ScaleManager on its
 * own, without the fixture.
 */
#include "LineExtractionFixture.h"

#include "Functions/ScaleManager.h"

using namespace zalt;
using namespace zalt::testing;

// An empty subclass so these tests report under their own suite name while reusing the
// LineExtraction fixture.
class StructureExtraction : public LineExtraction {};

TEST_F(StructureExtraction, CommentsAndHeadersOutrankEverythingElse)
{
    // A header keeps the whitespace before its '#' ("  # Budget", " # five"), and a quoted string
    // counts as a comment only when its quotation marks are paired.
    const std::vector<PieceRow> rows = {
        {"// groceries", {"[// groceries] cmnt"}},
        {"10 + 5 // five",
         {"[10] num decimal=10", "[ ]", "[+] oprtrsmb operation=+", "[ ]", "[5] num decimal=5", "[ ]",
          "[// five] cmnt"}},
        {"\"note\" 5", {"[\"note\"] cmnt", "[ ]", "[5] num decimal=5"}},
        {"\"a\" 1 \"b\"", {"[\"a\"] cmnt", "[ ]", "[1] num decimal=1", "[ ]", "[\"b\"] cmnt"}},
        // An unpaired quotation mark starts no comment.
        {"say \"hi 5", {"[say \"hi ]", "[5] num decimal=5"}},
        {"# Budget", {"[# Budget] hdr"}},
        {"  # Budget", {"[  # Budget] hdr"}},
        {"5 # five", {"[5] num decimal=5", "[ # five] hdr"}},
        // The header (1000) wins over the label "# total:" (20) and the number.
        {"# total: 5", {"[# total: 5] hdr"}},
        // The line break stays outside the comment and the header.
        {"# Budget\n", {"[# Budget] hdr", "[\\n]"}},
        {"// note\r\n", {"[// note] cmnt", "[\\r\\n]"}},
    };
    expectPieces(rows);
}

TEST_F(StructureExtraction, LabelsRunToTheLastColon)
{
    // "a: b: 3" yields one label "a: b:" because the label stretches to the final colon. "1,200"
    // reads as decimal 1200, with the comma taken as grouping.
    const std::vector<PieceRow> rows = {
        {"Rent: 1200", {"[Rent:] lbl", "[ ]", "[1200] num decimal=1200"}},
        {"a: b: 3", {"[a: b:] lbl", "[ ]", "[3] num decimal=3"}},
        {"Rent: 1,200 + 10%",
         {"[Rent:] lbl", "[ ]", "[1,200] num decimal=1200", "[ ]", "[+] oprtrsmb operation=+", "[ ]",
          "[10] num decimal=10", "[%] unit unit=percent"}},
    };
    expectPieces(rows);
}

TEST_F(StructureExtraction, BracketsPercentAndTheLetterX)
{
    // "3X4" shows that the letter works as multiplication in either case and with no spaces around
    // it.
    const std::vector<PieceRow> rows = {
        {"(2 + 3) * 4",
         {"[(] prnth parenthesis=(", "[2] num decimal=2", "[ ]", "[+] oprtrsmb operation=+", "[ ]",
          "[3] num decimal=3", "[)] prnth parenthesis=)", "[ ]", "[*] oprtrsmb operation=*", "[ ]",
          "[4] num decimal=4"}},
        {"20%", {"[20] num decimal=20", "[%] unit unit=percent"}},
        {"3 x 4", {"[3] num decimal=3", "[ ]", "[x] oprtr operation=*", "[ ]", "[4] num decimal=4"}},
        {"3X4", {"[3] num decimal=3", "[X] oprtr operation=*", "[4] num decimal=4"}},
        // Only a word of its own is the multiplication sign.
        {"box 4", {"[box ]", "[4] num decimal=4"}},
    };
    expectPieces(rows);
}

TEST_F(StructureExtraction, OperatorSymbolsAndWords)
{
    // "-5" splits into a minus operator and the number 5, not a negative number. Word operators
    // such as "Multiplied By" match regardless of case.
    const std::vector<PieceRow> rows = {
        // The symbol (10) wins over the signed number "+ 3" (0).
        {"5 + 3", {"[5] num decimal=5", "[ ]", "[+] oprtrsmb operation=+", "[ ]", "[3] num decimal=3"}},
        {"-5", {"[-] oprtrsmb operation=-", "[5] num decimal=5"}},
        {"2*3", {"[2] num decimal=2", "[*] oprtrsmb operation=*", "[3] num decimal=3"}},
        {QStringLiteral("7 \u2212 2 \u00d7 3 \u00f7 4"),
         {"[7] num decimal=7", "[ ]", "[\u2212] oprtrsmb operation=-", "[ ]", "[2] num decimal=2", "[ ]",
          "[\u00d7] oprtrsmb operation=*", "[ ]", "[3] num decimal=3", "[ ]", "[\u00f7] oprtrsmb operation=/",
          "[ ]", "[4] num decimal=4"}},
        {"2^8 & 3 | 4",
         {"[2] num decimal=2", "[^] oprtrsmb operation=^", "[8] num decimal=8", "[ ]",
          "[&] oprtrsmb operation=and", "[ ]", "[3] num decimal=3", "[ ]", "[|] oprtrsmb operation=or", "[ ]",
          "[4] num decimal=4"}},
        {"10 minus 4",
         {"[10] num decimal=10", "[ ]", "[minus] oprtr operation=-", "[ ]", "[4] num decimal=4"}},
        {"6 Multiplied By 7",
         {"[6] num decimal=6", "[ ]", "[Multiplied By] oprtr operation=*", "[ ]", "[7] num decimal=7"}},
        {"8 << 2",
         {"[8] num decimal=8", "[ ]", "[<<] oprtr operation=left_shift", "[ ]", "[2] num decimal=2"}},
        {"7 mod 3 xor 1",
         {"[7] num decimal=7", "[ ]", "[mod] oprtr operation=mod", "[ ]", "[3] num decimal=3", "[ ]",
          "[xor] oprtr operation=xor", "[ ]", "[1] num decimal=1"}},
        {"20% of what is 10",
         {"[20] num decimal=20", "[%] unit unit=percent", "[ ]",
          "[of what is] oprtr operation=percent_of_what_is", "[ ]", "[10] num decimal=10"}},
    };
    expectPieces(rows);
}

// The scale is registered only after the fixture has built its extractors. The "3 Thousands" row
// therefore shows that extraction reads the manager's current phrases, with case ignored.
TEST_F(StructureExtraction, ScalesRegisteredAfterTheExtractorsAreFound)
{
    // The scale words belong to a later set-up step; the extractor reads the manager itself.
    calculator().scaleManager().add(
        Scale(QStringLiteral("thousand"), 3, {QStringLiteral("thousand"), QStringLiteral("thousands")}));
    // "thousandth" stays plain text: the scale phrases match only whole words.
    const std::vector<PieceRow> rows = {
        {"2 thousand", {"[2] num decimal=2", "[ ]", "[thousand] unit scale=thousand"}},
        {"3 Thousands", {"[3] num decimal=3", "[ ]", "[Thousands] unit scale=thousand"}},
        {"thousandth", {"[thousandth]"}},
    };
    expectPieces(rows);
}

// Re-adding an identifier replaces the scale stored under it, and a phrase already taken moves to
// the scale added last.
TEST(ScaleManagerTest, LaterRegistrationTakesOverPhraseAndIdentifier)
{
    StringRangeDetector words;
    ScaleManager manager(words);
    manager.add(Scale(QStringLiteral("million"), 6, {QStringLiteral("million"), QStringLiteral("mil")}));
    // "mil" now belongs to "thousand".
    manager.add(Scale(QStringLiteral("thousand"), 3, {QStringLiteral("thousand"), QStringLiteral("mil")}));
    // Replaces the first "million" (ratio 6). The count of scales therefore stays at 2, and its
    // ratio becomes 7.
    manager.add(Scale(QStringLiteral("million"), 7, {QStringLiteral("million")}));

    ASSERT_NE(manager.scale(QStringLiteral("million")), nullptr);
    EXPECT_EQ(manager.scale(QStringLiteral("million"))->ratio(), 7);
    EXPECT_EQ(manager.scale(QStringLiteral("billion")), nullptr);
    EXPECT_EQ(manager.scales().size(), 2);
    EXPECT_EQ(manager.phraseDetector().maxWordsLookup(), 7);

    // Traced: "mil" goes to "thousand", the later owner, and "MILLION" matches "million" despite
    // its case.
    const auto matches = manager.phraseDetector().detect(QStringLiteral("2 mil 3 MILLION"));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].object, QStringLiteral("thousand"));
    EXPECT_EQ(matches[1].object, QStringLiteral("million"));
}
