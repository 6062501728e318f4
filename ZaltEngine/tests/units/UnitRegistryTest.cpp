// Units, the unit manager, the calculator's unit registration and the conversion rules.
#include "UnitsFixture.h"

#include "Core/Localizer.h"
#include "Units/RatioValueConverter.h"
#include "Units/TemperatureConverters.h"
#include "Units/Unit.h"
#include "support/TempFolder.h"

using namespace zalt;
using zalttest::dec;
using zalttest::quantity;

namespace {

// Builds a Unit with only an id, phrases, a base and a ratio. It has no format and no symbols, is
// not SI, and has no converters. The constructor takes the ratio before the base.
Unit plainUnit(const QString &id, std::optional<QStringList> phrases = std::nullopt,
               std::optional<QString> base = std::nullopt, std::optional<Decimal> ratio = std::nullopt)
{
    return Unit(id, std::move(phrases), ratio, std::move(base), std::nullopt, false, std::nullopt,
                std::nullopt, nullptr, nullptr);
}

// Returns the unit id only when the manager's detector finds exactly one phrase in the text. Zero
// matches or several matches both give nullopt, so a stray second match fails a test.
std::optional<QString> named(UnitManager &manager, const char *text)
{
    const QList<PhraseMatch<QString>> matches = manager.phraseDetector().detect(QString::fromUtf8(text));
    if (matches.size() != 1)
        return std::nullopt;
    return matches.front().object;
}

// A unit manager over a detector in full word mode, as lines are read.
class UnitManagerTest : public ::testing::Test {
protected:
    // Declared before manager because the manager is built over this detector; reversing the two
    // fields would hand it an unconstructed object.
    StringRangeDetector words;
    UnitManager manager{words};
};

// Fields that are absent are left out of the description, while isSiUnit is printed in both cases
// shown. Converters are printed by their type name.
TEST(UnitTest, DescriptionListsPresentFields)
{
    const Unit date = plainUnit(QStringLiteral("date"), std::nullopt, QStringLiteral("date"));
    EXPECT_EQ(date.description(), "Unit: {\n\tid: date\n\tbaseUnitId: date\n\tisSiUnit: false\n}");

    const Unit celsius(QStringLiteral("celsius"), QStringList{"celsius", "° c"}, std::nullopt,
                       QStringLiteral("kelvin"), QStringLiteral("%@ °C"), true, QStringLiteral("C"),
                       QStringLiteral("C"), std::make_shared<CelsiusToKelvinConverter>(),
                       std::make_shared<KelvinToCelsiusConverter>());
    EXPECT_EQ(
        celsius.description(),
        "Unit: {\n\tid: celsius\n\tphrases: [\"celsius\", \"° c\"]\n\tbaseUnitId: kelvin\n\tformat: %@ °C\n"
        "\tisSiUnit: true\n\tinternationalSymbol: C\n\tlocalizedSymbol: C\n"
        "\ttoBaseValueConverter: zalt::CelsiusToKelvinConverter\n"
        "\tfromBaseValueConverter: zalt::KelvinToCelsiusConverter\n}");
}

// The copy points at the same converter object, but renaming the copy leaves the original's id
// unchanged.
TEST(UnitTest, CopySharesConvertersAndCopiesFields)
{
    Unit inch = plainUnit(QStringLiteral("inch"), QStringList{"inch"}, QStringLiteral("m"), dec("0.0254"));
    inch.setToBaseValueConverter(std::make_shared<CelsiusToKelvinConverter>());
    Unit copy = inch.copy();
    EXPECT_EQ(copy.toBaseValueConverter(), inch.toBaseValueConverter());
    EXPECT_EQ(copy.baseRatio(), dec("0.0254"));
    copy.setId(QStringLiteral("other"));
    EXPECT_EQ(inch.id(), "inch");
}

// A built-in unit is registered with true. Its international symbol and its localized symbol ("м")
// both name it, as does its phrase.
TEST_F(UnitManagerTest, RegistersPhrasesSymbolsAndFormats)
{
    Unit metre(QStringLiteral("m"), QStringList{"metre", "nautical  mile"}, std::nullopt, QStringLiteral("m"),
               QStringLiteral("%@ m"), true, QStringLiteral("m"), QStringLiteral("м"), nullptr, nullptr);
    manager.add(metre, true);
    EXPECT_EQ(named(manager, "5 metre"), QStringLiteral("m"));
    EXPECT_EQ(named(manager, "5 m"), QStringLiteral("m"));
    EXPECT_EQ(named(manager, "5 м"), QStringLiteral("m"));
    EXPECT_EQ(manager.format(QStringLiteral("m")), QStringLiteral("%@ m"));
    // Word phrases keep their blanks: the line's words are joined by one blank.
    EXPECT_FALSE(named(manager, "nautical mile"));

    // A script unit's phrase is normalised.
    manager.add(plainUnit(QStringLiteral("nmi"), QStringList{"nautical   mile"}), false);
    // A script unit's phrase and the typed text both have their runs of blanks collapsed, so any
    // number of blanks between the words still matches.
    EXPECT_EQ(named(manager, "2 nautical mile"), QStringLiteral("nmi"));
    EXPECT_EQ(named(manager, "2 nautical     mile"), QStringLiteral("nmi"));
}

// A phrase registered twice names the later unit. A unit registered again without a format keeps
// the format it had.
TEST_F(UnitManagerTest, LaterRegistrationWinsAndFormatsStay)
{
    manager.add(Unit(QStringLiteral("pint"), QStringList{"pt"}, std::nullopt, std::nullopt,
                     QStringLiteral("%@ pint"), false, std::nullopt, std::nullopt, nullptr, nullptr),
                true);
    manager.add(plainUnit(QStringLiteral("point"), QStringList{"pt"}), true);
    EXPECT_EQ(named(manager, "3 pt"), QStringLiteral("point"));
    // Registered again without a format: the first format stays.
    manager.add(plainUnit(QStringLiteral("pint"), QStringList{"pint"}), true);
    EXPECT_EQ(manager.format(QStringLiteral("pint")), QStringLiteral("%@ pint"));
    EXPECT_FALSE(manager.format(QStringLiteral("point")));
    // An identifier is not a phrase.
    EXPECT_FALSE(named(manager, "nautical_mile"));
}

// The Greek mu and the micro sign name the same unit whichever one the registration used.
TEST_F(UnitManagerTest, MicroSignAndGreekMuNameTheSameUnit)
{
    manager.add(Unit(QStringLiteral("\u03BCm"), QStringList{"micrometre"}, std::nullopt, QStringLiteral("m"),
                     QStringLiteral("%@ \u03BCm"), true, QStringLiteral("\u03BCm"), QStringLiteral("\u03BCm"),
                     nullptr, nullptr),
                true);
    // A script writes its unit with the micro sign, as keyboards type it.
    manager.add(plainUnit(QStringLiteral("uF"), QStringList{"\u00B5F"}), false);
    EXPECT_EQ(named(manager, "5 \u03BCm"), QStringLiteral("\u03BCm"));
    EXPECT_EQ(named(manager, "5 \u00B5m"), QStringLiteral("\u03BCm"));
    EXPECT_EQ(named(manager, "5 \u00B5F"), QStringLiteral("uF"));
    EXPECT_EQ(named(manager, "5 \u03BCF"), QStringLiteral("uF"));
}

class MakeUnitTest : public zalttest::UnitsFixture {};

// For an SI unit the symbols come from the strings table and the given symbol ("ignored") is not
// used. The localized symbol is the base language's own, and the symbol is not added to the
// phrases.
TEST_F(MakeUnitTest, SiUnitTakesItsSymbolsFromTheTable)
{
    const Unit metre = calc().unitRegistrar().makeUnit(
        QStringLiteral("m"), QStringLiteral("meter"), QStringLiteral("m"), std::nullopt, true,
        QStringLiteral("ignored"), QStringLiteral("Length"), nullptr, nullptr, true);
    EXPECT_EQ(metre.id(), "m");
    EXPECT_TRUE(metre.isSiUnit());
    EXPECT_EQ(metre.internationalSymbol(), QStringLiteral("m"));
    EXPECT_EQ(metre.localizedSymbol(), QStringLiteral("m")); // the base language's own
    EXPECT_EQ(metre.format(), QStringLiteral("%@ m"));
    EXPECT_TRUE(metre.phrases()->contains(QStringLiteral("metre")));
    EXPECT_FALSE(metre.phrases()->contains(QStringLiteral("m")));
}

// A unit that is not SI takes no symbol from the table.
TEST_F(MakeUnitTest, OtherUnitsKeepTheGivenSymbolOnly)
{
    // The metre's table has a symbol, which a unit that is not SI ignores.
    const Unit notSi = calc().unitRegistrar().makeUnit(QStringLiteral("x"), QStringLiteral("meter"),
                                                       QStringLiteral("m"), dec("1"), false, std::nullopt,
                                                       QStringLiteral("Length"), nullptr, nullptr, true);
    EXPECT_FALSE(notSi.internationalSymbol());
    EXPECT_FALSE(notSi.localizedSymbol());

    const Unit percent = calc().unitRegistrar().makeUnit(
        QStringLiteral("percent"), std::nullopt, QStringLiteral("percent"), std::nullopt, false,
        QStringLiteral("%"), QStringLiteral("Percent"), nullptr, nullptr, true);
    // A given symbol becomes the international symbol only, and typing it still names the unit.
    EXPECT_EQ(percent.internationalSymbol(), QStringLiteral("%"));
    EXPECT_FALSE(percent.localizedSymbol());
    EXPECT_EQ(unitNamed(QStringLiteral("%")), QStringLiteral("percent"));

    // Case kept on request.
    const Unit tablespoon = calc().unitRegistrar().makeUnit(
        QStringLiteral("tablespoon"), std::nullopt, QStringLiteral("m3"), std::nullopt, false, std::nullopt,
        QStringLiteral("Volume"), nullptr, nullptr, false);
    // Here the last argument is true (lower-casing), yet the international symbol stays "B".
    const Unit lowered = calc().unitRegistrar().makeUnit(
        QStringLiteral("byte"), std::nullopt, QStringLiteral("bit"), std::nullopt, true, std::nullopt,
        QStringLiteral("Data"), nullptr, nullptr, true);
    EXPECT_TRUE(tablespoon.phrases()->contains(QStringLiteral("tbsp")));
    EXPECT_EQ(lowered.internationalSymbol(), QStringLiteral("B")); // symbols are never lower-cased
}

// A key missing from the tables falls back to the key text itself: "zz.variants", "zz.format" and
// "zz.symbol". No localized symbol is produced.
TEST_F(MakeUnitTest, MissingKeysFallBackToTheKeyText)
{
    const Unit unknown =
        calc().unitRegistrar().makeUnit(QStringLiteral("zz"), std::nullopt, std::nullopt, std::nullopt, true,
                                        std::nullopt, QStringLiteral("Length"), nullptr, nullptr, true);
    EXPECT_EQ(unknown.phrases(), QStringList{"zz.variants"});
    EXPECT_EQ(unknown.format(), QStringLiteral("zz.format"));
    EXPECT_EQ(unknown.internationalSymbol(), QStringLiteral("zz.symbol"));
    EXPECT_FALSE(unknown.localizedSymbol());
}

// The single-text look-up: translation, base table, base default table, key.
TEST(LocalizedStringTest, FallsBackThroughTheBaseTables)
{
    // Builds a throw-away strings tree: base Length and Localizable tables, plus a partial German
    // Length table.
    zalttest::TempFolder root;
    ASSERT_TRUE(
        root.write(QStringLiteral("Base/Length.strings"),
                   "\"meter.format\" = \"%@ m\";\n\"meter.symbol\" = \"m\";\n\"foot.format\" = \"%@ ft\";"));
    ASSERT_TRUE(root.write(QStringLiteral("Base/Localizable.strings"), "\"yard.format\" = \"%@ yd\";"));
    ASSERT_TRUE(root.write(QStringLiteral("de/Length.strings"), "\"meter.format\" = \"%@ Meter\";"));

    // The look-up order is the German Length table, then Base/Length, then Base/Localizable, and
    // finally the key.
    const Localizer german = Localizer::withRoot(root.path(), QStringLiteral("de"));
    const QString length = QStringLiteral("Length");
    EXPECT_EQ(german.string(QStringLiteral("meter.format"), length), "%@ Meter");
    // A partial translation never shows a bare key where the base table has the text.
    EXPECT_EQ(german.string(QStringLiteral("foot.format"), length), "%@ ft");
    EXPECT_EQ(german.string(QStringLiteral("yard.format"), length), "%@ yd");
    EXPECT_EQ(german.string(QStringLiteral("mile.format"), length), "mile.format");
    // translatedString consults only the chosen language's table; baseString reads the Base table.
    EXPECT_EQ(german.translatedString(QStringLiteral("meter.symbol"), length), std::nullopt);
    EXPECT_EQ(german.baseString(QStringLiteral("meter.symbol"), length), QStringLiteral("m"));

    // For the Base language, the base table counts as the translation.
    const Localizer base = Localizer::withRoot(root.path(), QStringLiteral("Base"));
    EXPECT_EQ(base.translatedString(QStringLiteral("meter.symbol"), length), QStringLiteral("m"));
}

// The conversion rules over a converter filled by hand.
class UnitConversionTest : public ::testing::Test {
protected:
    // Registers two base units (m, kelvin), two ratio units (inch, foot) and two converter units
    // (celsius, fahrenheit).
    void SetUp() override
    {
        converter.add(plainUnit(QStringLiteral("m"), std::nullopt, QStringLiteral("m")));
        converter.add(plainUnit(QStringLiteral("inch"), std::nullopt, QStringLiteral("m"), dec("0.0254")));
        converter.add(plainUnit(QStringLiteral("foot"), std::nullopt, QStringLiteral("m"), dec("0.3048")));
        converter.add(plainUnit(QStringLiteral("kelvin"), std::nullopt, QStringLiteral("kelvin")));
        Unit celsius = plainUnit(QStringLiteral("celsius"), std::nullopt, QStringLiteral("kelvin"));
        celsius.setToBaseValueConverter(std::make_shared<CelsiusToKelvinConverter>());
        celsius.setFromBaseValueConverter(std::make_shared<KelvinToCelsiusConverter>());
        converter.add(celsius);
        Unit fahrenheit = plainUnit(QStringLiteral("fahrenheit"), std::nullopt, QStringLiteral("kelvin"));
        fahrenheit.setToBaseValueConverter(std::make_shared<FahnerneitToKelvinUnitConverter>());
        fahrenheit.setFromBaseValueConverter(std::make_shared<KelvinToFahrenheitConverter>());
        converter.add(fahrenheit);
    }

