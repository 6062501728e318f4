#pragma once

#include "Units/ValueConverter.h"

namespace zalt {

// The converters of a currency to and from its base unit "USD", through the rates installed in
// the context (the calculator's global data, merged into every line's context).
//
// Each accepts only a value with a decimal number in its one source unit ("USD" for the way
// back) and gives nothing otherwise. It records a dependency on `dependencyKey` (the rates'
// installation time, 0 before the first installation), so that a line that converted is
// calculated again when new rates arrive. With a rate for the currency in the container under
// `ratesContainerKey`, the number is divided (to dollars) or multiplied (from dollars) by it
// with the engine rounding (to nearest, 38 significant digits; a zero rate gives the NaN decimal); without
// one (no rates yet, or the feed lacks the code) the number becomes the NaN decimal and the unit stays as it
// was. Other attributes are kept.
//
// Called under the engine-wide lock, like every conversion.
// What both directions share: the currency, the dependency they record and where the rates are.
class CurrencyRateConverter : public ValueConverter {
public:
    CurrencyRateConverter(QString currencyUnitId, QString dependencyKey, QString ratesContainerKey)
        : m_currencyUnitId(std::move(currencyUnitId)), m_dependencyKey(std::move(dependencyKey)),
          m_ratesContainerKey(std::move(ratesContainerKey))
    {
    }

    const QString &currencyUnitId() const { return m_currencyUnitId; }
    const QString &dependencyKey() const { return m_dependencyKey; }
    const QString &ratesContainerKey() const { return m_ratesContainerKey; }

protected:
    // The rate of the currency in `context`, after recording the dependency; none without one.
    std::optional<Decimal> rate(Context &context) const;

private:
    QString m_currencyUnitId;
    QString m_dependencyKey;
    QString m_ratesContainerKey;
};

class CurrencyToUsdConverter final : public CurrencyRateConverter {
public:
    using CurrencyRateConverter::CurrencyRateConverter;
    std::optional<Value> convert(const Value &value, Context &context) override;
};

class UsdToCurrencyConverter final : public CurrencyRateConverter {
public:
    using CurrencyRateConverter::CurrencyRateConverter;
    std::optional<Value> convert(const Value &value, Context &context) override;
};

} // namespace zalt
