// Invariants of the string tables shipped with the engine.
#include "Core/Localizer.h"
#include "Core/PhraseDetector.h"
#include "Core/StringsTable.h"
#include "support/TextPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace zalt;

namespace {

// Every table file of the resource tree, as "language/Table.strings".
QStringList tableFiles(const QString &root)
{
    QStringList files;
    const QDir dir(root);
    // Searches every subdirectory of root for .strings files. The paths are made relative to root
    // and sorted, so two trees can be compared as lists.
    QDirIterator it(dir.absolutePath(), {QStringLiteral("*.strings")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(dir.relativeFilePath(it.next()));
    files.sort();
    return files;
}

QString tablePath(const QString &file)
{
    // Joins the relative table path onto the engine's resource root, e.g. "Base/Time.strings".
    return Localizer::resourceRoot() + u'/' + file;
}

// How the phrase detector will see a phrase: lower-cased, words joined by single spaces.
QString phraseKey(const QString &phrase)
{
    // Splits on any run of white space and drops empty parts, so leading, trailing and repeated
    // spaces vanish: "  Per  Cent " gives "per cent".
    return phrase.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' ');
}

} // namespace

// The tests run in ZaltEngine/tests, next to the resource sources.
TEST(StringTables, EveryTableFileIsAResource)
{
    // The path is relative, so the sources are only found from ZaltEngine/tests. An empty list
    // fails here, so the comparison below cannot pass on two empty lists.
    const QStringList sources = tableFiles(QStringLiteral("../Resources/strings"));
    ASSERT_FALSE(sources.isEmpty());
    // The same relative paths must appear in both trees, no more and no fewer.
    EXPECT_EQ(tableFiles(Localizer::resourceRoot()), sources);
}

TEST(StringTables, EveryTableParsesWithUniqueKeysAndPhrases)
{
    // A key is an identifier, a dot, and one of five suffixes.
    const QRegularExpression keyForm(
        QStringLiteral("^[A-Za-z0-9_]+\\.(variants|format|symbol|prefix|templates)$"));
    for (const QString &file : tableFiles(Localizer::resourceRoot())) {
        SCOPED_TRACE(file.toStdString());
        QString error;
        // On failure, load fills error, which is printed with the failed assertion.
        const std::optional<StringsTable> table = StringsTable::load(tablePath(file), &error);
        ASSERT_TRUE(table.has_value()) << error.toStdString();
        EXPECT_TRUE(table->duplicateKeys().isEmpty()) << table->duplicateKeys().join(u' ').toStdString();

        // The scales list words of one language under "<scale>_<language>.variants": each
        // language's words are unique among its own, and may give a word that every locale reads
        // to another scale of theirs ("billion" is 10^12 in French).
        const bool scales = file.endsWith(QStringLiteral("/Scales.strings"));
        const QRegularExpression languageKey(QStringLiteral("^[a-z]+_([a-z]{2})\\.variants$"));
        // Maps each phrase key, prefixed by its language in the scale table, to the first key in
        // this file that listed it.
        QHash<QString, QString> claimedBy;
        for (const QString &key : table->keys()) {
            SCOPED_TRACE(key.toStdString());
            // Besides phrase keys, the sample texts ("sample.welcome").
            EXPECT_TRUE(keyForm.match(key).hasMatch() || key.startsWith(QStringLiteral("sample.")));
            if (!key.endsWith(QStringLiteral(".variants")))
                continue;
            const QRegularExpressionMatch language = languageKey.match(key);
            // The scope is set only in Scales.strings and only for keys such as
            // "billion_fr.variants", where it is "fr ". Every other key shares the empty scope, so
            // its phrases must be unique across the whole file.
            const QString scope = scales && language.hasMatch() ? language.captured(1) + u' ' : QString();
            for (const QString &phrase : splitVariants(*table->value(key))) {
                EXPECT_FALSE(phrase.isEmpty()) << "empty variant";
                const QString seen = claimedBy.value(scope + phraseKey(phrase));
                EXPECT_TRUE(seen.isEmpty())
                    << phrase.toStdString() << " also listed under " << seen.toStdString();
                // Recorded after the check, so a later listing of the same phrase reports this key
                // as the first.
                claimedBy.insert(scope + phraseKey(phrase), key);
                if (!scope.isEmpty()) {
                    // Dropping the last "_" section turns "billion_fr.variants" into
                    // "billion.variants". A language's word must not repeat one already claimed by
                    // that scale's every-locale key.
                    const QString everyLocale = claimedBy.value(phraseKey(phrase));
                    EXPECT_NE(everyLocale, key.section(u'_', 0, -2) + QStringLiteral(".variants"))
                        << phrase.toStdString() << " is every locale's already";
                }
            }
        }
    }
}

TEST(StringTables, TranslationsOnlyTranslateBaseKeys)
{
    for (const QString &file : tableFiles(Localizer::resourceRoot())) {
        // The base tables are the reference, so they are not checked against themselves.
        if (file.startsWith(QStringLiteral("Base/")))
            continue;
        SCOPED_TRACE(file.toStdString());
        const auto translated = StringsTable::load(tablePath(file));
        // Drops the language directory: "de/Time.strings" is compared with "Base/Time.strings".
        const auto base = StringsTable::load(tablePath(QStringLiteral("Base/") + file.section(u'/', 1)));
        ASSERT_TRUE(translated && base);
        // A translation may leave keys out, but each key it has must exist in the base table.
        for (const QString &key : translated->keys())
            EXPECT_TRUE(base->value(key).has_value()) << key.toStdString();
    }
}

TEST(StringTables, EveryKeyTheEngineReadsResolves)
{
    const struct {
        const char *table;
        QStringList keys;
    } rows[] = {
        {"Operations",
         {"conversion", "plus", "minus", "multiply", "divide", "assignment", "sqrt", "cbrt", "sum", "avg",
          "prev"}},
        {"Percent",
         {"percent_of", "percent_on", "percent_off", "as_a_percent_of", "as_a_percent_on", "as_a_percent_off",
          "percent_of_what_is", "percent_on_what_is", "percent_off_what_is"}},
        {"Numbers", {"hex", "binary", "octal", "decimal", "scientific"}},
        {"Time", {"hour"}},
        {"Scales", {"thousand", "million", "billion"}},
        {"Css", {"pixel", "em"}},
        {"Dates", {"today", "yesterday", "tomorrow", "local_time", "current_time"}},
    };
    const Localizer localizer(QStringLiteral("Base")); // never a translation: check the base tables
    for (const auto &row : rows) {
        // e.g. "Base/Time.strings" for the row "Time".
        const auto table = StringsTable::load(tablePath(QStringLiteral("Base/%1.strings").arg(row.table)));
        ASSERT_TRUE(table.has_value()) << row.table;
        for (const QString &id : row.keys) {
            const QString key = id + QStringLiteral(".variants");
            SCOPED_TRACE(std::string(row.table) + " " + key.toStdString());
            EXPECT_TRUE(table->value(key).has_value());
            // The localizer must resolve the key to at least one phrase and must not hand the key
            // itself back as a phrase.
            const QStringList variants = localizer.variants(key, QString::fromLatin1(row.table));
            EXPECT_FALSE(variants.contains(key));
            EXPECT_FALSE(variants.isEmpty());
        }
    }
    // One fixed example pins both the content and the order of a resolved list.
    EXPECT_EQ(localizer.variants(QStringLiteral("plus.variants"), QStringLiteral("Operations")),
              (QStringList{"plus", "with"}));
}

// The operator phrases of the shipped tables, registered the way the set-up registers them
// (words cut in simplified mode) and searched the way lines are (full mode): each of the
// percentage phrasings is found, also with the "%" written against the word before it.
TEST(StringTables, PercentagePhrasingsAreFoundInLines)
{
    const Localizer localizer(QStringLiteral("Base"));
    StringRangeDetector words;
    PhraseDetector<QString> operators(words);
    // Phrases are registered while words are cut in simplified mode, as the set-up registers them.
    words.setSimplifiedWordRangesDetection(true);
    const struct {
        const char *id;
        const char *key;
        const char *table;
    } registrations[] = {
        {"in", "conversion", "Operations"},
        {"percent_of", "percent_of", "Percent"},
        {"percent_on", "percent_on", "Percent"},
        {"percent_off", "percent_off", "Percent"},
        {"as_a_percent_of", "as_a_percent_of", "Percent"},
        {"as_a_percent_off", "as_a_percent_off", "Percent"},
        {"as_a_percent_on", "as_a_percent_on", "Percent"},
        {"percent_of_what_is", "percent_of_what_is", "Percent"},
        {"percent_off_what_is", "percent_off_what_is", "Percent"},
        {"percent_on_what_is", "percent_on_what_is", "Percent"},
    };
    // Each phrase carries its operation id; the conversion phrases are registered under "in".
    for (const auto &op : registrations) {
        const QString key = QString::fromLatin1(op.key) + QStringLiteral(".variants");
        for (const QString &phrase : localizer.variants(key, QString::fromLatin1(op.table)))
            operators.add(phrase, QString::fromLatin1(op.id));
    }
    // Lines are cut in full mode, where "a%" becomes "a" and "%", unlike the phrases registered
    // above.
    words.setSimplifiedWordRangesDetection(false);

    const struct {
        QString line;
        QString id;
        QString matched;
    } rows[] = {
        {"20% of 50", "percent_of", "of"},
        {"5% on 30\n", "percent_on", "on"},
        {"5% off 30", "percent_off", "off"},
        {"10 as a % of 50", "as_a_percent_of", "as a % of"},
        {"10 as a% of 50", "as_a_percent_of", "as a% of"},
        {"10 As % Of 50", "as_a_percent_of", "As % Of"},
        {"60 as a % on 50", "as_a_percent_on", "as a % on"},
        {"60 as % on 50", "as_a_percent_on", "as % on"},
        {"40 as a % off 50", "as_a_percent_off", "as a % off"},
        {"40 as a%off 50", "as_a_percent_off", "as a%off"},
        {"10 as a percent of 50", "as_a_percent_of", "as a percent of"},
        {"60 as a percentage on 50", "as_a_percent_on", "as a percentage on"},
        {"40 as percent off 50", "as_a_percent_off", "as percent off"},
        {"20% of what is 10", "percent_of_what_is", "of what is"},
        {"20% on what is 12", "percent_on_what_is", "on what is"},
        {"20% off what is 8", "percent_off_what_is", "off what is"},
        {"5 km as m", "in", "as"},
        // The question written out asks for the same percentage.
        {"92 is what % of 80", "as_a_percent_of", "is what % of"},
        {"115 is what% on 100", "as_a_percent_on", "is what% on"},
        {"85 is what percent off 100", "as_a_percent_off", "is what percent off"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const QList<PhraseMatch<QString>> matches = operators.detect(row.line);
        // Exactly one phrase must match each line, so a longer phrasing such as "as a % of" is not
        // also reported as "of".
        ASSERT_EQ(matches.size(), 1);
        EXPECT_EQ(matches.front().object, row.id);
        // The match's range, cut from the line, gives the phrase as written, with its case and
        // spacing kept, e.g. "As % Of".
        EXPECT_EQ(row.line.sliced(matches.front().range.lower, matches.front().range.length()), row.matched);
    }
}
