#pragma once

#include "Units/Unit.h"

#include <memory>
#include <optional>
#include <vector>

namespace zalt {

class IECPrefixes;
class Localizer;
class SIPrefixes;
class UnitConverter;
class UnitManager;
class ValueConverter;

// Makes units from the string tables and registers them: every unit (catalogue, currencies, CSS
// units, crypto-currencies, script units) goes to the unit manager (phrases, symbols, format)
// and then the unit converter. Refers to the calculator's parts, which outlive it; used on the
// thread that holds the engine-wide lock.
class UnitRegistrar {
public:
    UnitRegistrar(UnitManager &unitManager, UnitConverter &unitConverter, const Localizer &localizer,
                  const SIPrefixes &siPrefixes, const IECPrefixes &iecPrefixes);

    UnitManager &unitManager() const { return m_unitManager; }
    UnitConverter &unitConverter() const { return m_unitConverter; }
    const Localizer &localizer() const { return m_localizer; }

    // A unit from the string tables: phrases "<key>.variants" in `table` (base variants merged
    // in, lower-cased when asked), the format "<key>.format"; for an SI unit the international
    // symbol is the base "<key>.symbol" and the localised one the translation's (none when it
    // has none), otherwise `internationalSymbol` and no localised one. The key is `id` when
    // absent; no `table` means the default table. Registers nothing.
    Unit makeUnit(const QString &id, const std::optional<QString> &key,
                  const std::optional<QString> &baseUnitId, const std::optional<Decimal> &baseRatio,
                  bool isSi, const std::optional<QString> &internationalSymbol,
                  const std::optional<QString> &table, std::shared_ptr<ValueConverter> toBaseValueConverter,
                  std::shared_ptr<ValueConverter> fromBaseValueConverter, bool lowercased) const;
    // Registers one unit; `wordPhrases` adds its phrases as given (the built-in units), false
    // normalises their white space first (script units).
    void add(const Unit &unit, bool wordPhrases);
    // Registers each unit in order, as word phrases.
    void add(const std::vector<Unit> &units);
    // One new unit per SI prefix in prefix order (the ten negative factors only when
    // `includeNegative`): "k" + id, "kilo" + each phrase, "k" + each symbol, the format
    // "%@ " + the prefixed symbol, the ratio times 10^factor; registers nothing.
    std::vector<Unit> siPrefixedUnits(const Unit &unit, bool includeNegative) const;
    // The same over the eight IEC prefixes (ratio times 1024^factor).
    std::vector<Unit> iecPrefixedUnits(const Unit &unit) const;

private:
    UnitManager &m_unitManager;
    UnitConverter &m_unitConverter;
    const Localizer &m_localizer;
    const SIPrefixes &m_siPrefixes;
    const IECPrefixes &m_iecPrefixes;
};

} // namespace zalt
