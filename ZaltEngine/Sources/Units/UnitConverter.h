#pragma once

#include "Units/ValueConverter.h"

#include <QHash>

#include <memory>
#include <optional>
#include <utility>

namespace zalt {

class Unit;

// The calculator's conversion table: a converter per ordered pair of unit identifiers and
// the base unit of every unit registered with one. Filled while the calculator is built;
// later additions happen under the engine-wide lock, like every conversion.
class UnitConverter {
public:
    UnitConverter() = default;

    // Registers the unit's ratio converters (both ways) and its own converters to and from
    // its base, and records its base unit. A unit without a base registers nothing.
    void add(const Unit &unit);
    // Stores `converter` under the pair (from, to), replacing any earlier one.
    void add(std::shared_ptr<ValueConverter> converter, const QString &from, const QString &to);

    // `value` in `targetUnitId`:
    // - a value without a string "unit" gets that unit, number unchanged;
    // - a value already in the unit comes back unchanged;
    // - a direct converter's answer (empty included);
    // - else through the common base unit: empty when the source has no base or a step is
    //   missing or empty; a value holding only the NaN decimal when the target has no base or
    //   another base than the source.
    std::optional<Value> convert(const Value &value, const QString &targetUnitId, Context &context) const;
    // The base unit of `unitId`; empty when it was registered without one.
    std::optional<QString> baseUnitId(const QString &unitId) const;
    // Whether `unitId` is a currency or crypto-currency: a unit whose base unit is "USD".
    bool isCurrency(const QString &unitId) const;

    // (from, to)
    using UnitPair = std::pair<QString, QString>;
    const QHash<UnitPair, std::shared_ptr<ValueConverter>> &converters() const { return m_converters; }
    const QHash<QString, QString> &baseUnits() const { return m_baseUnits; }

private:
    void addRatioConverters(const Decimal &ratio, const QString &unitId, const QString &baseUnitId);

    QHash<UnitPair, std::shared_ptr<ValueConverter>> m_converters;
    QHash<QString, QString> m_baseUnits;
};

} // namespace zalt
