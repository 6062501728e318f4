#include "Core/DecimalParser.h"

#include "support/TextPrinters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zalt;
using platform::Decimal;

namespace {
// Expected numbers as text; "NaN" for the not-a-number decimal.
void expectNumber(const Decimal &actual, const char *expected)
{
    if (QByteArray(expected) == "NaN") {
        EXPECT_TRUE(actual.isNaN()) << actual.toString().toStdString();
        return;
    }
    EXPECT_FALSE(actual.isNaN());
    EXPECT_EQ(actual, Decimal::fromString(QString::fromLatin1(expected))) << actual.toString().toStdString();
}
} // namespace

TEST(DecimalParser, ParsesInTheParsersLocale)
{
    const struct {
        const char *locale;
        QString text;
        const char *number;
    } rows[] = {
        {"en_US", "1e3", "1000"},
        {"en_US", "-2.5", "-2.5"},
        {"en_US", "1,000.5", "1000.5"},
        {"en_US", "US$ 12", "12"},
        {"en_US", "+ 3", "3"},
        {"en_US", ".5", "0.5"},
        {"en_US", "1.5E-3", "0.0015"},
        {"en_US", "", "NaN"},
        {"en_US", "abc", "NaN"},
        {"en_US", "1-2", "NaN"},
        {"en_US", "--5", "NaN"},
        {"en_US", "1e", "NaN"},
        {"en_US", "1.2.3", "NaN"},
        // A point groups digits in German.
        {"de_DE", "-2.500", "-2500"},
        {"de_DE", "1.000", "1000"},
        {"de_DE", "1,5", "1.5"},
        {"de_DE", "1.000,5", "1000.5"},
        {"de_DE", "1,5,3", "NaN"},
        // French groups with a space: a point is read as a decimal point.
        {"fr_FR", "1.5", "1.5"},
        {"fr_FR", "1,5", "1.5"},
        {"fr_FR", QStringLiteral("1\u202f000,5"), "1000.5"},
        {"fr_FR", "1 000,5", "1000.5"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.text.toStdString());
        const DecimalParser parser{QLocale(QString::fromLatin1(row.locale))};
        expectNumber(parser.decimalNumberFromString(row.text), row.number);
        expectNumber(parser.decimalNumberFromString(row.text), row.number); // from the cache
    }
}

