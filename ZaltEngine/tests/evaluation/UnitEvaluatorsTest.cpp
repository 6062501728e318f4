// Numbers joined with the units beside them: element by element, and whole lines.
#include "Evaluation/UnitEvaluators.h"

#include "Calculator/Calculator.h"
#include "Core/Localizer.h"
#include "Reading/Refusal.h"
#include "Units/Unit.h"
#include "Units/UnitConverter.h"
#include "Units/ValueConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>

#include "../matching/ElementBuilders.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

QString show(const Value &value)
{
    if (value.isEmpty())
        return QStringLiteral("empty");
    if (const std::optional<QStringView> reason = refusalReason(value))
        return QStringLiteral("refused: ") + reason->toString();
    const Decimal *d = value.decimal();
    // Conversions from a base unit multiply by a rounded-up inverse, which leaves a last-digit
    // excess (5 feet in inches is 60.000...01): 30 digits after the point are exact enough here.
    QString text = d ? decimals::round(*d, 30).toString() : QStringLiteral("-");
    if (const QString *unit = value.unit())
        text += QLatin1Char(' ') + *unit;
    return text;
}

// Each element as "value|text", for a whole list.
QStringList shown(const ElementList &elements)
{
    QStringList out;
    for (const Element &element : elements)
        out << show(element.value()) + QLatin1Char('|') + element.attributedText().compoundString();
    return out;
}

class NoNesting final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override { return elements; }
};

// Gives a value without a number: a unit pair whose "+" has no result.
class NumberlessConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &, Context &) override
    {
        return Value::fromUnit(QStringLiteral("m"));
    }
};

Unit currency(const char *code, const char *ratio, QStringList phrases)
{
    return Unit(QString::fromLatin1(code), std::move(phrases),
                Decimal::fromString(QString::fromLatin1(ratio)), QStringLiteral("USD"),
                QStringLiteral("%@ ") + QString::fromLatin1(code), false, std::nullopt, std::nullopt, nullptr,
                nullptr);
}

class UnitEvaluators : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        s_calculator = std::make_shared<Calculator>();
        s_calculator->initialize();
        // Two currencies of our own: the real ones arrive with their rates later.
        s_calculator->addUnit(currency("USD", "1", {QStringLiteral("usd"), QStringLiteral("$")}), true);
        s_calculator->addUnit(currency("EUR", "1.25", {QStringLiteral("eur")}), true);
        s_calculator->unitConverter().add(std::make_shared<NumberlessConverter>(), QStringLiteral("zork"),
                                          QStringLiteral("m"));
    }
    static void TearDownTestSuite()
    {
        s_calculator->stop();
        s_calculator.reset();
    }

    static ElementList run(Evaluator &evaluator, const ElementList &elements)
    {
        Context context;
        NoNesting nesting;
        const std::optional<ElementList> result = evaluator.evaluate(elements, context, nesting);
        EXPECT_TRUE(result.has_value()) << "these evaluators always return a list";
        return result.value_or(ElementList());
    }

    // A line's value and text through the whole calculator.
    static QString line(const QString &text)
    {
        std::lock_guard lock(s_calculator->engineLock());
        const auto result = s_calculator->calculate(text, std::make_shared<Context>());
        return show(result.lines.at(0).value);
    }

    static inline std::shared_ptr<Calculator> s_calculator;
};

} // namespace

TEST_F(UnitEvaluators, NumberTakesTheUnitBesideIt)
{
    DecimalUnitEvaluator evaluator(tableWords());
    struct Row {
        QList<Element> elements;
        QStringList expected;
    };
    const Row rows[] = {
        {{number(5), plain(" "), unitWord("kgram", "kg")}, {"5 kgram|5 kg"}},
        {{number(5), unitWord("kgram", "kg")}, {"5 kgram|5kg"}},
        {{number(5), plain("   "), unitWord("kgram", "kg")}, {"5 kgram|5   kg"}},
        // An unrecognised word between is absorbed into the element's text.
        {{number(5), plain(" apples "), unitWord("kgram", "kg")}, {"5 kgram|5 apples kg"}},
        // A unit before the number, once no unit follows it.
        {{unitWord("USD", "$"), plain(" "), number(5)}, {"5 USD|$ 5"}},
        // Units on both sides: the one after wins, the one before stays on its own.
        {{unitWord("kgram", "kg"), plain(" "), number(5), plain(" "), unitWord("m", "m")},
         {"- kgram|kg", "empty| ", "5 m|5 m"}},
        // A number that has a unit already takes no other.
        {{quantity(5, "m", "5 m"), plain(" "), unitWord("kgram", "kg")},
         {"5 m|5 m", "empty| ", "- kgram|kg"}},
        // Two numbers, two units.
        {{number(1), unitWord("m", "m"), plain(" "), number(2), unitWord("kgram", "kg")},
         {"1 m|1m", "empty| ", "2 kgram|2kg"}},
        // Nothing to join: an equal copy.
        {{number(5), plain(" "), symbol("+")}, {"5|5", "empty| ", "-|+"}},
    };
    for (const Row &row : rows) {
        const ElementList input = list(row.elements);
        SCOPED_TRACE(shown(input).join(QLatin1String(", ")).toStdString());
        EXPECT_EQ(shown(run(evaluator, input)), row.expected);
    }
    // The unit's value wins over the number's on a shared key.
    const Element hex(Value::fromInteger(16).with(IsEquatable(QStringLiteral("hex")), keys::nsystem),
                      AttributedText(QStringLiteral("0x10"), AttributedText::numberAttributeName));
    const Element decimalSystem(
        Value::fromUnit(QStringLiteral("m")).with(IsEquatable(QStringLiteral("dec")), keys::nsystem),
        AttributedText(QStringLiteral("m"), AttributedText::unitAttributeName));
    const ElementList joined = run(evaluator, list({hex, decimalSystem}));
    ASSERT_EQ(joined.count(), 1);
    EXPECT_EQ(*joined.at(0).value().string(keys::nsystem), QStringLiteral("dec"));
    // The typed pieces keep their types for colouring.
    EXPECT_EQ(
        pieces(run(evaluator, list({number(5), plain(" "), unitWord("kgram", "kg")})).at(0).attributedText()),
        (QStringList{"5|num", " |", "kg|unit"}));
}

