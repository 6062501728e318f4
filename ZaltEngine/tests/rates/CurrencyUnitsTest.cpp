// Currencies as units: the 178 codes with their phrases and formats, conversions through the
// installed rates, installations under the engine-wide lock, and lines that are calculated
// again when new rates arrive.
#include "RatesTestSupport.h"

#include "Calculator/Calculator.h"
#include "Core/CacheManager.h"
#include "Currency/CurrencyCodes.h"
#include "Currency/CurrencyConverters.h"
#include "Currency/CurrencyRatesContainer.h"
#include "Platform/Clock.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"
#include "support/TextPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace zalt;
using namespace ratestest;

namespace {

// Reads the Latin-1 text as a Decimal, so amounts and rates reach the engine as written; "0.80"
// and "0.8" still compare equal inside a rates container, as RatesContainersAreEqualByValue
// checks.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// A bare number tagged with a unit id under keys::unit. The converters only take a value whose
// unit attribute names their currency and which carries a decimal.
Value amount(const char *number, const char *unit)
{
    return Value::fromDecimal(dec(number)).with(IsEquatable(QString::fromLatin1(unit)), keys::unit);
}

// Builds a rates feed from code and rate pairs, each rate a number per US dollar. An empty list
// gives an empty feed, which installCurrencyRates and installCryptoRates ignore.
CurrencyRates rates(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    CurrencyRates made;
    for (const auto &[code, rate] : entries)
        made.insert(QString::fromLatin1(code), dec(rate));
    return made;
}

// Each line's displayed result ("-" when none is shown), as the application shows them.
QStringList results(Calculator &calculator, const QString &text, ContextPtr *runContext = nullptr)
{
    // A fresh context for each run, so nothing typed in an earlier call is visible as a variable;
    // only the calculator's own state carries over between calls.
    auto context = std::make_shared<Context>();
    Calculator::MultilineResult result;
    {
        // calculate runs under the engine-wide lock, like every read of the calculator's shared
        // context in these tests.
        std::lock_guard lock(calculator.engineLock());
        result = calculator.calculate(text, context);
    }
    // Hands back the run's context so a test can look at the dependencies the lines recorded, such
    // as a rates update time.
    if (runContext)
        *runContext = result.context;
    QStringList shown;
    for (const Calculator::Result &line : result.lines)
        shown.append(line.formattedValue.regular().value_or(QStringLiteral("-")));
    return shown;
}

// Each test gets a fresh calculator whose clock always reports the same moment, and a counting
// delegate that records the notices the engine sends.
class CurrencyUnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The United States English locale fixes the output tested below: "," groups thousands and
        // "." separates decimals, as in "$50,000" or "£9.38".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A clock that stands still: installation times must still move on.
        calculator =
            std::make_shared<Calculator>(enginetest::optionsWithClock(std::make_shared<platform::FixedClock>(
                Date::fromSecondsSinceReferenceDate(8e8), QTimeZone::utc())));
        // The delegate is attached after initialize(), so the counters the tests read cover only
        // the installations each test makes.
        calculator->initialize();
        calculator->setDelegate(delegate);
    }
    void TearDown() override
    {
        // Stops the calculator before the locale is reset, so nothing still running formats with
        // the wrong locale.
        calculator->stop();
        // Restores the C locale so that later tests in the same binary do not inherit the United
        // States formatting.
        QLocale::setDefault(QLocale::c());
    }

    // Gives a unit id only when the phrase detector finds exactly one match and it covers the
    // whole phrase. For example, "US dollar" (9 characters) matched over 0 to 9 gives "USD"; a
    // match over part of the text, or two matches, gives nothing.
    std::optional<QString> unitNamed(const QString &phrase) const
    {
        const auto matches = calculator->unitManager().phraseDetector().detect(phrase);
        if (matches.size() != 1 || matches.front().range.lower != 0 ||
            matches.front().range.upper != phrase.size())
            return std::nullopt;
        return matches.front().object;
    }
    // Converts through the calculator's unit converter. The caller's context receives whatever the
    // conversion depends on, such as the rates update time.
    std::optional<Value> convert(const Value &value, const char *unit, Context &context) const
    {
        return calculator->unitConverter().convert(value, QString::fromLatin1(unit), context);
    }
    // Reads a key of the calculator's shared context under the engine lock; an empty IsEquatable
    // (isNone) means nothing has been installed under it.
    IsEquatable global(const QString &key) const
    {
        std::lock_guard lock(calculator->engineLock());
        return calculator->context().value(key);
    }

    // Counts contextUpdates, the notices that shared context values changed, and updates, requests
    // to calculate everything again.
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::shared_ptr<Calculator> calculator;
};

