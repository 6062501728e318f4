#include "Calculator/Calculator.h"
#include "Operations/ArithmeticOperations.h"
#include "Operations/BitwiseOperations.h"
#include "Operations/ConversionOperation.h"
#include "Operations/OperationCalculator.h"
#include "Operations/OperationCollection.h"
#include "Reading/Refusal.h"

#include <gtest/gtest.h>

using namespace zalt;

namespace {

Value number(const char *text, const char *unit = nullptr)
{
    Value value = Value::fromDecimal(Decimal::fromString(QString::fromLatin1(text)));
    return unit ? value.with(IsEquatable(QString::fromLatin1(unit)), keys::unit) : value;
}

Value percent(const char *text)
{
    return number(text, "percent");
}

Value op(const char *id)
{
    return Value().with(IsEquatable(QString::fromLatin1(id)), keys::operation);
}

QString show(const std::optional<Value> &value)
{
    if (!value)
        return QStringLiteral("none");
    if (value->isEmpty())
        return QStringLiteral("empty");
    if (const std::optional<QStringView> reason = refusalReason(*value))
        return QStringLiteral("refused: ") + reason->toString();
    const Decimal *d = value->decimal();
    QString text = d ? d->toString() : QStringLiteral("?");
    if (const QString *unit = value->unit())
        text += QLatin1Char(' ') + *unit;
    if (const QString *system = value->string(keys::nsystem))
        text += QStringLiteral(" [") + *system + QLatin1Char(']');
    return text;
}

class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calculator = std::make_shared<Calculator>();
        calculator->initialize();
    }
    std::optional<Value> reduce(QList<Value> values, QList<Value> operators)
    {
        return calculator->operationCalculator().calculate(std::move(values), std::move(operators), context);
    }

    std::shared_ptr<Calculator> calculator;
    Context context;
};

} // namespace

