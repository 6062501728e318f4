#pragma once

#include "Unit.h"

namespace zalt {

// The angle units the trigonometric functions convert through.
inline const QString radianUnitId = QStringLiteral("radian");
inline const QString degreeUnitId = QStringLiteral("degree");

// The squared (power 2) or cubed (3) form of `unit`: identifier `unit.id()` + the digit
// ("m2"), phrases from `templates` (each template with every phrase and symbol of the unit in
// place of its "%@"; a template without "%@" gives nothing and is logged once per phrase), no
// symbols, the format `format` with the unit's format in place of its "%@", the ratio raised
// to the power (engine rounding: up, scale 38) and the base identifier + the digit.
Unit poweredUnit(const Unit &unit, int power, const QStringList &templates, const QString &format);

} // namespace zalt
