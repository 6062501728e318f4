/*
 * Relates length, area and volume units through their base unit and an id convention: a length id
 * followed by its power digit. spatialDimension and lengthOf call each other for volumes, and
 * poweredLength checks a built id against both.
 */
#include "Units/SpatialUnits.h"

#include "Units/UnitConverter.h"

namespace zalt {

std::optional<QString> lengthOf(const UnitConverter &converter, const QString &unitId, int dimension)
{
    if (dimension == 1)
        return unitId;
    // Only the last character is chopped, so this covers single-digit powers: "foot3" with 3 gives
    // "foot", while "acre" with 2 fails here.
    if (!unitId.endsWith(QString::number(dimension)))
        return std::nullopt;
    const QString length = unitId.chopped(1);
    return spatialDimension(converter, length) == 1 ? std::optional<QString>(length) : std::nullopt;
}

int spatialDimension(const UnitConverter &converter, const QString &unitId)
{
    const std::optional<QString> base = converter.baseUnitId(unitId);
    if (!base)
        return 0;
    if (*base == QLatin1String("m"))
        return 1;
    if (*base == QLatin1String("m2"))
        return 2;
    // A unit based on "m3" counts only when its id is the cube of a length, so "foot3" gives 3 and
    // "litre" gives 0. Areas based on "m2" give 2 without such a check.
    if (*base == QLatin1String("m3"))
        return lengthOf(converter, unitId, 3) ? 3 : 0;
    return 0;
}

std::optional<QString> poweredLength(const UnitConverter &converter, const QString &length, int power)
{
    const QString id = length + QString::number(power);
    // The built id must be a unit the converter knows with the matching dimension: "foot" and 2
    // give "foot2" only if "foot2" has base "m2".
    return spatialDimension(converter, id) == power ? std::optional<QString>(id) : std::nullopt;
}

} // namespace zalt