    std::optional<Value> convert(const Value &value, const char *unit)
    {
        return converter.convert(value, QString::fromLatin1(unit), context);
    }

    UnitConverter converter;
    Context context;
};

// A bare number is simply tagged with the target unit; its value is not converted.
TEST_F(UnitConversionTest, ValuesWithoutUnitOrInTheirOwnUnit)
{
    const Value bare = Value::fromDecimal(dec("3"));
    EXPECT_EQ(convert(bare, "inch"), quantity("3", QStringLiteral("inch")));
    const Value inches = quantity("3", QStringLiteral("inch"));
    const std::optional<Value> same = convert(inches, "inch");
    ASSERT_TRUE(same);
    // Converting into the value's own unit returns the same data unchanged.
    EXPECT_EQ(same->data(), inches.data()); // the very same value
}

TEST_F(UnitConversionTest, RatioAndTwoStepRoutes)
{
    EXPECT_EQ(convert(quantity("1", QStringLiteral("inch")), "m"), quantity("0.0254", QStringLiteral("m")));
    // Foot to inch goes through the base m in two steps: 0.3048 m, then divided by 0.0254.
    EXPECT_EQ(convert(quantity("1", QStringLiteral("foot")), "inch")->decimal()->toString(), "12");
    // Other attributes ride along.
    const Value hex =
        quantity("2", QStringLiteral("foot")).with(IsEquatable(QStringLiteral("hex")), keys::nsystem);
    // Attributes other than the unit, such as the number system here, are kept on both routes.
    EXPECT_EQ(*convert(hex, "m")->string(keys::nsystem), "hex");
    EXPECT_EQ(*convert(hex, "inch")->string(keys::nsystem), "hex");
}

// Celsius to Fahrenheit goes through kelvin.
TEST_F(UnitConversionTest, TemperaturesGoThroughKelvin)
{
    EXPECT_EQ(convert(quantity("100", QStringLiteral("celsius")), "fahrenheit"),
              quantity("212", QStringLiteral("fahrenheit")));
    EXPECT_EQ(convert(quantity("32", QStringLiteral("fahrenheit")), "celsius"),
              quantity("0", QStringLiteral("celsius")));
    // A converter given a value in a foreign unit does not apply.
    CelsiusToKelvinConverter toKelvin;
    // A converter returns nothing for a value in another unit, or for a unit with no number.
    EXPECT_FALSE(toKelvin.convert(quantity("1", QStringLiteral("fahrenheit")), context));
    EXPECT_FALSE(toKelvin.convert(Value::fromUnit(QStringLiteral("celsius")), context));
}

// An unknown target unit gives NaN without a unit, but an unknown source unit gives nothing.
TEST_F(UnitConversionTest, FailuresAreNothingOrNotANumber)
{
    const auto isNaNWithoutUnit = [](const std::optional<Value> &value) {
        return value && value->decimal() && value->decimal()->isNaN() && !value->hasAttribute(keys::unit);
    };
    EXPECT_TRUE(isNaNWithoutUnit(convert(quantity("1", QStringLiteral("m")), "kelvin")));
    EXPECT_TRUE(isNaNWithoutUnit(convert(quantity("1", QStringLiteral("m")), "parsec")));
    EXPECT_FALSE(convert(quantity("1", QStringLiteral("parsec")), "m"));

    // A unit with a base but no ratio or converters converts to nothing either way; there is
    // no converter from a base unit to itself for the two-step route.
    converter.add(plainUnit(QStringLiteral("hand"), std::nullopt, QStringLiteral("m")));
    EXPECT_FALSE(convert(quantity("1", QStringLiteral("hand")), "m"));
    EXPECT_FALSE(convert(quantity("1", QStringLiteral("hand")), "inch"));
    EXPECT_FALSE(convert(quantity("1", QStringLiteral("inch")), "hand"));
    // A unit without a base registers nothing.
    converter.add(plainUnit(QStringLiteral("thing")));
    EXPECT_FALSE(converter.baseUnitId(QStringLiteral("thing")));
}

// An explicit to-base converter (×5) overrides the ratio 2. The from-base direction has no
// converter, so it still uses the ratio: 1 m gives 0.5 odd.
TEST_F(UnitConversionTest, OwnConvertersWinOverTheRatioAndLaterRegistrationsReplace)
{
    Unit odd = plainUnit(QStringLiteral("odd"), std::nullopt, QStringLiteral("m"), dec("2"));
    odd.setToBaseValueConverter(
        std::make_shared<RatioValueConverter>(dec("5"), QStringLiteral("odd"), QStringLiteral("m")));
    converter.add(odd);
    EXPECT_EQ(convert(quantity("1", QStringLiteral("odd")), "m"), quantity("5", QStringLiteral("m")));
    EXPECT_EQ(convert(quantity("1", QStringLiteral("m")), "odd"), quantity("0.5", QStringLiteral("odd")));

    // Re-adding inch replaces its ratio: 2 × 0.025 = 0.05.
    converter.add(plainUnit(QStringLiteral("inch"), std::nullopt, QStringLiteral("m"), dec("0.025")));
    EXPECT_EQ(convert(quantity("2", QStringLiteral("inch")), "m"), quantity("0.05", QStringLiteral("m")));
    // Ten converters: two each for inch, foot, celsius, fahrenheit and odd. Re-adding inch
    // replaced its pair rather than adding a new one.
    EXPECT_EQ(converter.converters().size(), 10);
}

// The set-up ends with the phrases, formats, bases and converters of its twelve steps run one by
// one in their order.
TEST(CalculatorUnitsTest, SetUpRegistersWhatItsStepsRegisterOneByOne)
{
    // One calculator is set up by initialize(); the other runs the twelve steps by hand, in the
    // order listed.
    const auto setUp = std::make_shared<Calculator>();
    setUp->initialize();
    const auto stepByStep = std::make_shared<Calculator>();
    // Simplified word-range detection is switched on only while the steps run, then switched back
    // off.
    stepByStep->stringRangeDetector().setSimplifiedWordRangesDetection(true);
    for (void (Calculator::*step)() :
         {&Calculator::operators, &Calculator::operations, &Calculator::initializeExtractors,
          &Calculator::initializeEvaluators, &Calculator::initializeFormatters, &Calculator::initializeUnits,
          &Calculator::initializeFunctions, &Calculator::initializeCurrency, &Calculator::initializeDates,
          &Calculator::initializeScales, &Calculator::initializeConstants, &Calculator::initializeCss})
        (stepByStep.get()->*step)();
    stepByStep->stringRangeDetector().setSimplifiedWordRangesDetection(false);

    EXPECT_EQ(setUp->unitManager().phraseDetector().phrases(),
              stepByStep->unitManager().phraseDetector().phrases());
    EXPECT_EQ(setUp->unitManager().formats(), stepByStep->unitManager().formats());
    EXPECT_EQ(setUp->unitConverter().baseUnits(), stepByStep->unitConverter().baseUnits());
    const auto &converters = setUp->unitConverter().converters();
    const auto &alone = stepByStep->unitConverter().converters();
    EXPECT_EQ(converters.size(), alone.size());
    // Every converter key of the full set-up must exist in the step-by-step calculator, and each
    // converter must have the same dynamic type.
    for (auto it = converters.cbegin(); it != converters.cend(); ++it) {
        const std::shared_ptr<ValueConverter> other = alone.value(it.key());
        ASSERT_TRUE(other) << it.key().first.toStdString() << " to " << it.key().second.toStdString();
        EXPECT_EQ(typeid(*it.value()), typeid(*other));
    }
    // Both calculators are stopped before they go out of scope.
    setUp->stop();
    stepByStep->stop();
}

} // namespace
