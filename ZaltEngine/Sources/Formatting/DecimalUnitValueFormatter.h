#pragma once

#include "Formatting/ValueFormatter.h"

#include <memory>

namespace zalt {

class UnitConverter;
class UnitManager;
class ZaltEngineNumberFormatter;

// Shows every numeric value: its number in its numeral system ("nsystem": "hex", "oct",
// "bin" or "sci"; decimal otherwise), with the unit's display format, the sign in front of
// everything, at most "precision" fraction digits (2 when the context holds no integer
// there), two fraction digits for a currency amount with exactly one (12.5 shows 12.50), and
// a short text for a column too narrow for the regular one: the regular text when it has at most
// eight characters, else the number in scientific form with the same unit text and sign
// ($1.235E12, 7.671E18 mi) when that is shorter, else the regular text. A short text never
// drops the unit: three currencies, or a distance and its number, must not look the same. A
// decimal value that is not zero but would round to zero at that precision is shown in
// scientific form (1E-6), never as 0.
//
// Gives nothing for a value without a decimal number or with the not-a-number decimal. Records
// the context's dependency on "precision" and changes nothing else. Used under the engine-wide
// lock, like the number formatter it drives.
class DecimalUnitValueFormatter final : public ValueFormatter {
public:
    DecimalUnitValueFormatter(ZaltEngineNumberFormatter &numberFormatter, UnitManager &unitCollection,
                              UnitConverter &unitConverter);

    ZaltEngineNumberFormatter &numberFormatter() const { return m_numberFormatter; }
    UnitManager &unitCollection() const { return m_unitCollection; }
    UnitConverter &unitConverter() const { return m_unitConverter; }

    std::optional<FormattedValue> format(const Value &value, Context &context) override;

    // `format` with every "%@" replaced by `number` and every "%%" by "%"; any other "%" stays.
    static QString applyFormat(const QString &format, const QString &number);

private:
    ZaltEngineNumberFormatter &m_numberFormatter;
    UnitManager &m_unitCollection;
    UnitConverter &m_unitConverter;
};

} // namespace zalt
