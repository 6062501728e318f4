/*
 * Implements the four temperature converters as one shared guard plus a formula for each pair.
 * convertTemperature checks that the value holds a decimal in the expected source unit and, if so,
 * replaces the number and the unit in one step, keeping the other attributes. The offsets and
 * factors are function-local statics built on first use.
 */
#include "Units/TemperatureConverters.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

const QString kCelsius = QStringLiteral("celsius");
const QString kKelvin = QStringLiteral("kelvin");
const QString kFahrenheit = QStringLiteral("fahrenheit");

// Made once, on first use, and shared by every converter.
const Decimal &kelvinOffset()
{
    static const Decimal value = Decimal::fromString(u"273.15");
    return value;
}

const Decimal &fahrenheitOffset()
{
    static const Decimal value = Decimal::fromString(u"459.67");
    return value;
}

const Decimal &five()
{
    static const Decimal value(std::int64_t{5});
    return value;
}

const Decimal &nine()
{
    static const Decimal value(std::int64_t{9});
    return value;
}

// compute maps the source decimal to the target decimal. It runs only after the guard passes, so a
// value in another unit or without a number costs no arithmetic.
template <typename Compute>
std::optional<Value> convertTemperature(const Value &value, const QString &from, const QString &to,
                                        Compute compute)
{
    const Decimal *number = value.decimal();
    const QString *unit = value.unit();
    // A missing number, a missing unit or a different unit all give nothing, so the caller can try
    // another converter.
    if (!number || !unit || *unit != from)
        return std::nullopt;
    return value.with(IsEquatable(compute(*number)), keys::decimal, IsEquatable(to), keys::unit);
}

} // namespace

std::optional<Value> CelsiusToKelvinConverter::convert(const Value &value, Context &)
{
    // Celsius and kelvin differ only by the offset: 0 celsius gives 273.15 kelvin, and 273.15
    // kelvin gives 0 celsius back.
    return convertTemperature(value, kCelsius, kKelvin,
                              [](const Decimal &d) { return Decimal::add(d, kelvinOffset(), kEngine); });
}

std::optional<Value> KelvinToCelsiusConverter::convert(const Value &value, Context &)
{
    return convertTemperature(value, kKelvin, kCelsius,
                              [](const Decimal &d) { return Decimal::subtract(d, kelvinOffset(), kEngine); });
}

std::optional<Value> FahnerneitToKelvinUnitConverter::convert(const Value &value, Context &)
{
    return convertTemperature(value, kFahrenheit, kKelvin, [](const Decimal &d) {
        // Example: 32 fahrenheit plus 459.67 is 491.67, times 5 is 2458.35, and divided by 9 is
        // 273.15 kelvin. Multiplying before dividing keeps the inexact step to the final division.
        const Decimal shifted = Decimal::add(d, fahrenheitOffset(), kEngine);
        return Decimal::divide(Decimal::multiply(shifted, five(), kEngine), nine(), kEngine);
    });
}

std::optional<Value> KelvinToFahrenheitConverter::convert(const Value &value, Context &)
{
    return convertTemperature(value, kKelvin, kFahrenheit, [](const Decimal &d) {
        // Example: 273.15 kelvin times 9 is 2458.35, divided by 5 is 491.67, and minus 459.67 is
        // 32 fahrenheit, the inverse of the formula above.
        const Decimal scaled = Decimal::divide(Decimal::multiply(d, nine(), kEngine), five(), kEngine);
        return Decimal::subtract(scaled, fahrenheitOffset(), kEngine);
    });
}

} // namespace zalt