TEST_F(UnitEvaluators, NumberBetweenTwoCurrencies)
{
    DecimalSurroundByCurrencyEvaluator evaluator(s_calculator->unitConverter());
    EXPECT_EQ(shown(run(evaluator, list({unitWord("USD", "USD"), plain(" "), number(5), plain(" "),
                                         unitWord("EUR", "EUR")}))),
              QStringList{"5 EUR|USD 5 EUR"});
    // A unit that is no currency on either side: left to the next evaluator.
    const ElementList mixed =
        list({unitWord("USD", "USD"), plain(" "), number(5), plain(" "), unitWord("kgram", "kg")});
    EXPECT_EQ(run(evaluator, mixed), mixed);
    const ElementList unknown =
        list({unitWord("zorkmid", "zm"), plain(" "), number(5), plain(" "), unitWord("EUR", "EUR")});
    EXPECT_EQ(run(evaluator, unknown), unknown);

    // Whole lines: the currency evaluator goes first, the unit evaluator takes the rest.
    EXPECT_EQ(line(QStringLiteral("USD 5 EUR")), QStringLiteral("5 EUR"));
    EXPECT_EQ(line(QStringLiteral("$ 5")), QStringLiteral("5 USD"));
    // The leading currency stays an element of its own, first in the line, so the line cannot
    // be read.
    EXPECT_EQ(line(QStringLiteral("USD 5 kg")), QStringLiteral("refused: a word apart from its number"));
    {
        Context context;
        const MutableElementList extracted = s_calculator->extract(QStringLiteral("USD 5 kg"), context);
        EXPECT_EQ(shown(s_calculator->evaluate(extracted, context, 0)),
                  (QStringList{"- USD|USD ", "5 kgram|5 kg"}));
    }
    EXPECT_EQ(line(QStringLiteral("5 eur in usd")), QStringLiteral("6.25 USD"));
}

TEST_F(UnitEvaluators, SequencesOfValuesWithUnitsAddUp)
{
    ConvertableValueSequenceEvaluator evaluator(s_calculator->operationCalculator(),
                                                s_calculator->unitConverter(), tableWords());
    // In the unit of the last value.
    EXPECT_EQ(shown(run(evaluator,
                        list({quantity(5, "foot", "5 feet"), plain(" "), quantity(3, "inch", "3 inches")}))),
              QStringList{"63 inch|5 feet 3 inches"});
    // A value alone stays as it is.
    const ElementList single = list({quantity(5, "foot", "5 feet")});
    EXPECT_EQ(run(evaluator, single), single);
    // Two runs apart: each summed on its own.
    EXPECT_EQ(shown(run(evaluator, list({quantity(1, "hour", "1 hour"), plain(" "),
                                         quantity(30, "minute", "30 minutes"), function("sqrt", "sqrt"),
                                         quantity(1, "m", "1 m"), quantity(50, "cm", "50 cm")}))),
              (QStringList{"90 minute|1 hour 30 minutes", "-|sqrt", "150 cm|1 m50 cm"}));
    // A pair without a sum leaves its run as it was; the other run is still summed.
    const ElementList stuck = list({quantity(5, "zork", "5 zork"), plain(" "), quantity(3, "m", "3 m"),
                                    symbol("+"), quantity(1, "m", "1 m"), quantity(1, "cm", "1 cm")});
    EXPECT_EQ(shown(run(evaluator, stuck)),
              (QStringList{"5 zork|5 zork", "empty| ", "3 m|3 m", "-|+", "101 cm|1 m1 cm"}));
    // Units of different kinds, or a percentage, make no one amount: the run stays as it was.
    EXPECT_EQ(shown(run(evaluator, list({quantity(5, "kgram", "5 kg"), quantity(3, "m", "3 m"),
                                         quantity(1, "m", "1 m")}))),
              (QStringList{"5 kgram|5 kg", "3 m|3 m", "1 m|1 m"}));
    EXPECT_EQ(shown(run(evaluator,
                        list({quantity(30, "year", "30 years"), plain(" "), quantity(4, "percent", "4%")}))),
              (QStringList{"30 year|30 years", "empty| ", "4 percent|4%"}));
}

TEST_F(UnitEvaluators, WholeLines)
{
    struct Row {
        const char *line;
        const char *value;
    };
    const Row rows[] = {
        {"5 kg", "5 kgram"},
        {"5kg", "5 kgram"},
        {"5 apples kg", "5 kgram"},
        {"5 feet 3 inches", "63 inch"},
        {"1 hour 30 minutes", "90 minute"},
        {"5 kg + 300 g", "5300 gram"},
        {"20%", "20 percent"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(line(QString::fromUtf8(row.line)), QString::fromUtf8(row.value));
    }
}
