/*
 * Value is an immutable, reference-counted list of key/attribute pairs kept in a single heap
 * block: a ValueData head followed directly by the pairs. ValueBuilder allocates a block for a
 * known number of pairs, constructs them in place and hands the block to a Value. If the block is
 * not handed on, the builder frees it. Every edit (with, without, merging) builds a new block by
 * copying the pairs in order rather than changing the shared one. Keys are found by a linear scan
 * that compares string data addresses first, and a Value with no attributes carries no block.
 */
#include "ZaltEngine/Value.h"

#include "ZaltEngine/IsEquatable.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zalt {

using Attribute = std::pair<QString, IsEquatable>;

// Where the attributes start behind a block's head.
constexpr size_t kAttributesOffset =
    (sizeof(ValueData) + alignof(Attribute) - 1) / alignof(Attribute) * alignof(Attribute);

const Attribute *attributesOf(const ValueData *data)
{
    return reinterpret_cast<const Attribute *>(reinterpret_cast<const char *>(data) + kAttributesOffset);
}

namespace {
size_t blockSize(quint32 capacity)
{
    return kAttributesOffset + capacity * sizeof(Attribute);
}

void *allocateBlock(quint32 capacity)
{
    return ::operator new(blockSize(capacity));
}
} // namespace

// Fills a new block of room for a known number of attributes, then hands it to a value.
class ValueBuilder {
public:
    // Callers must append no more pairs than `capacity`, because append() does not check for room.
    explicit ValueBuilder(quint32 capacity) : m_data(new (allocateBlock(capacity)) ValueData{1, 0}) {}
    ValueBuilder(const ValueBuilder &) = delete;
    ValueBuilder &operator=(const ValueBuilder &) = delete;
    ~ValueBuilder()
    {
        if (m_data)
            Value::destroy(m_data);
    }

    Attribute *begin() { return const_cast<Attribute *>(attributesOf(m_data)); }
    Attribute *end() { return begin() + m_data->count; }
    void append(const QString &key, IsEquatable value)
    {
        new (end()) Attribute(key, std::move(value));
        ++m_data->count;
    }
    Value take()
    {
        // A builder that received no pairs yields an empty Value, and its destructor frees the
        // unused block.
        if (m_data->count == 0)
            return Value();
        // Clearing m_data hands the block to the Value and keeps the destructor from freeing it.
        return Value(std::exchange(m_data, nullptr));
    }

private:
    ValueData *m_data;
};

namespace {

std::span<const Attribute> attributesSpan(const ValueData *data)
{
    if (!data)
        return {};
    return {attributesOf(data), static_cast<size_t>(data->count)};
}

quint32 countOf(const ValueData *data)
{
    return data ? data->count : 0;
}

// Keys nearly always are copies of the `keys` strings, so they share their characters: found
// by address, and only a key of the same length elsewhere is compared character by character.
bool sameKey(const QString &key, const QString &other)
{
    return key.size() == other.size() &&
           (key.constData() == other.constData() || QStringView(key) == QStringView(other));
}

const IsEquatable *find(const ValueData *data, const QString &key)
{
    for (const auto &[k, v] : attributesSpan(data)) {
        if (sameKey(k, key))
            return &v;
    }
    return nullptr;
}

Value single(const QString &key, IsEquatable value)
{
    ValueBuilder builder(1);
    builder.append(key, std::move(value));
    return builder.take();
}

} // namespace

void Value::addReference(const ValueData *data) noexcept
{
    data->ref.fetch_add(1, std::memory_order_relaxed);
}

