// Scale words and function calls, element by element (where a line's value alone would hide
// what was passed) and as whole lines.
#include "Calculator/Calculator.h"
#include "Core/StringRangeDetector.h"
#include "Evaluation/FunctionExpressionEvaluator.h"
#include "Evaluation/ScaleEvaluator.h"
#include "Functions/FunctionManager.h"
#include "Functions/ScaleManager.h"
#include "ZaltEngine/IsEquatable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>
#include <span>

#include "../matching/ElementBuilders.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

QString show(const Value &value)
{
    if (value.isEmpty())
        return QStringLiteral("empty");
    QString text;
    if (const Decimal *d = value.decimal())
        text = d->toString();
    else if (const QString *fn = value.string(keys::fn))
        text = QStringLiteral("fn ") + *fn;
    else if (const QString *scale = value.string(keys::scale))
        text = QStringLiteral("scale ") + *scale;
    else
        text = QStringLiteral("-");
    if (const QString *unit = value.unit())
        text += QLatin1Char(' ') + *unit;
    if (const QString *system = value.string(keys::nsystem))
        text += QStringLiteral(" [") + *system + QLatin1Char(']');
    return text;
}

QStringList shown(const ElementList &elements)
{
    QStringList out;
    for (const Element &element : elements)
        out << show(element.value()) + QLatin1Char('|') + element.attributedText().compoundString();
    return out;
}

Element scaleWord(const QString &id, const QString &text)
{
    return Element(Value().with(IsEquatable(id), keys::scale),
                   AttributedText(text, AttributedText::unitAttributeName));
}

class NoNesting final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override { return elements; }
};

// Records the arguments of every call; gives their count, or nothing when there are none.
class RecordingFunction final : public Function {
public:
    RecordingFunction() : Function(QStringLiteral("rec"), {QStringLiteral("rec")}) {}
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &) override
    {
        calls.append(arguments);
        if (arguments.isEmpty())
            return std::nullopt;
        return Value::fromInteger(arguments.size());
    }
    QList<QList<Value>> calls;
};

ElementList run(Evaluator &evaluator, const ElementList &elements)
{
    Context context;
    NoNesting nesting;
    const std::optional<ElementList> result = evaluator.evaluate(elements, context, nesting);
    EXPECT_TRUE(result.has_value()) << "these evaluators always return a list";
    return result.value_or(ElementList());
}

} // namespace

TEST(ScaleEvaluator, NumberTimesEachScaleAfterIt)
{
    StringRangeDetector words;
    ScaleManager scales(words);
    scales.add(Scale(QStringLiteral("thousand"), 3, {QStringLiteral("thousand")}));
    scales.add(Scale(QStringLiteral("million"), 6, {QStringLiteral("million")}));
    scales.add(Scale(QStringLiteral("dozen"), 0, {QStringLiteral("dozen")}, 12));
    scales.add(
        Scale(QStringLiteral("double"), 0, {QStringLiteral("double")}, 2, Scale::Placement::BeforeNumber));
    ScaleEvaluator evaluator(scales);
    EXPECT_EQ(&evaluator.scaleManager(), &scales);

    const Element hex(Value::fromInteger(16).with(IsEquatable(QStringLiteral("hex")), keys::nsystem),
                      AttributedText(QStringLiteral("0x10"), AttributedText::numberAttributeName));
    struct Row {
        QList<Element> elements;
        QStringList expected;
    };
    const Row rows[] = {
        {{number(5), plain(" "), scaleWord("million", "million")}, {"5000000|5 million"}},
        {{number(5), plain("    "), scaleWord("thousand", "thousand")}, {"5000|5    thousand"}},
        // The number keeps its other attributes.
        {{hex, plain(" "), scaleWord("thousand", "thousand")}, {"16000 [hex]|0x10 thousand"}},
        {{quantity(2, "kgram", "2 kg"), plain(" "), scaleWord("thousand", "thousand")},
         {"2000 kgram|2 kg thousand"}},
        // Every scale after a number, in turn.
        {{number(5), plain(" "), scaleWord("thousand", "thousand"), plain(" "),
          scaleWord("million", "million")},
         {"5000000000|5 thousand million"}},
        {{number(2), plain(" "), scaleWord("dozen", "dozen")}, {"24|2 dozen"}},
        // A scale written before its number is another evaluator's.
        {{number(5), plain(" "), scaleWord("double", "double")}, {"5|5", "empty| ", "scale double|double"}},
        // A scale without a number, or apart from it.
        {{scaleWord("million", "million")}, {"scale million|million"}},
        {{number(5), symbol("+"), scaleWord("million", "million")}, {"5|5", "-|+", "scale million|million"}},
    };
    for (const Row &row : rows) {
        const ElementList input = list(row.elements);
        SCOPED_TRACE(shown(input).join(QLatin1String(", ")).toStdString());
        EXPECT_EQ(shown(run(evaluator, input)), row.expected);
    }
    // A scale registered later is read.
    scales.add(Scale(QStringLiteral("lakh"), 5, {QStringLiteral("lakh")}));
    EXPECT_EQ(shown(run(evaluator, list({number(3), scaleWord("lakh", "lakh")}))),
              QStringList{"300000|3lakh"});
}

