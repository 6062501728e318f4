#include "CurrencyConverters.h"

#include "CurrencyRatesContainer.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();
const QString kUsd = QStringLiteral("USD");

// The value's number when it is in `unit`; nullptr otherwise.
const Decimal *numberIn(const Value &value, const QString &unit)
{
    const Decimal *number = value.decimal();
    const QString *valueUnit = value.unit();
    return number && valueUnit && *valueUnit == unit ? number : nullptr;
}

// Records the dependency, then reads the rate of `code`; empty without one.
std::optional<Decimal> rateFor(const QString &code, const QString &dependencyKey, const QString &containerKey,
                               Context &context)
{
    context.addDependencyOn(dependencyKey, IsEquatable(), IsEquatable(0.0));
    const IsEquatable stored = context.value(containerKey);
    const auto *container = stored.objectAs<CurrencyRatesContainer>();
    return container ? container->rate(code) : std::nullopt;
}

} // namespace

std::optional<Value> CurrencyToUsdConverter::convert(const Value &value, Context &context)
{
    const Decimal *amount = numberIn(value, m_currencyUnitId);
    if (!amount)
        return std::nullopt;
    const std::optional<Decimal> rate =
        rateFor(m_currencyUnitId, m_dependencyKey, m_ratesContainerKey, context);
    if (!rate)
        return value.with(IsEquatable(Decimal::notANumber()), keys::decimal);
    return value.with(IsEquatable(Decimal::divide(*amount, *rate, kEngine)), keys::decimal)
        .with(IsEquatable(kUsd), keys::unit);
}

std::optional<Value> UsdToCurrencyConverter::convert(const Value &value, Context &context)
{
    const Decimal *amount = numberIn(value, kUsd);
    if (!amount)
        return std::nullopt;
    const std::optional<Decimal> rate =
        rateFor(m_currencyUnitId, m_dependencyKey, m_ratesContainerKey, context);
    if (!rate)
        return value.with(IsEquatable(Decimal::notANumber()), keys::decimal);
    return value.with(IsEquatable(Decimal::multiply(*amount, *rate, kEngine)), keys::decimal)
        .with(IsEquatable(m_currencyUnitId), keys::unit);
}

} // namespace zalt
