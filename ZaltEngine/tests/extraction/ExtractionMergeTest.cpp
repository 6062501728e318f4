/*
 * Tests the merge that StringExtractor::elementList runs over ranked proposals for one line, the
 * pieceText helper, the phrase and pattern proposal builders, and the calculator's table of line
 * extractors. The ExtractionMerge fixture makes proposals with the local proposal helper, each
 * typed by a tag, so the merged pieces, rendered as strings by describePieces, show which proposal
 * won each stretch. ExtractorTable reuses the LineExtraction calculator, which is built once per
 * suite in an en_US locale. Most tests are tables whose rows are labelled with SCOPED_TRACE.
 */
#include "LineExtractionFixture.h"

#include "Core/StringRangeDetector.h"
#include "Extraction/NumberExtractors.h"
#include "Extraction/StringExtractor.h"
#include "Extraction/StructureExtractors.h"

#include <typeindex>

using namespace zalt;
using namespace zalt::testing;

namespace {

// A proposal whose piece is typed `tag`, so that the merged list shows which one won.
Extraction proposal(const QString &line, qint64 location, qint64 length, qint64 priority, const char *tag,
                    qint64 secondaryPriority = 0)
{
    // The piece's text is the stretch of the line, so merged output can be read against the line;
    // a range past the end is cut short by mid, for example (5,3) in "abcdefg" gives "fg".
    const QString text = line.mid(location, length);
    // An empty Value gives describePiece no attributes to print, so each typed piece shows only
    // its tag.
    return Extraction(TextRange{location, length}, priority, secondaryPriority,
                      Element(Value(), AttributedText(text, QString::fromLatin1(tag))));
}

class ExtractionMerge : public ::testing::Test {
protected:
    std::vector<std::string> merged(const QString &line, const QList<Extraction> &extractions) const
    {
        // Compares the merge as readable strings: untyped gaps show as "[text]" and accepted
        // proposals as "[text] tag".
        return describePieces(m_extractor.elementList(line, extractions));
    }

    StringRangeDetector m_words;
    // m_words is declared first, so it is built before m_extractor is given it.
    StringExtractor m_extractor{m_words};
};

} // namespace

// Read from the rows, the merge ranks by priority, then length, then secondary priority, then
// earlier location, then input order. A proposal that starts inside or covers the start of one
// already accepted is dropped, and the uncovered stretches become plain pieces.
TEST_F(ExtractionMerge, RanksDecideAmongOverlappingProposals)
{
    const QString line = QStringLiteral("abcdefg");
    const struct {
        const char *name;
        QList<Extraction> extractions;
        std::vector<std::string> expected;
    } rows[] = {
        {"higher priority wins over the same range",
         {proposal(line, 0, 3, 0, "low"), proposal(line, 0, 3, 10, "high")},
         {"[abc] high", "[defg]"}},
        {"longer range wins at equal priority",
         {proposal(line, 0, 3, 0, "short"), proposal(line, 0, 5, 0, "long")},
         {"[abcde] long", "[fg]"}},
        {"higher secondary priority wins at equal priority and length",
         {proposal(line, 0, 3, 0, "plain"), proposal(line, 0, 3, 0, "var", 10)},
         {"[abc] var", "[defg]"}},
        {"earlier location wins; the later one starts inside it",
         {proposal(line, 1, 2, 0, "second"), proposal(line, 0, 2, 0, "first")},
         {"[ab] first", "[cdefg]"}},
        {"a proposal that contains an accepted start is dropped; touching ranges are kept",
         {proposal(line, 0, 3, 0, "covering"), proposal(line, 2, 3, 10, "strong"),
          proposal(line, 5, 2, 0, "after")},
         {"[ab]", "[cde] strong", "[fg] after"}},
        {"a range beyond the end of the line is dropped",
         {proposal(line, 5, 3, 0, "outside")},
         {"[abcdefg]"}},
        {"ties on every rank keep the input order",
         {proposal(line, 2, 2, 0, "one"), proposal(line, 2, 2, 0, "two")},
         {"[ab]", "[cd] one", "[efg]"}},
        {"empty proposals at one place follow their ranks, then one that starts there",
         {proposal(line, 2, 2, 0, "word"), proposal(line, 2, 0, 5, "low"), proposal(line, 2, 0, 10, "high")},
         {"[ab]", "[] high", "[] low", "[cd] word", "[efg]"}},
        {"an empty proposal where an accepted one starts is dropped",
         {proposal(line, 2, 2, 10, "word"), proposal(line, 2, 0, 5, "empty")},
         {"[ab]", "[cd] word", "[efg]"}},
    };
    // SCOPED_TRACE puts the row's name on any failure, so a broken rank is named.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(merged(line, row.extractions), row.expected);
    }
}