// Renders a conversion as "number unit", "nothing" when there was no result and "?" for a missing
// part. For example, 5 in USD gives "5 USD", and a failed rate gives "NaN USD".
QString shown(const std::optional<Value> &value)
{
    if (!value)
        return QStringLiteral("nothing");
    const Decimal *number = value->decimal();
    const QString *unit = value->unit();
    return (number ? number->toString() : QStringLiteral("?")) + u' ' + (unit ? *unit : QStringLiteral("?"));
}

} // namespace

// The list has a fixed order that is not alphabetical: BYN follows BYR, and BTS follows ZMW. Its
// set having 178 members too means no code appears twice.
TEST(CurrencyCodes, TheFixedListOf178Codes)
{
    const QStringList &codes = currencyCodes();
    EXPECT_EQ(codes.size(), 178);
    EXPECT_EQ(currencyCodeSet().size(), 178);
    EXPECT_EQ(codes.first(), QStringLiteral("AED"));
    EXPECT_EQ(codes.at(codes.indexOf(QStringLiteral("BYR")) + 1), QStringLiteral("BYN"));
    EXPECT_EQ(codes.at(codes.indexOf(QStringLiteral("ZMW")) + 1), QStringLiteral("BTS"));
    EXPECT_EQ(codes.last(), QStringLiteral("XRP"));
    EXPECT_TRUE(codes.contains(QStringLiteral("USD")));
}

TEST_F(CurrencyUnitsTest, EveryCodeIsAUnitBasedOnTheDollar)
{
    // Each code must convert through the dollar, have a display format, and be recognised when
    // typed exactly as its code.
    for (const QString &code : currencyCodes()) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(calculator->unitConverter().baseUnitId(code), QStringLiteral("USD"));
        EXPECT_TRUE(calculator->unitManager().format(code));
        EXPECT_EQ(unitNamed(code), code);
    }
}

TEST_F(CurrencyUnitsTest, WhatAUserTypesNamesTheCurrency)
{
    // Each row pairs a typed phrase with the unit it must name; nullopt means the phrase names no
    // unit at all.
    const struct {
        const char *typed;
        std::optional<QString> unit;
    } rows[] = {
        {"usd", QStringLiteral("USD")},
        {"$", QStringLiteral("USD")},
        {"US$", QStringLiteral("USD")},
        {"dollars", QStringLiteral("USD")},
        {"US dollar", QStringLiteral("USD")},
        {"euro", QStringLiteral("EUR")},
        {"Euros", QStringLiteral("EUR")},
        {"€", QStringLiteral("EUR")},
        {"£", QStringLiteral("GBP")},
        {"pound sterling", QStringLiteral("GBP")},
        {"¥", QStringLiteral("JPY")},
        {"yen", QStringLiteral("JPY")},
        {"₹", QStringLiteral("INR")},
        {"Swiss francs", QStringLiteral("CHF")},
        {"CA$", QStringLiteral("CAD")},
        {"zł", QStringLiteral("PLN")},
        {"bitcoin", QStringLiteral("BTC")},
        {"eth", QStringLiteral("ETH")},
        {"chf", QStringLiteral("CHF")},
        // Upper-case only: the lower-case word stays what it was.
        {"CUP", QStringLiteral("CUP")},
        {"KMF", QStringLiteral("KMF")},
        {"kmf", std::nullopt},
        {"uzs", std::nullopt},
    };
    // Rows are decoded as UTF-8 because symbols such as "€", "£" and "zł" are not Latin-1.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(unitNamed(QString::fromUtf8(row.typed)), row.unit);
    }
    // Words that name other units stay theirs.
    EXPECT_NE(unitNamed(QStringLiteral("cup")), QStringLiteral("CUP"));
    // Typed in lower case, "cup" and "pounds" still name a unit, just not the currency.
    EXPECT_TRUE(unitNamed(QStringLiteral("cup")));
    EXPECT_NE(unitNamed(QStringLiteral("pounds")), QStringLiteral("GBP"));
    EXPECT_TRUE(unitNamed(QStringLiteral("pounds")));
}

