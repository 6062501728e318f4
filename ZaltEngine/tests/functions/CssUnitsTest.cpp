// The CSS units pixel and em: their variables, phrases and converters.
#include "FunctionsFixture.h"

#include "Core/Localizer.h"
#include "Units/CssConverters.h"

using namespace zalt;
using namespace zalttest;

namespace {

const QString kPixel = QStringLiteral("pixel");
const QString kEm = QStringLiteral("em");
const QString kMeter = QStringLiteral("m");
const QString kInch = QStringLiteral("inch");

class CssUnitsTest : public FunctionsFixture {
protected:
    // A line context with the global variables, some replaced.
    static std::unique_ptr<Context> lineContext(const QHash<QString, Value> &variables = {})
    {
        auto context = std::make_unique<Context>(calc().context().data());
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            context->setVariable(it.value(), it.key());
        return context;
    }
    static std::optional<Value> convert(const Value &value, const QString &unit, Context &context)
    {
        return calc().unitConverter().convert(value, unit, context);
    }
};

TEST_F(CssUnitsTest, VariablesAtStart)
{
    const Context &global = calc().context();
    EXPECT_TRUE(hasNumber(global.getVariable(QStringLiteral("ppi")), dec("96")));
    EXPECT_FALSE(global.isHiddenVariable(QStringLiteral("ppi")));
    EXPECT_TRUE(hasNumber(global.getVariable(kEm), dec("16"), kPixel));
    EXPECT_TRUE(global.isHiddenVariable(kEm));
}

TEST_F(CssUnitsTest, PhrasesAndFormats)
{
    for (const char *phrase : {"px", "pixel", "pixels", "PX"})
        EXPECT_EQ(unitNamed(QString::fromLatin1(phrase)), kPixel) << phrase;
    for (const char *phrase : {"em", "ems"})
        EXPECT_EQ(unitNamed(QString::fromLatin1(phrase)), kEm) << phrase;
    EXPECT_EQ(calc().unitManager().format(kPixel), QStringLiteral("%@ px"));
    EXPECT_EQ(calc().unitManager().format(kEm), QStringLiteral("%@ em"));
    EXPECT_EQ(calc().unitConverter().baseUnitId(kPixel), kMeter);
    EXPECT_EQ(calc().unitConverter().baseUnitId(kEm), kMeter);

    // The CSS words name no unit of the catalogue.
    const Localizer base(QStringLiteral("Base"));
    for (const char *key : {"pixel.variants", "em.variants"}) {
        for (const QString &phrase : base.variants(QString::fromLatin1(key), QStringLiteral("Css"))) {
            SCOPED_TRACE(phrase.toStdString());
            for (const PhraseMatch<QString> &match : calc().unitManager().phraseDetector().detect(phrase))
                EXPECT_TRUE(match.object == kPixel || match.object == kEm);
        }
    }
}

// Conversions with the variables of the global context (and some replaced), as the unit
// converter runs them for a line; results compared after rounding to 20 places, the way they
// are shown.
TEST_F(CssUnitsTest, Conversions)
{
    const struct {
        const char *line;
        Value value;
        QString unit;
        QHash<QString, Value> variables;
        const char *expected;
    } rows[] = {
        {"96 px in inch", quantity("96", kPixel), kInch, {}, "1"},
        {"1 inch in px", quantity("1", kInch), kPixel, {}, "96"},
        {"12 px in em", quantity("12", kPixel), kEm, {}, "0.75"},
        {"1 em in px", quantity("1", kEm), kPixel, {}, "16"},
        {"2 em in px", quantity("2", kEm), kPixel, {}, "32"},
        {"1 inch in em", quantity("1", kInch), kEm, {}, "6"},
        {"1 em in m", quantity("1", kEm), kMeter, {}, "0.00423333333333333333"},
        {"ppi = 300; 300 px in inch", quantity("300", kPixel), kInch, {{"ppi", number("300")}}, "1"},
        {"ppi = 300 m; 300 px in inch",
         quantity("300", kPixel),
         kInch,
         {{"ppi", quantity("300", kMeter)}},
         "1"},
        {"em = 0.5 inch; 1 em in inch", quantity("1", kEm), kInch, {{"em", quantity("0.5", kInch)}}, "0.5"},
        {"em = 0.5 inch; 1 inch in em", quantity("1", kInch), kEm, {{"em", quantity("0.5", kInch)}}, "2"},
        {"em = 12 pt; 2 em in pt",
         quantity("2", kEm),
         QStringLiteral("point"),
         {{"em", quantity("12", QStringLiteral("point"))}},
         "24"},
        // A size without unit counts as metres when converting to ems.
        {"em = 2; 1 m in em", quantity("1", kMeter), kEm, {{"em", number("2")}}, "0.5"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        std::unique_ptr<Context> context = lineContext(row.variables);
        EXPECT_TRUE(
            hasRoundedNumber(convert(row.value, row.unit, *context), 20, dec(row.expected), row.unit));
    }
}

// The line depends on every variable its conversion read.
TEST_F(CssUnitsTest, RecordsDependencies)
{
    std::unique_ptr<Context> emToPixel = lineContext();
    ASSERT_TRUE(convert(quantity("1", kEm), kPixel, *emToPixel));
    EXPECT_TRUE(emToPixel->dependencyFor(QStringLiteral("var_em"))
                    .isEqual(calc().context().value(QStringLiteral("var_em"))));
    EXPECT_TRUE(emToPixel->dependencyFor(QStringLiteral("var_ppi")).isEqual(IsEquatable(number("96"))));

    std::unique_ptr<Context> inchToPixel = lineContext();
    ASSERT_TRUE(convert(quantity("1", kInch), kPixel, *inchToPixel));
    EXPECT_TRUE(inchToPixel->hasDependencyOn(QStringLiteral("var_ppi")));
    EXPECT_FALSE(inchToPixel->hasDependencyOn(QStringLiteral("var_em")));
}

// Each converter takes its one source unit and needs its variable to hold a number; it reads the
// variable whatever that holds.
TEST_F(CssUnitsTest, ConvertersRefuseWhatTheyCannotRead)
{
    std::unique_ptr<Context> context = lineContext();
    MeterToPixelConverter meterToPixel;
    PixelToMeterConverter pixelToMeter;
    EXPECT_FALSE(meterToPixel.convert(quantity("96", kPixel), *context));
    EXPECT_FALSE(pixelToMeter.convert(quantity("1", kMeter), *context));
    EXPECT_FALSE(pixelToMeter.convert(number("1"), *context));

    std::unique_ptr<Context> noDensity = lineContext({{"ppi", Value::fromUnit(kMeter)}});
    EXPECT_FALSE(pixelToMeter.convert(quantity("1", kPixel), *noDensity));
    // Read all the same: the line gives a length once the variable holds a density.
    EXPECT_TRUE(noDensity->hasDependencyOn(QStringLiteral("var_ppi")));
    Context empty;
    EXPECT_FALSE(meterToPixel.convert(quantity("1", kMeter), empty));

    // A zero density divides by zero.
    std::unique_ptr<Context> zero = lineContext({{"ppi", number("0")}});
    EXPECT_TRUE(isNotANumber(pixelToMeter.convert(quantity("1", kPixel), *zero), kMeter));
    EXPECT_TRUE(hasNumber(meterToPixel.convert(quantity("1", kMeter), *zero), dec("0"), kPixel));
}

// An em defined in ems has no size; one without unit would send the em conversion back to
// itself without end: neither converts, in either direction where it would loop.
TEST_F(CssUnitsTest, EmWithoutALengthGivesNoResult)
{
    std::unique_ptr<Context> inEms = lineContext({{"em", quantity("2", kEm)}});
    EXPECT_FALSE(convert(quantity("1", kEm), kPixel, *inEms));
    EXPECT_FALSE(convert(quantity("1", kPixel), kEm, *inEms));
    EXPECT_FALSE(convert(quantity("1", kEm), kMeter, *inEms));

    std::unique_ptr<Context> withoutUnit = lineContext({{"em", number("2")}});
    EXPECT_FALSE(convert(quantity("1", kEm), kMeter, *withoutUnit));
    EXPECT_FALSE(convert(quantity("1", kEm), kPixel, *withoutUnit));
    EXPECT_TRUE(withoutUnit->hasDependencyOn(QStringLiteral("var_em")));

    std::unique_ptr<Context> missing = lineContext();
    missing->setVariable(std::nullopt, kEm);
    EXPECT_FALSE(convert(quantity("1", kEm), kMeter, *missing));
    EXPECT_FALSE(convert(quantity("1", kMeter), kEm, *missing));
}

// A size in another category converts to NaN, as any conversion between categories does.
TEST_F(CssUnitsTest, EmOfAnotherCategory)
{
    std::unique_ptr<Context> inGrams = lineContext({{"em", quantity("2", QStringLiteral("gram"))}});
    EXPECT_TRUE(isNotANumber(convert(quantity("1", kEm), kMeter, *inGrams)));
}

} // namespace
