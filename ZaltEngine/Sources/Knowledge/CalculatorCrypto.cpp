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
    const IsEquatable container = CurrencyRatesContainer::make(rates);
    Context &global = context();
    bool first = false;
    {
        std::lock_guard lock(m_engineLock);
        if (m_stopped.load())
            return;
        // Decided under the lock: two files parsed at once must not both count as the first.
        first = !m_cryptoInitialized;
        if (first) {
            QElapsedTimer timer;
            timer.start();
            initializeCryptoUnits(rates);
            qCInfo(lcZaltEngine, "Measure %s: %f", "Crypto units initialization",
                   static_cast<double>(timer.nsecsElapsed()) / 1e9);
            m_cryptoInitialized = true;
        }
        global.beginUpdates();
        global.set(container, rateKeys::cryptoRates, true);
        global.set(IsEquatable(nextUpdateTime(rateKeys::cryptoRatesUpdateTime)),
                   rateKeys::cryptoRatesUpdateTime, true);
        // The first installation asks for a whole recalculation instead (below).
        global.endUpdates(!first);
    }
    if (!first)
        return;
    std::lock_guard lock(m_delegateMutex);
    if (const std::shared_ptr<CalculatorDelegate> receiver = m_delegate.lock())
        receiver->calculatorUpdated();
}

void Calculator::initializeCryptoUnits(const CurrencyRates &rates)
{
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
        const auto &phrases = manager.phraseDetector().dict();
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
    }
    // Lines calculated before these units existed were read without them.
    m_parts->cacheManager.cache().clearCache();
}

} // namespace zalt