TEST_F(CurrencyUnitsTest, NoCurrencyTakesAPhraseOfTheUnitCatalogue)
{
    // The catalogue alone, registered as the set-up registers it.
    auto catalogueOnly = std::make_shared<Calculator>();
    // Simplified word-range detection is switched on before the units are registered, so the
    // phrases are built the way the fixture's calculator builds them.
    catalogueOnly->stringRangeDetector().setSimplifiedWordRangesDetection(true);
    catalogueOnly->initializeUnits();
    const auto &before = catalogueOnly->unitManager().phraseDetector().phrases();
    const auto &after = calculator->unitManager().phraseDetector().phrases();
    // Every phrase that the full calculator maps to a currency code must be unknown to the
    // catalogue-only calculator: a currency may only add phrases, never replace one.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (currencyCodeSet().contains(it.value())) {
            EXPECT_FALSE(before.contains(it.key()))
                << it.key().toStdString() << " was " << before.value(it.key()).toStdString();
        }
    }
}

TEST_F(CurrencyUnitsTest, FormatsFromTheTableOrTheCode)
{
    const auto format = [&](const char *code) {
        return calculator->unitManager().format(QString::fromLatin1(code));
    };
    // A table format puts the number where "%@" stands, so "$%@" shows 5 as "$5". A code with no
    // table entry is shown by the code itself.
    EXPECT_EQ(format("USD"), QStringLiteral("$%@"));
    EXPECT_EQ(format("EUR"), QStringLiteral("€%@"));
    EXPECT_EQ(format("GBP"), QStringLiteral("£%@"));
    EXPECT_EQ(format("CHF"), QStringLiteral("CHF"));
    EXPECT_EQ(format("KMF"), QStringLiteral("KMF"));
    EXPECT_EQ(format("DOGE"), QStringLiteral("DOGE"));
}

TEST_F(CurrencyUnitsTest, ConvertersDivideAndMultiplyByTheRate)
{
    // Rates count units per dollar: CHF at 2 means 2 francs to the dollar. XRP at 0 sets up the
    // zero-rate case below.
    calculator->installCurrencyRates(rates({{"CHF", "2"}, {"XRP", "0"}}));
    Context context(calculator->context().data());
    CurrencyToUsdConverter toUsd(QStringLiteral("CHF"), rateKeys::currencyRatesUpdateTime,
                                 rateKeys::currencyRates);
    UsdToCurrencyConverter fromUsd(QStringLiteral("CHF"), rateKeys::currencyRatesUpdateTime,
                                   rateKeys::currencyRates);

    // To dollars divides by the rate (10 / 2 = 5); from dollars multiplies by it (5 × 2 = 10).
    EXPECT_EQ(shown(toUsd.convert(amount("10", "CHF"), context)), QStringLiteral("5 USD"));
    EXPECT_EQ(shown(fromUsd.convert(amount("5", "USD"), context)), QStringLiteral("10 CHF"));
    // Other attributes come along.
    const std::optional<Value> hex =
        toUsd.convert(amount("10", "CHF").with(IsEquatable(QStringLiteral("hex")), keys::nsystem), context);
    ASSERT_TRUE(hex);
    // The number-system attribute survives the conversion, so a hexadecimal amount stays
    // hexadecimal.
    EXPECT_EQ(*hex->string(keys::nsystem), QStringLiteral("hex"));
    // Values in another unit, or without a number, are not theirs.
    EXPECT_EQ(shown(toUsd.convert(amount("10", "EUR"), context)), QStringLiteral("nothing"));
    EXPECT_EQ(shown(fromUsd.convert(amount("10", "CHF"), context)), QStringLiteral("nothing"));
    EXPECT_EQ(shown(toUsd.convert(Value().with(IsEquatable(QStringLiteral("CHF")), keys::unit), context)),
              QStringLiteral("nothing"));
    // The installation time read is recorded.
    EXPECT_TRUE(context.dependencyFor(rateKeys::currencyRatesUpdateTime)
                    .isEqual(global(rateKeys::currencyRatesUpdateTime)));

    // A code the feed lacks: the NaN decimal, in the unit it had. A zero rate: the NaN decimal.
    UsdToCurrencyConverter toEuro(QStringLiteral("EUR"), rateKeys::currencyRatesUpdateTime,
                                  rateKeys::currencyRates);
    // EUR is missing from this feed, so the result is the NaN decimal and keeps the unit it came
    // in with (USD).
    EXPECT_EQ(shown(toEuro.convert(amount("5", "USD"), context)), QStringLiteral("NaN USD"));
    CurrencyToUsdConverter fromXrp(QStringLiteral("XRP"), rateKeys::currencyRatesUpdateTime,
                                   rateKeys::currencyRates);
    // Dividing by a zero rate gives the NaN decimal rather than a missing result.
    EXPECT_EQ(shown(fromXrp.convert(amount("5", "XRP"), context)), QStringLiteral("NaN USD"));
}

