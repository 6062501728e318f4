#include "OperationCalculator.h"

#include "OperationCollection.h"
#include "OperatorCollection.h"

#include "ZaltEngine/IsEquatable.h"

#include <set>
#include <vector>

namespace zalt {

namespace {

// What may follow "in" for it to be a conversion: a unit, a time zone or a numeral system.
bool isConversionTarget(const Value &value)
{
    return value.unit() || value.hasAttribute(keys::timeZone) || value.string(keys::nsystem);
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

// The leftmost operator of the highest priority among those still waiting in a stretch of the
// line, in logarithmic time: a long line ("1+1+…+1") stays linear.
class PriorityTree {
public:
    struct Entry {
        qsizetype index = -1; // -1: nothing ranked
        qint64 priority = 0;
    };

    explicit PriorityTree(qsizetype count)
    {
        while (m_leaves < count)
            m_leaves *= 2;
        m_nodes.resize(2 * static_cast<size_t>(m_leaves));
    }

    void set(qsizetype index, qint64 priority) { update(index, Entry{index, priority}); }
    void clear(qsizetype index) { update(index, Entry{}); }

    // The leftmost highest entry with from <= index < to.
    Entry best(qsizetype from, qsizetype to) const
    {
        Entry left;
        Entry right;
        size_t l = static_cast<size_t>(from + m_leaves);
        size_t r = static_cast<size_t>(to + m_leaves);
        while (l < r) {
            if (l & 1)
                left = higher(left, m_nodes[l++]);
            if (r & 1)
                right = higher(m_nodes[--r], right);
            l /= 2;
            r /= 2;
        }
        return higher(left, right);
    }

private:
    // Of two entries in text order, the higher; the left one on a tie.
    static Entry higher(const Entry &a, const Entry &b)
    {
        if (a.index < 0)
            return b;
        if (b.index < 0)
            return a;
        return b.priority > a.priority ? b : a;
    }

    void update(qsizetype index, Entry entry)
    {
        size_t node = static_cast<size_t>(index + m_leaves);
        m_nodes[node] = entry;
        for (node /= 2; node >= 1; node /= 2)
            m_nodes[node] = higher(m_nodes[2 * node], m_nodes[2 * node + 1]);
    }

    qsizetype m_leaves = 1;
    std::vector<Entry> m_nodes;
};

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
    const qsizetype count = values.size() - 1;
    operations.resize(count);
    forms.resize(values.size());

    // Operator i joins the value left of it with value i + 1. A combination keeps its result in
    // the left value and retires the operator; operator i's right value stays value i + 1, and
    // its left value is the one after the nearest waiting operator on its left (or value 0).
    std::vector<qsizetype> previous(static_cast<size_t>(count));
    std::vector<qsizetype> next(static_cast<size_t>(count));
    std::vector<qint64> priorities(static_cast<size_t>(count));
    std::vector<const QString *> ids(static_cast<size_t>(count));
    PriorityTree ranked(count);
    // The operators "in" whose right value is a conversion target: the first of them waits
    // until everything on its left is one value; the operators after it wait for it.
    std::set<qsizetype> conversions;
    for (qsizetype i = 0; i < count; ++i) {
        previous[i] = i - 1;
        next[i] = i + 1;
        bool known = false;
        priorities[i] = priorityOf(operations.at(i), &known);
        if (known)
            ranked.set(i, priorities[i]);
        ids[i] = operations.at(i).string(keys::operation);
        if (ids[i] && *ids[i] == QLatin1String("in") && isConversionTarget(values.at(i + 1)))
            conversions.insert(i);
    }

    qsizetype first = 0;
    while (first < count) {
        // The first operator always competes (with its priority, even when unknown); the
        // others only with a known priority, and a tie goes to the leftmost.
        const qsizetype end = conversions.empty() ? count : *conversions.begin();
        qsizetype best = first;
        if (first < end) {
            const PriorityTree::Entry challenger = ranked.best(first + 1, end);
            if (challenger.index >= 0 && challenger.priority > priorities[first])
                best = challenger.index;
        }

        const qsizetype left = previous[best] < 0 ? 0 : previous[best] + 1;
        const qsizetype right = best + 1;
        const Value &lhs = values.at(left);
        const Value &rhs = values.at(right);
        const Decimal *leftDecimal = lhs.decimal();
        const Decimal *rightDecimal = rhs.decimal();
        if ((leftDecimal && leftDecimal->isNaN()) || (rightDecimal && rightDecimal->isNaN()))
            return Value::fromDecimal(Decimal::notANumber());

        const QString *id = ids[best];
        const OperandForm leftForm = forms.at(left);
        const OperandForm rightForm = forms.at(right);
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
        const Value rightOperand = fractionUnit ? rhs.without(keys::unit) : rhs;

        std::optional<Value> result;
        if (id) {
            for (Operation *operation : m_operationCollection.operations(*id)) {
                result = operation->calculate(lhs, rightOperand, context);
                if (result)
                    break;
            }
        }
        if (!result) {
            if (!lhs.isEmpty() && !rightOperand.isEmpty())
                return std::nullopt;
            result = rightOperand.isEmpty() ? lhs : rightOperand;
        }
        if (fractionUnit)
            result = result->with(IsEquatable(*fractionUnit), keys::unit);
        // A number followed by words nothing understood ("5 apples") is not a bare number:
        // giving it a unit would show a count of apples as kilograms.
        if (id && givesUnitToUnitless(*id) && result->unit() &&
            ((leftForm.unreadText && !lhs.unit()) || (rightForm.unreadText && !rhs.unit())))
            return std::nullopt;

        // The combined operand keeps what its text said: a negated operand stays as written.
        forms[left] =
            lhs.isEmpty() ? rightForm : OperandForm{false, leftForm.unreadText || rightForm.unreadText};
        values[left] = *result;

        // Retire the operator; the one before it now has the result as its right value.
        ranked.clear(best);
        conversions.erase(best);
        const qsizetype before = previous[best];
        const qsizetype after = next[best];
        if (after < count)
            previous[after] = before;
        if (before >= 0) {
            next[before] = after;
            const QString *beforeId = ids[before];
            if (beforeId && *beforeId == QLatin1String("in")) {
                if (isConversionTarget(values.at(left)))
                    conversions.insert(before);
                else
                    conversions.erase(before);
            }
        } else {
            first = after;
        }
    }
    return values.front();
}

} // namespace zalt
