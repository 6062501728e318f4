#include "OperationCalculator.h"

#include "OperationCollection.h"
#include "OperatorCollection.h"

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

} // namespace

OperationCalculator::OperationCalculator(std::shared_ptr<OperatorCollection> operatorCollection,
                                         std::shared_ptr<OperationCollection> operationCollection)
    : m_operatorCollection(std::move(operatorCollection)), m_operationCollection(std::move(operationCollection))
{
}

qint64 OperationCalculator::priorityOf(const Value &operation, bool *known) const
{
    const QString *id = operation.string(keys::operation);
    const std::optional<qint64> own = id ? m_operatorCollection->priority(*id) : std::nullopt;
    if (known)
        *known = own.has_value();
    if (std::optional<qint64> priority = operation.integer(keys::opPriority))
        return *priority;
    return own.value_or(0);
}

std::optional<Value> OperationCalculator::calculate(QList<Value> values, QList<Value> operations,
                                                    Context &context) const
{
    if (values.isEmpty() || operations.size() < values.size() - 1)
        return std::nullopt;
    operations.resize(values.size() - 1);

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
        const Decimal *left = lhs.decimal();
        const Decimal *right = rhs.decimal();
        if ((left && left->isNaN()) || (right && right->isNaN()))
            return Value::fromDecimal(Decimal::notANumber());

        std::optional<Value> result;
        const QString *id = operations.at(best).string(keys::operation);
        if (id) {
            for (const std::shared_ptr<Operation> &operation : m_operationCollection->operations(*id)) {
                result = operation->calculate(lhs, rhs, context);
                if (result)
                    break;
            }
        }
        if (!result) {
            if (!lhs.isEmpty() && !rhs.isEmpty())
                return std::nullopt;
            result = rhs.isEmpty() ? lhs : rhs;
        }
        values[best] = *result;
        values.removeAt(best + 1);
        operations.removeAt(best);
    }
    return values.front();
}

} // namespace zalt
