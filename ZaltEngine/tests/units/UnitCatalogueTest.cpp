// The built-in unit catalogue, through a set-up calculator's unit manager and converter.
#include "Units/UnitCatalogue.h"

#include "UnitsFixture.h"

#include "Currency/CurrencyCodes.h"
#include "Units/Unit.h"

#include <QSet>

using namespace zalt;
using zalttest::dec;
using zalttest::quantity;

namespace {

// One conversion case: the number and unit id of the quantity, the unit id to convert into, and
// the exact decimal text the result must have.
struct ConversionRow {
    const char *number;
    const char *from;
    const char *to;
    const char *expected; // exact, as the engine computes it (to nearest at 38 significant digits)
};

// The fixture supplies a set-up calculator through calc(), plus convert() and unitNamed(), so each
// group below runs against the full built-in catalogue.
class UnitCatalogueTest : public zalttest::UnitsFixture {
protected:
    // Converts each row's quantity and checks four things: a result exists, it holds a decimal,
    // its text matches exactly, and it is tagged with the target unit id. An ASSERT failure
    // returns from this helper, so the remaining rows of that call are skipped.
    void expectConversions(std::initializer_list<ConversionRow> rows)
    {
        for (const ConversionRow &row : rows) {
            // Labels each failure with its row, for example "1 inch in cm".
            SCOPED_TRACE(std::string(row.number) + " " + row.from + " in " + row.to);
            const std::optional<Value> result =
                convert(quantity(row.number, QString::fromUtf8(row.from)), QString::fromUtf8(row.to));
            ASSERT_TRUE(result.has_value());
            ASSERT_TRUE(result->decimal());
            // The check compares text, not numeric value, so the digits Decimal::toString writes,
            // including where the 38th significant digit rounds, are part of the contract.
            EXPECT_EQ(result->decimal()->toString().toStdString(), row.expected);
            // The result carries the unit's id ("cm"), not a symbol or a phrase.
            EXPECT_EQ(*result->unit(), QString::fromUtf8(row.to));
        }
    }
};

// Each group: conversions that catch a wrong ratio, a wrong base or wrong rounding.
TEST_F(UnitCatalogueTest, Length)
{
    // Worked example for metre to inch: 1/0.0254 is 39.370078740157480314960629921259842519…; at
    // 38 significant digits that rounds up to …842520, and the trailing zero is not written.
    expectConversions({
        {"1", "inch", "cm", "2.54"},
        // 0.3048 times the inverse of 0.0254, rounded once at registration.
        {"1", "foot", "inch", "12"},
        {"1", "yard", "foot", "3"},
        {"1", "mile", "km", "1.609344"},
        {"1", "m", "inch", "39.37007874015748031496062992125984252"},
        {"1", "nautical_mile", "m", "1853.184"},
        {"1", "point", "mm", "0.35277777"},
        {"1", "cable", "m", "185.3184"},
        {"1", "league", "mile", "3"},
        {"1", "furlong", "chain", "10"},
        {"2", "km", "m", "2000"},
        {"1", "ym", "m", "0.000000000000000000000001"},
        {"1", "Ym", "km", "1000000000000000000000"},
        {"3", "\u03BCm", "m", "0.000003"},
    });
}

// The acre's ratio is 4046.86 as registered, so 1 mile² (1609.344² = 2589988.110336 m²) divided by
// it gives 639.9994…, not exactly 640.
TEST_F(UnitCatalogueTest, Area)
{
    expectConversions({
        {"1", "acre", "m2", "4046.86"},
        {"3", "m2", "foot2", "32.291731250129166925000516667700002067"},
        {"1", "inch2", "m2", "0.00064516"},
        {"1", "km2", "m2", "1000000"},
        {"1", "hectare", "km2", "0.01"},
        {"1", "are", "m2", "100"},
        {"1", "ping", "m2", "3.306"},
        {"1", "mile2", "acre", "639.99943421220402979099845312167952438"},
        // The square yoctometre's ratio keeps its 10^-48, as tiny as it is.
        {"1", "m2", "ym2", "1000000000000000000000000000000000000000000000000"},
    });
}

// Tablespoon to teaspoon and cup to fluid ounce come out slightly above 3 and 8. Their ratios to
// m3 are therefore not in those exact proportions, and a change to either ratio shows up here.
TEST_F(UnitCatalogueTest, Volume)
{
    expectConversions({
        {"2", "cup", "mlitre", "473.176474"},
        {"1", "litre", "cm3", "1000"},
        {"1", "m3", "litre", "1000"},
        {"1", "gallon", "litre", "3.78541178"},
        {"1", "quart", "pint", "2"},
        {"1", "foot3", "litre", "28.316846592"},
        {"1", "mile3", "m3", "4168181825.440579584"},
        {"1", "tablespoon", "teaspoon", "3.0000000060865240909624614255630712925"},
        {"1", "klitre", "m3", "1"},
        {"8", "fluid_ounce", "mlitre", "236.5882365"},
        {"1", "cup", "fluid_ounce", "8.000000016907011350921498584313594983"},
    });
}

TEST_F(UnitCatalogueTest, Data)
{
    expectConversions({
        {"1", "Gibyte", "Mbyte", "1073.741824"},
        {"1", "Kibyte", "bit", "8192"},
        {"1", "Gibit", "bit", "1073741824"},
        {"1", "byte", "bit", "8"},
        {"1", "bit", "byte", "0.125"},
        {"1", "Mbit", "kbyte", "125"},
        {"3", "Mbyte", "kilobyte_caps", "3000"},
        {"1", "kilobyte_caps", "kbyte", "1"},
        {"1", "Yibyte", "bit", "9671406556917033397649408"},
    });
}

// Fahrenheit and Celsius convert to each other through kelvin. 100 °F gives a repeating 7 that is
// rounded up to 8 in its 38th significant digit; the −40 and 32 °F rows pin down the offsets.
TEST_F(UnitCatalogueTest, Temperature)
{
    expectConversions({
        {"100", "fahrenheit", "celsius", "37.77777777777777777777777777777777778"},
        {"100", "celsius", "fahrenheit", "212"},
        {"32", "fahrenheit", "celsius", "0"},
        {"-40", "celsius", "fahrenheit", "-40"},
        {"0", "kelvin", "celsius", "-273.15"},
        {"0", "celsius", "kelvin", "273.15"},
        {"212", "fahrenheit", "kelvin", "373.15"},
    });
}

// 90 degrees giving 1.57079632679489655 fixes the degree's ratio at 0.017453292519943295. The
// radian row is the inverse of that ratio, which differs from 180/π after the 16th digit.
TEST_F(UnitCatalogueTest, Angle)
{
    expectConversions({
        {"90", "degree", "radian", "1.57079632679489655"},
        {"1", "radian", "degree", "57.295779513082323402053960025447019197"},
    });
}

// As with foot to inch, hour to minute multiplies by a rounded inverse. 3600 × 0.0166…667 (1/60 at
// 38 significant digits) overshoots by about 1.2e-36, which survives as the final 1.
TEST_F(UnitCatalogueTest, Time)
{
    expectConversions({
        {"1", "day", "hour", "24"},
        {"1", "hour", "minute", "60.000000000000000000000000000000000001"},
        {"1", "week", "second", "604800"},
        {"1", "month", "second", "2592000"},
        {"1", "year", "day", "365"},
        {"250", "msecond", "second", "0.25"},
        {"1", "ksecond", "minute", "16.666666666666666666666666666666666667"},
    });
}

// Kilogram to pound is the inverse of 0.45359237 at 38 significant digits; the other rows are
// exact ratios.
TEST_F(UnitCatalogueTest, Weight)
{
    expectConversions({
        {"1", "pound", "kgram", "0.45359237"},
        {"1", "kgram", "pound", "2.2046226218487758072297380134502703385"},
        {"1", "stone", "pound", "14"},
        {"1", "ounce", "gram", "28.349523125"},
        {"1", "tonne", "kgram", "1000"},
        {"1", "ktonne", "tonne", "1000"},
        {"1", "carat", "mgram", "200"},
        {"1", "centner", "kgram", "100"},
    });
}

// Units of different groups give a value, not nothing: its decimal is NaN and it has no unit
// attribute.
TEST_F(UnitCatalogueTest, UnitsOfDifferentGroupsDoNotConvert)
{
    // The first element's explicit std::pair fixes the type of the initializer list, so the other
    // braces become pairs of C strings.
    for (const auto &[from, to] :
         {std::pair{"m", "kelvin"}, {"percent", "m"}, {"date", "second"}, {"byte", "gram"}}) {
        SCOPED_TRACE(std::string(from) + " in " + to);
        const std::optional<Value> result =
            convert(quantity("1", QString::fromLatin1(from)), QString::fromLatin1(to));
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->decimal() && result->decimal()->isNaN());
        EXPECT_FALSE(result->hasAttribute(keys::unit));
    }
}

