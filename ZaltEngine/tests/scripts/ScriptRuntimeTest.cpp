// The script runner: its context and globals, the log, the exception handler and the time limit.
#include "ScriptsFixture.h"

using namespace zalt;
using namespace zalttest;

namespace {

class ScriptRuntimeTest : public ScriptsFixture {};

TEST_F(ScriptRuntimeTest, LogAppendsEachMessageAsTextWithALineFeed)
{
    const struct {
        const char *script;
        const char *log;
    } rows[] = {
        {"log('first'); log('second')", "first\nsecond\n"},
        {"log(42); log(1.5); log(true)", "42\n1.5\ntrue\n"},
        {"log(); log(null)", "undefined\nnull\n"},
        {"log({ toString: function () { return 'mine' } })", "mine\n"},
        {"log('100% %@ %s \\u20ac')", "100% %@ %s \u20ac\n"}, // data, never a format
        {"var x = 1", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(load(QString::fromUtf8(row.script)), QString::fromUtf8(row.log));
    }
}

TEST_F(ScriptRuntimeTest, AnUncaughtErrorReplacesTheLogWithItsLine)
{
    const struct {
        const char *script;
        const char *log;
    } rows[] = {
        {"log('gone');\nthrow new Error('boom')", "Error on line 2: Error: boom\n"},
        {"\n\n\nthrow new TypeError('bad')", "Error on line 4: TypeError: bad\n"},
        // A thrown value that is no error has no line.
        {"log('gone'); throw 'plain'", "Error on line undefined: plain\n"},
        {"throw 42", "Error on line undefined: 42\n"},
        {"throw null", "Error on line undefined: null\n"},
        {"throw { line: 'seven', toString: function () { return 'custom' } }",
         "Error on line seven: custom\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(load(QString::fromUtf8(row.script)), QString::fromUtf8(row.log));
    }

    // Errors of the engine's own making: the text after the colon is JavaScriptCore's.
    const QString reference = load(QStringLiteral("log('gone');\nundefinedVariable + 1;"));
    EXPECT_TRUE(reference.startsWith(QStringLiteral("Error on line 2: ReferenceError: ")))
        << reference.toStdString();
    EXPECT_TRUE(reference.contains(QStringLiteral("undefinedVariable"))) << reference.toStdString();
    EXPECT_TRUE(reference.endsWith(u'\n'));
    EXPECT_EQ(reference.count(u'\n'), 1);
    const QString syntax = load(QStringLiteral("var ok = 1;\nvar = ;"));
    EXPECT_TRUE(syntax.startsWith(QStringLiteral("Error on line 2: SyntaxError: "))) << syntax.toStdString();
}

TEST_F(ScriptRuntimeTest, WhatAScriptDefinedBeforeItThrewStaysDefined)
{
    EXPECT_EQ(
        load(QStringLiteral("zalt.setVariable('before', 7);\nthrow 'stop';\nzalt.setVariable('after', 8);")),
        QStringLiteral("Error on line undefined: stop\n"));
    EXPECT_EQ(display(QStringLiteral("before * 2")), QStringLiteral("14"));
    EXPECT_FALSE(calculator->context().getVariable(QStringLiteral("after")).has_value());
}

TEST_F(ScriptRuntimeTest, TheContextIsMadeOnFirstUseAndKept)
{
    // A calculation uses the runner's log but needs no script context.
    calculate(QStringLiteral("1 + 1"));
    EXPECT_FALSE(runner().hasJsvmContext());

    OpaqueJSContext *first = runner().jsvmContext();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(runner().jsvmContext(), first);
    EXPECT_EQ(calculator->jsRunner().jsZalt().get(), &calculator->jsZalt());
}

TEST_F(ScriptRuntimeTest, TheGlobalsAreOneZaltForEveryScriptAndEveryCall)
{
    EXPECT_EQ(load(QStringLiteral("log(typeof log); log(zalt instanceof JSZalt); "
                                  "log(new Context() instanceof Context); var kept = zalt;")),
              QStringLiteral("function\ntrue\ntrue\n"));
    EXPECT_EQ(load(QStringLiteral("log(kept === zalt)")), QStringLiteral("true\n"));
    load(QStringLiteral("zalt.addFunction({ id: 'same', phrases: 'same' }, "
                        "function () { log(kept === zalt); return 1 })"));
    const Calculator::MultilineResult result = calculate(QStringLiteral("same 1"));
    EXPECT_EQ(result.lines.front().extensionsLog, QStringLiteral("true\n"));
}

// Each of the two endless loops here costs the whole time limit.
TEST_F(ScriptRuntimeTest, AScriptThatRunsTooLongIsStoppedAndTheNextOneRuns)
{
    // A catch block cannot hold on to the script: the termination is no error it sees.
    const QString log = load(QStringLiteral("log('start');\n"
                                            "try { while (true) {} } catch (e) { log('caught') }\n"
                                            "log('after')"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Error on line "))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(u'\n'));
    EXPECT_EQ(log.count(u'\n'), 1) << log.toStdString();

    EXPECT_EQ(load(QStringLiteral("log('next')")), QStringLiteral("next\n"));

    // A function that never returns: the line gets no result, the calculation goes on.
    load(QStringLiteral("zalt.addFunction({ id: 'spin', phrases: 'spin' }, function () { for (;;) {} })"));
    const Calculator::MultilineResult result = calculate(QStringLiteral("spin 1\n2 + 2"));
    ASSERT_EQ(result.lines.size(), 2);
    EXPECT_FALSE(result.lines.at(0).formattedValue.regular().has_value());
    EXPECT_TRUE(result.lines.at(0).extensionsLog.startsWith(QStringLiteral("Error on line ")));
    EXPECT_EQ(result.lines.at(1).formattedValue.regular(), QStringLiteral("4"));
}

// A script function that the function table holds outlives nothing it needs: once its
// calculator (and with it the runner) is gone it still computes, but logs and changes nothing.
TEST_F(ScriptRuntimeTest, AFunctionOutlivingItsCalculatorLogsAndChangesNothing)
{
    load(QStringLiteral("zalt.addFunction({ id: 'twice', phrases: 'twice' }, function (values) {\n"
                        "  log('called'); zalt.setVariable('seen', 1);\n"
                        "  return values[0].double * 2 })"));
    const std::shared_ptr<Function> twice =
        calculator->functionManager().evaluators().value(QStringLiteral("twice"));
    ASSERT_TRUE(twice);
    const std::weak_ptr<JSRunner> runner = calculator->jsRunner().weak_from_this();
    calculator->stop();
    calculator.reset();
    ASSERT_TRUE(runner.expired());

    Context context;
    const std::optional<Value> result = twice->evaluate({decimalValue("21")}, context);
    ASSERT_TRUE(result && result->decimal());
    EXPECT_EQ(*result->decimal(), Decimal(42));
    EXPECT_TRUE(context.data().isEmpty());
}

} // namespace
