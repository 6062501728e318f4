// Crypto-currencies: a second feed whose new codes become units the first time it is installed.
#include "Calculator.h"
#include "CalculatorParts.h"
#include "CurrencyCodes.h"
#include "CurrencyConverters.h"
#include "RatesService.h"
#include "Unit.h"

#include "ZaltEngine/EngineLog.h"

#include <QElapsedTimer>

namespace zalt {

namespace {
const QString kUsd = QStringLiteral("USD");
} // namespace

void Calculator::startCryptoRates()
{
    m_rates->startCryptoRates([weak = weak_from_this()](const CurrencyRates &rates) {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->installCryptoRates(rates);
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
    int made = 0;
    UnitManager &manager = m_parts->unitManager;
    UnitConverter &converter = m_parts->unitConverter;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        const QString &code = it.key();
        // A currency keeps its own unit and takes its rate from the currency feed.
        if (currencyCodeSet().contains(code))
            continue;
        // A feed's code never takes over what a user already types for something else
        // ("M", "KG", "IN"), and a code of blanks could never be typed.
        const QString phrase = canonicalForm(code);
        const auto &phrases = manager.phraseDetector();
        if (code.trimmed().isEmpty() || converter.baseUnits().contains(code) ||
            manager.formats().contains(code) || phrases.contains(phrase) ||
            phrases.contains(phrase.toLower()))
            continue;
        addUnit(Unit(code, QStringList{code}, std::nullopt, kUsd, code, false, std::nullopt, std::nullopt,
                     std::make_shared<CurrencyToUsdConverter>(code, rateKeys::cryptoRatesUpdateTime,
                                                              rateKeys::cryptoRates),
                     std::make_shared<UsdToCurrencyConverter>(code, rateKeys::cryptoRatesUpdateTime,
                                                              rateKeys::cryptoRates)),
                true);
        ++made;
    }
    // Lines calculated before these units existed were read without them.
    if (made > 0)
        m_parts->cacheManager.cache().clearCache();
    return made;
}

} // namespace zalt
