// The scale words and the named constants of the global context.
#include "Functions/ScalesAndConstants.h"

#include "FunctionsFixture.h"

#include "Core/Localizer.h"
#include "Functions/ScaleManager.h"

using namespace zalt;
using namespace zalttest;

namespace {

class ScalesTest : public FunctionsFixture {};

TEST_F(ScalesTest, RatiosAndWords)
{
    const ScaleManager &scales = calc().scaleManager();
    // English reads "lakh" and "crore" in every locale; the German scale words have no words here.
    EXPECT_EQ(scales.scales().size(), 15);
    // `AfterNumber` reads "5 million", and `BeforeNumber` reads "double 5" or "half 5".
    constexpr Scale::Placement after = Scale::Placement::AfterNumber;
    constexpr Scale::Placement before = Scale::Placement::BeforeNumber;
    // `ratio` is a power of ten and `multiple` a factor. So half is 5 × 10^-1 = 0.5, quarter 25 ×
    // 10^-2 = 0.25, and dozen 12 × 10^0.
    const struct {
        const char *word;
        const char *id;
        qint64 ratio;
        qint64 multiple;
        Scale::Placement placement;
    } rows[] = {
        {"thousand", "thousand", 3, 1, after},
        {"thousands", "thousand", 3, 1, after},
        {"Million", "million", 6, 1, after},
        {"millions", "million", 6, 1, after},
        {"billion", "billion", 9, 1, after},
        {"BILLIONS", "billion", 9, 1, after},
        {"hundred", "hundred", 2, 1, after},
        {"trillion", "trillion", 12, 1, after},
        {"quadrillion", "quadrillion", 15, 1, after},
        {"Quintillions", "quintillion", 18, 1, after},
        {"dozen", "dozen", 0, 12, after},
        {"lakh", "lakh", 5, 1, after},
        {"crores", "crore", 7, 1, after},
        {"double", "double", 0, 2, before},
        {"twice", "double", 0, 2, before},
        {"triple", "triple", 0, 3, before},
        {"thrice", "triple", 0, 3, before},
        {"quadruple", "quadruple", 0, 4, before},
        {"half", "half", -1, 5, before},
        {"Quarter", "quarter", -2, 25, before},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.word);
        // Each word, in any case and in singular or plural, must give exactly one match whose
        // object is the scale's identifier.
        const QList<PhraseMatch<QString>> matches =
            scales.phraseDetector().detect(QString::fromLatin1(row.word));
        ASSERT_EQ(matches.size(), 1);
        EXPECT_EQ(matches.front().object, QString::fromLatin1(row.id));
        // The lookup is by the identifier the detector returned, so phrase and table must agree. A
        // null result would mean an unregistered identifier.
        const Scale *scale = scales.scale(matches.front().object);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->id(), QString::fromLatin1(row.id));
        EXPECT_EQ(scale->ratio(), row.ratio);
        EXPECT_EQ(scale->multiple(), row.multiple);
        EXPECT_EQ(scale->placement(), row.placement);
    }
    // Million has exactly two phrases, singular then plural.
    EXPECT_EQ(scales.scale(QStringLiteral("million"))->phrases(), (QStringList{"million", "millions"}));
}

