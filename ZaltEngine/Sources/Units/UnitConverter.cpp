/*
 * Keeps a conversion table of converters keyed by (from, to) unit pairs, plus each unit's base
 * unit. `add(const Unit&)` stores a unit's ratio converters first and its own converters after, so
 * its own replace them. `convert` tries a direct pair first, and otherwise makes two steps through
 * the shared base. `RatioValueConverter` multiplies a value's decimal by its ratio and relabels
 * the unit. Units must be added before any conversion that needs them.
 */
#include "Units/UnitConverter.h"

#include "Units/RatioValueConverter.h"
#include "Units/Unit.h"

namespace zalt {

namespace {

// Looked up at every conversion: a pair of shared strings is built without an allocation.
UnitConverter::UnitPair pairKey(const QString &from, const QString &to)
{
    return {from, to};
}

} // namespace

std::optional<Value> RatioValueConverter::convert(const Value &value, Context &)
{
    const Decimal *number = value.decimal();
    const QString *unit = value.unit();
    // Only a value with a decimal in exactly this converter's source unit is converted; anything
    // else gives empty, and `UnitConverter::convert` passes that on.
    if (!number || !unit || *unit != m_fromUnitId)
        return std::nullopt;
    // For example, 3 inch with the ratio 0.0254 gives 0.0762 (engine rounding), labelled "m".
    const Decimal product = Decimal::multiply(*number, m_ratio, platform::RoundingBehavior::engine());
    return value.with(IsEquatable(product), keys::decimal, IsEquatable(m_toUnitId), keys::unit);
}

void UnitConverter::add(const Unit &unit)
{
    const std::optional<QString> &base = unit.baseUnitId();
    if (!base)
        return;
    if (m_baseUnits.isEmpty()) {
        // A calculator's set-up registers some 400 units and 800 converters: room for them at
        // once rather than growing through every size on the way.
        m_baseUnits.reserve(512);
        m_converters.reserve(1024);
    }
    if (unit.baseRatio())
        addRatioConverters(*unit.baseRatio(), unit.id(), *base);
    // A unit's own converters come last, so they win over its ratio converters.
    if (unit.toBaseValueConverter())
        add(unit.toBaseValueConverter(), unit.id(), *base);
    if (unit.fromBaseValueConverter())
        add(unit.fromBaseValueConverter(), *base, unit.id());
    // `addRatioConverters` has already recorded the same pair for a unit with a ratio, so this
    // repeats it harmlessly.
    m_baseUnits.insert(unit.id(), *base);
}

void UnitConverter::add(std::shared_ptr<ValueConverter> converter, const QString &from, const QString &to)
{
    m_converters.insert(pairKey(from, to), std::move(converter));
}

void UnitConverter::addRatioConverters(const Decimal &ratio, const QString &unitId, const QString &baseUnitId)
{
    m_baseUnits.insert(unitId, baseUnitId);
    add(std::make_shared<RatioValueConverter>(ratio, unitId, baseUnitId), unitId, baseUnitId);
    // The reverse ratio is rounded, so a round trip can differ in the last digit; a foot (0.3048)
    // gives about 3.2808 feet per metre.
    const Decimal inverse = Decimal::divide(Decimal::one(), ratio, platform::RoundingBehavior::engine());
    add(std::make_shared<RatioValueConverter>(inverse, baseUnitId, unitId), baseUnitId, unitId);
}

std::optional<Value> UnitConverter::convert(const Value &value, const QString &targetUnitId,
                                            Context &context) const
{
    const QString *unit = value.unit();
    // A bare number just takes the target unit; nothing is converted.
    if (!unit)
        return value.with(IsEquatable(targetUnitId), keys::unit);
    if (*unit == targetUnitId)
        return value;
    // A direct pair wins over the base route, as for celsius to kelvin.
    const auto direct = m_converters.constFind(pairKey(*unit, targetUnitId));
    if (direct != m_converters.cend())
        return direct.value()->convert(value, context);

    const auto sourceBase = m_baseUnits.constFind(*unit);
    if (sourceBase == m_baseUnits.cend())
        return std::nullopt;
    const auto targetBase = m_baseUnits.constFind(targetUnitId);
    // Units of different categories, such as metre to gram, give NaN rather than empty.
    if (targetBase == m_baseUnits.cend() || targetBase.value() != sourceBase.value())
        return Value::fromDecimal(Decimal::notANumber());

    const QString &base = sourceBase.value();
    const auto toBase = m_converters.constFind(pairKey(*unit, base));
    // For example, foot to inch goes foot→m by 0.3048, then m→inch by 1/0.0254.
    const auto fromBase = m_converters.constFind(pairKey(base, targetUnitId));
    if (toBase == m_converters.cend() || fromBase == m_converters.cend())
        return std::nullopt;
    const std::optional<Value> inBase = toBase.value()->convert(value, context);
    if (!inBase)
        return std::nullopt;
    return fromBase.value()->convert(*inBase, context);
}

std::optional<QString> UnitConverter::baseUnitId(const QString &unitId) const
{
    const auto found = m_baseUnits.constFind(unitId);
    return found == m_baseUnits.cend() ? std::nullopt : std::optional<QString>(found.value());
}

bool UnitConverter::isCurrency(const QString &unitId) const
{
    const auto found = m_baseUnits.constFind(unitId);
    // A currency is recognised only by its base identifier being "USD".
    return found != m_baseUnits.cend() && found.value() == QLatin1String("USD");
}

} // namespace zalt