TEST_F(OperationsTest, ArithmeticWithUnits)
{
    struct Row {
        Value lhs;
        const char *op;
        Value rhs;
        const char *expected;
    };
    const Value hex16 = number("16").with(IsEquatable(QStringLiteral("hex")), keys::nsystem);
    const Row rows[] = {
        {number("5", "m"), "+", number("20", "cm"), "520 cm"},
        {number("20", "cm"), "+", number("5", "m"), "5.2 m"},
        {number("5"), "+", number("20", "cm"), "25 cm"},
        {number("5", "m"), "+", number("3"), "8 m"},
        {number("5", "m"), "+", number("3", "kg"), "NaN kg"},
        // Two units without a conversion path (a currency before rates arrive) add up to NaN,
        // never to the sum of their numbers relabelled.
        {number("5", "EUR"), "+", number("3", "GBP"), "NaN GBP"},
        {number("5", "EUR"), "-", number("3", "GBP"), "NaN GBP"},
        {number("3", "zorkmid"), "+", number("2", "m"), "NaN m"},
        {Value(), "-", number("5", "cm"), "-5 cm"},
        {number("1"), "+", hex16, "17 [hex]"},
        {hex16, "+", number("1"), "17 [hex]"},
        {number("10"), "/", number("4"), "2.5"},
        {number("10"), "/", number("0"), "NaN"},
        {number("10", "m"), "/", number("2", "m"), "5"},
        {number("10"), "/", number("2", "m"), "5"},
        {number("10", "m"), "/", number("2"), "5 m"},
        {number("1", "m"), "/", number("25", "cm"), "4"},
        // Two kinds whose quotient no unit measures give nothing, never the bare ratio.
        {number("1", "m"), "/", number("2", "kgram"),
         "refused: a length per weight is no unit the engine has"},
        {number("2", "m"), "*", number("3", "m"), "6 m2"},
        {number("2", "m2"), "*", number("50", "cm"), "1 m3"},
        {number("2", "m"), "*", number("3", "kg"), "none"},
        {number("1"), "/", number("3"), "0.33333333333333333333333333333333333333"},
        {number("0.1"), "+", number("0.2"), "0.3"},
        {number("7"), "mod", number("3"), "1"},
        {number("-7"), "mod", number("3"), "2"},
        {number("7"), "mod", number("-3"), "-2"},
        {number("7"), "mod", number("0"), "NaN"},
        {number("2"), "^", number("10"), "1024"},
        {number("0"), "^", number("0"), "1"},
        {number("2"), "^", number("-1"), "0.5"},
        {number("6"), "and", number("3"), "2"},
        {number("6"), "or", number("3"), "7"},
        {number("6"), "xor", number("3"), "5"},
        {number("1"), "left_shift", number("3"), "8"},
        {number("1"), "left_shift", number("-1"), "none"},
        // A shift whose result leaves 64 bits gives no result, not a wrapped number.
        {number("1"), "left_shift", number("100"), "none"},
        {number("1"), "left_shift", number("63"), "none"},
        {number("0"), "left_shift", number("100"), "0"},
        {number("-8"), "right_shift", number("1"), "-4"},
        {number("5"), "right_shift", number("100"), "0"},
        {number("-5"), "right_shift", number("100"), "-1"},
        {number("100000000000000000000"), "and", number("1"), "none"},
        {number("5", "m"), "in", Value::fromUnit(QStringLiteral("cm")), "500 cm"},
        {number("5"), "in", Value::fromUnit(QStringLiteral("cm")), "5 cm"},
        {number("5", "m"), "in", Value::fromUnit(QStringLiteral("kg")), "NaN"},
        // A number after "in" makes a range or a ratio, no conversion.
        {number("5", "m"), "in", number("3"), "refused: no unit to convert to"},
        {number("255"), "in", Value().with(IsEquatable(QStringLiteral("hex")), keys::nsystem), "255 [hex]"},
        // A value with a unit that cannot be converted is no result, never the number relabelled:
        // a currency without rates, a unit the converter cannot place, a target without a base.
        {number("10", "EUR"), "in", Value::fromUnit(QStringLiteral("GBP")), "none"},
        {number("3", "zorkmid"), "in", Value::fromUnit(QStringLiteral("m")), "none"},
        {number("5", "m"), "in", Value::fromUnit(QStringLiteral("zorkmid")), "NaN"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((show(row.lhs) + QLatin1Char(' ') + QString::fromLatin1(row.op) + QLatin1Char(' ') +
                      show(row.rhs))
                         .toStdString());
        // A single pair reduced through the operation table: the first candidate that applies.
        std::optional<Value> result;
        for (const auto &operation :
             calculator->operationCollection().operations(QString::fromLatin1(row.op))) {
            result = operation->calculate(row.lhs, row.rhs, context);
            if (result)
                break;
        }
        EXPECT_EQ(show(result), QString::fromLatin1(row.expected));
    }
}

TEST_F(OperationsTest, ReductionByPriority)
{
    struct Row {
        const char *name;
        QList<Value> values;
        QList<Value> operators;
        const char *expected;
    };
    const Row rows[] = {
        {"2 + 3 * 4", {number("2"), number("3"), number("4")}, {op("+"), op("*")}, "14"},
        {"2 ^ 3 ^ 2 associates to the left",
         {number("2"), number("3"), number("2")},
         {op("^"), op("^")},
         "64"},
        {"10 - 4 - 3", {number("10"), number("4"), number("3")}, {op("-"), op("-")}, "3"},
        {"a division by zero ends the sequence",
         {number("1"), number("0"), number("5")},
         {op("/"), op("+")},
         "refused: division by zero"},
        {"a NaN operand ends the sequence",
         {number("1"), Value::fromDecimal(Decimal::notANumber()), number("5")},
         {op("+"), op("+")},
         "refused: no number comes out"},
        {"a refused operand is the sequence's",
         {number("1"), refused(Refusal::SideBySide), refused(Refusal::QuotientOfKinds)},
         {op("+"), op("*")},
         "refused: values side by side"},
        {"a single value", {number("7")}, {}, "7"},
        {"too few operators", {number("1"), number("2")}, {}, "none"},
        {"no values", {}, {}, "none"},
        {"+5: the addition declines and the right operand stays", {Value(), number("5")}, {op("+")}, "5"},
        {"5 + (space): the left operand stays", {number("5"), Value()}, {op("+")}, "5"},
        {"an unknown operator passes over",
         {number("2"), number("3")},
         {op("nonsense")},
         "refused: operands that do not combine"},
        {"a conversion takes everything on its left",
         {number("2", "m"), number("3"), Value::fromUnit(QStringLiteral("cm"))},
         {op("*"), op("in")},
         "600 cm"},
        {"what follows a conversion goes on with its result",
         {number("1", "mile"), Value::fromUnit(QStringLiteral("km")), number("2")},
         {op("in"), op("*")},
         "3.218688 km"},
        {"\"in\" before a plain number binds tightly, and converts nothing",
         {number("2"), number("5", "m"), number("3")},
         {op("+"), op("in")},
         "refused: no unit to convert to"},
        // A percentage of an amount is one quantity, taken before the arithmetic around it.
        {"10 + 20% of 50", {number("10"), percent("20"), number("50")}, {op("+"), op("percent_of")}, "20"},
        {"2 * 20% of 50", {number("2"), percent("20"), number("50")}, {op("*"), op("percent_of")}, "20"},
        {"12% on 100 - 2", {percent("12"), number("100"), number("2")}, {op("percent_on"), op("-")}, "110"},
        {"100 / 20% off 50",
         {number("100"), percent("20"), number("50")},
         {op("/"), op("percent_off")},
         "2.5"},
        {"100 - 10% keeps its reading", {number("100"), percent("10")}, {op("-")}, "90"},
        // "^" still binds tighter: 20% of (2 ^ 3).
        {"20% of 2 ^ 3", {percent("20"), number("2"), number("3")}, {op("percent_of"), op("^")}, "1.6"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(show(reduce(row.values, row.operators)), QString::fromLatin1(row.expected));
    }
    // Two dates (values with attributes but no decimal) cannot be multiplied.
    const Value date = Value::fromDate(Date::fromUnixTime(0));
    EXPECT_EQ(reduce({date, date}, {op("*")}), refused(Refusal::OperandsDoNotCombine));
    // A minus made unary binds before everything else.
    const Value unaryMinus = op("-").with(IsEquatable(Decimal(qint64{1000})), keys::opPriority);
    EXPECT_EQ(show(reduce({number("2"), Value(), number("3")}, {op("*"), unaryMinus})), "-6");
}

// However long the sequence, products go first and then sums and differences from the left:
// the same order whether the operators are compared directly or ranked by priority.
TEST_F(OperationsTest, LongSequencesKeepTheOrderOfShortOnes)
{
    const platform::RoundingBehavior engine = platform::RoundingBehavior::engine();
    quint32 seed = 7;
    const auto draw = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % bound);
    };
    const char *const symbols[] = {"+", "-", "*"};
    for (const int operators : {1, 7, 31, 32, 33, 40, 500}) {
        SCOPED_TRACE(operators);
        QList<Value> values{number("5")};
        QList<Value> ops;
        // The expected value, products first: total so far, the sign and the product being built.
        Decimal total;
        bool subtract = false;
        Decimal term(qint64{5});
        for (int i = 0; i < operators; ++i) {
            const char *symbol = symbols[draw(3)];
            const qint64 digit = 1 + draw(9);
            values.append(number(QByteArray::number(digit).constData()));
            ops.append(op(symbol));
            if (*symbol == '*') {
                term = Decimal::multiply(term, Decimal(digit), engine);
                continue;
            }
            total = subtract ? Decimal::subtract(total, term, engine) : Decimal::add(total, term, engine);
            subtract = *symbol == '-';
            term = Decimal(digit);
        }
        total = subtract ? Decimal::subtract(total, term, engine) : Decimal::add(total, term, engine);
        EXPECT_EQ(show(reduce(values, ops)), total.toString());
    }
}