// Counts only the catalogue's own registrations; whatever else lands in baseUnits is removed
// first.
TEST_F(UnitCatalogueTest, RegistersTwoHundredThirtyThreeUnits)
{
    // The CSS units and the currencies come from set-up steps of their own.
    QHash<QString, QString> bases = calc().unitConverter().baseUnits();
    // take() removes each entry as it checks it, so the pixel, the em and the currencies drop out
    // of the later count.
    EXPECT_EQ(bases.take(QStringLiteral("pixel")), QStringLiteral("m"));
    EXPECT_EQ(bases.take(QStringLiteral("em")), QStringLiteral("m"));
    // Every currency code has USD as its base.
    for (const QString &code : currencyCodes())
        EXPECT_EQ(bases.take(code), QStringLiteral("USD")) << code.toStdString();
    // What remains after those removals is 233 entries; adding or dropping a catalogue unit
    // changes this number.
    EXPECT_EQ(bases.size(), 233);
    // Exactly these ten distinct bases remain, one per unit group.
    const QSet<QString> expectedBases{"m",      "m2",     "m3",   "bit",     "kelvin",
                                      "radian", "second", "gram", "percent", "date"};
    EXPECT_EQ(QSet<QString>(bases.cbegin(), bases.cend()), expectedBases);
    // Each base unit is registered as its own base.
    for (const QString &base : expectedBases)
        EXPECT_EQ(bases.value(base), base) << base.toStdString();
}

