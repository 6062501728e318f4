#pragma once

// A fresh calculator per test (en_US locale, set up), with helpers to load scripts into it the
// way the build does and to calculate documents the way the worker does.
#include "Calculator/Calculator.h"
#include "Functions/FunctionManager.h"
#include "Scripts/JSRunner.h"
#include "ZaltEngine/IsEquatable.h"
#include "support/TextPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>

namespace zalttest {

using namespace zalt;

class ScriptsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calculator = std::make_shared<Calculator>();
        calculator->initialize();
    }

    void TearDown() override
    {
        if (calculator)
            calculator->stop();
        calculator.reset();
        QLocale::setDefault(previousLocale);
    }

    JSRunner &runner() { return calculator->jsRunner(); }

    // Evaluates `script` as the build does (the log cleared first, under the engine-wide lock)
    // and returns the log it leaves.
    QString load(const QString &script)
    {
        std::lock_guard lock(calculator->engineLock());
        runner().clearLog();
        runner().evaluateScript(script);
        return runner().log();
    }

    // A document run on a fresh context, under the engine-wide lock, as the worker runs it.
    Calculator::MultilineResult calculate(const QString &text)
    {
        std::lock_guard lock(calculator->engineLock());
        return calculator->calculate(text, std::make_shared<Context>());
    }

    // The displayed result of a one-line document.
    QString display(const QString &line)
    {
        const Calculator::MultilineResult result = calculate(line);
        return result.lines.isEmpty() ? QString()
                                      : result.lines.front().formattedValue.regular().value_or(QString());
    }

    // What the function table gives for `id` with these arguments (in the calculation's lock).
    std::optional<Value> call(const QString &id, const QList<Value> &arguments = {})
    {
        std::lock_guard lock(calculator->engineLock());
        Context context(calculator->context().data());
        return calculator->functionManager().evaluate(id, arguments, context);
    }

    std::shared_ptr<Calculator> calculator;

private:
    QLocale previousLocale;
};

inline Value decimalValue(const char *text)
{
    return Value::fromDecimal(Decimal::fromString(QString::fromLatin1(text)));
}

inline Value withUnit(const Value &value, const QString &unit)
{
    return value.with(IsEquatable(unit), keys::unit);
}

} // namespace zalttest