// Most texts are read in place rather than through the filter and the cache: both ways must
// give the same number, in locales with every kind of decimal point and grouping.
TEST(DecimalParser, ReadingInPlaceAgreesWithTheFilter)
{
    const QStringList pieces = {"0",
                                "1",
                                "25",
                                "+",
                                "-",
                                ".",
                                ",",
                                "e",
                                "E",
                                " ",
                                "_",
                                "$",
                                "x",
                                QStringLiteral("\u00a0"),
                                QStringLiteral("\u202f"),
                                QStringLiteral("\u066b"),
                                QStringLiteral("\u2019"),
                                QStringLiteral("\u0663"),
                                QStringLiteral("\u0301"),
                                "'",
                                "\r\n"};
    quint32 seed = 2026;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    QStringList texts = {"1,000.5", "1.000,5", "-2.5", "1e3", "+ 3", ".5", "1-2"};
    for (int i = 0; i < 600; ++i) {
        QString text;
        for (quint32 n = 1 + next() % 8; n > 0; --n)
            text += pieces.at(next() % pieces.size());
        texts << text;
    }
    for (const char *name : {"en_US", "de_DE", "fr_FR", "de_CH", "ar_EG", "hi_IN"}) {
        const QLocale locale{QString::fromLatin1(name)};
        const bool pointIsDecimal = locale.groupSeparator() != u".";
        for (const QString &text : std::as_const(texts)) {
            SCOPED_TRACE(std::string(name) + " \"" + text.toStdString() + "\"");
            const DecimalParser inPlace{locale};
            const DecimalParser filtering{locale};
            const QLocale &used =
                pointIsDecimal && text.contains(u'.') ? DecimalParser::enUSLocale() : locale;
            const bool groups = DecimalParser::marksGroupDigits(
                text, used == locale ? locale.decimalPoint() : QStringLiteral("."), inPlace.secondaryGroup());
            const Decimal expected = groups ? filtering.parse(text, used) : Decimal::notANumber();
            const Decimal actual = inPlace.decimalNumberFromString(text);
            EXPECT_EQ(actual.isNaN(), expected.isNaN());
            if (!expected.isNaN()) {
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

TEST(DecimalParser, EnUSParserHasItsOwnCache)
{
    const auto first = DecimalParser::enUSParser();
    const auto second = DecimalParser::enUSParser();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->locale(), QLocale(QStringLiteral("en_US")));
    expectNumber(first->decimalNumberFromString(QStringLiteral("1,500")), "1500");
}

// A grouping mark (what the reading drops between digits) stands only before exactly three
// digits, after a first group of one to three, and never after the decimal separator: anything
// else is no number, rather than the digits run together.
TEST(DecimalParser, GroupingMarksGroupThreeDigits)
{
    const struct {
        const char *locale;
        const char *text;
        const char *number;
    } rows[] = {
        {"en_US", "1,000", "1000"},
        {"en_US", "-12,345,678.25", "-12345678.25"},
        {"en_US", "999,999", "999999"},
        {"en_US", "1_000_000", "1000000"},
        {"en_US", "0,001", "NaN"}, // a grouped number has no leading zero: read as 0.001 elsewhere
        {"en_US", "0,500", "NaN"},
        {"en_US", "0.5", "0.5"},
        {"en_US", "1,500e3", "1500000"},
        {"en_US", "5,50", "NaN"},
        {"en_US", "1,5", "NaN"},
        {"en_US", "-1,5", "NaN"},
        {"en_US", "12,34", "NaN"},
        {"en_US", "1,0000", "NaN"},
        {"en_US", "1234,567", "NaN"},
        {"en_US", "1,000,00", "NaN"},
        {"en_US", "1,,000", "NaN"},
        {"en_US", "3,7", "NaN"},
        {"en_US", "1.000,5", "NaN"}, // a mark after the decimal point
        {"en_US", "1,000.000,5", "NaN"},
        {"en_US", "1_0", "NaN"},
        {"en_US", "1,5e3", "NaN"},
        {"en_US", "1,00,000", "NaN"},
        {"de_DE", "1.000.000", "1000000"},
        {"de_DE", "1.000,5", "1000.5"},
        {"de_DE", "5,50", "5.5"},
        {"de_DE", "1.5", "NaN"},
        {"de_DE", "-2.5", "NaN"},
        {"de_DE", "12.34", "NaN"},
        {"de_DE", "1,000.5", "NaN"},
        {"fr_FR", "1,000.5", "1000.5"}, // with a point, read as en_US
        {"fr_FR", "1.000,5", "NaN"},
        {"fr_FR", "1,5", "1.5"},
        // Grouped in twos above the thousands where the locale groups so; the usual threes too.
        {"en_IN", "1,00,000", "100000"},
        {"en_IN", "12,34,567.5", "1234567.5"},
        {"en_IN", "100,000", "100000"},
        {"en_IN", "10,000", "10000"},
        {"en_IN", "5,50", "NaN"},
        {"en_IN", "1,00", "NaN"},
        {"en_IN", "123,45,678", "NaN"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.text);
        const DecimalParser parser{QLocale(QString::fromLatin1(row.locale))};
        expectNumber(parser.decimalNumberFromString(QString::fromUtf8(row.text)), row.number);
    }
}

// The cache is keyed by the text alone: a parser gives one text one answer.
TEST(DecimalParser, CachesPerText)
{
    const DecimalParser parser{QLocale(QStringLiteral("de_DE"))};
    expectNumber(parser.parse(QStringLiteral("1,5"), parser.locale()), "1.5");
    expectNumber(parser.parse(QStringLiteral("1,5"), DecimalParser::enUSLocale()), "1.5");
}

TEST(DecimalParser, ConcurrentUse)
{
    const DecimalParser parser{QLocale(QStringLiteral("de_DE"))};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&parser] {
            for (int i = 0; i < 2000; ++i) {
                const Decimal number =
                    parser.decimalNumberFromString(QString::number(i % 50) + QStringLiteral(",5"));
                ASSERT_EQ(number, Decimal::fromString(QString::number(i % 50) + QStringLiteral(".5")));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}