// Looks into the converter's base table directly, and into the name look-up through unitNamed.
TEST_F(UnitCatalogueTest, PrefixedPoweredAndStrippedUnits)
{
    const QHash<QString, QString> &bases = calc().unitConverter().baseUnits();
    // Data units take only positive SI prefixes.
    EXPECT_FALSE(bases.contains(QStringLiteral("mbit")));
    EXPECT_FALSE(bases.contains(QStringLiteral("mbyte")));
    EXPECT_TRUE(bases.contains(QStringLiteral("dabyte")));
    // The micro prefix is GREEK SMALL LETTER MU, not MICRO SIGN; typed, both name the unit.
    EXPECT_TRUE(bases.contains(QStringLiteral("\u03BCm")));
    // Only the Greek mu spelling is registered; the micro-sign spelling resolves to it when typed.
    EXPECT_FALSE(bases.contains(QStringLiteral("\u00B5m")));
    EXPECT_EQ(unitNamed(QStringLiteral("\u03BCm")), QStringLiteral("\u03BCm"));
    EXPECT_EQ(unitNamed(QStringLiteral("\u00B5m")), QStringLiteral("\u03BCm"));
    EXPECT_EQ(calc().unitManager().format(QStringLiteral("\u03BCm")), QStringLiteral("%@ \u03BCm"));

    // The femto-, pico- and centitonne have no symbols: the texts stay the foot's, the
    // point's and the carat's; their formats keep the symbol text.
    EXPECT_EQ(unitNamed(QStringLiteral("ft")), QStringLiteral("foot"));
    EXPECT_EQ(unitNamed(QStringLiteral("pt")), QStringLiteral("point"));
    EXPECT_EQ(unitNamed(QStringLiteral("ct")), QStringLiteral("carat"));
    // A unit without a symbol of its own still formats with the text "ft", yet typing "ft" names
    // the foot.
    EXPECT_EQ(calc().unitManager().format(QStringLiteral("ftonne")), QStringLiteral("%@ ft"));
    EXPECT_EQ(unitNamed(QStringLiteral("femtotonne")), QStringLiteral("ftonne"));
    EXPECT_EQ(unitNamed(QStringLiteral("kt")), QStringLiteral("ktonne"));
    // So has the femtolitre: "fl" is the start of the fluid ounce's "fl oz", never a volume alone.
    EXPECT_EQ(unitNamed(QStringLiteral("fl")), std::nullopt);
    EXPECT_EQ(unitNamed(QStringLiteral("fl oz")), QStringLiteral("fluid_ounce"));
    EXPECT_EQ(unitNamed(QStringLiteral("femtolitre")), QStringLiteral("flitre"));
    EXPECT_EQ(calc().unitManager().format(QStringLiteral("fluid_ounce")), QStringLiteral("%@ fl oz"));

    // The kelvin's symbol names it as typed: "K", not "k".
    EXPECT_EQ(unitNamed(QStringLiteral("K")), QStringLiteral("kelvin"));
    EXPECT_EQ(unitNamed(QStringLiteral("k")), std::nullopt);

    // Squared and cubed formats wrap the length's format.
    EXPECT_EQ(calc().unitManager().format(QStringLiteral("km2")), QStringLiteral("%@ km²"));
    EXPECT_EQ(calc().unitManager().format(QStringLiteral("inch3")), QStringLiteral("%@ in³"));
}

