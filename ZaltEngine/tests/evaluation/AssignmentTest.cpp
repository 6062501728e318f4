// Variables defined and changed by lines, read by later lines, and the per-line cache that must
// follow them.
#include "Calculator/Calculator.h"
#include "Core/Localizer.h"
#include "Evaluation/AssignmentEvaluator.h"
#include "Operations/OperationCalculator.h"
#include "Reading/Refusal.h"
#include "ZaltEngine/IsEquatable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>

#include "../matching/ElementBuilders.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

std::string show(const Value &value)
{
    if (value.isEmpty())
        return "empty";
    if (const std::optional<QStringView> reason = refusalReason(value))
        return "refused: " + reason->toString().toStdString();
    const Decimal *d = value.decimal();
    QString text = d ? d->toString() : value.description();
    if (const QString *unit = value.unit())
        text += QLatin1Char(' ') + *unit;
    return text.toStdString();
}

std::string variable(const Context &context, const char *name)
{
    const std::optional<Value> value = context.getVariable(QString::fromUtf8(name));
    return value ? show(*value) : "none";
}

class Assignment : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calculator = newCalculator();
    }
    void TearDown() override { calculator->stop(); }

    static std::shared_ptr<Calculator> newCalculator()
    {
        auto made = std::make_shared<Calculator>();
        made->initialize();
        return made;
    }

    // The document through `on` (the test's calculator by default), line values in order.
    Calculator::MultilineResult run(const QString &text, Calculator *on = nullptr)
    {
        Calculator &target = on ? *on : *calculator;
        std::lock_guard lock(target.engineLock());
        return target.calculate(text, std::make_shared<Context>());
    }
    static std::vector<std::string> values(const Calculator::MultilineResult &result)
    {
        std::vector<std::string> shown;
        for (const CalculatorResult &line : result.lines)
            shown.push_back(show(line.value));
        return shown;
    }
    std::vector<std::string> values(const QString &text) { return values(run(text)); }

    std::shared_ptr<Calculator> calculator;
};

} // namespace

TEST_F(Assignment, NamesAreTrimmedLowerCasedAndKeepInnerSpaces)
{
    const auto result = run(QStringLiteral("Price = 12\nmy total = 3\nx = 5\nPRICE * 2 + My Total + X"));
    EXPECT_EQ(values(result), (std::vector<std::string>{"12", "3", "5", "32"}));
    EXPECT_EQ(variable(*result.context, "price"), "12");
    EXPECT_EQ(variable(*result.context, "my total"), "3");
    EXPECT_EQ(variable(*result.context, "x"), "5");
    EXPECT_EQ(variable(*result.context, "Price"), "none");

    // The name pieces are retyped as variables; the sign keeps its operator type.
    EXPECT_EQ(pieces(result.lines.at(0).formattedString),
              (QStringList{"Price |var", "=|oprtr", " |", "12|num", "\n|"}));
    // Each line records what it wrote.
    EXPECT_TRUE(result.lines.at(0)
                    .updates.value(QStringLiteral("var_price"))
                    .isEqual(IsEquatable(Value::fromInteger(12))));
}

TEST_F(Assignment, ChainsAndCompoundOperators)
{
    const auto result =
        run(QStringLiteral("a = b = 3\ntotal = 4\ntotal += 3\ntotal *= 2\ntotal -= 10%\ncount += 2"));
    EXPECT_EQ(values(result), (std::vector<std::string>{"3", "4", "7", "14", "12.6", "2"}));
    EXPECT_EQ(variable(*result.context, "a"), "3");
    EXPECT_EQ(variable(*result.context, "b"), "3");
    // A compound assignment depends on the value it started from...
    EXPECT_TRUE(result.lines.at(2)
                    .dependencies.value(QStringLiteral("var_total"))
                    .isEqual(IsEquatable(Value::fromInteger(4))));
    // ...and, for a variable that did not exist, on its absence.
    EXPECT_TRUE(result.lines.at(5).dependencies.value(QStringLiteral("var_count")).isAbsent());
    EXPECT_EQ(variable(*result.context, "count"), "2");
}

