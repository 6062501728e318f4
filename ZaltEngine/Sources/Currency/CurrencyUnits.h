#pragma once

#include "Currency/CurrencyRatesContainer.h"

namespace zalt {

class UnitRegistrar;

// The eighth set-up step's units: one per currency code, in code-list order, with base "USD",
// phrases and format from the table "Currency" (an upper-case-only code is its own phrase),
// converted through the rates under "currency_rates".
void registerCurrencyUnits(UnitRegistrar &units);

// One unit (base "USD", its code as phrase and format, converted through the rates under
// "crypto_rates") per code of `rates` that is no currency and names no unit yet (neither as
// identifier nor as phrase, in any case), registered in code order. Returns how many it made.
int registerCryptoUnits(UnitRegistrar &units, const CurrencyRates &rates);

} // namespace zalt
