#pragma once

#include "ZaltEngine/IsEquatable.h"

#include <QMap>
#include <QString>

#include <optional>

namespace zalt {

// Exchange rates as a feed gives them: code to how many units of that currency one US dollar
// buys. Codes are kept as written in the feed.
using CurrencyRates = QMap<QString, Decimal>;

// The context keys under which installed rates and their installation times live in the
// calculator's global context. A time is a double, seconds since 1 January 2001 00:00 UTC.
namespace rateKeys {
inline const QString currencyRates = QStringLiteral("currency_rates");
inline const QString currencyRatesUpdateTime = QStringLiteral("currency_rates_update_time");
inline const QString cryptoRates = QStringLiteral("crypto_rates");
inline const QString cryptoRatesUpdateTime = QStringLiteral("crypto_rates_update_time");
} // namespace rateKeys

// One installation of a feed's rates, stored in a context as a comparable object. Immutable.
// Two containers are equal when they hold the same codes with numerically equal rates.
class CurrencyRatesContainer final : public EquatableObject {
public:
    explicit CurrencyRatesContainer(CurrencyRates rates) : m_rates(std::move(rates)) {}

    const CurrencyRates &rates() const { return m_rates; }
    // The rate of `code`; empty when the feed had none.
    std::optional<Decimal> rate(const QString &code) const;

    bool isEqual(const IsEquatable &other) const override;
    QString description() const override;

    // The container as a context value.
    static IsEquatable make(CurrencyRates rates);
    // `rates` laid over those of `installed` (a container, or anything else for none): a feed
    // replaces the rates it names, and a code it lacks keeps the rate it had. `kept` receives
    // how many rates came from `installed` alone.
    static CurrencyRates merged(const IsEquatable &installed, const CurrencyRates &rates, qsizetype *kept);

private:
    CurrencyRates m_rates;
};

} // namespace zalt