// A scale stands for its multiple times ten to its ratio: 5 million is 5 × 10^6, 5 dozen 5 × 12.
TEST_F(ScalesTest, ScaledIsTheMultipleTimesAPowerOfTen)
{
    const ScaleManager &scales = calc().scaleManager();
    const struct {
        const char *id;
        const char *five;
    } rows[] = {
        {"thousand", "5000"},          {"million", "5000000"}, {"billion", "5000000000"}, {"hundred", "500"},
        {"trillion", "5000000000000"}, {"dozen", "60"},        {"double", "10"},          {"triple", "15"},
        {"quadruple", "20"},           {"half", "2.5"},        {"quarter", "1.25"},       {"lakh", "500000"},
        {"crore", "50000000"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        const Scale *scale = scales.scale(QString::fromLatin1(row.id));
        ASSERT_NE(scale, nullptr);
        // The scaled value is 5 × multiple × 10^ratio. For example, quarter gives 5 × 25 × 10^-2 =
        // 1.25 and crore gives 5 × 10^7 = 50000000.
        EXPECT_EQ(scale->scaled(dec("5")), dec(row.five));
    }
    // A ratio beyond the decimal type's exponents scales to no number.
    EXPECT_TRUE(Scale(QStringLiteral("huge"), 40000, {}).scaled(dec("5")).isNaN());
}

// A locale reads the scale words of its language besides every locale's, whatever its region:
// German numbers "3 Mio." and "2,5 Mrd.", English "1 lakh" and "2 crore". In another language
// they name no scale.
TEST(ScaleWordsOfALocale, AreReadInEveryLocaleOfTheirLanguage)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale austrian(QLocale::German, QLocale::Austria);
    const QLocale swiss(QLocale::German, QLocale::Switzerland);
    const QLocale indian(QLocale::English, QLocale::India);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QLocale portuguese(QLocale::Portuguese, QLocale::Portugal);
    const QLocale brazilian(QLocale::Portuguese, QLocale::Brazil);
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // A row holds a reference to one of the locales above, which live until the loop ends. A null
    // `id` expects no match at all.
    const struct {
        const QLocale &locale;
        const char *word;
        const char *id; // null: no scale
    } rows[] = {
        {german, "Mio", "million"},
        {german, "Millionen", "million"},
        {german, "Mrd", "billion"},
        {german, "Milliarde", "billion"},
        {german, "Tsd", "thousand"},
        {german, "Tausend", "thousand"},
        {german, "million", "million"},
        {german, "lakh", nullptr},
        {austrian, "Mio", "million"},
        {austrian, "Mrd", "billion"},
        {swiss, "Tsd", "thousand"},
        {swiss, "crore", nullptr},
        {indian, "lakh", "lakh"},
        {indian, "crores", "crore"},
        {indian, "Mio", nullptr},
        {indian, "thousand", "thousand"},
        {american, "lakh", "lakh"},
        {american, "crore", "crore"},
        {british, "lakhs", "lakh"},
        {american, "Mrd", nullptr},
        {french, "lakh", nullptr},
        {french, "Mio", nullptr},
        // Any capitalisation; where a language calls 10^12 a billion, every locale's "billion"
        // is its own.
        {german, "mio", "million"},
        {german, "billion", "trillion"},
        {german, "Billiarden", "quadrillion"},
        {german, "bn", "billion"},
        {french, "mille", "thousand"},
        {french, "milliards", "billion"},
        {french, "billion", "trillion"},
        {french, "trillions", "quintillion"},
        {french, "million", "million"},
        {spanish, "mil", "thousand"},
        {spanish, "millones", "million"},
        {spanish, "billón", "trillion"},
        {spanish, "billion", "billion"},
        {italian, "mila", "thousand"},
        {italian, "miliardi", "billion"},
        {portuguese, "mil", "thousand"},
        {portuguese, "bilião", "trillion"},
        {brazilian, "bilhões", "billion"},
        {brazilian, "trilhão", "trillion"},
        {dutch, "duizend", "thousand"},
        {dutch, "miljard", "billion"},
        {dutch, "biljoen", "trillion"},
        {american, "mil", nullptr},
        {american, "milliard", nullptr},
        {american, "billion", "billion"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString() + " " + row.word);
        // A fresh detector and manager per row keep one locale's words from answering for another.
        StringRangeDetector words;
        ScaleManager scales(words);
        // The same "Base" localizer is used for every row, so only the locale decides which words
        // are registered.
        registerScales(scales, Localizer(QStringLiteral("Base")), row.locale);
        const QList<PhraseMatch<QString>> matches =
            scales.phraseDetector().detect(QString::fromUtf8(row.word));
        // The word must not be found, even as a partial match.
        if (!row.id) {
            EXPECT_TRUE(matches.isEmpty());
            continue;
        }
        // Where a language calls 10^12 a billion, "billion" maps to the "trillion" identifier. For
        // German, "Billiarden" maps to "quadrillion".
        ASSERT_EQ(matches.size(), 1);
        EXPECT_EQ(matches.front().object, QString::fromLatin1(row.id));
    }
    StringRangeDetector words;
    ScaleManager scales(words);
    // In the Indian English locale, 2.5 lakh is 2.5 × 10^5 = 250000 and 2 crore is 2 × 10^7 =
    // 20000000.
    registerScales(scales, Localizer(QStringLiteral("Base")), indian);
    EXPECT_EQ(scales.scale(QStringLiteral("lakh"))->scaled(dec("2.5")), dec("250000"));
    EXPECT_EQ(scales.scale(QStringLiteral("crore"))->scaled(dec("2")), dec("20000000"));
}

class ConstantsTest : public FunctionsFixture {};

TEST_F(ConstantsTest, ValuesWithoutUnit)
{
    // The named constants are variables of the calculator's global context, read through
    // `getVariable`.
    const Context &global = calc().context();
    const struct {
        const char *name;
        const char *value;
    } rows[] = {
        {"pi", "3.141592653589793"},
        {"\u03C0", "3.141592653589793"},
        // The 100 given decimals, cut to the 38 digits the decimal type holds.
        {"e", "2.7182818284590452353602874713526624978"},
        {"r", "8.3144598"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        // A missing constant gives `nullopt`. `hasNumber` reports it, and the `ASSERT` then stops
        // the row before dereferencing.
        const std::optional<Value> value = global.getVariable(name);
        EXPECT_TRUE(hasNumber(value, dec(row.value)));
        ASSERT_TRUE(value);
        // A count of one means the value holds only its number: no unit and no numeral system.
        EXPECT_EQ(value->attributeCount(), 1);
        // Each constant is visible to the user, not a hidden variable.
        EXPECT_FALSE(global.isHiddenVariable(name));
    }
    // "pi" is the double's digits, not π to 38 digits.
    EXPECT_EQ(*global.getVariable(QStringLiteral("pi"))->decimal(), Decimal::fromDouble(M_PI));
}

// The constants work as arguments like any number: ln e is 1, sin of pi radians is near 0.
TEST_F(ConstantsTest, AsFunctionArguments)
{
    const Context &global = calc().context();
    // ln e is compared after rounding to 15 places, since e is cut to 38 digits.
    EXPECT_TRUE(hasRoundedNumber(call("ln", {*global.getVariable(QStringLiteral("e"))}), 15, dec("1")));
    // The radian unit makes `sin` convert the angle instead of reading it in degrees. Rounding to
    // 15 places accepts either an exact zero or a tiny remainder.
    const Value piRadians =
        global.getVariable(QStringLiteral("pi"))->with(IsEquatable(QStringLiteral("radian")), keys::unit);
    EXPECT_TRUE(hasRoundedNumber(call("sin", {piRadians}), 15, dec("0")));
}

} // namespace
