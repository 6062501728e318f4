#pragma once

#include "Units/ValueConverter.h"

#include <memory>

namespace zalt {

class UnitConverter;

// The converters of the CSS units "pixel" and "em" to and from their base unit "m". Each
// accepts a value with a decimal number in its one source unit and gives nothing otherwise;
// the result is the value with the new number and unit, other attributes kept. Arithmetic uses
// the engine rounding (to nearest, 38 significant digits); a zero density or em size gives the NaN decimal.
//
// The sizes come from variables of the context given: "ppi" (pixels per inch; its unit, if
// any, is ignored) and "em" (a length in any unit). A converter records a dependency on each
// variable it used ("var_ppi", "var_em") so that lines recalculate when the variable changes,
// and gives nothing when the variable is missing or holds no decimal.
//
// Called under the engine-wide lock, like every conversion.

// m × ppi ÷ 0.0254
class MeterToPixelConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

// px ÷ (ppi ÷ 0.0254)
class PixelToMeterConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

// em × the "em" variable, then to metres through `converter` ("em" = 16 pixel makes 2 em
// 32 pixel first). Nothing when "em" is itself in ems or has no unit: either would send the
// conversion back here without end.
class EmToMeterConverter final : public ValueConverter {
public:
    // `converter` holds this converter among its own and outlives it.
    explicit EmToMeterConverter(UnitConverter &converter) : m_converter(converter) {}
    std::optional<Value> convert(const Value &value, Context &context) override;

private:
    UnitConverter &m_converter;
};

// m ÷ (the "em" variable in metres, through `converter`; a variable without unit counts as
// metres). Nothing when "em" is itself in ems.
class MeterToEmConverter final : public ValueConverter {
public:
    // `converter` holds this converter among its own and outlives it.
    explicit MeterToEmConverter(UnitConverter &converter) : m_converter(converter) {}
    std::optional<Value> convert(const Value &value, Context &context) override;

private:
    UnitConverter &m_converter;
};

} // namespace zalt