// Makes a stand-alone metre so prefixed and powered units can be derived from it without
// registering them.
TEST_F(UnitCatalogueTest, PrefixedAndPoweredUnitsAreBuiltFromTheirUnit)
{
    const Unit metre = calc().unitRegistrar().makeUnit(QStringLiteral("m"), QStringLiteral("meter"),
                                                       QStringLiteral("m"), std::nullopt, true, std::nullopt,
                                                       QStringLiteral("Length"), nullptr, nullptr, true);
    // The list runs from the smallest prefix upward, so index 0 is yocto, 7 milli and 12 kilo.
    // With false only the ten positive prefixes are made.
    const std::vector<Unit> all = calc().unitRegistrar().siPrefixedUnits(metre, true);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(calc().unitRegistrar().siPrefixedUnits(metre, false).size(), 10u);
    const Unit &km = all.at(12);
    EXPECT_EQ(km.id(), "km");
    EXPECT_EQ(km.baseRatio(), dec("1000"));
    EXPECT_EQ(km.baseUnitId(), QStringLiteral("m"));
    EXPECT_EQ(km.internationalSymbol(), QStringLiteral("km"));
    EXPECT_EQ(km.localizedSymbol(), QStringLiteral("km"));
    EXPECT_EQ(km.format(), QStringLiteral("%@ km"));
    // A prefixed unit is not an SI unit even when its source is.
    EXPECT_FALSE(km.isSiUnit());
    ASSERT_TRUE(km.phrases().has_value());
    EXPECT_TRUE(km.phrases()->contains(QStringLiteral("kilometre")));
    EXPECT_EQ(all.at(7).baseRatio(), dec("0.001")); // mm
    EXPECT_EQ(all.at(0).baseRatio(), dec("1e-24")); // ym

    const QStringList templates{"square %@", "%@ 2"};
    // Squaring multiplies the ratio by itself (1000² = 1000000) and moves the base from m to m2.
    // It drops the symbols and fills each template once with a phrase and once with the symbol,
    // for example "%@ 2" becomes "km 2".
    const Unit km2 = zalt::poweredUnit(km, 2, templates, QStringLiteral("%@²"));
    EXPECT_EQ(km2.id(), "km2");
    EXPECT_EQ(km2.baseRatio(), dec("1000000"));
    EXPECT_EQ(km2.baseUnitId(), QStringLiteral("m2"));
    EXPECT_EQ(km2.format(), QStringLiteral("%@ km²"));
    EXPECT_FALSE(km2.internationalSymbol().has_value());
    EXPECT_FALSE(km2.localizedSymbol().has_value());
    ASSERT_TRUE(km2.phrases().has_value());
    EXPECT_TRUE(km2.phrases()->contains(QStringLiteral("square kilometre")));
    EXPECT_TRUE(km2.phrases()->contains(QStringLiteral("km 2")));
    // The square yoctometre keeps 1e-24 squared, 1e-48, without underflow.
    EXPECT_EQ(zalt::poweredUnit(all.at(0), 2, templates, QStringLiteral("%@²")).baseRatio(), dec("1e-48"));
    // Every placeholder of a template is filled.
    const Unit twice = zalt::poweredUnit(km, 2, {QStringLiteral("%@ by %@")}, QStringLiteral("%@²"));
    ASSERT_TRUE(twice.phrases().has_value());
    EXPECT_TRUE(twice.phrases()->contains(QStringLiteral("kilometre by kilometre")));

    // A template without "%@" gives no phrase (and is logged).
    const Unit broken = zalt::poweredUnit(km, 3, {QStringLiteral("cubic")}, QStringLiteral("%@³"));
    ASSERT_TRUE(broken.phrases().has_value());
    EXPECT_TRUE(broken.phrases()->isEmpty());

    // A byte is 8 bits, so the IEC units run from 1024 × 8 = 8192 bits (Kibyte) through eight
    // binary prefixes.
    const Unit byte =
        calc().unitRegistrar().makeUnit(QStringLiteral("byte"), std::nullopt, QStringLiteral("bit"), dec("8"),
                                        true, std::nullopt, QStringLiteral("Data"), nullptr, nullptr, false);
    const std::vector<Unit> iec = calc().unitRegistrar().iecPrefixedUnits(byte);
    ASSERT_EQ(iec.size(), 8u);
    EXPECT_EQ(iec.at(0).id(), "Kibyte");
    EXPECT_EQ(iec.at(0).baseRatio(), dec("8192"));
    EXPECT_EQ(iec.at(0).format(), QStringLiteral("%@ KiB"));
    // Index 2 is the third binary prefix, the gibibyte.
    EXPECT_TRUE(iec.at(2).phrases()->contains(QStringLiteral("gibibyte")));
}

