/*
 * Builds the two rate-feed loaders of a calculator and starts or stops them. Each loader gets its
 * own PeriodicFileLoader over the shared cache folder and HTTP client. The start calls and stop()
 * share m_mutex and the m_stopped flag, so a start that takes the lock after stop() has set the
 * flag does nothing. stop() releases the lock before it stops the loaders.
 */
#include "Currency/RatesService.h"

#include "Core/EngineLog.h"
#include "Currency/CryptoRatesLoader.h"
#include "Currency/CurrencyRatesLoader.h"
#include "Currency/PeriodicFileLoader.h"

namespace zalt {

RatesService::RatesService(RatesFeedSettings settings, const QString &cacheFolder,
                           const std::shared_ptr<platform::HttpClient> &httpClient)
    : m_settings(std::move(settings)), m_currencyRatesLoader(std::make_shared<CurrencyRatesLoader>(
                                           std::make_shared<PeriodicFileLoader>(cacheFolder, httpClient))),
      m_cryptoRatesLoader(
          std::make_shared<CryptoRatesLoader>(std::make_shared<PeriodicFileLoader>(cacheFolder, httpClient)))
{
    // Only a note in the log: the loaders are still built, with the null client passed on to their
    // file loaders.
    if ((m_settings.currencyRatesUrl || m_settings.cryptoRatesUrl) && !httpClient)
        qCInfo(lcZaltEngine,
               "No HTTP client: the rate feeds are not downloaded, only their local copies read");
}

RatesService::~RatesService() = default;

void RatesService::startCurrencyRates(Installer install)
{
    // Checked before taking the lock: m_settings is const and cannot change after construction, so
    // no lock is needed to read it.
    if (!m_settings.currencyRatesUrl) {
        qCInfo(lcZaltEngine, "No address set for the currency rates feed (%s): currency rates are not loaded",
               qUtf8Printable(RatesFeedSettings::currencyRatesUrlKey));
        return;
    }
    std::lock_guard lock(m_mutex);
    // Read under the lock that stop() sets the flag with, so no feed starts between stop() setting
    // the flag and it stopping the loaders.
    if (m_stopped)
        return;
    m_currencyRatesLoader->start(*m_settings.currencyRatesUrl, std::move(install),
                                 m_settings.refreshInterval);
}

void RatesService::startCryptoRates(Installer install)
{
    if (!m_settings.cryptoRatesUrl) {
        qCInfo(lcZaltEngine,
               "No address set for the crypto-currency rates feed (%s): crypto-currency rates are not loaded",
               qUtf8Printable(RatesFeedSettings::cryptoRatesUrlKey));
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return;
    m_cryptoRatesLoader->start(*m_settings.cryptoRatesUrl, std::move(install), m_settings.refreshInterval);
}

void RatesService::stop()
{
    {
        // Only the flag is set under the lock. A start waiting on the lock afterwards sees the
        // flag and returns, so the loaders need not be stopped while it is held.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    // Results of a retired calculator reach nobody, so its downloads would only cost traffic.
    m_currencyRatesLoader->stop();
    m_cryptoRatesLoader->stop();
}

} // namespace zalt
