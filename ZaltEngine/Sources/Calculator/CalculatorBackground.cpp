// The writers that change the global context between calculations: the rate feeds, the minute
// clock and the place-name answers. Each takes the engine-wide lock and tells the delegate once.
#include "Calculator/Calculator.h"
#include "Calculator/CalculatorParts.h"
#include "Core/EngineLog.h"
#include "Currency/CurrencyUnits.h"
#include "Currency/RatesService.h"
#include "Dates/MinuteTimer.h"
#include "Places/GeoNamesManager.h"
#include "Platform/Clock.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <cmath>
#include <limits>

namespace zalt {

// Exchange rates.

void Calculator::startCurrencyRates()
{
    m_rates->startCurrencyRates([weak = weak_from_this()](const CurrencyRates &rates) {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->installCurrencyRates(rates);
    });
}

void Calculator::startCryptoRates()
{
    m_rates->startCryptoRates([weak = weak_from_this()](const CurrencyRates &rates) {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->installCryptoRates(rates);
    });
}

double Calculator::nextUpdateTime(const QString &key)
{
    double time = m_clock->now().secondsSinceReferenceDate();
    const IsEquatable previous = m_context->value(key);
    if (const double *before = previous.doubleValue(); before && !(time > *before))
        time = std::nextafter(*before, std::numeric_limits<double>::infinity());
    return time;
}

void Calculator::installCurrencyRates(const CurrencyRates &rates)
{
    // An empty feed says nothing about any rate.
    if (rates.isEmpty())
        return;
    Context &global = context();
    std::lock_guard lock(m_engineLock);
    if (m_stopped.load())
        return;
    qsizetype kept = 0;
    const IsEquatable container = CurrencyRatesContainer::make(
        CurrencyRatesContainer::merged(global.value(rateKeys::currencyRates), rates, &kept));
    qCInfo(lcZaltEngine, "Installed %lld currency rates, %lld kept from before",
           static_cast<long long>(rates.size()), static_cast<long long>(kept));
    global.syncUpdate([&] {
        global.set(container, rateKeys::currencyRates, true);
        global.set(IsEquatable(nextUpdateTime(rateKeys::currencyRatesUpdateTime)),
                   rateKeys::currencyRatesUpdateTime, true);
    });
}

void Calculator::installCryptoRates(const CurrencyRates &rates)
{
    // An empty feed says nothing about any rate, and makes no units.
    if (rates.isEmpty())
        return;
    Context &global = context();
    bool recalculate = false;
    {
        std::lock_guard lock(m_engineLock);
        if (m_stopped.load())
            return;
        // Each installation makes units for the codes that have none yet; lines read before a
        // unit existed must all be read again, so that asks for a whole recalculation instead of
        // a context notification. Decided under the lock: two files parsed at once must not both
        // count as the first.
        QElapsedTimer timer;
        timer.start();
        const int made = initializeCryptoUnits(rates);
        if (made > 0)
            qCInfo(lcZaltEngine, "Measure %s: %f", "Crypto units initialization",
                   static_cast<double>(timer.nsecsElapsed()) / 1e9);
        recalculate = !m_cryptoInitialized || made > 0;
        m_cryptoInitialized = true;
        qsizetype kept = 0;
        const IsEquatable container = CurrencyRatesContainer::make(
            CurrencyRatesContainer::merged(global.value(rateKeys::cryptoRates), rates, &kept));
        qCInfo(lcZaltEngine, "Installed %lld crypto-currency rates, %lld kept from before",
               static_cast<long long>(rates.size()), static_cast<long long>(kept));
        global.beginUpdates();
        global.set(container, rateKeys::cryptoRates, true);
        global.set(IsEquatable(nextUpdateTime(rateKeys::cryptoRatesUpdateTime)),
                   rateKeys::cryptoRatesUpdateTime, true);
        global.endUpdates(!recalculate);
    }
    if (!recalculate)
        return;
    std::lock_guard lock(m_delegateMutex);
    if (const std::shared_ptr<CalculatorDelegate> receiver = m_delegate.lock())
        receiver->calculatorUpdated();
}

int Calculator::initializeCryptoUnits(const CurrencyRates &rates)
{
    const int made = registerCryptoUnits(m_parts->unitRegistrar, rates);
    // Lines calculated before these units existed were read without them.
    if (made > 0)
        m_parts->cacheManager.cache().clearCache();
    return made;
}

// The minute clock.

bool Calculator::minuteTimerActive() const
{
    return m_minuteTimer->isActive();
}

void Calculator::minuteTimerDing()
{
    // The main thread never waits for a calculation: the update takes the engine-wide lock on a
    // thread of the pool. The pool holds the calculator only weakly.
    QThreadPool::globalInstance()->start([weak = weak_from_this()] {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->updateCurrentTime();
    });
}

void Calculator::updateCurrentTime()
{
    if (m_stopped.load())
        return;
    Context &global = context();
    std::lock_guard lock(m_engineLock);
    // Read under the lock: of two updates, the later one writes the later time.
    const platform::Date now = m_clock->now();
    const QTimeZone zone = m_clock->timeZone();
    global.syncUpdate([&] {
        global.setValue(Context::currentTimeKey, now);
        // The local zone follows the system setting: a change shows at the next tick.
        if (global.currentTimeZone() != zone)
            global.setValue(Context::currentTimeZoneKey, zone);
    });
}

// Place names.

void Calculator::startGeoNameBatch()
{
    m_geoNamesManager->beginBatch();
}

void Calculator::resolveGeoNames(const Dictionary &lineDependencies)
{
    // The completions hold the calculator: a look-up under way when the worker is rebuilt still
    // completes into this calculator's global context (which nobody is told about).
    m_geoNamesManager->resolveDependencies(
        lineDependencies, [calculator = shared_from_this()](const QString &key, const QString &identifier) {
            calculator->installGeoName(key, identifier);
        });
}

void Calculator::installGeoName(const QString &key, const QString &identifier)
{
    // Answers arrive on the main thread, which must not wait for a calculation: the write takes
    // the engine-wide lock on a thread of the pool.
    QThreadPool::globalInstance()->start([calculator = shared_from_this(), key, identifier] {
        std::lock_guard lock(calculator->m_engineLock);
        Context &global = calculator->context();
        global.syncUpdate([&global, &key, &identifier] { global.setValue(key, identifier); });
    });
}

} // namespace zalt