void Value::dropReference(const ValueData *data) noexcept
{
    // The thread that drops the last reference frees the block. acq_rel ordering makes earlier
    // writes by other holders visible before destruction.
    if (data->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(data);
}

void Value::destroy(const ValueData *data) noexcept
{
    for (const Attribute &attribute : attributesSpan(data))
        attribute.~Attribute();
    data->~ValueData();
    ::operator delete(const_cast<ValueData *>(data));
}

Value::Value(const Value &other, const IsEquatable &value, const QString &key) : Value(other)
{
    // A none value leaves the copy unchanged, so this cannot remove a key. Use without() for that.
    if (value.isNone())
        return;
    const IsEquatable *existing = find(d, key);
    ValueBuilder builder(countOf(d) + (existing ? 0 : 1));
    // An existing key keeps its position with the new value, and a new key goes last.
    for (const auto &[k, v] : attributesSpan(d))
        builder.append(k, &v == existing ? value : v);
    if (!existing)
        builder.append(key, value);
    *this = builder.take();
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
    ValueBuilder builder(2);
    builder.append(keys::date, date);
    builder.append(keys::unit, QStringLiteral("date"));
    return builder.take();
}

Value Value::fromDay(const Date &noon)
{
    ValueBuilder builder(3);
    builder.append(keys::date, noon);
    builder.append(keys::unit, QStringLiteral("date"));
    builder.append(keys::dayOnly, true);
    return builder.take();
}

Value Value::assignmentMarker()
{
    return single(keys::assignment, qint64{1});
}

IsEquatable Value::attribute(const QString &key) const
{
    const IsEquatable *found = find(d, key);
    return found ? *found : IsEquatable();
}

bool Value::hasAttribute(const QString &key) const
{
    return find(d, key) != nullptr;
}
int Value::attributeCount() const
{
    return static_cast<int>(countOf(d));
}

std::span<const std::pair<QString, IsEquatable>> Value::attributes() const
{
    return attributesSpan(d);
}

const Decimal *Value::decimal() const
{
    const IsEquatable *found = find(d, keys::decimal);
    return found ? found->decimal() : nullptr;
}

const QString *Value::string(const QString &key) const
{
    const IsEquatable *found = find(d, key);
    return found ? found->string() : nullptr;
}

std::optional<qint64> Value::integer(const QString &key) const
{
    const IsEquatable *found = find(d, key);
    const Decimal *decimal = found ? found->decimal() : nullptr;
    if (!decimal)
        return std::nullopt;
    return decimal->toInt64();
}

std::optional<Date> Value::date(const QString &key) const
{
    const IsEquatable *found = find(d, key);
    const Date *date = found ? found->date() : nullptr;
    return date ? std::optional<Date>(*date) : std::nullopt;
}

std::optional<QTimeZone> Value::timeZone(const QString &key) const
{
    const IsEquatable *found = find(d, key);
    const QTimeZone *zone = found ? found->timeZone() : nullptr;
    return zone ? std::optional<QTimeZone>(*zone) : std::nullopt;
}

Value Value::merging(const Value &other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    quint32 added = 0;
    // Shared keys take the other value's attribute but keep this value's order. The other value's
    // new keys follow in its order.
    for (const auto &[key, value] : attributesSpan(other.d))
        added += find(d, key) ? 0 : 1;
    ValueBuilder builder(countOf(d) + added);
    for (const auto &[key, value] : attributesSpan(d)) {
        const IsEquatable *theirs = find(other.d, key);
        builder.append(key, theirs ? *theirs : value);
    }
    for (const auto &[key, value] : attributesSpan(other.d)) {
        if (!find(d, key))
            builder.append(key, value);
    }
    return builder.take();
}

Value Value::with(const IsEquatable &value, const QString &key) const
{
    return Value(*this, value, key);
}

Value Value::with(const IsEquatable &first, const QString &firstKey, const IsEquatable &second,
                  const QString &secondKey) const
{
    // When either value is none, the two single-key edits are chained, so only the value that is
    // not none is applied.
    if (first.isNone() || second.isNone())
        return with(first, firstKey).with(second, secondKey);
    const IsEquatable *firstFound = find(d, firstKey);
    const IsEquatable *secondFound = find(d, secondKey);
    ValueBuilder builder(countOf(d) + (firstFound ? 0 : 1) + (secondFound ? 0 : 1));
    for (const auto &[k, v] : attributesSpan(d))
        builder.append(k, &v == firstFound ? first : (&v == secondFound ? second : v));
    if (!firstFound)
        builder.append(firstKey, first);
    if (!secondFound)
        builder.append(secondKey, second);
    return builder.take();
}

Value Value::with(const QTimeZone &zone, const QString &key) const
{
    return Value(*this, IsEquatable(zone), key);
}

Value Value::without(const QString &key) const
{
    if (!hasAttribute(key))
        return *this;
    // Removing the only attribute yields an empty Value through ValueBuilder::take().
    ValueBuilder builder(countOf(d) - 1);
    for (const auto &[k, v] : attributesSpan(d)) {
        if (!sameKey(k, key))
            builder.append(k, v);
    }
    return builder.take();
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
    // The same block, or two empty values, are equal at once. Otherwise counts must match and
    // every key here must have an equal attribute there.
    if (d == other.d)
        return true;
    if (countOf(d) != countOf(other.d))
        return false;
    for (const auto &[key, value] : attributesSpan(d)) {
        const IsEquatable *theirs = find(other.d, key);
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
    for (const auto &[key, value] : attributesSpan(d))
        body += key + QLatin1Char(':') + value.description() + QLatin1Char('\n');
    // Each attribute takes one "key:description" line inside the braces.
    return QStringLiteral("Value: {\n") + indented(body) + QLatin1Char('}');
}

QString Value::shortDescription() const
{
    QStringList items;
    for (const auto &[key, value] : attributesSpan(d))
        items << key + QLatin1Char(':') + value.description();
    return QStringLiteral("Value(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

namespace decimals {

Decimal negative(const Decimal &d)
{
    // Negation multiplies by -1 under the engine rounding behaviour.
    return Decimal::multiply(d, Decimal(qint64{-1}), platform::RoundingBehavior::engine());
}

Decimal abs(const Decimal &d)
{
    // Subtracts from a default-constructed Decimal under the engine rounding behaviour.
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
    // The part removed by integer(), found as d minus integer(d).
    return Decimal::subtract(d, integer(d));
}

int fractionDigitsCount(const Decimal &d)
{
    // Counts the characters after the "." of toString(). For example, "3.125" gives 3, and text
    // without a point gives 0.
    const QString text = d.toString();
    const QStringList parts = text.split(QLatin1Char('.'));
    return parts.size() < 2 ? 0 : static_cast<int>(parts.at(1).size());
}

} // namespace decimals

} // namespace zalt
