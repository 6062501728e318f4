#pragma once

#include "Units/ValueConverter.h"

namespace zalt {

// The converters of "celsius" and "fahrenheit" to and from their base unit "kelvin". Each
// accepts a value with a decimal number in its one source unit (nothing otherwise), computes
// with the engine rounding (to nearest, 38 significant digits) and gives the number in its target unit; other
// attributes of the value are kept. Stateless; the context is not read.

// d + 273.15
class CelsiusToKelvinConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

// d - 273.15
class KelvinToCelsiusConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

// ((d + 459.67) * 5) / 9
class FahnerneitToKelvinUnitConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

// ((d * 9) / 5) - 459.67
class KelvinToFahrenheitConverter final : public ValueConverter {
public:
    std::optional<Value> convert(const Value &value, Context &context) override;
};

} // namespace zalt
