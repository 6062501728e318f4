// The percentage operations through the operation table, as the operation calculator asks them.
#include "Operations/PercentageOperations.h"

#include "Calculator/Calculator.h"
#include "Operations/OperationCalculator.h"
#include "Operations/OperationCollection.h"
#include "Reading/Refusal.h"
#include "ZaltEngine/IsEquatable.h"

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

// "none", "empty", "refused: " and the reason, or the decimal with its unit and any other
// attribute but "decimal" and "unit".
std::string show(const std::optional<Value> &value)
{
    if (!value)
        return "none";
    if (value->isEmpty())
        return "empty";
    if (const std::optional<QStringView> reason = refusalReason(*value))
        return "refused: " + reason->toString().toStdString();
    const Decimal *d = value->decimal();
    QString text = d ? d->toString() : QStringLiteral("?");
    if (const QString *unit = value->unit())
        text += QLatin1Char(' ') + *unit;
    for (const auto &[key, attribute] : value->attributes()) {
        if (key != keys::decimal && key != keys::unit)
            text += QStringLiteral(" [%1]").arg(key);
    }
    return text.toStdString();
}

class PercentageOperations : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_calculator = std::make_shared<Calculator>();
        s_calculator->initialize();
    }
    static void TearDownTestSuite() { s_calculator.reset(); }

    static std::optional<Value> reduce(const Value &lhs, const char *op, const Value &rhs)
    {
        Context context;
        const Value operation = Value().with(IsEquatable(QString::fromLatin1(op)), keys::operation);
        return s_calculator->operationCalculator().calculate({lhs, rhs}, {operation}, context);
    }

    static inline std::shared_ptr<Calculator> s_calculator;
};

struct Row {
    Value lhs;
    const char *op;
    Value rhs;
    const char *expected;
};

void expectRows(const std::vector<Row> &rows,
                const std::function<std::optional<Value>(const Value &, const char *, const Value &)> &reduce)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(show(row.lhs) + " " + row.op + " " + show(row.rhs));
        EXPECT_EQ(show(reduce(row.lhs, row.op, row.rhs)), row.expected);
    }
}

} // namespace

TEST_F(PercentageOperations, PercentageOnTheLeft)
{
    const Value nsystem = number("50").with(IsEquatable(QStringLiteral("hex")), keys::nsystem);
    expectRows(
        {
            {percent("20"), "percent_of", number("50"), "10"},
            {percent("20"), "percent_on", number("50"), "60"},
            {percent("20"), "percent_off", number("50"), "40"},
            {percent("20"), "percent_of_what_is", number("10"), "50"},
            {percent("20"), "percent_on_what_is", number("60"), "50"},
            {percent("20"), "percent_off_what_is", number("40"), "50"},
            // The amount keeps its unit and attributes; the percentage's are dropped.
            {percent("20"), "percent_of", number("50", "m"), "10 m"},
            {percent("20"), "percent_on", nsystem, "60 [nsystem]"},
            {percent("12.5"), "percent_of", number("8"), "1"},
            // Divisions by zero.
            {percent("0"), "percent_of_what_is", number("10"), "refused: division by zero"},
            {percent("100"), "percent_off_what_is", number("40"), "refused: division by zero"},
            // No percentage on the left: not applicable, and two operands with attributes that no
            // candidate combines are refused.
            {number("50"), "percent_of", percent("20"), "refused: operands that do not combine"},
            {number("20", "m"), "percent_on", number("50"), "refused: operands that do not combine"},
            // A right operand without a decimal.
            {percent("20"), "percent_of", Value::fromUnit(QStringLiteral("m")),
             "refused: operands that do not combine"},
        },
        reduce);
}

TEST_F(PercentageOperations, AmountAsAPercentage)
{
    expectRows(
        {
            {number("10"), "as_a_percent_of", number("50"), "20 percent"},
            {number("60"), "as_a_percent_on", number("50"), "20 percent"},
            {number("40"), "as_a_percent_off", number("50"), "20 percent"},
            // Brought into the right operand's unit first.
            {number("50", "cm"), "as_a_percent_of", number("1", "m"), "50 percent"},
            {number("30"), "as_a_percent_of", number("60", "kgram"), "50 percent"},
            // Incompatible units: the conversion gives NaN, which the reduction refuses.
            {number("5", "kgram"), "as_a_percent_of", number("10", "m"), "refused: kinds that do not meet"},
            // No conversion path (a unit the converter does not know): not applicable.
            {number("5", "zorkmid"), "as_a_percent_of", number("10", "m"),
             "refused: operands that do not combine"},
            // Divisions by zero.
            {number("10"), "as_a_percent_of", number("0"), "refused: division by zero"},
            {number("10"), "as_a_percent_on", number("0"), "refused: division by zero"},
            {number("10"), "as_a_percent_off", number("0"), "refused: division by zero"},
        },
        reduce);
}

TEST_F(PercentageOperations, ReadingsOfPlusMinusAndTimes)
{
    expectRows(
        {
            {number("50"), "+", percent("10"), "55"},
            {number("50"), "-", percent("10"), "45"},
            {number("50"), "*", percent("10"), "5"},
            // The amount keeps its unit.
            {number("200", "kgram"), "+", percent("5"), "210 kgram"},
            {number("200", "kgram"), "-", percent("5"), "190 kgram"},
            // A percentage on the left of "+" and "-" is plain arithmetic; "*" takes it.
            {percent("10"), "+", percent("5"), "15 percent"},
            {percent("10"), "-", percent("5"), "5 percent"},
            {percent("10"), "*", percent("10"), "1 percent"},
            // On either side of "*" a percentage is its fraction, and the amount keeps its unit.
            {percent("50"), "*", number("200"), "100"},
            {percent("25"), "*", number("80", "USD"), "20 USD"},
            // Dividing by a percentage divides by its fraction.
            {number("50"), "/", percent("10"), "500"},
            {number("30", "USD"), "/", percent("150"), "20 USD"},
            {number("50"), "/", percent("0"), "refused: division by zero"},
            // A percentage divided is still one; two percentages make a plain ratio.
            {percent("10"), "/", number("2"), "5 percent"},
            {percent("10"), "/", percent("5"), "2"},
            // A percentage on the left of an amount is no percentage reading.
            {percent("10"), "+", number("5"), "15 percent"},
            // A leading minus before a percentage: zero minus it.
            {Value(), "-", percent("10"), "-10 percent"},
        },
        reduce);
}

TEST_F(PercentageOperations, RegisteredBeforePlainArithmetic)
{
    const OperationCollection &table = s_calculator->operationCollection();
    for (const char *op : {"+", "-", "*", "/"}) {
        SCOPED_TRACE(op);
        const auto &candidates = table.operations(QString::fromLatin1(op));
        const auto percentage = std::find_if(candidates.begin(), candidates.end(), [](const auto &operation) {
            return dynamic_cast<PercentageAdditionOperation *>(operation) ||
                   dynamic_cast<PercentageSubtractionOperation *>(operation) ||
                   dynamic_cast<PercentageMultiplicationOperation *>(operation) ||
                   dynamic_cast<PercentageDivisionOperation *>(operation);
        });
        ASSERT_NE(percentage, candidates.end());
        // Right after it comes the plain operation (the date readings, where registered, come
        // before it).
        ASSERT_NE(percentage + 1, candidates.end());
    }
    for (const char *op :
         {"percent_of", "percent_on", "percent_off", "as_a_percent_of", "as_a_percent_on", "as_a_percent_off",
          "percent_of_what_is", "percent_on_what_is", "percent_off_what_is"}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(table.operations(QString::fromLatin1(op)).size(), 1u);
    }
}
