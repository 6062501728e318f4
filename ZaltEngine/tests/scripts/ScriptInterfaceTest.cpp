// What scripts change through "zalt" (variables, units, functions) and how values cross between
// the calculator and scripts.
#include "ScriptsFixture.h"

#include "Units/UnitManager.h"

#include <cmath>

using namespace zalt;
using namespace zalttest;

namespace {

// Adds to the shared script fixture a lookup of which unit a phrase names.
class ScriptInterfaceTest : public ScriptsFixture {
protected:
    // The unit the whole of `phrase` names; empty when it names none.
    std::optional<QString> unitNamed(const QString &phrase)
    {
        const QList<PhraseMatch<QString>> matches = calculator->unitManager().phraseDetector().detect(phrase);
        // Only a single match spanning the whole phrase counts: "alpha unit" must match from 0 to
        // 10. A match on part of it, or two matches, gives no unit.
        if (matches.size() != 1 || matches.front().range.lower != 0 ||
            matches.front().range.upper != phrase.size())
            return std::nullopt;
        return matches.front().object;
    }
};

// Text for failure messages; an empty optional reads "no value".
std::string describe(const std::optional<Value> &value)
{
    return value ? value->description().toStdString() : std::string("no value");
}

// --- Variables ---

TEST_F(ScriptInterfaceTest, SetVariableConvertsTheScriptValue)
{
    // Each call sets one variable. The last passes a number as the name, which is stored under its
    // string form "7".
    load(QStringLiteral("zalt.setVariable('n', 42);\n"
                        "zalt.setVariable('q', { double: 2.5, unitId: 'km' });\n"
                        "zalt.setVariable('u', { unitId: 'm' });\n"
                        "zalt.setVariable('s', 'text');\n"
                        "zalt.setVariable('f', 0.1);\n"
                        "zalt.setVariable('d', { double: '3' });\n"
                        "zalt.setVariable(7, 1);"));
    // Expected value per name: text gives an empty Value, an object with only unitId gives a unit
    // with no number, and the double 0.1 becomes the decimal 0.1 rather than its exact binary
    // value.
    const struct {
        const char *name;
        Value expected;
    } rows[] = {
        {"n", decimalValue("42")},
        {"q", withUnit(decimalValue("2.5"), QStringLiteral("km"))},
        {"u", Value::fromUnit(QStringLiteral("m"))},
        {"s", Value()},
        {"f", decimalValue("0.1")}, // the shortest text of the double
        {"d", decimalValue("3")},   // "double" goes through the script's number conversion
        {"7", decimalValue("1")},   // the name's string form
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Value> variable =
            calculator->context().getVariable(QString::fromLatin1(row.name));
        EXPECT_EQ(variable, std::optional<Value>(row.expected)) << describe(variable);
    }
    // Written as updates of the global context, as any variable assignment.
    EXPECT_TRUE(calculator->context().updates().contains(QStringLiteral("var_n")));
}

TEST_F(ScriptInterfaceTest, ScriptVariablesAreVariablesOfEveryDocument)
{
    load(QStringLiteral(
        "zalt.setVariable('answer', 42); zalt.setVariable('trip', { double: 3, unitId: 'km' });"));
    EXPECT_EQ(display(QStringLiteral("answer + 1")), QStringLiteral("43"));
    // "Answer" finds the variable set as "answer", so the lookup here ignores case.
    EXPECT_EQ(display(QStringLiteral("Answer * 2")), QStringLiteral("84"));
    // 3 km is 3000 m, shown with the US grouping comma.
    EXPECT_EQ(display(QStringLiteral("trip in m")), QStringLiteral("3,000 m"));
    // A document may assign the name again for itself; the script's value stays global.
    const Calculator::MultilineResult result = calculate(QStringLiteral("answer = 1\nanswer + 1"));
    EXPECT_EQ(result.lines.at(1).formattedValue.regular(), QStringLiteral("2"));
    EXPECT_EQ(display(QStringLiteral("answer")), QStringLiteral("42"));
}

// --- Units ---

TEST_F(ScriptInterfaceTest, AddedUnitsAreFoundAndConvertedBothWays)
{
    // load returns the script log, so an empty string means the script raised no error.
    EXPECT_EQ(load(QStringLiteral("zalt.addUnit({ id: 'smoot', phrases: 'smoot,smoots', baseUnitId: 'm',\n"
                                  "  ratio: 1.7018, format: '%@ smoots', internationalSymbol: 'smt' })")),
              QString());
    // With 1.7018 m per smoot, 10 smoots is 17.018 m, shown as 17.02. 1000 / 1.7018 is 587.61
    // smoots, and 1.7018 / 0.0254 is 67 in. "smt" is taken as the symbol.
    const struct {
        const char *line;
        const char *result;
    } rows[] = {
        {"10 smoots in m", "17.02 m"},
        {"1 km in smoots", "587.61 smoots"},
        {"2 smt + 1 smoot", "3 smoots"},
        {"1 smoot in inches", "67 in"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(display(QString::fromLatin1(row.line)), QString::fromUtf8(row.result));
    }
}

TEST_F(ScriptInterfaceTest, UnitDescriptions)
{
    // Eight calls, several of them incomplete. The log is not checked here, only which unit each
    // phrase names afterwards.
    load(QStringLiteral(
        "zalt.addUnit({ id: 'only_id' });\n"
        "zalt.addUnit({ phrases: 'nameless' });\n"
        "zalt.addUnit('not an object');\n"
        "zalt.addUnit({ id: 'spaced', phrases: 'alpha unit, beta unit,,gamma   unit', baseUnitId: 'm', "
        "ratio: 2 });\n"
        "zalt.addUnit({ id: 'by_number', phrases: 'bynumber', baseUnitId: 'm', ratio: 0.25 });\n"
        "zalt.addUnit({ id: 'by_text', phrases: 'bytext', baseUnitId: 'm', ratio: '0.25' });\n"
        "zalt.addUnit({ id: 'listed', phrases: ['first listed', 'second listed'], baseUnitId: 'm', ratio: 1 "
        "});\n"
        "zalt.addUnit({ id: 'metre_too', phrases: 'm', baseUnitId: 'm', ratio: 1, format: '%@ metre' });"));

    const struct {
        const char *phrase;
        std::optional<QString> unit;
    } rows[] = {
        {"only_id", std::nullopt}, // registered, but the identifier is no phrase
        {"nameless", std::nullopt},
        {"alpha unit", QStringLiteral("spaced")},
        {"beta unit", QStringLiteral("spaced")},  // the blank after the comma is no part of the word
        {"gamma unit", QStringLiteral("spaced")}, // script phrases are normalised
        {"bynumber", QStringLiteral("by_number")},
        {"bytext", QStringLiteral("by_text")},
        {"second listed", QStringLiteral("listed")}, // an array's string form joins with commas
        {"m", QStringLiteral("metre_too")},          // the last registration owns a phrase
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.phrase);
        EXPECT_EQ(unitNamed(QString::fromLatin1(row.phrase)), row.unit);
    }
    // A ratio written as text is read as the number it holds.
    EXPECT_EQ(display(QStringLiteral("8 bytext in cm")), QStringLiteral("200 cm"));
    // by_number has 0.25 m per unit, so 8 × 0.25 m = 2 m = 200 cm. This matches by_text, whose
    // ratio was given as the text '0.25'.
    EXPECT_EQ(display(QStringLiteral("8 bynumber in cm")), QStringLiteral("200 cm"));
    // spaced has a ratio of 2, so 3 × 2 m = 6 m = 600 cm.
    EXPECT_EQ(display(QStringLiteral("3 alpha unit in cm")), QStringLiteral("600 cm"));
}

// --- Functions ---

TEST_F(ScriptInterfaceTest, FunctionsAreCalledFromLinesWithTheirArguments)
{
    // The function logs its arguments as JSON, so each row checks both the result and what the
    // script received.
    load(QStringLiteral(
        "zalt.addFunction({ id: 'hypot', phrases: 'hypot,hypotenuse of' }, function (values) {\n"
        "  log(JSON.stringify(values));\n"
        "  return Math.sqrt(values[0].double * values[0].double + values[1].double * values[1].double);\n"
        "});"));
    // Rows trace sqrt(a² + b²): 3 and 4 give 5, and 5 and 12 give 13 even with extra blanks in the
    // phrase. 6 and 8 give 10, plus 1 makes 11. 0.3 and 0.4 give 0.5, doubled to 1. The km on 3
    // reaches the script as unitId, but the returned plain number has no unit.
    const struct {
        const char *line;
        const char *result;
        const char *log;
    } rows[] = {
        {"hypot 3 4", "5", "[{\"double\":3},{\"double\":4}]\n"},
        {"hypotenuse   of 5 12", "13", "[{\"double\":5},{\"double\":12}]\n"},
        {"hypot(6, 8) + 1", "11", "[{\"double\":6},{\"double\":8}]\n"},
        {"2 * hypot 0.3 0.4", "1", "[{\"double\":0.3},{\"double\":0.4}]\n"},
        {"hypot 3 km 4", "5", "[{\"double\":3,\"unitId\":\"km\"},{\"double\":4}]\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::MultilineResult result = calculate(QString::fromLatin1(row.line));
        ASSERT_EQ(result.lines.size(), 1);
        EXPECT_EQ(result.lines.front().formattedValue.regular(), QString::fromLatin1(row.result));
        // Each row is a run of its own, so the line's log holds only that row's call.
        EXPECT_EQ(result.lines.front().extensionsLog, QString::fromLatin1(row.log));
    }
}

TEST_F(ScriptInterfaceTest, ArgumentsReachTheScriptAsOneArrayOfObjects)
{
    // The function declares no parameters and inspects arguments. In every row it receives one
    // argument: an array of value objects.
    load(QStringLiteral(
        "zalt.addFunction({ id: 'show', phrases: 'show' }, function () {\n"
        "  log(arguments.length + ' ' + Array.isArray(arguments[0]) + ' ' + JSON.stringify(arguments[0]));\n"
        "  return 0; });"));
    // A value with no number has no double key, and is an empty object when it has no unit either.
    // A date is sent as unitId "date" alone, and a NaN double becomes null under JSON.stringify.
    const struct {
        const char *name;
        QList<Value> arguments;
        const char *log;
    } rows[] = {
        {"none", {}, "1 true []\n"},
        {"two",
         {decimalValue("2"), withUnit(decimalValue("-1.5"), QStringLiteral("kg"))},
         "1 true [{\"double\":2},{\"double\":-1.5,\"unitId\":\"kg\"}]\n"},
        {"no decimal", {Value::fromUnit(QStringLiteral("m")), Value()}, "1 true [{\"unitId\":\"m\"},{}]\n"},
        {"a date",
         {Value::fromDate(platform::Date::fromSecondsSinceReferenceDate(0))},
         "1 true [{\"unitId\":\"date\"}]\n"},
        {"not a number", {Value::fromDecimal(Decimal::notANumber())}, "1 true [{\"double\":null}]\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared before each call so the log holds that call's line alone.
        runner().clearLog();
        EXPECT_TRUE(call(QStringLiteral("show"), row.arguments).has_value());
        EXPECT_EQ(runner().log(), QString::fromLatin1(row.log));
    }
}

TEST_F(ScriptInterfaceTest, WhatAFunctionReturnsBecomesAValue)
{
    // Each row loads a new "give" under the same identifier, replacing the one before, and calls
    // it with 1. Numbers become decimals from their double, so 0.1 + 0.2 keeps its binary error.
    // Objects are read by double and unitId, and other keys are ignored. A string in double is
    // converted, but a bare string, boolean, null, undefined, array, empty object or Number object
    // gives an empty Value. NaN and Infinity both give not-a-number.
    const struct {
        const char *returned;
        Value expected;
    } rows[] = {
        {"5", decimalValue("5")},
        {"0.1 + 0.2", decimalValue("0.30000000000000004")},
        {"-7", decimalValue("-7")},
        {"{ double: 2, unitId: 'km' }", withUnit(decimalValue("2"), QStringLiteral("km"))},
        {"{ unitId: 'm' }", Value::fromUnit(QStringLiteral("m"))},
        {"{ double: '4' }", decimalValue("4")},
        {"{ double: 1, other: 2 }", decimalValue("1")},
        {"'12'", Value()},
        {"true", Value()},
        {"null", Value()},
        {"undefined", Value()},
        {"[1, 2]", Value()},
        {"{}", Value()},
        {"new Number(3)", Value()},
        {"NaN", Value::fromDecimal(Decimal::notANumber())},
        {"Infinity", Value::fromDecimal(Decimal::notANumber())},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.returned);
        load(QStringLiteral("zalt.addFunction({ id: 'give', phrases: 'give' }, function () { return %1 });")
                 .arg(QString::fromLatin1(row.returned)));
        const std::optional<Value> value = call(QStringLiteral("give"), {decimalValue("1")});
        EXPECT_EQ(value, std::optional<Value>(row.expected)) << describe(value);
    }
}

TEST_F(ScriptInterfaceTest, AFunctionThatThrowsGivesAnEmptyValueAndItsErrorLine)
{
    // "nofn" is registered with 42 in place of a function.
    load(QStringLiteral("zalt.addFunction({ id: 'fail', phrases: 'fail' }, function (values) {\n"
                        "  log('about to fail');\n"
                        "  throw new RangeError('too big: ' + values[0].double);\n"
                        "});\n"
                        "zalt.addFunction({ id: 'nofn', phrases: 'nofn' }, 42);"));
    runner().clearLog();
    EXPECT_EQ(call(QStringLiteral("fail"), {decimalValue("9")}), std::optional<Value>(Value()));
    EXPECT_EQ(runner().log(), QStringLiteral("Error on line 3: RangeError: too big: 9\n"));

    // In a document: no result for the line, its error in the line's log; the lines after it
    // still calculate and carry the log on.
    const Calculator::MultilineResult result = calculate(QStringLiteral("fail 9\n1 + 1\nnofn 1"));
    // Three lines: the failing call, a plain sum, and the call of nofn.
    ASSERT_EQ(result.lines.size(), 3);
    EXPECT_FALSE(result.lines.at(0).formattedValue.regular().has_value());
    EXPECT_EQ(result.lines.at(0).extensionsLog, QStringLiteral("Error on line 3: RangeError: too big: 9\n"));
    EXPECT_EQ(result.lines.at(1).formattedValue.regular(), QStringLiteral("2"));
    // 1 + 1 logs nothing, so the second line carries the first line's log unchanged.
    EXPECT_EQ(result.lines.at(1).extensionsLog, result.lines.at(0).extensionsLog);
    // Something given as the function that is none: a type error when it is called.
    EXPECT_FALSE(result.lines.at(2).formattedValue.regular().has_value());
    // Calling 42 raises a TypeError whose line is reported as undefined.
    EXPECT_TRUE(
        result.lines.at(2).extensionsLog.startsWith(QStringLiteral("Error on line undefined: TypeError: ")))
        << result.lines.at(2).extensionsLog.toStdString();
}

TEST_F(ScriptInterfaceTest, DescriptionsWithoutIdOrPhrasesAreIgnored)
{
    // None of the four malformed calls below may add an evaluator, and the script log must stay
    // empty.
    const qsizetype before = calculator->functionManager().evaluators().size();
    EXPECT_EQ(load(QStringLiteral("var f = function () { return 1 };\n"
                                  "zalt.addFunction({ id: 'nophrases' }, f);\n"
                                  "zalt.addFunction({ phrases: 'noid' }, f);\n"
                                  "zalt.addFunction('text', f);\n"
                                  "zalt.addFunction();")),
              QString());
    EXPECT_EQ(calculator->functionManager().evaluators().size(), before);
    EXPECT_EQ(display(QStringLiteral("noid 1")), QStringLiteral("1")); // "noid" stays plain text
}

TEST_F(ScriptInterfaceTest, AScriptFunctionReplacesABuiltInOfTheSameIdentifier)
{
    // Calculated once before: the result the line cache keeps must not outlive the change.
    ASSERT_EQ(display(QStringLiteral("sqrt 16")), QStringLiteral("4"));
    // Replaces the built-in sqrt with a halving that returns metres, so 16 gives 8 m instead of 4.
    load(QStringLiteral("zalt.addFunction({ id: 'sqrt', phrases: 'sqrt' }, function (values) {\n"
                        "  return { double: values[0].double / 2, unitId: 'm' } })"));
    // The 4 from the earlier display of the same text must not come back from the cache.
    EXPECT_EQ(display(QStringLiteral("sqrt 16")), QStringLiteral("8 m"));
    // Also through a phrase that only the built-in function listed.
    EXPECT_EQ(display(QStringLiteral("square root 16")), QStringLiteral("8 m"));
}

TEST_F(ScriptInterfaceTest, AScriptPhraseTakesABuiltInPhraseOver)
{
    // my_sin takes over the phrase "sin", while the built-in keeps its identifier.
    load(QStringLiteral("zalt.addFunction({ id: 'my_sin', phrases: 'sin' }, function () { return 7 })"));
    EXPECT_EQ(display(QStringLiteral("sin 0")), QStringLiteral("7"));
    // The built-in function is still there under its identifier.
    const std::optional<Value> builtIn = call(QStringLiteral("sin"), {decimalValue("0")});
    // sin 0 through the built-in is 0.
    ASSERT_TRUE(builtIn && builtIn->decimal());
    EXPECT_TRUE(builtIn->decimal()->isZero());
}

TEST_F(ScriptInterfaceTest, AFunctionMayReplaceItselfWhileItRuns)
{
    // The first body registers a second one under the same identifier while it runs. The running
    // call still finishes and returns 1, and the next line gets 2.
    load(QStringLiteral("zalt.addFunction({ id: 'phase', phrases: 'phase' }, function () {\n"
                        "  zalt.addFunction({ id: 'phase', phrases: 'phase' }, function () { return 2 });\n"
                        "  zalt.setVariable('from_function', 5);\n"
                        "  return 1; })"));
    EXPECT_EQ(display(QStringLiteral("phase 0")), QStringLiteral("1"));
    EXPECT_EQ(display(QStringLiteral("phase 1")), QStringLiteral("2"));
    // The variable set inside that first call is visible afterwards.
    EXPECT_EQ(display(QStringLiteral("from_function")), QStringLiteral("5"));
}

// --- Misuse ---

TEST_F(ScriptInterfaceTest, MethodsTakenOffTheirObjectOrMadeByScriptsChangeNothing)
{
    const QString detached =
        load(QStringLiteral("var add = zalt.addUnit;\n"
                            "add({ id: 'loose', phrases: 'loose', baseUnitId: 'm', ratio: 1 });"));
    EXPECT_EQ(detached, QStringLiteral("Error on line 2: TypeError: addUnit must be called on its object\n"));
    EXPECT_EQ(unitNamed(QStringLiteral("loose")), std::nullopt);

    // A JSZalt made by the script runs both methods without error, yet neither the variable nor
    // the unit reaches the calculator.
    EXPECT_EQ(load(QStringLiteral("var own = new JSZalt(); own.setVariable('own', 1);\n"
                                  "own.addUnit({ id: 'own', phrases: 'own', baseUnitId: 'm', ratio: 1 });")),
              QString());
    EXPECT_FALSE(calculator->context().getVariable(QStringLiteral("own")).has_value());
    EXPECT_EQ(unitNamed(QStringLiteral("own")), std::nullopt);
}

TEST_F(ScriptInterfaceTest, AContextAScriptMakesIsAStoreOfItsOwn)
{
    // A script-made Context stores values by name. A stored object reads back as the same JSON,
    // and both an unknown name and a name set to null give undefined.
    EXPECT_EQ(load(QStringLiteral("var c = new Context();\n"
                                  "c.setValueForVariable({ double: 2, unitId: 'm' }, 'x');\n"
                                  "log(JSON.stringify(c.getVariable('x')));\n"
                                  "log(c.getVariable('missing'));\n"
                                  "c.setValueForVariable(null, 'x');\n"
                                  "log(c.getVariable('x'));")),
              QStringLiteral("{\"double\":2,\"unitId\":\"m\"}\nundefined\nundefined\n"));
    // Nothing set on that Context lands in the calculator's context.
    EXPECT_FALSE(calculator->context().getVariable(QStringLiteral("x")).has_value());
}

} // namespace
