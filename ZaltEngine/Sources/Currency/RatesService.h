#pragma once

#include "Currency/CurrencyRatesContainer.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <functional>
#include <memory>
#include <mutex>

namespace platform {
class HttpClient;
}

namespace zalt {

class CryptoRatesLoader;
class CurrencyRatesLoader;

// The two exchange-rate feeds of one calculator: the currency feed and the crypto-currency feed,
// each with its loader, built once from the feed settings, the folder of their local copies and
// the HTTP client they download with (null: only the local copies are read). Starting and stopping are
// ordered by the service's own lock, so that a feed never starts after stop(); the lock is never held while
// rates are delivered.
//
// Threads: any. Rates reach the installer given to start...() on the thread pool (see
// RatesFeedLoader).
class RatesService final {
public:
    using Installer = std::function<void(const CurrencyRates &rates)>;

    RatesService(RatesFeedSettings settings, const QString &cacheFolder,
                 const std::shared_ptr<platform::HttpClient> &httpClient);
    ~RatesService();
    RatesService(const RatesService &) = delete;
    RatesService &operator=(const RatesService &) = delete;

    const RatesFeedSettings &settings() const { return m_settings; }
    CurrencyRatesLoader &currencyRatesLoader() const { return *m_currencyRatesLoader; }
    CryptoRatesLoader &cryptoRatesLoader() const { return *m_cryptoRatesLoader; }

    // Starts a feed with `install` as the receiver of its rates. A feed without an address is
    // not fetched (said once in the log); nothing starts after stop().
    void startCurrencyRates(Installer install);
    void startCryptoRates(Installer install);
    // Both feeds stop for good.
    void stop();

private:
    const RatesFeedSettings m_settings;
    // Shared with the downloads and parses they have under way.
    const std::shared_ptr<CurrencyRatesLoader> m_currencyRatesLoader;
    const std::shared_ptr<CryptoRatesLoader> m_cryptoRatesLoader;
    std::mutex m_mutex;
    bool m_stopped = false;
};

} // namespace zalt
