#pragma once

#include "Units/Unit.h"

#include <QList>

#include <functional>
#include <utility>
#include <vector>

namespace zalt {

class UnitRegistrar;

// The angle units the trigonometric functions convert through.
inline const QString radianUnitId = QStringLiteral("radian");
inline const QString degreeUnitId = QStringLiteral("degree");

// How many groups the built-in catalogue is made of.
inline constexpr int kUnitCatalogueGroups = 10;

// One group of the built-in catalogue, made but not registered.
struct UnitCatalogueGroup {
    QString name;            // its string table ("Length", ...); "Date" for the date unit
    std::vector<Unit> units; // in registration order
    // Phrases that name a unit of the group directly (phrase, unit identifier), added to the
    // unit manager's phrase detector as they are, after the units.
    QList<std::pair<QString, QString>> extraPhrases;
};

// The squared (power 2) or cubed (3) form of `unit`: identifier `unit.id()` + the digit
// ("m2"), phrases from `templates` (each template with every phrase and symbol of the unit in
// place of its "%@"; a template without "%@" gives nothing and is logged once per phrase), no
// symbols, the format `format` with the unit's format in place of its "%@", the ratio raised
// to the power (engine rounding: to nearest, 38 significant digits) and the base identifier + the digit.
Unit poweredUnit(const Unit &unit, int power, const QStringList &templates, const QString &format);

// Makes the built-in catalogue group by group and hands each group to `take`, in registration
// order; registers nothing.
void makeUnitCatalogue(const UnitRegistrar &units, const std::function<void(UnitCatalogueGroup &&)> &take);

// The sixth set-up step: the catalogue, group by group, each group's units and then its extra
// phrases.
void registerUnitCatalogue(UnitRegistrar &units);

} // namespace zalt
