// Currencies: one unit per currency code, converted through the rates that the currency feed
// installs in the global context; and the retirement of the calculator's background work.
#include "Calculator.h"
#include "CryptoRatesLoader.h"
#include "CurrencyCodes.h"
#include "CurrencyConverters.h"
#include "CurrencyRatesLoader.h"
#include "Localizer.h"
#include "PeriodicFileLoader.h"
#include "Platform/Clock.h"
#include "Unit.h"
#include "ZaltEngine/EngineLog.h"

#include <cmath>
#include <limits>

namespace zalt {

namespace {
const QString kUsd = QStringLiteral("USD");
const QString kCurrencyTable = QStringLiteral("Currency");
const QString kFormatSuffix = QStringLiteral(".format");
} // namespace

RatesFeedSettings Calculator::ratesFeedSettings()
{
    std::lock_guard lock(m_ratesLoadersMutex);
    if (!m_ratesFeedSettings)
        m_ratesFeedSettings = RatesFeedSettings::fromSettings();
    return *m_ratesFeedSettings;
}

void Calculator::setRatesFeedSettings(RatesFeedSettings settings)
{
    std::lock_guard lock(m_ratesLoadersMutex);
    m_ratesFeedSettings = std::move(settings);
}

std::shared_ptr<CurrencyRatesLoader> Calculator::currencyRatesLoader()
{
    const RatesFeedSettings feeds = ratesFeedSettings();
    std::lock_guard lock(m_ratesLoadersMutex);
    if (!m_currencyRatesLoader)
        m_currencyRatesLoader =
            std::make_shared<CurrencyRatesLoader>(std::make_shared<PeriodicFileLoader>(feeds.cacheFolder));
    return m_currencyRatesLoader;
}

void Calculator::initializeCurrency()
{
    const std::shared_ptr<Localizer> strings = localizer();
    for (const QString &code : currencyCodes()) {
        QStringList phrases;
        if (isUpperCaseOnlyCurrency(code)) {
            phrases.append(code);
        } else {
            phrases.append(code.toLower());
            phrases += strings->variants(code + QStringLiteral(".variants"), kCurrencyTable, true, true);
        }
        QString format = strings->string(code + kFormatSuffix, kCurrencyTable);
        if (format.contains(kFormatSuffix))
            format = code;
        addUnit(Unit(code, std::move(phrases), std::nullopt, kUsd, std::move(format), false, std::nullopt,
                     std::nullopt,
                     std::make_shared<CurrencyToUsdConverter>(code, rateKeys::currencyRatesUpdateTime,
                                                              rateKeys::currencyRates),
                     std::make_shared<UsdToCurrencyConverter>(code, rateKeys::currencyRatesUpdateTime,
                                                              rateKeys::currencyRates)),
                true);
    }
    startCurrencyRates();
}

void Calculator::startCurrencyRates()
{
    const RatesFeedSettings feeds = ratesFeedSettings();
    const std::shared_ptr<CurrencyRatesLoader> loader = currencyRatesLoader();
    if (!feeds.currencyRatesUrl) {
        qCInfo(lcZaltEngine, "No address set for the currency rates feed (%s): currency rates are not loaded",
               qUtf8Printable(RatesFeedSettings::currencyRatesUrlKey));
        return;
    }
    std::lock_guard lock(m_ratesLoadersMutex);
    if (m_stopped.load())
        return;
    loader->start(
        *feeds.currencyRatesUrl,
        [weak = weak_from_this()](const CurrencyRates &rates) {
            if (const std::shared_ptr<Calculator> calculator = weak.lock())
                calculator->installCurrencyRates(rates);
        },
        feeds.refreshInterval);
}

double Calculator::nextUpdateTime(const QString &key)
{
    double time = clock()->now().secondsSinceReferenceDate();
    const IsEquatable previous = m_context->value(key);
    if (const double *before = previous.doubleValue(); before && !(time > *before))
        time = std::nextafter(*before, std::numeric_limits<double>::infinity());
    return time;
}

void Calculator::installCurrencyRates(const CurrencyRates &rates)
{
    const IsEquatable container = CurrencyRatesContainer::make(rates);
    Context &global = context();
    std::lock_guard lock(global.monitor());
    if (m_stopped.load())
        return;
    global.syncUpdate([&] {
        global.set(container, rateKeys::currencyRates, true);
        global.set(IsEquatable(nextUpdateTime(rateKeys::currencyRatesUpdateTime)),
                   rateKeys::currencyRatesUpdateTime, true);
    });
}

void Calculator::stop()
{
    // For good: a retired calculator keeps nothing running, and nothing starts again once
    // isStopped() is true. The minute clock, and both rate loaders: results of a retired
    // calculator reach nobody, so its crypto-currency downloads would only cost traffic.
    m_stopped = true;
    stopMinuteTimer();
    stopGeoNames();
    std::shared_ptr<CurrencyRatesLoader> currency;
    std::shared_ptr<CryptoRatesLoader> crypto;
    {
        std::lock_guard lock(m_ratesLoadersMutex);
        currency = m_currencyRatesLoader;
        crypto = m_cryptoRatesLoader;
    }
    if (currency)
        currency->stop();
    if (crypto)
        crypto->stop();
}

} // namespace zalt