TEST_F(CurrencyUnitsTest, BeforeAnyRatesConversionsFailAndRecordTimeZero)
{
    Context context(calculator->context().data());
    // With no rates installed, the value keeps its EUR unit with a NaN number, and the dependency
    // records update time 0.0.
    EXPECT_EQ(shown(convert(amount("10", "EUR"), "USD", context)), QStringLiteral("NaN EUR"));
    EXPECT_TRUE(context.dependencyFor(rateKeys::currencyRatesUpdateTime).isEqual(IsEquatable(0.0)));
    // Between two currencies the second step refuses the failed first one.
    EXPECT_EQ(shown(convert(amount("10", "EUR"), "GBP", context)), QStringLiteral("nothing"));
    // The line that needs a rate shows no result, while "$ 5" needs none and still shows "$5".
    EXPECT_EQ(results(*calculator, QStringLiteral("20 USD in EUR\n$ 5")), (QStringList{"-", "$5"}));
}

TEST_F(CurrencyUnitsTest, LinesConvertThroughTheInstalledRates)
{
    // Worked values from these rates: 5 EUR + 3 USD is 5 / 0.8 + 3 = 9.25; 100 JPY is 100 / 150 ≈
    // 0.667, shown as $0.67; 10 EUR in GBP is 10 / 0.8 × 0.75 = 9.375, shown as £9.38; 1 BTC is 1
    // / 0.00002 = 50,000.
    calculator->installCurrencyRates(rates(
        {{"USD", "1"}, {"EUR", "0.8"}, {"GBP", "0.75"}, {"JPY", "150"}, {"CHF", "2"}, {"BTC", "0.00002"}}));
    const struct {
        const char *line;
        const char *result;
    } rows[] = {
        {"20 USD in EUR", "€16"},
        {"10 CHF in USD", "$5"},
        {"$ 5", "$5"},
        {"$5 in CHF", "10 CHF"},
        {"USD 5 EUR", "€5"},
        // The sum takes the unit of its right side.
        {"5 EUR + 3 USD", "$9.25"},
        {"100 JPY in USD", "$0.67"},
        {"10 euros in pounds sterling", "£9.38"},
        {"1 BTC in USD", "$50,000"},
        {"25% off $80", "$60"},
        // A currency the feed does not carry: no result.
        {"10 USD in AED", "-"},
        {"10 AED in USD", "-"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(results(*calculator, QString::fromUtf8(row.line)),
                  QStringList{QString::fromUtf8(row.result)});
    }
}

TEST_F(CurrencyUnitsTest, AnInstallationWritesContainerAndTimeAndTellsTheDelegateOnce)
{
    // One installation sends one context notice and writes two keys: the container, and the
    // clock's time of 8e8.
    calculator->installCurrencyRates(rates({{"EUR", "0.8"}}));
    EXPECT_EQ(delegate->contextUpdates.load(), 1);
    const IsEquatable container = global(rateKeys::currencyRates);
    ASSERT_TRUE(container.objectAs<CurrencyRatesContainer>());
    EXPECT_EQ(container.objectAs<CurrencyRatesContainer>()->rate(QStringLiteral("EUR")), dec("0.8"));
    const IsEquatable firstTime = global(rateKeys::currencyRatesUpdateTime);
    ASSERT_TRUE(firstTime.doubleValue());
    EXPECT_EQ(*firstTime.doubleValue(), 8e8);
    {
        std::lock_guard lock(calculator->engineLock());
        // Both keys appear among the context's updates, which is what hasUpdatesFor consults.
        EXPECT_TRUE(calculator->context().updates().contains(rateKeys::currencyRates));
        EXPECT_TRUE(calculator->context().updates().contains(rateKeys::currencyRatesUpdateTime));
    }

    // The same rates again: a new time (the clock stands still) and a new notice.
    calculator->installCurrencyRates(rates({{"EUR", "0.8"}}));
    EXPECT_EQ(delegate->contextUpdates.load(), 2);
    const IsEquatable secondTime = global(rateKeys::currencyRatesUpdateTime);
    ASSERT_TRUE(secondTime.doubleValue());
    EXPECT_GT(*secondTime.doubleValue(), *firstTime.doubleValue());
    EXPECT_TRUE(global(rateKeys::currencyRates).isEqual(container));
}

TEST_F(CurrencyUnitsTest, AFeedReplacesTheRatesItNamesAndKeepsTheOthers)
{
    // The second feed replaces EUR, adds JPY and leaves GBP as it was: 10 × 0.8 = 8, 10 × 0.25 =
    // 2.50, 1 × 150 = 150.
    calculator->installCurrencyRates(rates({{"EUR", "0.5"}, {"GBP", "0.25"}}));
    calculator->installCurrencyRates(rates({{"EUR", "0.8"}, {"JPY", "150"}}));
    EXPECT_EQ(results(*calculator, QStringLiteral("10 USD in EUR\n10 USD in GBP\n1 USD in JPY")),
              (QStringList{"€8", "£2.50", "¥150"}));
    EXPECT_EQ(delegate->contextUpdates.load(), 2);

    // An empty feed says nothing: no new rates, no new time, nobody told.
    const IsEquatable container = global(rateKeys::currencyRates);
    const IsEquatable time = global(rateKeys::currencyRatesUpdateTime);
    // An empty feed leaves the container, the time and the notice count as they were.
    calculator->installCurrencyRates({});
    EXPECT_EQ(delegate->contextUpdates.load(), 2);
    EXPECT_TRUE(global(rateKeys::currencyRates).isEqual(container));
    EXPECT_TRUE(global(rateKeys::currencyRatesUpdateTime).isEqual(time));
}

TEST_F(CurrencyUnitsTest, ALineThatConvertedIsCalculatedAgainWithNewRates)
{
    calculator->installCurrencyRates(rates({{"EUR", "0.8"}}));
    ContextPtr first;
    EXPECT_EQ(results(*calculator, QStringLiteral("20 USD in EUR\n2 + 2"), &first),
              (QStringList{"€16", "4"}));
    // A line that converted currencies depends on the rates update time, so a later installation
    // can mark that run as out of date.
    ASSERT_TRUE(first->dependencies().contains(rateKeys::currencyRatesUpdateTime));
    {
        std::lock_guard lock(calculator->engineLock());
        EXPECT_FALSE(calculator->context().hasUpdatesFor(first->dependencies()));
    }

    calculator->installCurrencyRates(rates({{"EUR", "0.9"}}));
    {
        // What the application asks when the engine reports the change.
        std::lock_guard lock(calculator->engineLock());
        // After the new rates, the earlier run's dependencies report an update. The run is
        // recalculated: 20 × 0.9 = 18, while "2 + 2" is still 4.
        EXPECT_TRUE(calculator->context().hasUpdatesFor(first->dependencies()));
    }
    // The same calculator, its per-line cache on: the new rate, not the cached line.
    EXPECT_EQ(results(*calculator, QStringLiteral("20 USD in EUR\n2 + 2")), (QStringList{"€18", "4"}));
}

TEST_F(CurrencyUnitsTest, RatesContainersAreEqualByValue)
{
    const IsEquatable a = CurrencyRatesContainer::make(rates({{"EUR", "0.8"}, {"JPY", "150"}}));
    // Order and trailing zeros do not matter. A different count of codes, a different rate, a
    // different code, or a value that is not a container all make the comparison unequal.
    EXPECT_TRUE(a.isEqual(CurrencyRatesContainer::make(rates({{"JPY", "150.0"}, {"EUR", "0.80"}}))));
    EXPECT_FALSE(a.isEqual(CurrencyRatesContainer::make(rates({{"EUR", "0.8"}}))));
    EXPECT_FALSE(a.isEqual(CurrencyRatesContainer::make(rates({{"EUR", "0.8"}, {"JPY", "151"}}))));
    EXPECT_FALSE(a.isEqual(CurrencyRatesContainer::make(rates({{"EUR", "0.8"}, {"CHF", "150"}}))));
    EXPECT_FALSE(a.isEqual(IsEquatable(dec("0.8"))));
    EXPECT_TRUE(CurrencyRatesContainer::make({}).isEqual(CurrencyRatesContainer::make({})));
}

TEST_F(CurrencyUnitsTest, ARetiredCalculatorTakesNoMoreRates)
{
    // After stop(), neither feed is installed and the delegate is never told.
    calculator->stop();
    calculator->installCurrencyRates(rates({{"EUR", "0.8"}}));
    calculator->installCryptoRates(rates({{"ADA", "4"}}));
    EXPECT_TRUE(global(rateKeys::currencyRates).isNone());
    EXPECT_EQ(delegate->contextUpdates.load(), 0);
    EXPECT_EQ(delegate->updates.load(), 0);
}

// Crypto-currencies

TEST_F(CurrencyUnitsTest, TheFirstCryptoInstallationMakesUnitsAndAsksForAFullRecalculation)
{
    // Before, "ADA" is an unknown word: ten of them are not taken as dollars.
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD")), QStringList{"-"});
    // BTC gets a currency rate first, so it can be checked later that the crypto feed does not
    // take BTC over.
    calculator->installCurrencyRates(rates({{"USD", "1"}, {"BTC", "0.00002"}}));
    const int contextUpdatesBefore = delegate->contextUpdates.load();

    // The first crypto feed that has rates creates units. It asks for a full recalculation
    // (updates) and sends no context notice.
    calculator->installCryptoRates(rates({{"BTC", "0.1"}, {"ETH", "0.0005"}, {"ADA", "4"}}));
    EXPECT_TRUE(calculator->cryptoInitialized());
    EXPECT_EQ(delegate->updates.load(), 1);
    EXPECT_EQ(delegate->contextUpdates.load(), contextUpdatesBefore);
    const IsEquatable container = global(rateKeys::cryptoRates);
    const IsEquatable time = global(rateKeys::cryptoRatesUpdateTime);
    EXPECT_TRUE(container.objectAs<CurrencyRatesContainer>());
    EXPECT_TRUE(time.doubleValue());

    // One new unit, named and shown by its code alone.
    EXPECT_EQ(unitNamed(QStringLiteral("ADA")), QStringLiteral("ADA"));
    // Crypto units are named only by their code as written, so "ada" does not name ADA.
    EXPECT_EQ(unitNamed(QStringLiteral("ada")), std::nullopt);
    EXPECT_EQ(calculator->unitManager().format(QStringLiteral("ADA")), QStringLiteral("ADA"));
    EXPECT_EQ(calculator->unitConverter().baseUnitId(QStringLiteral("ADA")), QStringLiteral("USD"));

    // The line calculated before the unit existed is not served from the cache.
    ContextPtr run;
    // 10 / 4 = 2.50 through the crypto rate. BTC uses the currency feed's rate, 1 / 0.00002 =
    // 50,000, not its crypto rate of 0.1, which would give 10.
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD\n1 BTC in USD"), &run),
              (QStringList{"$2.50", "$50,000"}));
    EXPECT_TRUE(run->dependencies().contains(rateKeys::cryptoRatesUpdateTime));
    // BTC stays the currency, with the currency feed's rate.
    EXPECT_TRUE(run->dependencies().contains(rateKeys::currencyRatesUpdateTime));
}

