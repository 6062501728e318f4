// The CSS units: pixels through the pixel density "ppi", ems through the size "em".
#include "Units/CssUnits.h"

#include "Units/CssConverters.h"
#include "Units/UnitRegistrar.h"
#include "ZaltEngine/Context.h"

namespace zalt {

void registerCssUnits(UnitRegistrar &units, Context &global)
{
    global.setVariable(Value::fromInteger(96), QStringLiteral("ppi"));
    global.setVariable(Value::fromInteger(16).with(IsEquatable(QStringLiteral("pixel")), keys::unit),
                       QStringLiteral("em"));
    // Hidden from the variables extractor, so that the word "em" is left to the unit.
    global.setValue(Context::hiddenVarPrefix + QStringLiteral("em"), IsEquatable(true));

    const QString css = QStringLiteral("Css");
    const QString meter = QStringLiteral("m");
    units.add(units.makeUnit(QStringLiteral("pixel"), std::nullopt, meter, std::nullopt, false, std::nullopt,
                             css, std::make_shared<PixelToMeterConverter>(),
                             std::make_shared<MeterToPixelConverter>(), true),
              true);
    UnitConverter &converter = units.unitConverter();
    units.add(units.makeUnit(QStringLiteral("em"), std::nullopt, meter, std::nullopt, false, std::nullopt,
                             css, std::make_shared<EmToMeterConverter>(converter),
                             std::make_shared<MeterToEmConverter>(converter), true),
              true);
}

} // namespace zalt
