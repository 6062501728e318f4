/*
 * Converts a currency to and from USD: numberIn accepts a value only when it has a number in the
 * expected unit, rate() records the dependency and then reads the rate from the installed
 * container, and the number is divided or multiplied by that rate with engine rounding.
 */
#include "Currency/CurrencyConverters.h"

#include "Currency/CurrencyRatesContainer.h"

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

} // namespace

std::optional<Decimal> CurrencyRateConverter::rate(Context &context) const
{
    // Recorded before the lookup, even when no container exists yet, so a line that found no rate
    // is calculated again once rates arrive.
    context.addDependencyOn(m_dependencyKey, IsEquatable(), IsEquatable(0.0));
    const IsEquatable stored = context.value(m_ratesContainerKey);
    const auto *container = stored.objectAs<CurrencyRatesContainer>();
    // objectAs gives null when nothing under the key is a rates container.
    return container ? container->rate(m_currencyUnitId) : std::nullopt;
}

std::optional<Value> CurrencyToUsdConverter::convert(const Value &value, Context &context)
{
    const Decimal *amount = numberIn(value, currencyUnitId());
    if (!amount)
        return std::nullopt;
    const std::optional<Decimal> found = rate(context);
    if (!found)
        return value.with(IsEquatable(Decimal::notANumber()), keys::decimal);
    // The rate is currency per dollar: 90 with a rate of 0.9 gives 100 USD.
    return value.with(IsEquatable(Decimal::divide(*amount, *found, kEngine)), keys::decimal)
        .with(IsEquatable(kUsd), keys::unit);
}

std::optional<Value> UsdToCurrencyConverter::convert(const Value &value, Context &context)
{
    const Decimal *amount = numberIn(value, kUsd);
    if (!amount)
        return std::nullopt;
    const std::optional<Decimal> found = rate(context);
    if (!found)
        return value.with(IsEquatable(Decimal::notANumber()), keys::decimal);
    // 100 USD with a rate of 0.9 gives 90 of the currency.
    return value.with(IsEquatable(Decimal::multiply(*amount, *found, kEngine)), keys::decimal)
        .with(IsEquatable(currencyUnitId()), keys::unit);
}

} // namespace zalt
