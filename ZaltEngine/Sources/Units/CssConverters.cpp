#include "Units/CssConverters.h"

#include "Units/UnitConverter.h"

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();

const QString kMeter = QStringLiteral("m");
const QString kPixel = QStringLiteral("pixel");
const QString kEm = QStringLiteral("em");
const QString kPpi = QStringLiteral("ppi");

const Decimal &metersPerInch()
{
    static const Decimal value = Decimal::fromString(u"0.0254");
    return value;
}

// The value's number when it is in `unit`; nullptr otherwise.
const Decimal *numberIn(const Value &value, const QString &unit)
{
    const Decimal *number = value.decimal();
    const QString *valueUnit = value.unit();
    return number && valueUnit && *valueUnit == unit ? number : nullptr;
}

// Pixels per metre from the "ppi" variable; empty when it is missing or holds no decimal.
std::optional<Decimal> pixelsPerMeter(Context &context)
{
    const std::optional<Value> ppi = context.getVariable(kPpi);
    // Read whatever it holds: a line that finds no density reads it too.
    context.addDependencyOn(Context::varPrefix + kPpi, {}, IsEquatable(Value()));
    const Decimal *density = ppi ? ppi->decimal() : nullptr;
    if (!density)
        return std::nullopt;
    return Decimal::divide(*density, metersPerInch(), kEngine);
}

Value withNumberIn(const Value &value, const Decimal &number, const QString &unit)
{
    return value.with(IsEquatable(number), keys::decimal, IsEquatable(unit), keys::unit);
}

} // namespace

std::optional<Value> MeterToPixelConverter::convert(const Value &value, Context &context)
{
    const Decimal *meters = numberIn(value, kMeter);
    if (!meters)
        return std::nullopt;
    const std::optional<Decimal> k = pixelsPerMeter(context);
    if (!k)
        return std::nullopt;
    return withNumberIn(value, Decimal::multiply(*meters, *k, kEngine), kPixel);
}

std::optional<Value> PixelToMeterConverter::convert(const Value &value, Context &context)
{
    const Decimal *pixels = numberIn(value, kPixel);
    if (!pixels)
        return std::nullopt;
    const std::optional<Decimal> k = pixelsPerMeter(context);
    if (!k)
        return std::nullopt;
    return withNumberIn(value, Decimal::divide(*pixels, *k, kEngine), kMeter);
}

std::optional<Value> EmToMeterConverter::convert(const Value &value, Context &context)
{
    const Decimal *ems = numberIn(value, kEm);
    if (!ems)
        return std::nullopt;
    const std::optional<Value> em = context.getVariable(kEm);
    context.addDependencyOn(Context::varPrefix + kEm, {}, IsEquatable(Value()));
    const Decimal *size = em ? em->decimal() : nullptr;
    if (!size)
        return std::nullopt;
    // The product takes the variable's unit; an em in ems, or without a unit (which would
    // leave the product in ems), would come straight back to this converter.
    const QString *sizeUnit = em->unit();
    if (!sizeUnit || *sizeUnit == kEm)
        return std::nullopt;
    const Value length = withNumberIn(value, Decimal::multiply(*ems, *size, kEngine), *sizeUnit);
    return m_converter.convert(length, kMeter, context);
}

std::optional<Value> MeterToEmConverter::convert(const Value &value, Context &context)
{
    const Decimal *meters = numberIn(value, kMeter);
    if (!meters)
        return std::nullopt;
    const std::optional<Value> em = context.getVariable(kEm);
    context.addDependencyOn(Context::varPrefix + kEm, {}, IsEquatable(Value()));
    if (!em)
        return std::nullopt;
    const QString *sizeUnit = em->unit();
    if (sizeUnit && *sizeUnit == kEm)
        return std::nullopt;
    // A variable without unit comes back in metres, number unchanged.
    const std::optional<Value> size = m_converter.convert(*em, kMeter, context);
    const Decimal *sizeInMeters = size ? size->decimal() : nullptr;
    if (!sizeInMeters)
        return std::nullopt;
    return withNumberIn(value, Decimal::divide(*meters, *sizeInMeters, kEngine), kEm);
}

} // namespace zalt
