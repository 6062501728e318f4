// Currencies and crypto-currencies as units, converted through the rates that their feeds
// install in the global context.
#include "Currency/CurrencyUnits.h"

#include "Core/Localizer.h"
#include "Currency/CurrencyCodes.h"
#include "Currency/CurrencyConverters.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"
#include "Units/UnitRegistrar.h"

namespace zalt {

namespace {
const QString kUsd = QStringLiteral("USD");
const QString kCurrencyTable = QStringLiteral("Currency");
const QString kFormatSuffix = QStringLiteral(".format");

// Builds one unit per code in the currency code list, in list order. Each unit converts to and
// from USD through the rates stored under currency_rates and their update time.
std::vector<Unit> makeCurrencyUnits(const Localizer &strings)
{
    std::vector<Unit> units;
    units.reserve(static_cast<size_t>(currencyCodes().size()));
    for (const QString &code : currencyCodes()) {
        QStringList phrases;
        // An upper-case-only code is typed only as written; every other code is typed in lower
        // case or as any of its localized variants.
        if (isUpperCaseOnlyCurrency(code)) {
            phrases.append(code);
        } else {
            phrases.append(code.toLower());
            phrases += strings.variants(code + QStringLiteral(".variants"), kCurrencyTable, true, true);
        }
        QString format = strings.string(code + kFormatSuffix, kCurrencyTable);
        // A format that still contains ".format" is not treated as a real format, and the code
        // itself is shown instead.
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

} // namespace

void registerCurrencyUnits(UnitRegistrar &units)
{
    units.add(makeCurrencyUnits(units.localizer()));
}

// Example: a feed with BTC, EUR and KG, where BTC is not yet known, makes one unit, BTC. EUR is a
// currency and KG is already typed for something else.
int registerCryptoUnits(UnitRegistrar &units, const CurrencyRates &rates)
{
    int made = 0;
    const UnitManager &manager = units.unitManager();
    const UnitConverter &converter = units.unitConverter();
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        const QString &code = it.key();
        // A currency keeps its own unit and takes its rate from the currency feed.
        if (currencyCodeSet().contains(code))
            continue;
        // A feed's code never takes over what a user already types for something else
        // ("M", "KG", "IN"), and a code of blanks could never be typed.
        const QString phrase = canonicalForm(code);
        // Both the canonical form and its lower case are tried, so a phrase known in either
        // spelling blocks the code.
        const auto &phrases = manager.phraseDetector();
        if (code.trimmed().isEmpty() || converter.baseUnits().contains(code) ||
            manager.formats().contains(code) || phrases.contains(phrase) ||
            phrases.contains(phrase.toLower()))
            continue;
        units.add(Unit(code, QStringList{code}, std::nullopt, kUsd, code, false, std::nullopt, std::nullopt,
                       std::make_shared<CurrencyToUsdConverter>(code, rateKeys::cryptoRatesUpdateTime,
                                                                rateKeys::cryptoRates),
                       std::make_shared<UsdToCurrencyConverter>(code, rateKeys::cryptoRatesUpdateTime,
                                                                rateKeys::cryptoRates)),
                  true);
        // Only units handed to the registrar are counted; skipped codes are not.
        ++made;
    }
    return made;
}

} // namespace zalt
