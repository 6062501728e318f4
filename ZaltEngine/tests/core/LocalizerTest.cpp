/*
 * Checks the parsing of strings tables, the splitting of comma-separated variant lists, the choice
 * of a translation language from a list of preferences, and how a Localizer built on a folder
 * merges a translated table with its Base table. The fixture writes the Base and de tables into a
 * temporary folder before each Localizer test, so every Localizer is built after its files exist.
 * The last test overwrites the German file in its own body before it builds its Localizer.
 */
#include "Core/Localizer.h"

#include "Core/StringsTable.h"
#include "support/TempFolder.h"
#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;

TEST(StringsTable, ParsesEntriesCommentsAndEscapes)
{
    // Covers a leading byte order mark, a block comment over two lines, a trailing line comment,
    // several escapes, an unquoted key and a repeated key. The repeated key keeps its first place
    // in keys(), takes its last value and is reported once in duplicateKeys().
    const QString text = QStringLiteral("\uFEFF/* header\n   comment */\n"
                                        "\"a\" = \"one, two\"; // trailing\n"
                                        "\"quote\" = \"say \\\"hi\\\" \\\\ \\n \\u00e9\";\n"
                                        "bare.key = \"x\";\n"
                                        "\"a\" = \"again\";\n");
    QString error;
    const std::optional<StringsTable> table = StringsTable::parse(text, &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    EXPECT_EQ(table->keys(), (QStringList{"a", "quote", "bare.key"}));
    EXPECT_EQ(table->value(QStringLiteral("a")), QStringLiteral("again"));
    EXPECT_EQ(table->duplicateKeys(), QStringList{"a"});
    EXPECT_EQ(table->value(QStringLiteral("quote")), QStringLiteral("say \"hi\" \\ \n \u00e9"));
    EXPECT_EQ(table->value(QStringLiteral("bare.key")), QStringLiteral("x"));
    EXPECT_EQ(table->value(QStringLiteral("missing")), std::nullopt);
}

// Each row holds one fault, and its message must match exactly, naming the 1-based line. An
// unterminated string is reported on the line where it began, though blank lines follow it.
TEST(StringsTable, ReportsMalformedTextWithItsLine)
{
    const struct {
        const char *text;
        const char *error;
    } rows[] = {
        {"\"a\" = \"b\"", "line 1: expected \";\""},
        {"\"a\" = \"b\";\n\"c\" \"d\";", "line 2: expected \"=\""},
        {"\"a\" = \"b\n\n", "line 1: unterminated string"},
        {"\"a\" = \"\\q\";", "line 1: unknown escape \\q"},
        {"/* open", "line 1: unterminated comment"},
        {"= \"b\";", "line 1: expected a quoted string"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        QString error;
        // A failed parse gives no table, so only the error text is left to compare.
        EXPECT_FALSE(StringsTable::parse(QString::fromUtf8(row.text), &error).has_value());
        EXPECT_EQ(error.toStdString(), row.error);
    }
}

// Parts are trimmed of surrounding whitespace, and spaces inside a part stay. Empty parts between
// or after commas are kept, and the empty text still yields one empty part.
TEST(Localizer, SplitVariants)
{
    const struct {
        QString text;
        QStringList parts;
    } rows[] = {{"a, b ,c", {"a", "b", "c"}},
                {"a,,b", {"a", "", "b"}},
                {"a,", {"a", ""}},
                {"", {""}},
                {" \n x \t", {"x"}},
                {"multiplied by", {"multiplied by"}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(splitVariants(row.text), row.parts);
    }
}

// Preferred tags are tried in order, matched whole or with subtags dropped (fr-CA to fr,
// zh-Hans-CN to zh-Hans), with an underscore read as a hyphen. In the third row the unmatched
// English preference comes first and wins over the later de.
TEST(Localizer, BestLanguage)
{
    const struct {
        QStringList available;
        QStringList preferred;
        std::optional<QString> chosen;
    } rows[] = {
        {{"de", "fr"}, {"fr-CA", "de"}, QStringLiteral("fr")},
        {{"de", "fr"}, {"it-IT", "de-AT"}, QStringLiteral("de")},
        {{"de"}, {"en-US", "de"}, std::nullopt}, // English comes first: Base serves it
        {{"de", "en-GB"}, {"en-GB"}, QStringLiteral("en-GB")},
        {{"pt-BR", "pt"}, {"pt_BR"}, QStringLiteral("pt-BR")},
        {{"zh-Hans"}, {"zh-Hans-CN"}, QStringLiteral("zh-Hans")},
        {{"de"}, {"it"}, std::nullopt},
        {{}, {"de"}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.preferred.join(u' ').toStdString());
        EXPECT_EQ(Localizer::bestLanguage(row.available, row.preferred), row.chosen);
    }
}

namespace {

// A base table and a German translation of it.
class LocalizerFixture : public ::testing::Test {
protected:
    // Each key tests one merge rule: variants in both tables, a key only in Base, capital letters,
    // the no-translation marker, an empty translation, and two canonically equivalent spellings of
    // one word.
    void SetUp() override
    {
        ASSERT_TRUE(folder.write(QStringLiteral("Base/Operations.strings"),
                                 "\"dup.variants\" = \"a, c\";\n"
                                 "\"base_only.variants\" = \"x, y\";\n"
                                 "\"case.variants\" = \"Minus\";\n"
                                 "\"marker.variants\" = \"b1\";\n"
                                 "\"empty.variants\" = \"e1, e2\";\n"
                                 "\"canonical.variants\" = \"cafe\xcc\x81, tea\";\n"));
        ASSERT_TRUE(folder.write(QStringLiteral("de/Operations.strings"),
                                 "\"dup.variants\" = \"a, b, a\";\n"
                                 "\"case.variants\" = \"Plus,  Add \";\n"
                                 "\"marker.variants\" = \"__NO_TRANSLATION__\";\n"
                                 "\"empty.variants\" = \"\";\n"
                                 "\"canonical.variants\" = \"caf\xc3\xa9\";\n"));
        // This table exists only in Base, and it is the one read when variants() gets no table
        // name.
        ASSERT_TRUE(folder.write(QStringLiteral("Base/Localizable.strings"), "\"greeting\" = \"hello\";\n"));
    }

    zalttest::TempFolder folder;
};

} // namespace

TEST_F(LocalizerFixture, TranslatedVariantsComeFirstThenTheBaseOnes)
{
    // With de shipped, lookups read the de table first and the Base table after it.
    const Localizer localizer = Localizer::withRoot(folder.path(), QStringLiteral("de"));
    ASSERT_EQ(localizer.translationLanguage(), QStringLiteral("de"));
    const QString table = QStringLiteral("Operations");

    const struct {
        const char *key;
        bool withBase;
        bool lowercased;
        QStringList variants;
    } rows[] = {
        {"dup.variants", true, false, {"a", "b", "a", "c"}},
        {"dup.variants", false, false, {"a", "b", "a"}},
        {"base_only.variants", true, false, {"x", "y"}},
        {"base_only.variants", false, false, {"x", "y"}},
        {"missing.variants", true, false, {"missing.variants"}},
        {"Missing.Variants", false, true, {"missing.variants"}},
        {"case.variants", true, true, {"plus", "add", "minus"}},
        {"case.variants", true, false, {"Plus", "Add", "Minus"}},
        // The marker means "no translation", also when lower-casing is asked for.
        {"marker.variants", false, true, {"b1"}},
        // An empty translation adds nothing, and the base variants follow.
        {"empty.variants", false, false, {"e1", "e2"}},
        // Canonically equivalent spellings count as the same variant.
        {"canonical.variants", true, false, {QStringLiteral("caf\u00e9"), "tea"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.key) + (row.withBase ? " +base" : "") +
                     (row.lowercased ? " lower" : ""));
        // Translated variants keep their order and their repeats, while a Base variant already
        // present is dropped: dup gives a, b, a and then only c. A missing key returns the key
        // itself, lower-cased when that is asked for.
        EXPECT_EQ(localizer.variants(QString::fromLatin1(row.key), table, row.withBase, row.lowercased),
                  row.variants);
    }
    EXPECT_EQ(localizer.variants(QStringLiteral("greeting")), QStringList{"hello"}); // the default table
}

TEST_F(LocalizerFixture, BaseOnlyWhenTheLanguageIsNotShipped)
{
    // fr has no folder, so no translation language is chosen and lookups read Base alone. An
    // unknown table returns the key itself.
    const Localizer localizer = Localizer::withRoot(folder.path(), QStringLiteral("fr"));
    EXPECT_EQ(localizer.translationLanguage(), std::nullopt);
    EXPECT_EQ(localizer.variants(QStringLiteral("dup.variants"), QStringLiteral("Operations")),
              (QStringList{"a", "c"}));
    EXPECT_EQ(localizer.variants(QStringLiteral("dup.variants"), QStringLiteral("NoSuchTable")),
              QStringList{"dup.variants"});
}

TEST_F(LocalizerFixture, AMalformedTranslationFallsBackToTheBase)
{
    // The rewritten German table has no closing quote or semicolon, so it fails to parse. Even
    // with withBase false, the Base variants are still returned.
    ASSERT_TRUE(folder.write(QStringLiteral("de/Operations.strings"), "\"dup.variants\" = \"a, b"));
    const Localizer localizer = Localizer::withRoot(folder.path(), QStringLiteral("de"));
    EXPECT_EQ(localizer.variants(QStringLiteral("dup.variants"), QStringLiteral("Operations"), false),
              (QStringList{"a", "c"}));
}