TEST_F(ExtractionMerge, GapsBecomePlainPieces)
{
    const QString line = QStringLiteral("a+b");
    const Extraction a = proposal(line, 0, 1, 0, "var");
    const Extraction plus = proposal(line, 1, 1, 10, "oprtrsmb");
    const Extraction b = proposal(line, 2, 1, 0, "var");

    // The input is listed in reverse, yet the pieces come out in line order, so the list order
    // does not decide the layout.
    EXPECT_EQ(merged(line, {b, plus, a}), (std::vector<std::string>{"[a] var", "[+] oprtrsmb", "[b] var"}));
    // The "+" that no proposal covers comes out as its own untyped piece.
    EXPECT_EQ(merged(line, {a, b}), (std::vector<std::string>{"[a] var", "[+]", "[b] var"}));
    // With no proposals, the whole line is one plain piece.
    EXPECT_EQ(merged(line, {}), (std::vector<std::string>{"[a+b]"}));
    // An empty line yields no pieces at all, not one empty piece.
    EXPECT_TRUE(m_extractor.elementList(QString(), {}).isEmpty());
}

// A long line draws many more proposals than a short one, and the merge ranks them alike: each
// copy of a stretch gets the pieces the stretch alone gets, whatever the copies' order in the list.
TEST_F(ExtractionMerge, ManyProposalsRankAsAFewDo)
{
    const QString stretch = QStringLiteral("abcdefg");
    const auto proposals = [](const QString &line, qint64 at) {
        return QList<Extraction>{
            proposal(line, at + 0, 3, 0, "low"),      proposal(line, at + 0, 3, 10, "high"),
            proposal(line, at + 3, 0, 5, "emptyLow"), proposal(line, at + 3, 0, 10, "emptyHigh"),
            proposal(line, at + 3, 2, 0, "word"),     proposal(line, at + 3, 2, 0, "var", 10),
            proposal(line, at + 5, 2, 0, "one"),      proposal(line, at + 5, 2, 0, "two"),
            proposal(line, at + 2, 3, 0, "covering"),
        };
    };
    // The typed pieces with where they start.
    const auto typedPieces = [](const ElementList &elements) {
        std::vector<std::pair<qsizetype, std::string>> pieces;
        qsizetype at = 0;
        for (const Element &element : elements) {
            // Plain gap pieces carry no type, so only proposal pieces are kept.
            if (element.attributedText().elementAt(0).type())
                pieces.emplace_back(at, describePiece(element));
            // Adding each piece's length gives the next piece's start, which holds only because
            // the pieces spell out the line in order.
            at += element.attributedText().compoundString().size();
        }
        return pieces;
    };
    // The reference result is one stretch merged on its own; every copy below must match it.
    const auto alone = typedPieces(m_extractor.elementList(stretch, proposals(stretch, 0)));
    ASSERT_FALSE(alone.empty());

    constexpr int copies = 12;
    const QString line = stretch.repeated(copies);
    QList<Extraction> all;
    // Copies are appended from last to first, so the list order runs against the line order.
    for (int copy = copies - 1; copy >= 0; --copy)
        all.append(proposals(line, copy * stretch.size()));
    std::vector<std::pair<qsizetype, std::string>> expected;
    for (int copy = 0; copy < copies; ++copy) {
        for (const auto &[at, piece] : alone)
            expected.emplace_back(copy * stretch.size() + at, piece);
    }
    EXPECT_EQ(typedPieces(m_extractor.elementList(line, all)), expected);
}

