/*
 * Checks that a value followed by bracketed values is multiplied into one element, both through
 * the whole calculator and through ParenthesesSequenceMultiplicator alone. The fixture builds and
 * initializes a fresh Calculator for each test, and line() turns string pieces into elements so
 * the pipeline tests can pass them straight to calculator->evaluate. The direct tests pair the
 * multiplicator with NoNesting, so bracketed values reach it without any further evaluation. The
 * product keeps the attributed text of the elements it replaces, and elements outside a run pass
 * through unchanged.
 */
#include "Evaluation/ParenthesesSequenceMultiplicator.h"

#include "ElementBuilders.h"

#include "Calculator/Calculator.h"
#include "Operations/OperationCalculator.h"
#include "Reading/Refusal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using namespace zalt;
using namespace zalt::testing;

namespace {

class Multiplication : public ::testing::Test {
protected:
    // Each test gets its own initialized calculator, so no state carries over from one test to the
    // next.
    void SetUp() override
    {
        calculator = std::make_shared<Calculator>();
        calculator->initialize();
    }

    // The pieces of a line as the extractors make them: numbers, brackets and the text between.
    static ElementList line(const QStringList &parts)
    {
        QList<Element> elements;
        for (const QString &part : parts) {
            bool isNumber = false;
            // A piece that parses as a qint64 becomes a number that keeps its own text, and only a
            // lone "(" or ")" becomes a bracket. Everything else becomes plain text, so {"2", " ",
            // "(", "3", ")"} gives number, plain, bracket, number, bracket.
            const qint64 n = part.toLongLong(&isNumber);
            if (isNumber)
                elements.append(number(n, part));
            else if (part == QLatin1String("(") || part == QLatin1String(")"))
                elements.append(bracket(part));
            else
                elements.append(plain(part));
        }
        return list(elements);
    }

    std::shared_ptr<Calculator> calculator;
};

// Returns its input unchanged, so the multiplicator sees each bracketed value exactly as the test
// built it.
class NoNesting final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override { return elements; }
};

} // namespace

TEST_F(Multiplication, ValueFollowedByBracketsThroughThePipeline)
{
    struct Row {
        QStringList parts;
        qint64 product;
    };
    // Each product is the first value times every bracketed value. "2 (3) (4)" gives 2·3·4 = 24,
    // and a lone "(2)" still collapses to one element of value 2.
    const Row rows[] = {
        {{"2", " ", "(", "3", ")"}, 6},
        {{"(", "2", ")", "(", "3", ")"}, 6},
        {{"2", " ", "(", "3", ")", " ", "(", "4", ")"}, 24},
        {{"(", "2", ")"}, 2},
    };
    for (const Row &row : rows) {
        const QString text = row.parts.join(QString());
        SCOPED_TRACE(text.toStdString());
        const ElementList elements = line(row.parts);
        Context context;
        const MutableElementList result = calculator->evaluate(elements, context, 0);
        ASSERT_EQ(result.count(), 1);
        EXPECT_EQ(result[0].value(), number(row.product).value());
        // The single result carries the attributed text of the whole input, so the product loses
        // nothing that was written on the line.
        EXPECT_EQ(result[0].attributedText(), elements.attributedText());
    }
}

TEST_F(Multiplication, LongRunOfBracketsThroughThePipeline)
{
    // A pasted line of thirty bracketed values.
    QStringList parts{QStringLiteral("2")};
    // Two times thirty factors of 1 is still 2. The run must match as one element whose text is
    // the full joined line.
    for (int i = 0; i < 30; ++i)
        parts << QStringLiteral(" ") << QStringLiteral("(") << QStringLiteral("1") << QStringLiteral(")");
    const ElementList elements = line(parts);
    Context context;
    const MutableElementList result = calculator->evaluate(elements, context, 0);
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result[0].value(), number(2).value());
    EXPECT_EQ(result[0].attributedText().compoundString(), parts.join(QString()));
}

TEST_F(Multiplication, WholeLines)
{
    struct Row {
        const char *line;
        std::optional<qint64> result;
    };
    // A number after a bracket is no factor of it: the two stand side by side, and the line is
    // refused.
    const Row rows[] = {
        {"2 (3)", 6}, {"(2)(3)", 6}, {"2 (3) (4)", 24}, {"2 (1 + 2)", 6}, {"(2) 3", std::nullopt}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        // The engine lock is held for the whole calculate call of each row.
        std::lock_guard guard(calculator->engineLock());
        const Calculator::MultilineResult result =
            calculator->calculate(QString::fromUtf8(row.line), std::make_shared<Context>());
        ASSERT_EQ(result.lines.size(), 1);
        EXPECT_EQ(result.lines[0].value,
                  row.result ? number(*row.result).value() : refused(Refusal::SideBySide));
        // Whether the line is refused or not, the formatted line reproduces the typed text.
        EXPECT_EQ(result.lines[0].formattedString.compoundString(), QString::fromUtf8(row.line));
    }
}

TEST_F(Multiplication, EachRunOnItsOwn)
{
    ParenthesesSequenceMultiplicator multiplicator(calculator->operationCalculator());
    Context context;
    NoNesting nesting;
    // Two runs separated by an operator; a lone number is replaced by an equal element.
    const ElementList elements =
        list({number(2), bracketedNumber(3, QStringLiteral(" ")), symbol(QStringLiteral("+")), number(4),
              bracketedNumber(5), plain(QStringLiteral(" ")), number(6)});
    // Indexes 0–1 (2 and (3)) form one run giving 6, and the "+" ends that run. Indexes 3–4 (4 and
    // (5)) give 20, while the space and the 6 stay as they are, so seven elements become five.
    const std::optional<ElementList> result = multiplicator.evaluate(elements, context, nesting);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->count(), 5);
    EXPECT_EQ((*result)[0].value(), number(6).value());
    // The first product takes the text of the first two elements only.
    EXPECT_EQ((*result)[0].attributedText(), elements.attributedText(ElementRange{0, 2}));
    EXPECT_EQ((*result)[1], elements[2]);
    EXPECT_EQ((*result)[2].value(), number(20).value());
    EXPECT_EQ((*result)[3], elements[5]);
    EXPECT_EQ((*result)[4], elements[6]);
}

TEST_F(Multiplication, FailedProductLeavesTheRunAsItWas)
{
    ParenthesesSequenceMultiplicator multiplicator(calculator->operationCalculator());
    Context context;
    NoNesting nesting;
    // A "decimal" that is no number: no multiplication accepts it.
    const Element odd(Value().with(IsEquatable(QStringLiteral("n/a")), keys::decimal),
                      AttributedText(QStringLiteral("n/a"), std::nullopt));
    const ElementList elements =
        list({odd, bracketedNumber(3), plain(QStringLiteral(" ")), number(2), bracketedNumber(4)});
    // The first run (odd and (3)) cannot be multiplied, so both elements stay as they were. The
    // second run, 2 and (4), still gives 8, so five elements become four.
    const std::optional<ElementList> result = multiplicator.evaluate(elements, context, nesting);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->count(), 4);
    EXPECT_EQ((*result)[0], odd);
    EXPECT_EQ((*result)[1], elements[1]);
    EXPECT_EQ((*result)[3].value(), number(8).value());

    // An empty list gives an empty list back, not an absent result.
    EXPECT_EQ(multiplicator.evaluate(ElementList(), context, nesting), ElementList());
}