TEST_F(CurrencyUnitsTest, LaterCryptoInstallationsReportTheChangeAndMakeUnitsForNewCodes)
{
    calculator->installCryptoRates(rates({{"ADA", "4"}}));
    ContextPtr first;
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD"), &first), QStringList{"$2.50"});

    // A later feed that only changes the rate of an existing unit sends a context notice, not a
    // full recalculation; 10 / 5 = 2.
    calculator->installCryptoRates(rates({{"ADA", "5"}}));
    EXPECT_EQ(delegate->updates.load(), 1);
    EXPECT_EQ(delegate->contextUpdates.load(), 1);
    {
        std::lock_guard lock(calculator->engineLock());
        EXPECT_TRUE(calculator->context().hasUpdatesFor(first->dependencies()));
    }
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD")), QStringList{"$2"});

    // A code new in a later feed becomes a unit, and lines read before it existed are all read
    // again: a whole recalculation, not a context notice.
    EXPECT_EQ(results(*calculator, QStringLiteral("10 DOT in USD")), QStringList{"-"});
    // DOT is new in this feed, so a second full recalculation is asked for and the context notice
    // count stays at 1: 10 / 0.05 = 200.
    calculator->installCryptoRates(rates({{"ADA", "5"}, {"DOT", "0.05"}}));
    EXPECT_EQ(delegate->updates.load(), 2);
    EXPECT_EQ(delegate->contextUpdates.load(), 1);
    EXPECT_EQ(unitNamed(QStringLiteral("DOT")), QStringLiteral("DOT"));
    EXPECT_EQ(results(*calculator, QStringLiteral("10 DOT in USD")), QStringList{"$200"});

    // A code missing from a later feed keeps its unit and its rate.
    calculator->installCryptoRates(rates({{"DOT", "0.1"}}));
    // This feed names only DOT: ADA keeps its rate of 5 (10 / 5 = 2), and DOT's new rate gives 10
    // / 0.1 = 100.
    EXPECT_EQ(delegate->contextUpdates.load(), 2);
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD\n10 DOT in USD")),
              (QStringList{"$2", "$100"}));
}

