#include "OperationCalculator.h"

#include "OperationCollection.h"
#include "OperatorCollection.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {

// What may follow "in" for it to be a conversion: a unit, a time zone or a numeral system.
bool isConversionTarget(const Value &value)
{
    return value.unit() || value.hasAttribute(keys::timeZone) || value.string(keys::nsystem);
}

// The index of the first conversion among the operators, or -1.
qsizetype firstConversion(const QList<Value> &values, const QList<Value> &operations)
{
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const QString *id = operations.at(i).string(keys::operation);
        if (id && *id == QLatin1String("in") && isConversionTarget(values.at(i + 1)))
            return i;
    }
    return -1;
}

bool isPlainNumber(const Value &value)
{
    const Decimal *d = value.decimal();
    return d && !d->isNaN() && !value.unit();
}

// The operators whose plain meaning gives a unit-less operand the other operand's unit.
bool givesUnitToUnitless(const QString &id)
{
    return id == QLatin1String("in") || id == QLatin1String("+") || id == QLatin1String("-");
}

} // namespace

OperationCalculator::OperationCalculator(OperatorCollection &operatorCollection,
                                         OperationCollection &operationCollection)
    : m_operatorCollection(operatorCollection), m_operationCollection(operationCollection)
{
}

qint64 OperationCalculator::priorityOf(const Value &operation, bool *known) const
{
    const QString *id = operation.string(keys::operation);
    const std::optional<qint64> own = id ? m_operatorCollection.priority(*id) : std::nullopt;
    if (known)
        *known = own.has_value();
    if (std::optional<qint64> priority = operation.integer(keys::opPriority))
        return *priority;
    return own.value_or(0);
}

std::optional<Value> OperationCalculator::calculate(QList<Value> values, QList<Value> operations,
                                                    Context &context, QList<OperandForm> forms) const
{
    if (values.isEmpty() || operations.size() < values.size() - 1)
        return std::nullopt;
    operations.resize(values.size() - 1);
    forms.resize(values.size());

    while (values.size() > 1) {
        // A conversion waits until everything on its left is one value; the operators after it
        // wait for the conversion.
        const qsizetype conversion = firstConversion(values, operations);
        const qsizetype end = conversion < 0 ? operations.size() : conversion;
        // With one operation left there is nothing to rank.
        qsizetype best = 0;
        qint64 bestPriority = end > 1 ? priorityOf(operations.at(0), nullptr) : 0;
        for (qsizetype j = 1; j < end; ++j) {
            bool known = false;
            const qint64 priority = priorityOf(operations.at(j), &known);
            if (!known)
                continue;
            if (bestPriority < priority) {
                best = j;
                bestPriority = priority;
            }
        }

        const Value &lhs = values.at(best);
        const Value &rhs = values.at(best + 1);
        const Decimal *leftDecimal = lhs.decimal();
        const Decimal *rightDecimal = rhs.decimal();
        if ((leftDecimal && leftDecimal->isNaN()) || (rightDecimal && rightDecimal->isNaN()))
            return Value::fromDecimal(Decimal::notANumber());

        const QString *id = operations.at(best).string(keys::operation);
        const OperandForm leftForm = forms.at(best);
        const OperandForm rightForm = forms.at(best + 1);
        // A unit written after a fraction of two plain numbers belongs to the fraction: the
        // numbers are divided and the quotient takes the unit (1/2 kg is 0.5 kg). A percentage
        // is no such unit: dividing by one divides by its fraction (50 / 10% is 500).
        std::optional<QString> fractionUnit;
        if (id && *id == QLatin1String("/") && rightForm.unitAfterNumber && isPlainNumber(lhs) &&
            rightDecimal && rhs.unit() && *rhs.unit() != QLatin1String("percent")) {
            // A numerator not read whole ("2 1/2 cups") would give the unit a wrong amount.
            if (leftForm.unreadText)
                return std::nullopt;
            fractionUnit = *rhs.unit();
        }
        const Value right = fractionUnit ? rhs.without(keys::unit) : rhs;

        std::optional<Value> result;
        if (id) {
            for (Operation *operation : m_operationCollection.operations(*id)) {
                result = operation->calculate(lhs, right, context);
                if (result)
                    break;
            }
        }
        if (!result) {
            if (!lhs.isEmpty() && !right.isEmpty())
                return std::nullopt;
            result = right.isEmpty() ? lhs : right;
        }
        if (fractionUnit)
            result = result->with(IsEquatable(*fractionUnit), keys::unit);
        // A number followed by words nothing understood ("5 apples") is not a bare number:
        // giving it a unit would show a count of apples as kilograms.
        if (id && givesUnitToUnitless(*id) && result->unit() &&
            ((leftForm.unreadText && !lhs.unit()) || (rightForm.unreadText && !rhs.unit())))
            return std::nullopt;

        // The combined operand keeps what its text said: a negated operand stays as written.
        forms[best] =
            lhs.isEmpty() ? rightForm : OperandForm{false, leftForm.unreadText || rightForm.unreadText};
        values[best] = *result;
        values.removeAt(best + 1);
        operations.removeAt(best);
        forms.removeAt(best + 1);
    }
    return values.front();
}

} // namespace zalt
