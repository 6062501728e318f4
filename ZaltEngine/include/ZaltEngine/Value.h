#pragma once

#include "Platform/Date.h"
#include "Platform/Decimal.h"

#include <QString>
#include <QTimeZone>

#include <atomic>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zalt {

using platform::Date;
using platform::Decimal;

class IsEquatable;

// The head of a value's attribute block; the attributes follow it in the same allocation, as
// many as it has, so a number costs one small block rather than room for several attributes.
// The empty value has none.
struct ValueData {
    mutable std::atomic<int> ref;
    quint32 count;
};

// The attribute keys a Value carries anywhere in the engine.
namespace keys {
inline const QString decimal = QStringLiteral("decimal");
inline const QString unit = QStringLiteral("unit");
inline const QString nsystem = QStringLiteral("nsystem");
inline const QString date = QStringLiteral("date");
inline const QString timeZone = QStringLiteral("time_zone");
inline const QString operation = QStringLiteral("operation");
inline const QString opPriority = QStringLiteral("opPriority");
inline const QString scale = QStringLiteral("scale");
inline const QString fn = QStringLiteral("fn");
inline const QString assignment = QStringLiteral("assignment");
inline const QString parenthesis = QStringLiteral("parenthesis");
inline const QString error = QStringLiteral("error");
// The function a sign written after a value stands for ("!" is "fact"), or "^" for a power.
inline const QString postfix = QStringLiteral("postfix");
// The power a sign or word written after a value raises it to ("²" and "squared" are 2), beside
// "postfix" = "^".
inline const QString power = QStringLiteral("power");
// On a date: true where it is a day alone, written or counted without a time of day ("March 5",
// "today", "3 days ago"), which shows as a date. A date without it is a moment, shown with its
// time, at noon too ("12:00", "noon").
inline const QString dayOnly = QStringLiteral("day_only");
// How a duration before it is measured from the present ("ago", "from_today", "from_now").
inline const QString relativeDate = QStringLiteral("relative_date");
inline const QString type = QStringLiteral("type");
} // namespace keys

// An immutable bag of named attributes: what the engine computes with. A number holds
// "decimal" (and "unit"), an operator piece "operation", a date "date" and "unit" = "date",
// an error "error"; plain text is the empty value (no attributes).
//
// Include "ZaltEngine/IsEquatable.h" to use attribute(), which returns the comparable-value
// wrapper. Values are cheap to copy (one shared, never-changed attribute table) and compare
// structurally. Every "setter" returns a new value. Safe to read from any thread.
// GCC takes the value in an engaged std::optional for one that may be uninitialized wherever
// the block is read; the counting is out of line so that every such read is here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
class Value {
public:
    Value() noexcept : d(nullptr) {} // the empty value
    Value(const Value &other) noexcept : d(other.d) { retain(d); }
    Value(Value &&other) noexcept : d(std::exchange(other.d, nullptr)) {}
    Value &operator=(const Value &other) noexcept
    {
        retain(other.d);
        release(d);
        d = other.d;
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        const ValueData *mine = d;
        d = other.d;
        other.d = mine;
        return *this;
    }
    ~Value() { release(d); }
    // A new value with `other`'s attributes and `value` under `key` (added or replaced).
    // A none `value` leaves the attributes as they are.
    Value(const Value &other, const IsEquatable &value, const QString &key);

    static Value fromError(const QString &message);
    static Value fromUnit(const QString &unitId);
    static Value fromTimeZone(const QTimeZone &zone);
    static Value fromDouble(double value);
    static Value fromDecimal(const Decimal &value);
    static Value fromInteger(qint64 value);
    // "date" = the date and "unit" = "date": a moment.
    static Value fromDate(const Date &date);
    // A day without a time of day (its noon, by convention): fromDate() and "day_only" = true.
    static Value fromDay(const Date &noon);
    // The value of the assignment sign: "assignment" = the integer 1.
    static Value assignmentMarker();

    // The attribute under `key`, or none.
    IsEquatable attribute(const QString &key) const;
    bool hasAttribute(const QString &key) const;
    bool isEmpty() const { return !d || d->count == 0; }
    int attributeCount() const;
    // Keys and attributes in the value's own (unspecified) order.
    std::span<const std::pair<QString, IsEquatable>> attributes() const;

    // Typed look-ups: nullptr / empty when absent or of another kind.
    const Decimal *decimal() const; // "decimal"
    const QString *string(const QString &key) const;
    const QString *unit() const { return string(keys::unit); }
    // The integer part (fraction dropped toward zero) of a decimal attribute; empty when the
    // key is absent, holds another kind, or does not fit 64 bits.
    std::optional<qint64> integer(const QString &key) const;
    std::optional<Date> date(const QString &key) const;
    std::optional<QTimeZone> timeZone(const QString &key) const;

    // This value's attributes, then every attribute of `other` (other wins on shared keys).
    Value merging(const Value &other) const;
    // A copy with `value` under `key`; a none `value` returns this value unchanged.
    Value with(const IsEquatable &value, const QString &key) const;
    // with(first, firstKey).with(second, secondKey) in one step (the keys differ).
    Value with(const IsEquatable &first, const QString &firstKey, const IsEquatable &second,
               const QString &secondKey) const;
    Value with(const QTimeZone &zone, const QString &key) const;
    // A copy without `key`.
    Value without(const QString &key) const;
    // This value when it already has a string "unit"; otherwise a copy with "unit" = unitId.
    Value withUnitIfMissing(const QString &unitId) const;

    bool isEqual(const IsEquatable &other) const;
    bool operator==(const Value &other) const;
    QString description() const;
    QString shortDescription() const;

    // The shared attribute block: equal for copies of one value (null for the empty value).
    const ValueData *data() const { return d; }

private:
    friend class ValueBuilder;
    // Takes over the one reference of a new block.
    explicit Value(const ValueData *data) noexcept : d(data) {}
    static void retain(const ValueData *data) noexcept
    {
        if (data)
            addReference(data);
    }
    static void release(const ValueData *data) noexcept
    {
        if (data)
            dropReference(data);
    }
    static void addReference(const ValueData *data) noexcept;
    static void dropReference(const ValueData *data) noexcept;
    static void destroy(const ValueData *data) noexcept;

    const ValueData *d;
};
#pragma GCC diagnostic pop

// Helpers on decimal numbers used by operations and functions. None raises; a failed
// step gives NaN.
namespace decimals {
// False for NaN and zero.
inline bool isNegative(const Decimal &d)
{
    return d.isNegative();
}
// d × -1, rounding up at scale 38.
Decimal negative(const Decimal &d);
// |d|: 0 − d (rounding up at scale 38) for a negative d, else d itself.
Decimal abs(const Decimal &d);
// Plain rounding (to nearest, ties away from zero) to `scale` digits after the point.
Decimal round(const Decimal &d, int scale);
// The greatest integer not above d (-2.5 gives -3).
Decimal integer(const Decimal &d);
// d − integer(d): always in [0, 1) (-2.5 gives 0.5).
Decimal floatPart(const Decimal &d);
inline bool isZero(const Decimal &d)
{
    return d.isZero();
}
inline bool notNumber(const Decimal &d)
{
    return d.isNaN();
}
// Digits after "." in the plain text form (12.345 gives 3, 12 gives 0).
int fractionDigitsCount(const Decimal &d);
} // namespace decimals

} // namespace zalt