// One-character ASCII pieces share a string per character: each must still be the character
// the line has there, whatever the character and its neighbours.
TEST(PieceText, IsTheStretchOfTheLine)
{
    QString ascii;
    // Covers every ASCII unit, control characters included, since each shares a string per
    // character.
    for (char16_t u = 0; u < 0x80; ++u)
        ascii.append(QChar(u));
    for (qsizetype i = 0; i < ascii.size(); ++i)
        EXPECT_EQ(StringExtractor::pieceText(ascii, TextRange{i, 1}), ascii.mid(i, 1)) << "unit " << i;

    // UTF-16 units: '5' is at 0, '×' at 2, '²' at 5, "km" at 7 and 8, and the emoji fills 10 and
    // 11 as a surrogate pair.
    const QString line = QStringLiteral("5 \u00D7 2\u00B2 km \U0001F600");
    const struct {
        TextRange range;
        QString text;
    } rows[] = {
        {{0, 1}, QStringLiteral("5")},      {{1, 1}, QStringLiteral(" ")},
        {{2, 1}, QStringLiteral("\u00D7")}, {{5, 1}, QStringLiteral("\u00B2")},
        {{7, 2}, QStringLiteral("km")},     {{10, 2}, QStringLiteral("\U0001F600")},
        {{10, 1}, line.mid(10, 1)},         {{0, 0}, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.range.location);
        EXPECT_EQ(StringExtractor::pieceText(line, row.range), row.text);
    }
}

namespace {

// Pieces typed "t" holding the detail under "k", counted as they are made.
class CountingMaker final : public ElementMaker {
public:
    // Counting happens in a const method, which is why made is mutable.
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        ++made;
        return Element(Value().with(detail, QStringLiteral("k")),
                       AttributedText(line.mid(range.location, range.length), QStringLiteral("t")));
    }
    mutable int made = 0;
};

} // namespace

// Proposals built from a maker and a detail make their elements only when asked, so a losing
// proposal's element is never made.
TEST_F(ExtractionMerge, MakesTheElementsOfAcceptedProposalsOnly)
{
    const QString line = QStringLiteral("abcdefg");
    CountingMaker maker;
    const QList<Extraction> extractions = {
        Extraction(TextRange{0, 3}, 0, 0, line, maker, QStringLiteral("loses")),
        Extraction(TextRange{0, 4}, 0, 0, line, maker, QStringLiteral("wins")),
        Extraction(TextRange{3, 2}, 0, 0, line, maker, QStringLiteral("starts inside")),
        proposal(line, 5, 2, 0, "given"),
    };
    // (0,4) beats (0,3) on length, and (3,2) starts inside it and is dropped. That leaves "e" as a
    // gap and only one element made.
    EXPECT_EQ(merged(line, extractions), (std::vector<std::string>{"[abcd] t k=wins", "[e]", "[fg] given"}));
    EXPECT_EQ(maker.made, 1);

    // Asked for on its own, a proposal's element is made once and kept; it compares as made.
    EXPECT_EQ(describePiece(extractions[0].element()), "[abc] t k=loses");
    EXPECT_EQ(describePiece(extractions[0].element()), "[abc] t k=loses");
    // Two calls for the first proposal's element raise the count from 1 to 2, not 3, so the
    // element is kept after it is first made.
    EXPECT_EQ(maker.made, 2);
    // An Extraction built from a maker compares equal to one built from the same finished element.
    EXPECT_EQ(extractions[1],
              Extraction(TextRange{0, 4}, 0, 0,
                         Element(Value().with(QStringLiteral("wins"), QStringLiteral("k")),
                                 AttributedText(QStringLiteral("abcd"), QStringLiteral("t")))));
}

TEST_F(ExtractionMerge, PhraseAndPhrasePatternExtraction)
{
    const CountingMaker tagged;

    QList<Extraction> words;
    m_extractor.phraseExtractions(QStringLiteral("5 per cent"),
                                  {QStringLiteral("per cent"), QStringLiteral("per")}, 0, 0, tagged,
                                  IsEquatable(), words);
    // The phrases "per cent" and "per" both match at 2, but only one proposal comes back: the
    // longer one, of 8 units.
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].range(), (TextRange{2, 8}));

    QList<Extraction> symbols;
    // "PerCent" matches the pattern "percent", so this match ignores case. Results come back in
    // line order, not pattern order.
    m_extractor.regexExtractions(QStringLiteral("5 PerCent and 6%"),
                                 {QStringLiteral("%"), QStringLiteral("percent")}, true, 0, 0, tagged,
                                 IsEquatable(), symbols);
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0].element().attributedText().compoundString(), QStringLiteral("PerCent"));
    EXPECT_EQ(symbols[1].element().attributedText().compoundString(), QStringLiteral("%"));
}

// Shares LineExtraction's calculator, set up once for the suite.
class ExtractorTable : public LineExtraction {};

