// Reading the two feeds' files: what is installed, what is skipped, and what installs nothing.
#include "RatesTestSupport.h"

#include "Currency/CryptoRatesLoader.h"
#include "Currency/CurrencyRatesLoader.h"
#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;
using namespace ratestest;

namespace {

// The rates as "CODE=decimal" lines in code order; "nothing" when no rates are installed.
QString shown(const std::optional<CurrencyRates> &rates)
{
    if (!rates)
        return QStringLiteral("nothing");
    QStringList entries;
    for (auto it = rates->cbegin(); it != rates->cend(); ++it)
        entries.append(it.key() + u'=' + it.value().toString());
    return entries.join(u' ');
}

// Gives the text the currency loader is expected to produce for a written rate: the double is
// rounded to the nearest float and widened back before it becomes a Decimal, so 0.9 turns into
// "0.8999999761581421" while 150 stays "150".
QString asFloat(double rate)
{
    return Decimal::fromDouble(static_cast<double>(static_cast<float>(rate))).toString();
}

} // namespace

// Any text that parses as JSON yields a set, even when the rates member is missing, is no object
// or is empty, and even for a top-level array (expected empty string); only text that is not JSON,
// is cut short or is empty yields nothing.
TEST(CurrencyFeedParsing, ReadsTheNumericRatesOfTheRatesObject)
{
    const struct {
        const char *name;
        QByteArray file;
        QString expected;
    } rows[] = {
        {"rates as 32-bit floats", R"({"base": "USD", "rates": {"EUR": 0.9, "JPY": 150, "GBP": 0.79}})",
         QStringLiteral("EUR=%1 GBP=%2 JPY=150").arg(asFloat(0.9), asFloat(0.79))},
        {"codes kept as written", R"({"rates": {"eur": 2, "NEW": 4}})", QStringLiteral("NEW=4 eur=2")},
        {"non-numeric rates skipped",
         R"({"rates": {"EUR": "0.9", "GBP": null, "CHF": true, "CAD": {"x": 1}, "AUD": [1], "JPY": 2}})",
         QStringLiteral("JPY=2")},
        {"no rates member", R"({"base": "USD"})", QString()},
        {"rates not an object", R"({"rates": [["EUR", 0.9]]})", QString()},
        {"not an object at all", R"([1, 2, 3])", QString()},
        {"empty rates", R"({"rates": {}})", QString()},
        {"not JSON", "<html>Service Unavailable</html>", QStringLiteral("nothing")},
        {"truncated JSON", R"({"rates": {"EUR": 0.9)", QStringLiteral("nothing")},
        {"empty file", "", QStringLiteral("nothing")},
    };
    // SCOPED_TRACE puts the row's name on each failure, since all rows share one EXPECT_EQ.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(CurrencyRatesLoader::parse(row.file)), row.expected);
    }
}

TEST(CurrencyFeedParsing, ARateIsTheFloatNearestToTheWrittenNumber)
{
    const std::optional<CurrencyRates> rates = CurrencyRatesLoader::parse(R"({"rates": {"EUR": 0.9}})");
    ASSERT_TRUE(rates);
    // 0.9 as a float is 0.89999997615814208984375: results carry that error in their last digits.
    EXPECT_EQ(rates->value(QStringLiteral("EUR")).toString(), QStringLiteral("0.8999999761581421"));
    // Beyond the float range a rate is no number.
    const std::optional<CurrencyRates> huge = CurrencyRatesLoader::parse(R"({"rates": {"XXX": 1e39}})");
    // A rate out of the float range is kept, not skipped: parse still returns the set, and XXX
    // holds NaN.
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->value(QStringLiteral("XXX")).isNaN());
}

// Unlike the currency feed, a rates member that is missing or is no array makes the whole file
// yield nothing, while an empty array yields an empty set; an element needs a string
// asset_id_quote and a numeric rate, and a code that repeats keeps its last value.
TEST(CryptoFeedParsing, ReadsEveryElementWithACodeAndANumericRate)
{
    const struct {
        const char *name;
        QByteArray file;
        QString expected;
    } rows[] = {
        {"rates as doubles", cryptoFeed({{"ADA", "2.5"}, {"ETH", "0.0003"}, {"XYZ", "0.9"}}),
         QStringLiteral("ADA=2.5 ETH=0.0003 XYZ=0.9")},
        {"a later element replaces an earlier one", cryptoFeed({{"ADA", "2"}, {"ADA", "3"}}),
         QStringLiteral("ADA=3")},
        {"elements without both members skipped",
         R"({"rates": [{"asset_id_quote": "ADA"}, {"rate": 2}, {"asset_id_quote": "SOL", "rate": "40"},
                       {"asset_id_quote": 7, "rate": 1}, "ADA", {"asset_id_quote": "DOT", "rate": 0.2}]})",
         QStringLiteral("DOT=0.2")},
        {"empty array", R"({"rates": []})", QString()},
        {"rates an object", R"({"rates": {"ADA": 2}})", QStringLiteral("nothing")},
        {"no rates member", R"({"data": []})", QStringLiteral("nothing")},
        {"not JSON", "{\"rates\": [", QStringLiteral("nothing")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(CryptoRatesLoader::parse(row.file)), row.expected);
    }
}

TEST(CryptoFeedParsing, LogsOnlyTheFirstThreeRatesOfAFile)
{
    // Each rate is logged with six decimals, so 0.025 shows as "0.025000".
    LogCapture log("zalt.engine");
    CryptoRatesLoader::parse(cryptoFeed({{"ADA", "2"}, {"SOL", "0.025"}, {"DOT", "0.2"}, {"XLM", "8"}}));
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("Rates for")),
        (QStringList{"Rates for ADA = 2.000000", "Rates for SOL = 0.025000", "Rates for DOT = 0.200000"}));
    // Skipped elements are not counted.
    CryptoRatesLoader::parse(R"({"rates": [{"asset_id_quote": "A"}, {"asset_id_quote": "B", "rate": 1}]})");
    // The limit holds per file: the second parse logs B as its first rate, giving 3 + 1 = 4 lines,
    // and element A, which has no rate, uses up no place.
    EXPECT_EQ(log.count(QStringLiteral("Rates for")), 4);
}

TEST(CallLimiter, RunsTheActionAtMostMaxTimes)
{
    CallLimiter limiter(2);
    int runs = 0;
    for (int i = 0; i < 5; ++i)
        limiter.call([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // called() counts only the runs, 2, and not the five attempts.
    EXPECT_EQ(limiter.called(), 2);
}
