#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zalt {

// The 178 currencies every calculator knows, in their fixed order (also the order of the
// quick-type hints). Each becomes a unit whose base unit is "USD"; "USD" is among them. The
// last nineteen are crypto-currencies whose rates the currency feed carries too.
const QStringList &currencyCodes();
// currencyCodes() as a set, for membership tests.
const QSet<QString> &currencyCodeSet();

// Currencies named by their upper-case code alone: their lower-cased codes and names are
// ordinary words or the phrases of other things ("cup", "sum").
bool isUpperCaseOnlyCurrency(const QString &code);

} // namespace zalt
