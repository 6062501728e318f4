// Currencies: one unit per currency code, converted through the rates that the currency feed
// installs in the global context.
#include "Calculator.h"
#include "CalculatorParts.h"
#include "CurrencyCodes.h"
#include "CurrencyConverters.h"
#include "RatesService.h"
#include "Unit.h"

#include "Platform/Clock.h"
#include "ZaltEngine/EngineLog.h"

#include <cmath>
#include <limits>

namespace zalt {

namespace {
// The base unit of every currency unit and the source unit of the way back.
const QString kUsd = QStringLiteral("USD");
// The localizer table that the variants and formats of currencies are looked up in.
const QString kCurrencyTable = QStringLiteral("Currency");
const QString kFormatSuffix = QStringLiteral(".format");
} // namespace

// One unit per code, in currencyCodes() order; upper-case-only codes get the code alone as a
// phrase, others the lower-cased code plus its localized variants.
std::vector<Unit> Calculator::makeCurrencyUnits()
{
    const Localizer &strings = m_parts->localizer;
    std::vector<Unit> units;
    units.reserve(static_cast<size_t>(currencyCodes().size()));
    for (const QString &code : currencyCodes()) {
        QStringList phrases;
        if (isUpperCaseOnlyCurrency(code)) {
            phrases.append(code);
        } else {
            phrases.append(code.toLower());
            phrases += strings.variants(code + QStringLiteral(".variants"), kCurrencyTable, true, true);
        }
        QString format = strings.string(code + kFormatSuffix, kCurrencyTable);
        // When the string returned still contains ".format", the code itself is the format.
        if (format.contains(kFormatSuffix))
            format = code;
        units.emplace_back(code, std::move(phrases), std::nullopt, kUsd, std::move(format), false,
                           std::nullopt, std::nullopt,
                           std::make_shared<CurrencyToUsdConverter>(code, rateKeys::currencyRatesUpdateTime,
                                                                    rateKeys::currencyRates),
                           std::make_shared<UsdToCurrencyConverter>(code, rateKeys::currencyRatesUpdateTime,
                                                                    rateKeys::currencyRates));
    }
    return units;
}

void Calculator::initializeCurrency()
{
    // The units exist before the feed is started and can install its first rates.
    for (const Unit &unit : makeCurrencyUnits())
        addUnit(unit, true);
    // The callback holds only a weak pointer, so the feed does not keep the calculator alive, and
    // rates that arrive after it is gone are dropped.
    m_rates->startCurrencyRates([weak = weak_from_this()](const CurrencyRates &rates) {
        if (const std::shared_ptr<Calculator> calculator = weak.lock())
            calculator->installCurrencyRates(rates);
    });
}

// The time strictly grows from one installation to the next, so dependents always see a change: if
// the stored time is 100.0 and the clock reads 100.0 or earlier, the result is the next double
// above 100.0.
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
    // Checked under the engine lock, so an installation and a stop never interleave.
    std::lock_guard lock(m_engineLock);
    if (m_stopped.load())
        return;
    // Set by merged to the number of earlier rates it kept.
    qsizetype kept = 0;
    const IsEquatable container = CurrencyRatesContainer::make(
        CurrencyRatesContainer::merged(global.value(rateKeys::currencyRates), rates, &kept));
    qCInfo(lcZaltEngine, "Installed %lld currency rates, %lld kept from before",
           static_cast<long long>(rates.size()), static_cast<long long>(kept));
    // Both keys are set within one syncUpdate.
    global.syncUpdate([&] {
        global.set(container, rateKeys::currencyRates, true);
        global.set(IsEquatable(nextUpdateTime(rateKeys::currencyRatesUpdateTime)),
                   rateKeys::currencyRatesUpdateTime, true);
    });
}

} // namespace zalt
