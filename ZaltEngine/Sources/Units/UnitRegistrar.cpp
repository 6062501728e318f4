/*
 * Builds units from the localised string tables, derives prefixed copies of a unit, and registers
 * units. makeUnit() reads a unit's phrases, format and, for SI units, its symbols from the
 * Localizer. prefixedUnit() copies a unit with an SI or IEC prefix put before its id, phrases and
 * symbols. add() hands each unit to the unit manager and then to the unit converter. The prefix
 * builders register nothing: their units take effect only once passed to add().
 */
#include "Units/UnitRegistrar.h"

#include "Core/Localizer.h"
#include "Units/IECPrefixes.h"
#include "Units/SIPrefixes.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();
// A prefixed unit's format is this text followed by its chosen symbol, e.g. "%@ km".
const QString kFormatPrefix = QStringLiteral("%@ ");

// The parts a prefixed unit shares between SI and IEC prefixes: everything but the ratio.
Unit prefixedUnit(const Unit &unit, const QString &name, const QString &internationalSymbol,
                  const QString &localizedSymbol, const Decimal &ratio)
{
    // Left empty rather than an empty list when the unit has no phrases, so the prefixed unit has
    // none either.
    std::optional<QStringList> phrases;
    if (unit.phrases()) {
        phrases.emplace();
        phrases->reserve(unit.phrases()->size());
        for (const QString &phrase : *unit.phrases())
            phrases->append(name + phrase);
    }
    std::optional<QString> international;
    if (unit.internationalSymbol())
        international = internationalSymbol + *unit.internationalSymbol();
    std::optional<QString> localized;
    std::optional<QString> format;
    // The localised symbol wins over the international one for the format; with neither symbol the
    // prefixed unit has no format.
    if (unit.localizedSymbol()) {
        localized = localizedSymbol + *unit.localizedSymbol();
        format = kFormatPrefix + *localized;
    } else if (international) {
        format = kFormatPrefix + *international;
    }
    // The id takes the international prefix symbol, e.g. "k" + "m" = "km". The base is the unit's
    // own base, or the unit itself when it is a base, so each prefixed unit converts straight to
    // the root by its ratio. It has no value converters.
    return Unit(internationalSymbol + unit.id(), std::move(phrases), ratio,
                unit.baseUnitId().value_or(unit.id()), std::move(format), false, std::move(international),
                std::move(localized), nullptr, nullptr);
}

} // namespace

UnitRegistrar::UnitRegistrar(UnitManager &unitManager, UnitConverter &unitConverter,
                             const Localizer &localizer, const SIPrefixes &siPrefixes,
                             const IECPrefixes &iecPrefixes)
    : m_unitManager(unitManager), m_unitConverter(unitConverter), m_localizer(localizer),
      m_siPrefixes(siPrefixes), m_iecPrefixes(iecPrefixes)
{
}

Unit UnitRegistrar::makeUnit(const QString &id, const std::optional<QString> &key,
                             const std::optional<QString> &baseUnitId,
                             const std::optional<Decimal> &baseRatio, bool isSi,
                             const std::optional<QString> &internationalSymbol,
                             const std::optional<QString> &table,
                             std::shared_ptr<ValueConverter> toBaseValueConverter,
                             std::shared_ptr<ValueConverter> fromBaseValueConverter, bool lowercased) const
{
    // The key defaults to the id, so "<id>.variants", "<id>.format" and "<id>.symbol" are read.
    const QString unitKey = key.value_or(id);
    const QString tableName = table.value_or(QString());
    const Localizer &strings = m_localizer;

    QStringList phrases =
        strings.variants(unitKey + QStringLiteral(".variants"), tableName, true, lowercased);
    QString format = strings.string(unitKey + QStringLiteral(".format"), tableName);
    std::optional<QString> international = internationalSymbol;
    std::optional<QString> localized;
    // For an SI unit the given internationalSymbol is ignored; without a base string the key text
    // itself, such as "m.symbol", becomes the symbol.
    if (isSi) {
        const QString symbolKey = unitKey + QStringLiteral(".symbol");
        international = strings.baseString(symbolKey, tableName).value_or(symbolKey);
        localized = strings.translatedString(symbolKey, tableName);
    }
    return Unit(id, std::move(phrases), baseRatio, baseUnitId, std::move(format), isSi,
                std::move(international), std::move(localized), std::move(toBaseValueConverter),
                std::move(fromBaseValueConverter));
}

void UnitRegistrar::add(const Unit &unit, bool wordPhrases)
{
    // Manager first, then converter, as in the list overload.
    m_unitManager.add(unit, wordPhrases);
    m_unitConverter.add(unit);
}

void UnitRegistrar::add(const std::vector<Unit> &units)
{
    for (const Unit &unit : units) {
        m_unitManager.add(unit, true);
        m_unitConverter.add(unit);
    }
}

std::vector<Unit> UnitRegistrar::siPrefixedUnits(const Unit &unit, bool includeNegative) const
{
    // A unit without a base ratio is its own base, so its ratio counts as one.
    const Decimal ratio = unit.baseRatio().value_or(Decimal::one());
    std::vector<Unit> units;
    for (const SIPrefix &prefix : m_siPrefixes.prefixes()) {
        // With includeNegative false, a prefix of factor -3 is skipped while factor 3 is kept.
        if (prefix.factor < 0 && !includeNegative)
            continue;
        // For example, factor 3 on a ratio of 1 gives 1 × 10^3 = 1000.
        units.push_back(prefixedUnit(unit, prefix.name, prefix.internationalSymbol, prefix.localizedSymbol,
                                     Decimal::multiplyByPowerOf10(ratio, prefix.factor, kEngine)));
    }
    return units;
}

std::vector<Unit> UnitRegistrar::iecPrefixedUnits(const Unit &unit) const
{
    // Built once and shared by every call.
    static const Decimal kibi(std::int64_t{1024});
    const Decimal ratio = unit.baseRatio().value_or(Decimal::one());
    std::vector<Unit> units;
    for (const IECPrefix &prefix : m_iecPrefixes.prefixes()) {
        // For example, factor 2 gives 1024^2 = 1048576, times the unit's ratio.
        const Decimal power = Decimal::power(kibi, static_cast<unsigned>(prefix.factor), kEngine);
        units.push_back(prefixedUnit(unit, prefix.name, prefix.internationalSymbol, prefix.localizedSymbol,
                                     Decimal::multiply(ratio, power, kEngine)));
    }
    return units;
}

} // namespace zalt
