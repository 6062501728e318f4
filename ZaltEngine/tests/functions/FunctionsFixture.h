#pragma once

// A calculator set up once per test suite (en_US locale) and the helpers the function, scale,
// constant and CSS tests share.
#include "Functions/FunctionManager.h"

#include <cmath>

#include "../units/UnitsFixture.h"

namespace zalttest {

inline Value number(const char *text)
{
    return Value::fromDecimal(dec(text));
}

inline std::string describe(const std::optional<Value> &value)
{
    return value ? value->shortDescription().toStdString() : std::string("no result");
}

// `value` holds exactly the decimal `expected` (numeric equality) and, when given, the unit.
inline ::testing::AssertionResult hasNumber(const std::optional<Value> &value, const Decimal &expected,
                                            const std::optional<QString> &unit = std::nullopt)
{
    if (!value || !value->decimal())
        return ::testing::AssertionFailure() << describe(value) << ", expected " << expected;
    if (!(*value->decimal() == expected))
        return ::testing::AssertionFailure() << describe(value) << ", expected " << expected;
    const QString *actualUnit = value->unit();
    if (unit != (actualUnit ? std::optional<QString>(*actualUnit) : std::nullopt))
        return ::testing::AssertionFailure() << describe(value) << ", expected the unit "
                                             << unit.value_or(QStringLiteral("(none)")).toStdString();
    return ::testing::AssertionSuccess();
}

// The same, with the number rounded to `places` digits after the point first.
inline ::testing::AssertionResult hasRoundedNumber(const std::optional<Value> &value, int places,
                                                   const Decimal &expected,
                                                   const std::optional<QString> &unit = std::nullopt)
{
    if (!value || !value->decimal())
        return ::testing::AssertionFailure() << describe(value) << ", expected " << expected;
    const Value rounded = value->with(
        IsEquatable(value->decimal()->rounded(places, platform::RoundingMode::Plain)), keys::decimal);
    return hasNumber(rounded, expected, unit);
}

// A value holding the NaN decimal, with the unit given (none when not given).
inline ::testing::AssertionResult isNotANumber(const std::optional<Value> &value,
                                               const std::optional<QString> &unit = std::nullopt)
{
    return hasNumber(value, Decimal::notANumber(), unit);
}

class FunctionsFixture : public UnitsFixture {
protected:
    // What the calculator's function table gives for `id` in `context`.
    static std::optional<Value> call(const char *id, const QList<Value> &arguments, Context &context)
    {
        return calc().functionManager().evaluate(QString::fromLatin1(id), arguments, context);
    }
    static std::optional<Value> call(const char *id, const QList<Value> &arguments)
    {
        Context context(calc().context().data());
        return call(id, arguments, context);
    }
};

} // namespace zalttest