TEST_F(CurrencyUnitsTest, AnEmptyCryptoFeedChangesNothing)
{
    // An empty feed does not count as the first installation: no units, no container and no
    // notice.
    calculator->installCryptoRates({});
    EXPECT_FALSE(calculator->cryptoInitialized());
    EXPECT_EQ(delegate->updates.load(), 0);
    EXPECT_TRUE(global(rateKeys::cryptoRates).isNone());
    // The first feed with rates is the first installation.
    calculator->installCryptoRates(rates({{"ADA", "4"}}));
    EXPECT_TRUE(calculator->cryptoInitialized());
    EXPECT_EQ(delegate->updates.load(), 1);
    EXPECT_EQ(unitNamed(QStringLiteral("ADA")), QStringLiteral("ADA"));
    EXPECT_EQ(results(*calculator, QStringLiteral("10 ADA in USD")), QStringList{"$2.50"});
}

TEST_F(CurrencyUnitsTest, CryptoCodesNeverTakeOverWhatNamesAnotherUnit)
{
    // "KG" would shadow the kilogram as typed, "m" is the metre's identifier, " " cannot be typed.
    calculator->installCryptoRates(rates({{"KG", "1"}, {"m", "2"}, {" ", "3"}, {"ADA", "4"}}));
    EXPECT_EQ(unitNamed(QStringLiteral("ADA")), QStringLiteral("ADA"));
    EXPECT_NE(unitNamed(QStringLiteral("KG")), QStringLiteral("KG"));
    EXPECT_EQ(calculator->unitConverter().baseUnitId(QStringLiteral("m")), QStringLiteral("m"));
    EXPECT_EQ(results(*calculator, QStringLiteral("2 km in m")), QStringList{"2,000 m"});
}