TEST_F(ExtractorTable, RegistersTheLineExtractorsInTheirFixedOrder)
{
    const std::vector<std::type_index> expected = {
        typeid(DecimalNumberExtractor),
        typeid(HexNumberExtractor),
        typeid(OctalNumberExtractor),
        typeid(BinaryNumberExtractor),
        typeid(ScientificNumberExtractor),
        typeid(MixedNumberExtractor),
        typeid(VulgarFractionExtractor),
        typeid(FractionOfExtractor),
        typeid(ScalesExtractor),
        typeid(NumeralRepresentationExtractor),
        typeid(ParenthesesExtractor),
        typeid(PercentageSymbolExtractor),
        typeid(FactorialSignExtractor),
        typeid(PowerSignExtractor),
        typeid(MultiplyXSymbolExtractor),
        typeid(HeaderExtractor),
        typeid(LabelExtractor),
        typeid(QuotedCommentExtractor),
        typeid(SlashCommentExtractor),
        typeid(OperatorExtractor),
    };
    std::vector<std::type_index> registered;
    for (const auto &entry : calculator().extractors().entries()) {
        // Every built-in line extractor is registered with order 100 and no name, so the
        // registration order decides the table.
        EXPECT_EQ(entry.order, 100);
        EXPECT_FALSE(entry.name.has_value());
        // typeid on the dereferenced item gives its dynamic type, not the base type.
        registered.emplace_back(typeid(*entry.item));
    }
    // Later extractors (units, functions, ...) follow these.
    ASSERT_GE(registered.size(), expected.size());
    // Cuts the list down to the first entries; the typeid(void) filler is never added because of
    // the size check above.
    registered.resize(expected.size(), typeid(void));
    EXPECT_EQ(registered, expected);
}

TEST_F(ExtractorTable, PiecesAlwaysSpellOutTheLine)
{
    // Covers an empty line, lone and CRLF line breaks, and multi-byte UTF-8, including an emoji
    // and a line separator.
    const char *lines[] = {
        "",
        "\n",
        "Rent: 1,200 + 10% // monthly\n",
        "  # Budget 2024\r\n",
        "\"quoted\" (1 + 0x1F) * 2e3 in hex",
        "\t-3,5 .. 4__5 0b1010 0o777 %%",
        "a: b: \"c\" // d # e",
        "caf\xc3\xa9 \xf0\x9f\x98\x80 3 x 4 \xe2\x80\xa8",
        "10x2 1.0x2 0X1F 2 e5 5. .5",
        "((()))+-*/^&|<<>>",
    };
    for (const char *raw : lines) {
        const QString line = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        // Joined together, the pieces' text must equal the line exactly, with nothing lost or
        // repeated.
        EXPECT_EQ(extract(line).attributedText().compoundString(), line);
    }
}

// The calculator asks an extractor about a line only when the line's units allow a proposal:
// one passed over must have had nothing to propose. Each shape is written here with as few of
// its units as it can be (other digits, either case of a prefix, a lone bracket).
TEST_F(ExtractorTable, AnExtractorPassedOverForTheLinesUnitsHadNothingToPropose)
{
    const char *lines[] = {
        "",
        "plain words only",
        "\u0663",
        "\u0663e\u0665 \u0663E\u0665",
        "1e5 2E-3 .5e1",
        "0x1F",
        "0o17",
        "0O17",
        "0b101",
        "0B101",
        "(",
        ")",
        "5%",
        "# header",
        "label: 3",
        "\"quoted\"",
        "3 // comment",
        "Rent: 1,200 + 10% // monthly\n",
        "caf\xc3\xa9 \xf0\x9f\x98\x80 3 x 4 \xe2\x80\xa8",
        "\xef\xbc\x88\xef\xbc\x85\xef\xbc\x83\xef\xbc\x9a\xef\xbc\x8f\xef\xbc\x82",
        "March 5, 2024 at 3pm 2/30/2026",
    };
    for (const char *raw : lines) {
        const QString line = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        // The line's units are computed once and shared by every extractor's mayPropose check.
        const LineUnits units(line);
        for (const auto &entry : calculator().extractors().entries()) {
            // Only extractors that mayPropose turns down are checked; they must propose nothing.
            if (entry.item->mayPropose(units))
                continue;
            // Each extract call gets a fresh Context, so no state carries over from one extractor
            // to the next.
            Context context;
            // The failing extractor's type name is added to the message.
            EXPECT_TRUE(entry.item->extract(line, context).isEmpty()) << typeid(*entry.item).name();
        }
    }
}
