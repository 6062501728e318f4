// The unit string tables against the catalogue that reads them.
#include "UnitsFixture.h"

#include "Core/Localizer.h"
#include "Core/StringsTable.h"
#include "Units/Unit.h"
#include "Units/UnitCatalogue.h"

#include <QMap>
#include <QSet>

using namespace zalt;

namespace {

// Every test gets the one calculator that UnitsFixture builds for the whole suite, so catalogue()
// can only be called inside a test, after SetUpTestSuite has run.
class UnitTablesTest : public zalttest::UnitsFixture {
protected:
    // Collects the groups that makeUnitCatalogue hands to its callback, in the order they arrive,
    // so that a test can compare the group names by position.
    static std::vector<UnitCatalogueGroup> catalogue()
    {
        std::vector<UnitCatalogueGroup> groups;
        // The callback takes each group as an rvalue, and the lambda moves it into the vector that
        // it captures by reference.
        makeUnitCatalogue(calc().unitRegistrar(),
                          [&](UnitCatalogueGroup &&group) { groups.push_back(std::move(group)); });
        return groups;
    }
};

// A text that still ends in a key suffix came from a key the tables lack.
bool looksLikeAKey(const QString &text)
{
    // A suffix counts at the very end, or when a space follows it. So "area.format" and "x.symbol
    // y" both look like keys, while "x.symbols" matches neither test.
    for (const char *suffix : {".variants", ".format", ".symbol", ".prefix", ".templates"}) {
        if (text.endsWith(QLatin1String(suffix)) || text.contains(QLatin1String(suffix) + QLatin1Char(' ')))
            return true;
    }
    return false;
}

TEST_F(UnitTablesTest, EveryKeyTheCatalogueReadsResolves)
{
    // The catalogue is built once, and one pass checks every unit while it also gathers the group
    // names and the unit count.
    const std::vector<UnitCatalogueGroup> groups = catalogue();
    QStringList names;
    qsizetype count = 0;
    for (const UnitCatalogueGroup &group : groups) {
        names.append(group.name);
        count += static_cast<qsizetype>(group.units.size());
        for (const Unit &unit : group.units) {
            SCOPED_TRACE(unit.id().toStdString());
            // Only the unit with id "date" must come without phrases. Every other unit needs a
            // non-empty phrase list and a format.
            if (unit.id() == u"date") {
                EXPECT_FALSE(unit.phrases().has_value());
                continue;
            }
            // This is an assertion rather than an expectation because the lines below dereference
            // the optional.
            ASSERT_TRUE(unit.phrases().has_value());
            EXPECT_FALSE(unit.phrases()->isEmpty());
            for (const QString &phrase : *unit.phrases())
                EXPECT_FALSE(looksLikeAKey(phrase) || phrase.isEmpty()) << phrase.toStdString();
            // The format is asserted for the same reason: the next line dereferences it.
            ASSERT_TRUE(unit.format().has_value());
            EXPECT_FALSE(looksLikeAKey(*unit.format())) << unit.format()->toStdString();
            // Either symbol may be absent. A symbol that is present must not be empty and must not
            // look like a key.
            for (const auto &symbol : {unit.internationalSymbol(), unit.localizedSymbol()}) {
                if (symbol) {
                    EXPECT_FALSE(looksLikeAKey(*symbol) || symbol->isEmpty()) << symbol->toStdString();
                }
            }
        }
        // Each entry pairs a phrase with a unit id. Only the phrase text is checked here, and an
        // empty phrase is not rejected.
        for (const auto &[phrase, unitId] : group.extraPhrases)
            EXPECT_FALSE(looksLikeAKey(phrase)) << phrase.toStdString();
    }
    // QStringList equality is positional, so this pins the order of the groups as well as their
    // names.
    EXPECT_EQ(names, (QStringList{"Length", "Area", "Volume", "Data", "Temperature", "Angle", "Time",
                                  "Weight", "Percent", "Date"}));
    EXPECT_EQ(count, 233);

    // Each key lives in the base table itself, not only as a fall-back.
    const Localizer base(QStringLiteral("Base"));
    // The second argument names the table to look in: "Area" and "Volume" here, and "SIPrefixes"
    // and "IECPrefixes" below.
    for (const char *key : {"area.templates", "area.format"})
        EXPECT_TRUE(base.baseString(QString::fromLatin1(key), QStringLiteral("Area"))) << key;
    for (const char *key :
         {"volume.templates", "volume.format", "cbinch.variants", "cbcm.variants", "cbm.variants"})
        EXPECT_TRUE(base.baseString(QString::fromLatin1(key), QStringLiteral("Volume"))) << key;
    // There are twenty SI prefixes, and each needs both a ".prefix" and a ".symbol" key, which
    // makes forty lookups.
    for (const char *prefix :
         {"yocto", "zepto", "atto", "femto", "pico", "nano", "micro", "milli", "centi", "deci",
          "deca",  "hecto", "kilo", "mega",  "giga", "tera", "peta",  "exa",   "zetta", "yotta"}) {
        for (const char *suffix : {".prefix", ".symbol"})
            EXPECT_TRUE(base.baseString(QString::fromLatin1(prefix) + QLatin1String(suffix),
                                        QStringLiteral("SIPrefixes")))
                << prefix << suffix;
    }
    // The eight binary prefixes need the same two keys each, looked up in the "IECPrefixes" table.
    for (const char *prefix : {"kibi", "mebi", "gibi", "tebi", "pebi", "exbi", "zebi", "yobi"}) {
        for (const char *suffix : {".prefix", ".symbol"})
            EXPECT_TRUE(base.baseString(QString::fromLatin1(prefix) + QLatin1String(suffix),
                                        QStringLiteral("IECPrefixes")))
                << prefix << suffix;
    }
    // Unlike baseString, string returns the text itself, so this checks the actual symbol and not
    // only that the key exists.
    EXPECT_EQ(base.string(QStringLiteral("micro.symbol"), QStringLiteral("SIPrefixes")),
              QStringLiteral("\u03BC"));
}

// A later registration of a phrase takes it over silently, so the tables must not give one
// phrase to two units.
TEST_F(UnitTablesTest, NoPhraseNamesTwoUnits)
{
    // The values are sets, so a unit that claims the same canonical phrase twice, for example
    // through a phrase and a symbol, still counts once.
    QMap<QString, QSet<QString>> unitsByPhrase; // as the phrase detector keys it
    const auto claim = [&](const QString &phrase, const QString &unitId) {
        unitsByPhrase[canonicalForm(phrase)].insert(unitId);
    };
    for (const UnitCatalogueGroup &group : catalogue()) {
        for (const Unit &unit : group.units) {
            // value_or lets a unit without phrases, such as "date", add nothing instead of
            // failing.
            for (const QString &phrase : unit.phrases().value_or(QStringList()))
                claim(phrase, unit.id());
            if (unit.internationalSymbol())
                claim(*unit.internationalSymbol(), unit.id());
            if (unit.localizedSymbol())
                claim(*unit.localizedSymbol(), unit.id());
        }
        // An extra phrase is claimed for the unit id it carries, which need not be a unit of this
        // group.
        for (const auto &[phrase, unitId] : group.extraPhrases)
            claim(phrase, unitId);
    }
    // Every canonical phrase must belong to exactly one unit. The ids are sorted so that the
    // failure message lists them in a fixed order.
    for (auto it = unitsByPhrase.cbegin(); it != unitsByPhrase.cend(); ++it) {
        QStringList units = it.value().values();
        units.sort();
        EXPECT_EQ(units.size(), 1) << it.key().toStdString() << " names " << units.join(u' ').toStdString();
    }
    // "to" must not be claimed by any unit at all, not even by a single one.
    EXPECT_FALSE(unitsByPhrase.contains(QStringLiteral("to")));
}

} // namespace