TEST_F(Assignment, InvalidNamesStoreNothingAndShowTheExpression)
{
    struct Row {
        const char *line;
        const char *value;
        const char *notStored;
    };
    const Row rows[] = {
        {"2a = 5", "5", "2a"},
        {"= 5", "5", ""},
        {"1 + 2 = 4", "4", "2"},
        {"3 = 4", "4", "3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const auto result = run(QString::fromUtf8(row.line));
        ASSERT_EQ(result.lines.size(), 1);
        EXPECT_EQ(show(result.lines.at(0).value), row.value);
        EXPECT_EQ(variable(*result.context, row.notStored), "none");
        EXPECT_TRUE(result.lines.at(0).updates.isEmpty());
    }
}

TEST_F(Assignment, NothingAfterTheSign)
{
    // The last line has no terminator: nothing follows the sign, so it is no assignment.
    auto result = run(QStringLiteral("price ="));
    EXPECT_EQ(variable(*result.context, "price"), "none");
    EXPECT_TRUE(result.lines.at(0).updates.isEmpty());
    EXPECT_EQ(result.lines.at(0).formattedValue.regular().value_or(QString()), QString());
    // White space (here the line break) after the sign: the variable is set to the empty value,
    // which then is an operand without a value.
    result = run(QStringLiteral("price = 7\nprice =\nprice * 2"));
    EXPECT_EQ(values(result), (std::vector<std::string>{"7", "empty", "refused: operand without a value"}));
    EXPECT_EQ(variable(*result.context, "price"), "empty");
}

TEST_F(Assignment, CompoundOperationThatDoesNotApplyStoresNothing)
{
    // A value without a number cannot be multiplied: the line is refused and the variable keeps
    // what it held.
    auto context = std::make_shared<Context>();
    context->setVariable(Value::fromUnit(QStringLiteral("m")), QStringLiteral("w"));
    std::lock_guard lock(calculator->engineLock());
    const auto result = calculator->calculate(QStringLiteral("w *= 3"), context);
    EXPECT_EQ(show(result.lines.at(0).value), "refused: operands that do not combine");
    EXPECT_EQ(variable(*result.context, "w"), show(Value::fromUnit(QStringLiteral("m"))));
    EXPECT_TRUE(result.lines.at(0).updates.isEmpty());
}

TEST_F(Assignment, VariablesBeatUnitsAndFunctionsOnceDefined)
{
    // Assigning to a unit or function word defines a variable, which from then on is read in
    // place of the unit or function: "5 kg" is then two numbers side by side, which give none.
    EXPECT_EQ(values(QStringLiteral("5 kg\nkg = 3\n5 kg\nkg * 2\nsqrt = 5\nsqrt + 1")),
              (std::vector<std::string>{"5 kgram", "3", "refused: values side by side", "6", "5", "6"}));
}

TEST_F(Assignment, ChangedVariableRecalculatesDependentLines)
{
    // The same calculator twice: the second run reads the first line's new value, although the
    // dependent line's text is unchanged and cached.
    EXPECT_EQ(values(QStringLiteral("price = 10\nprice * 2\ntax = price * 20%")),
              (std::vector<std::string>{"10", "20", "2"}));
    const QString changed = QStringLiteral("price = 25\nprice * 2\ntax = price * 20%");
    const auto second = run(changed);
    EXPECT_EQ(values(second), (std::vector<std::string>{"25", "50", "5"}));

    // A fresh calculator agrees line by line.
    const auto fresh = newCalculator();
    const auto reference = run(changed, fresh.get());
    fresh->stop();
    ASSERT_EQ(second.lines.size(), reference.lines.size());
    for (qsizetype i = 0; i < second.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(second.lines.at(i).value, reference.lines.at(i).value);
        EXPECT_EQ(second.lines.at(i).formattedValue, reference.lines.at(i).formattedValue);
    }
}

TEST_F(Assignment, CachedLinesFollowVariablesThatComeAndGo)
{
    // A word that becomes a variable, an identical compound line before and after a plain
    // assignment, a variable removed again.
    EXPECT_EQ(values(QStringLiteral("rate * 2\nrate = 4\nrate * 2")),
              (std::vector<std::string>{"refused: unread word as operand", "4", "8"}));
    EXPECT_EQ(values(QStringLiteral("total += 3\ntotal = 4\ntotal += 3")),
              (std::vector<std::string>{"3", "4", "7"}));
    EXPECT_EQ(values(QStringLiteral("rate * 2")),
              (std::vector<std::string>{"refused: unread word as operand"}));
}

TEST_F(Assignment, SelfReferenceAndLongNames)
{
    QString text = QStringLiteral("x = 0\n");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("x = x + 1\n");
    text += QStringLiteral("x");
    const auto counted = run(text);
    EXPECT_EQ(show(counted.lines.last().value), "200");

    const QString name(200, QLatin1Char('n'));
    EXPECT_EQ(values(name + QStringLiteral(" = 5\n") + name.toUpper() + QStringLiteral(" * 2")),
              (std::vector<std::string>{"5", "10"}));
}

TEST_F(Assignment, LongChainsAreBoundedNotCrashing)
{
    const auto chain = [](int signs) {
        QStringList names;
        for (int i = 0; i < signs; ++i)
            names << QStringLiteral("v%1").arg(i);
        return names.join(QStringLiteral(" = ")) + QStringLiteral(" = 1");
    };
    // 64 signs still assign every name.
    auto result = run(chain(64) + QStringLiteral("\nv0 + v63"));
    EXPECT_EQ(values(result), (std::vector<std::string>{"1", "2"}));
    // Far more: refused, nothing assigned, and no exhausted stack.
    result = run(chain(10000));
    EXPECT_EQ(values(result), (std::vector<std::string>{"refused: too many assignment signs"}));
    EXPECT_EQ(variable(*result.context, "v0"), "none");
}

TEST(AssignmentEvaluator, ElementsOfAMatch)
{
    // "name + = 2" by hand: a name part, an operator, the sign and the expression.
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    AssignmentEvaluator evaluator(calculator->operationCalculator(), tableWords());
    Context context;
    context.setVariable(Value::fromInteger(40), QStringLiteral("name"));
    DefaultEvaluationContext evaluation(*calculator, context, 2);
    const ElementList line = list({plain(QStringLiteral("Name ")), symbol(QStringLiteral("+")), assignment(),
                                   plain(QStringLiteral(" ")), number(2)});
    const std::optional<ElementList> result = evaluator.evaluate(line, context, evaluation);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->count(), 1);
    EXPECT_EQ(show(result->at(0).value()), "42");
    EXPECT_EQ(pieces(result->at(0).attributedText()),
              (QStringList{"Name |var", "+|oprtrsmb", "=|oprtr", " |", "2|num"}));
    EXPECT_EQ(variable(context, "name"), "42");

    // A line without the sign is left alone.
    EXPECT_FALSE(evaluator.evaluate(list({plain(QStringLiteral("a ")), number(1)}), context, evaluation));
}
