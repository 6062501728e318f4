// The calculator's unit registries and the operations that build and register units.
#include "Calculator.h"
#include "IECPrefixes.h"
#include "Localizer.h"
#include "SIPrefixes.h"
#include "Unit.h"
#include "UnitConverter.h"
#include "UnitManager.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();
const QString kFormatPrefix = QStringLiteral("%@ ");

// The parts a prefixed unit shares between SI and IEC prefixes: everything but the ratio.
Unit prefixedUnit(const Unit &unit, const QString &name, const QString &internationalSymbol,
                  const QString &localizedSymbol, const Decimal &ratio)
{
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
    if (unit.localizedSymbol()) {
        localized = localizedSymbol + *unit.localizedSymbol();
        format = kFormatPrefix + *localized;
    } else if (international) {
        format = kFormatPrefix + *international;
    }
    return Unit(internationalSymbol + unit.id(), std::move(phrases), ratio,
                unit.baseUnitId().value_or(unit.id()), std::move(format), false, std::move(international),
                std::move(localized), nullptr, nullptr);
}

} // namespace

std::shared_ptr<UnitManager> Calculator::unitManager()
{
    if (!m_unitManager)
        m_unitManager = std::make_shared<UnitManager>(stringRangeDetector());
    return m_unitManager;
}

std::shared_ptr<UnitConverter> Calculator::unitConverter()
{
    if (!m_unitConverter)
        m_unitConverter = std::make_shared<UnitConverter>();
    return m_unitConverter;
}

std::shared_ptr<SIPrefixes> Calculator::siPrefixes()
{
    if (!m_siPrefixes)
        m_siPrefixes = std::make_shared<SIPrefixes>(localizer());
    return m_siPrefixes;
}

std::shared_ptr<IECPrefixes> Calculator::iecPrefixes()
{
    if (!m_iecPrefixes)
        m_iecPrefixes = std::make_shared<IECPrefixes>(localizer());
    return m_iecPrefixes;
}

Unit Calculator::makeUnit(const QString &id, const std::optional<QString> &key,
                          const std::optional<QString> &baseUnitId, const std::optional<Decimal> &baseRatio,
                          bool isSi, const std::optional<QString> &internationalSymbol,
                          const std::optional<QString> &table,
                          std::shared_ptr<ValueConverter> toBaseValueConverter,
                          std::shared_ptr<ValueConverter> fromBaseValueConverter, bool lowercased)
{
    const QString unitKey = key.value_or(id);
    const QString tableName = table.value_or(QString());
    const std::shared_ptr<Localizer> strings = localizer();

    QStringList phrases =
        strings->variants(unitKey + QStringLiteral(".variants"), tableName, true, lowercased);
    QString format = strings->string(unitKey + QStringLiteral(".format"), tableName);
    std::optional<QString> international = internationalSymbol;
    std::optional<QString> localized;
    if (isSi) {
        const QString symbolKey = unitKey + QStringLiteral(".symbol");
        international = strings->baseString(symbolKey, tableName).value_or(symbolKey);
        localized = strings->translatedString(symbolKey, tableName);
    }
    return Unit(id, std::move(phrases), baseRatio, baseUnitId, std::move(format), isSi,
                std::move(international), std::move(localized), std::move(toBaseValueConverter),
                std::move(fromBaseValueConverter));
}

void Calculator::addUnit(const Unit &unit, bool wordPhrases)
{
    unitManager()->add(unit, wordPhrases);
    unitConverter()->add(unit);
}

void Calculator::addUnits(const std::vector<Unit> &units)
{
    const std::shared_ptr<UnitManager> manager = unitManager();
    const std::shared_ptr<UnitConverter> converter = unitConverter();
    for (const Unit &unit : units) {
        manager->add(unit, true);
        converter->add(unit);
    }
}

std::vector<Unit> Calculator::siPrefixedUnits(const Unit &unit, bool includeNegative)
{
    const Decimal ratio = unit.baseRatio().value_or(Decimal::one());
    std::vector<Unit> units;
    for (const SIPrefix &prefix : siPrefixes()->prefixes()) {
        if (prefix.factor < 0 && !includeNegative)
            continue;
        units.push_back(prefixedUnit(unit, prefix.name, prefix.internationalSymbol, prefix.localizedSymbol,
                                     Decimal::multiplyByPowerOf10(ratio, prefix.factor, kEngine)));
    }
    return units;
}

std::vector<Unit> Calculator::iecPrefixedUnits(const Unit &unit)
{
    static const Decimal kibi(std::int64_t{1024});
    const Decimal ratio = unit.baseRatio().value_or(Decimal::one());
    std::vector<Unit> units;
    for (const IECPrefix &prefix : iecPrefixes()->prefixes()) {
        const Decimal power = Decimal::power(kibi, static_cast<unsigned>(prefix.factor), kEngine);
        units.push_back(prefixedUnit(unit, prefix.name, prefix.internationalSymbol, prefix.localizedSymbol,
                                     Decimal::multiply(ratio, power, kEngine)));
    }
    return units;
}

} // namespace zalt
