#pragma once

#include "ValueConverter.h"

namespace zalt {

// The converters of a currency to and from its base unit "USD", through the rates installed in
// the context (the calculator's global data, merged into every line's context).
//
// Each accepts only a value with a decimal number in its one source unit ("USD" for the way
// back) and gives nothing otherwise. It records a dependency on `dependencyKey` (the rates'
// installation time, 0 before the first installation), so that a line that converted is
// calculated again when new rates arrive. With a rate for the currency in the container under
// `ratesContainerKey`, the number is divided (to dollars) or multiplied (from dollars) by it
// with the engine rounding (up, scale 38; a zero rate gives the NaN decimal); without one
// (no rates yet, or the feed lacks the code) the number becomes the NaN decimal and the unit
// stays as it was. Other attributes are kept.
//
// Called under the engine-wide lock, like every conversion.
class CurrencyToUsdConverter final : public ValueConverter {
public:
    CurrencyToUsdConverter(QString currencyUnitId, QString dependencyKey, QString ratesContainerKey)
        : m_currencyUnitId(std::move(currencyUnitId)), m_dependencyKey(std::move(dependencyKey)),
          m_ratesContainerKey(std::move(ratesContainerKey))
    {
    }
    std::optional<Value> convert(const Value &value, Context &context) override;

    const QString &currencyUnitId() const { return m_currencyUnitId; }
    const QString &dependencyKey() const { return m_dependencyKey; }
    const QString &ratesContainerKey() const { return m_ratesContainerKey; }

private:
    QString m_currencyUnitId;
    QString m_dependencyKey;
    QString m_ratesContainerKey;
};

class UsdToCurrencyConverter final : public ValueConverter {
public:
    UsdToCurrencyConverter(QString currencyUnitId, QString dependencyKey, QString ratesContainerKey)
        : m_currencyUnitId(std::move(currencyUnitId)), m_dependencyKey(std::move(dependencyKey)),
          m_ratesContainerKey(std::move(ratesContainerKey))
    {
    }
    std::optional<Value> convert(const Value &value, Context &context) override;

    const QString &currencyUnitId() const { return m_currencyUnitId; }
    const QString &dependencyKey() const { return m_dependencyKey; }
    const QString &ratesContainerKey() const { return m_ratesContainerKey; }

private:
    QString m_currencyUnitId;
    QString m_dependencyKey;
    QString m_ratesContainerKey;
};

} // namespace zalt
