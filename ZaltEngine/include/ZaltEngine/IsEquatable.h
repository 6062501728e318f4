#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/FormattedValue.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/Value.h"
#include "ZaltEngine/ValuesList.h"

#include <QHash>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <variant>

namespace zalt {

class IsEquatable;

// Base of the reference kinds stored in values and contexts that the engine core does not
// know by name (such as exchange-rate containers). Immutable once stored.
class EquatableObject {
public:
    virtual ~EquatableObject() = default;
    virtual bool isEqual(const IsEquatable &other) const = 0;
    virtual QString description() const = 0;
};

// Any value that can sit in a Value's attributes or a Context: a comparable value whose
// kind is known at run time, or none. Equality follows the receiver's kind:
// - string: the other is a string, equal under canonical equivalence;
// - double, integer, Boolean: the other is of the same kind with an equal value (a NaN
//   double equals nothing);
// - date: the same point in time; time zone: the same zone;
// - decimal: the other is a number (decimal, integer or double) of the same numeric value;
// - Value, AttributedText, FormattedValue, ValuesList, ElementList, objects: their own
//   structural equality;
// - absent: the other is absent too.
// None equals nothing. Cheap to copy.
class IsEquatable {
public:
    using Object = std::shared_ptr<const EquatableObject>;

    IsEquatable() = default; // none
    IsEquatable(const QString &value) : m_value(value) {}
    IsEquatable(const char *) = delete; // say QStringLiteral(...)
    IsEquatable(double value) : m_value(value) {}
    IsEquatable(qint64 value) : m_value(value) {}
    IsEquatable(int value) : m_value(static_cast<qint64>(value)) {}
    IsEquatable(bool value) : m_value(value) {}
    IsEquatable(const Date &value) : m_value(value) {}
    IsEquatable(const QTimeZone &value) : m_value(value) {}
    IsEquatable(const Decimal &value) : m_value(value) {}
    IsEquatable(const Value &value) : m_value(value) {}
    IsEquatable(const AttributedText &value) : m_value(value) {}
    IsEquatable(const FormattedValue &value)
        : m_value(FormattedBox{std::make_shared<const FormattedValue>(value)})
    {
    }
    IsEquatable(const ValuesList &value) : m_value(value) {}
    IsEquatable(const ElementList &value) : m_value(value) {}
    IsEquatable(Object value) : m_value(std::move(value)) {}

    // What a dependency records for a name that is not in the context at all, which a line reads
    // otherwise than a name holding the empty value (a variable set to nothing).
    static IsEquatable absent()
    {
        IsEquatable marker;
        marker.m_value = Absent{};
        return marker;
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isAbsent() const { return std::holds_alternative<Absent>(m_value); }
    // Whether both hold the same kind (both none included), whatever their values.
    bool isSameKind(const IsEquatable &other) const { return m_value.index() == other.m_value.index(); }
    explicit operator bool() const { return !isNone(); }

    // Typed access: nullptr when this holds another kind or none. Pointers into a temporary
    // would dangle, so these are for named values only.
    const QString *string() const & { return std::get_if<QString>(&m_value); }
    const QString *string() const && = delete;
    const double *doubleValue() const & { return std::get_if<double>(&m_value); }
    const double *doubleValue() const && = delete;
    const qint64 *integer() const & { return std::get_if<qint64>(&m_value); }
    const qint64 *integer() const && = delete;
    const bool *boolean() const & { return std::get_if<bool>(&m_value); }
    const bool *boolean() const && = delete;
    const Date *date() const & { return std::get_if<Date>(&m_value); }
    const Date *date() const && = delete;
    const QTimeZone *timeZone() const & { return std::get_if<QTimeZone>(&m_value); }
    const QTimeZone *timeZone() const && = delete;
    const Decimal *decimal() const & { return std::get_if<Decimal>(&m_value); }
    const Decimal *decimal() const && = delete;
    const Value *value() const & { return std::get_if<Value>(&m_value); }
    const Value *value() const && = delete;
    const AttributedText *attributedText() const & { return std::get_if<AttributedText>(&m_value); }
    const AttributedText *attributedText() const && = delete;
    const FormattedValue *formattedValue() const &
    {
        const FormattedBox *box = std::get_if<FormattedBox>(&m_value);
        return box ? box->value.get() : nullptr;
    }
    const FormattedValue *formattedValue() const && = delete;
    const ValuesList *valuesList() const & { return std::get_if<ValuesList>(&m_value); }
    const ValuesList *valuesList() const && = delete;
    const ElementList *elementList() const & { return std::get_if<ElementList>(&m_value); }
    const ElementList *elementList() const && = delete;
    const Object *object() const & { return std::get_if<Object>(&m_value); }
    const Object *object() const && = delete;
    // The stored object as T when it is one, else nullptr.
    template <typename T> const T *objectAs() const && = delete;
    template <typename T> const T *objectAs() const &
    {
        const Object *o = object();
        return o ? dynamic_cast<const T *>(o->get()) : nullptr;
    }

    // The receiver's kind decides the rule (see the class comment).
    bool isEqual(const IsEquatable &other) const;
    // The default printed form of the value, for debug texts.
    QString description() const;

private:
    // Display strings are rare in contexts and large; boxed, they keep every other kind (and
    // every dictionary entry and attribute) small.
    struct FormattedBox {
        std::shared_ptr<const FormattedValue> value;
    };
    struct Absent {};

    std::variant<std::monostate, QString, double, qint64, bool, Date, QTimeZone, Decimal, Value,
                 AttributedText, FormattedBox, ValuesList, ElementList, Object, Absent>
        m_value;
};

} // namespace zalt

// Keyed stores of comparable values (context data, updates, dependencies).
#include "ZaltEngine/Dictionary.h"
