#pragma once

#include <QString>

#include <optional>

namespace zalt {

class UnitConverter;

// Lengths, areas and volumes as powers of one length, so that products, quotients, powers and
// roots of them land on a unit of the catalogue ("foot" squared is "foot2", the square root of
// "m2" is "m").

// 1, 2 or 3 for a length, an area or a volume written as a cube of a length (a unit whose base
// is "m", "m2" or "m3"); 0 for every other unit. A capacity (litre, cup, gallon) is a quantity
// of its own: litres over kilometres are fuel per distance, not an area.
int spatialDimension(const UnitConverter &converter, const QString &unitId);

// The length of which `unitId` is the power `dimension`: the unit itself for a length, "foot"
// for "foot2"; empty for an area or a volume that is no power of a length (acre, litre).
std::optional<QString> lengthOf(const UnitConverter &converter, const QString &unitId, int dimension);

// `length` raised to `power`, when the catalogue has that unit ("foot" and 3 give "foot3").
std::optional<QString> poweredLength(const UnitConverter &converter, const QString &length, int power);

} // namespace zalt