// Operators of several priorities, signs that bind before everything else and powers: however
// long the sequence, the result is the one of combining, step by step, the leftmost operator of
// the highest priority (the first operator always competes, a sign with its own priority).
TEST_F(OperationsTest, LongSequencesCombineTheLeftmostOfTheHighestPriorityFirst)
{
    quint32 seed = 11;
    const auto draw = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % bound);
    };
    const Value sign = op("-").with(IsEquatable(Decimal(qint64{1000})), keys::opPriority);
    const char *const symbols[] = {"+", "-", "*", "/", "^", "sign"};
    const auto priority = [&](const Value &operation) -> qint64 {
        if (std::optional<qint64> own = operation.integer(keys::opPriority))
            return *own;
        const QString id = *operation.string(keys::operation);
        return id == QLatin1String("^")                               ? 300
               : id == QLatin1String("*") || id == QLatin1String("/") ? 200
                                                                      : 100;
    };
    for (const int operators : {5, 32, 33, 64, 400}) {
        SCOPED_TRACE(operators);
        QList<Value> values{number("3")};
        QList<Value> ops;
        for (int i = 0; i < operators; ++i) {
            const char *symbol = symbols[draw(6)];
            const bool isSign = *symbol == 's';
            // A sign has no left operand ("2 * -3"): the value before it is empty.
            if (isSign) {
                ops.append(op("*"));
                values.append(Value());
            }
            ops.append(isSign ? sign : op(symbol));
            // Small exponents keep powers of powers within the digits.
            values.append(number(QByteArray::number(*symbol == '^' ? 1 + draw(2) : 1 + draw(9)).constData()));
        }
        // Step by step: pair by pair through the calculator itself.
        QList<Value> left = values;
        QList<Value> pending = ops;
        std::optional<Value> expected;
        while (!pending.isEmpty()) {
            qsizetype best = 0;
            for (qsizetype i = 1; i < pending.size(); ++i) {
                if (priority(pending[i]) > priority(pending[best]))
                    best = i;
            }
            expected = reduce({left[best], left[best + 1]}, {pending[best]});
            if (!expected)
                break;
            left[best] = *expected;
            left.removeAt(best + 1);
            pending.removeAt(best);
        }
        EXPECT_EQ(show(reduce(values, ops)), show(expected));
    }
}