// Phrases as a user types them, found the way the unit extractor finds them in a line.
TEST_F(UnitCatalogueTest, TypedPhrasesNameTheirUnits)
{
    // Each typed text must yield exactly one match naming the listed unit.
    const struct {
        const char *typed;
        const char *unit;
    } rows[] = {
        {"km", "km"},
        {"kilometre", "km"},
        {"kilometers", "km"},
        {"KM", "km"},
        {"m", "m"},
        {"metres", "m"},
        {"ft", "foot"},
        {"feet", "foot"},
        {"foot", "foot"},
        {"inches", "inch"},
        {"miles", "mile"},
        {"nautical miles", "nautical_mile"},
        {"m2", "m2"},
        {"m²", "m2"},
        {"sq ft", "foot2"},
        {"ft2", "foot2"},
        {"square metres", "m2"},
        {"ha", "hectare"},
        {"cm3", "cm3"},
        {"cc", "cm3"},
        {"cu in", "inch3"},
        {"ml", "mlitre"},
        {"mL", "mlitre"},
        {"l", "litre"},
        {"cups", "cup"},
        {"Tbsp", "tablespoon"},
        {"tbsp", "tablespoon"},
        {"tsp", "teaspoon"},
        {"MB", "Mbyte"},
        {"Mb", "Mbit"},
        {"GiB", "Gibyte"},
        {"kibibytes", "Kibyte"},
        {"bits", "bit"},
        {"B", "byte"},
        {"°C", "celsius"},
        {"° C", "celsius"},
        {"°F", "fahrenheit"},
        {"celsius", "celsius"},
        {"kelvin", "kelvin"},
        {"°", "degree"},
        {"degrees", "degree"},
        {"rad", "radian"},
        {"s", "second"},
        {"ms", "msecond"},
        // A prefixed symbol nobody writes is no phrase: "Ms" is the millisecond's, in another case.
        {"Ms", "msecond"},
        {"megaseconds", "Msecond"},
        {"min", "minute"},
        {"h", "hour"},
        {"hours", "hour"},
        {"days", "day"},
        {"kg", "kgram"},
        {"kilograms", "kgram"},
        {"lbs", "pound"},
        {"oz", "ounce"},
        {"t", "tonne"},
        {"%", "percent"},
        {"percent", "percent"},
        {"in", "inch"},
    };
    // SCOPED_TRACE keeps the loop going past a failing row while naming it.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(unitNamed(QString::fromUtf8(row.typed)), QString::fromUtf8(row.unit));
    }
    // The date unit has no phrase; identifiers are not phrases.
    for (const char *text : {"date", "nautical_mile"})
        EXPECT_FALSE(unitNamed(QString::fromLatin1(text)).has_value()) << text;
}

} // namespace