TEST(FunctionExpressionEvaluator, ArgumentsInLineOrderWithTheirUnits)
{
    StringRangeDetector words;
    FunctionManager functions(words);
    auto recording = std::make_shared<RecordingFunction>();
    functions.add(recording);
    FunctionExpressionEvaluator evaluator(functions);
    EXPECT_EQ(&evaluator.functionManager(), &functions);

    // "rec 2 8": both arguments, in order, into one element with the whole text.
    EXPECT_EQ(
        shown(run(evaluator, list({function("rec", "rec"), plain(" "), number(2), plain(" "), number(8)}))),
        QStringList{"2|rec 2 8"});
    ASSERT_EQ(recording->calls.size(), 1);
    EXPECT_EQ(recording->calls.at(0), (QList<Value>{Value::fromInteger(2), Value::fromInteger(8)}));

    // A value with a unit is passed with it; an unrecognised word between is skipped.
    recording->calls.clear();
    run(evaluator, list({function("rec", "rec"), plain(" of "), quantity(5, "kgram", "5 kg")}));
    ASSERT_EQ(recording->calls.size(), 1);
    EXPECT_EQ(show(recording->calls.at(0).value(0)), QStringLiteral("5 kgram"));

    // Alone: called with no arguments; no result, so it stays.
    recording->calls.clear();
    const ElementList alone = list({function("rec", "rec")});
    EXPECT_EQ(run(evaluator, alone), alone);
    EXPECT_EQ(recording->calls, (QList<QList<Value>>{{}}));

    // Not nested in one pass: the second word takes the number, the first has nothing left.
    recording->calls.clear();
    EXPECT_EQ(shown(run(evaluator, list({function("rec", "rec"), plain(" "), function("rec", "rec"),
                                         plain(" "), number(16)}))),
              (QStringList{"fn rec|rec", "empty| ", "1|rec 16"}));
    EXPECT_EQ(recording->calls.size(), 2);

    // An identifier no function has stays as written.
    const ElementList unknown = list({function("nope", "nope"), plain(" "), number(1)});
    EXPECT_EQ(run(evaluator, unknown), unknown);
    // A function stops at the first element that is neither empty nor a number.
    EXPECT_EQ(
        shown(run(evaluator, list({function("rec", "rec"), plain(" "), number(1), symbol("+"), number(2)}))),
        (QStringList{"1|rec 1", "-|+", "2|2"}));
}

TEST(FunctionExpressionEvaluator, TheCalculatorsFunctions)
{
    // Element by element: "log 2 8" passes the base first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    FunctionExpressionEvaluator evaluator(calculator->functionManager());
    EXPECT_EQ(
        shown(run(evaluator, list({function("log", "log"), plain(" "), number(2), plain(" "), number(8)}))),
        QStringList{"3|log 2 8"});

    struct Row {
        const char *line;
        const char *value;
    };
    const Row rows[] = {
        {"sqrt 16 + 9", "13"},
        {"sqrt(16) * 2", "8"},
        {"2 million + 3 thousand", "2003000"},
        {"5 million kg", "5000000 kgram"},
        {"5 thousand million", "5000000000"},
        {"log 2 (8)", "3"},
        {"fact 5", "120"},
        {"sqrt 1 million", "1000"},
        // White space joins digit groups, but never across a function's arguments.
        {"root 2 144", "12"},
        {"log 10 100", "2"},
        {"root 2 144 m", "-"}, // a length has no root
        // A minus before an argument the function still needs is its sign.
        {"abs -2.5", "2.5"},
        {"round -2.5", "-3"},
        {"root 3 -27", "-3"},
        {"abs -(2 - 5)", "3"},
        {"1 + abs -2 * 3", "7"},
        {"sqrt 16 - 2", "2"},
        {"fact 3 - 1", "5"},
        {"10 - abs -4", "6"},
    };
    const auto expectRows = [](Calculator &calculator, std::span<const Row> rows) {
        std::lock_guard lock(calculator.engineLock());
        for (const Row &row : rows) {
            SCOPED_TRACE(row.line);
            const auto result =
                calculator.calculate(QString::fromUtf8(row.line), std::make_shared<Context>());
            EXPECT_EQ(show(result.lines.at(0).value), QString::fromUtf8(row.value));
        }
    };
    expectRows(*calculator, rows);
    calculator->stop();

    // Where white space groups digits, it joins them, but never across a function's arguments.
    ZaltEngineOptions options;
    options.locale = QLocale(QLocale::French, QLocale::France);
    auto french = std::make_shared<Calculator>(options);
    french->initialize();
    const Row grouped[] = {
        {"root 2 250 000", "500"},
        {"log 10 1 000", "3"},
        {"sqrt 1 000 000", "1000"},
        {"root 2 144", "12"},
    };
    expectRows(*french, grouped);
    french->stop();
}
