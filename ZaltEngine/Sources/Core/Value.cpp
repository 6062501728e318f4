#include "ZaltEngine/Value.h"

#include "ZaltEngine/IsEquatable.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zalt {

// A value has a few attributes: kept beside the shared block's counts, they cost one
// allocation, not two.
struct ValueData {
    QVarLengthArray<std::pair<QString, IsEquatable>, 3> attributes;
};

namespace {

const std::shared_ptr<const ValueData> &emptyData()
{
    static const std::shared_ptr<const ValueData> empty = std::make_shared<const ValueData>();
    return empty;
}

const IsEquatable *find(const ValueData &data, const QString &key)
{
    for (const auto &[k, v] : data.attributes) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

Value single(const QString &key, IsEquatable value)
{
    auto data = std::make_shared<ValueData>();
    data->attributes.emplace_back(key, std::move(value));
    return Value(std::shared_ptr<const ValueData>(std::move(data)));
}

} // namespace

Value::Value() : d(emptyData())
{
}

Value::Value(std::shared_ptr<const ValueData> data) : d(data ? std::move(data) : emptyData())
{
}

Value::Value(const Value &other, const IsEquatable &value, const QString &key) : d(other.d)
{
    if (value.isNone())
        return;
    auto data = std::make_shared<ValueData>(*other.d);
    auto it = std::find_if(data->attributes.begin(), data->attributes.end(),
                           [&](const auto &entry) { return entry.first == key; });
    if (it != data->attributes.end())
        it->second = value;
    else
        data->attributes.emplace_back(key, value);
    d = std::move(data);
}

Value Value::fromError(const QString &message)
{
    return single(keys::error, message);
}
Value Value::fromUnit(const QString &unitId)
{
    return single(keys::unit, unitId);
}
Value Value::fromTimeZone(const QTimeZone &zone)
{
    return single(keys::timeZone, zone);
}
Value Value::fromDouble(double value)
{
    return single(keys::decimal, Decimal::fromDouble(value));
}
Value Value::fromDecimal(const Decimal &value)
{
    return single(keys::decimal, value);
}
Value Value::fromInteger(qint64 value)
{
    return single(keys::decimal, Decimal(value));
}

Value Value::fromDate(const Date &date)
{
    return single(keys::date, date).with(IsEquatable(QStringLiteral("date")), keys::unit);
}

Value Value::assignmentMarker()
{
    return single(keys::assignment, qint64{1});
}

IsEquatable Value::attribute(const QString &key) const
{
    const IsEquatable *found = find(*d, key);
    return found ? *found : IsEquatable();
}

bool Value::hasAttribute(const QString &key) const
{
    return find(*d, key) != nullptr;
}
bool Value::isEmpty() const
{
    return d->attributes.empty();
}
int Value::attributeCount() const
{
    return static_cast<int>(d->attributes.size());
}

std::span<const std::pair<QString, IsEquatable>> Value::attributes() const
{
    return {d->attributes.constData(), static_cast<size_t>(d->attributes.size())};
}

const Decimal *Value::decimal() const
{
    const IsEquatable *found = find(*d, keys::decimal);
    return found ? found->decimal() : nullptr;
}

const QString *Value::string(const QString &key) const
{
    const IsEquatable *found = find(*d, key);
    return found ? found->string() : nullptr;
}

std::optional<qint64> Value::integer(const QString &key) const
{
    const IsEquatable *found = find(*d, key);
    const Decimal *decimal = found ? found->decimal() : nullptr;
    if (!decimal)
        return std::nullopt;
    return decimal->toInt64();
}

std::optional<Date> Value::date(const QString &key) const
{
    const IsEquatable *found = find(*d, key);
    const Date *date = found ? found->date() : nullptr;
    return date ? std::optional<Date>(*date) : std::nullopt;
}

std::optional<QTimeZone> Value::timeZone(const QString &key) const
{
    const IsEquatable *found = find(*d, key);
    const QTimeZone *zone = found ? found->timeZone() : nullptr;
    return zone ? std::optional<QTimeZone>(*zone) : std::nullopt;
}

Value Value::merging(const Value &other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    auto data = std::make_shared<ValueData>(*d);
    for (const auto &[key, value] : other.d->attributes) {
        auto it = std::find_if(data->attributes.begin(), data->attributes.end(),
                               [&](const auto &entry) { return entry.first == key; });
        if (it != data->attributes.end())
            it->second = value;
        else
            data->attributes.emplace_back(key, value);
    }
    return Value(std::shared_ptr<const ValueData>(std::move(data)));
}

Value Value::with(const IsEquatable &value, const QString &key) const
{
    return Value(*this, value, key);
}

Value Value::with(const QTimeZone &zone, const QString &key) const
{
    return Value(*this, IsEquatable(zone), key);
}

Value Value::without(const QString &key) const
{
    if (!hasAttribute(key))
        return *this;
    auto data = std::make_shared<ValueData>(*d);
    data->attributes.removeIf([&](const auto &entry) { return entry.first == key; });
    return Value(std::shared_ptr<const ValueData>(std::move(data)));
}

Value Value::withUnitIfMissing(const QString &unitId) const
{
    if (unit())
        return *this;
    return with(IsEquatable(unitId), keys::unit);
}

bool Value::isEqual(const IsEquatable &other) const
{
    const Value *value = other.value();
    return value && *this == *value;
}

bool Value::operator==(const Value &other) const
{
    if (d == other.d)
        return true;
    if (d->attributes.size() != other.d->attributes.size())
        return false;
    for (const auto &[key, value] : d->attributes) {
        const IsEquatable *theirs = find(*other.d, key);
        if (!theirs || !value.isEqual(*theirs))
            return false;
    }
    return true;
}

QString Value::description() const
{
    if (isEmpty())
        return QStringLiteral("Value: {}");
    QString body;
    for (const auto &[key, value] : d->attributes)
        body += key + QLatin1Char(':') + value.description() + QLatin1Char('\n');
    return QStringLiteral("Value: {\n") + indented(body) + QLatin1Char('}');
}

QString Value::shortDescription() const
{
    QStringList items;
    for (const auto &[key, value] : d->attributes)
        items << key + QLatin1Char(':') + value.description();
    return QStringLiteral("Value(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

namespace decimals {

Decimal negative(const Decimal &d)
{
    return Decimal::multiply(d, Decimal(qint64{-1}), platform::RoundingBehavior::engine());
}

Decimal abs(const Decimal &d)
{
    if (d.isNegative())
        return Decimal::subtract(Decimal(), d, platform::RoundingBehavior::engine());
    return d;
}

Decimal round(const Decimal &d, int scale)
{
    return d.rounded(scale, platform::RoundingMode::Plain);
}

Decimal integer(const Decimal &d)
{
    return d.rounded(0, platform::RoundingMode::Down);
}

Decimal floatPart(const Decimal &d)
{
    return Decimal::subtract(d, integer(d));
}

int fractionDigitsCount(const Decimal &d)
{
    const QString text = d.toString();
    const QStringList parts = text.split(QLatin1Char('.'));
    return parts.size() < 2 ? 0 : static_cast<int>(parts.at(1).size());
}

} // namespace decimals

} // namespace zalt
