#include "Operations/OperationCalculator.h"

#include "Operations/OperationCollection.h"
#include "Operations/OperatorCollection.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <QVarLengthArray>

#include <algorithm>
#include <set>
#include <vector>

namespace zalt {

namespace {

using reading::isConversionTarget;
using reading::isOperator;
using reading::OperandForm;

// Whether a sum failed as two kinds that do not convert do, which differ as much as a length and
// plain numbers do.
bool failsAsTwoKinds(const Value &sum)
{
    const std::optional<Refusal> reason = refusalOf(sum);
    if (!reason)
        return false;
    switch (*reason) {
    case Refusal::KindsDoNotMeet:
    case Refusal::OperandsDoNotCombine:
        return true;
    default:
        return false;
    }
}

// The leftmost operator of the highest priority among those still waiting before a place of the
// line, for a long line ("1+1+…+1"): the ranked operators are grouped by priority, each group in
// text order with a cursor on its first one still waiting. A line has a handful of priorities,
// and a cursor only moves right, so a step costs the number of priorities above the first
// waiting operator's, however long the line.
class PriorityLevels {
public:
    // The waiting operators, each with its priority and whether it competes ("known").
    template <typename Slots>
    explicit PriorityLevels(const Slots &waiting) : m_retired(static_cast<size_t>(waiting.size()), false)
    {
        for (const auto &slot : waiting) {
            if (!slot.known)
                continue;
            const auto at = levelAt(slot.priority);
            if (at == m_levels.end() || at->priority != slot.priority)
                m_levels.insert(at, Level{slot.priority, 0, 0});
        }
        for (const auto &slot : waiting) {
            if (slot.known)
                ++levelAt(slot.priority)->end;
        }
        size_t begin = 0;
        for (Level &level : m_levels) {
            const size_t size = level.end;
            level.cursor = begin;
            level.end = begin;
            begin += size;
        }
        m_operators.resize(begin);
        qsizetype index = 0;
        for (const auto &slot : waiting) {
            if (slot.known)
                m_operators[levelAt(slot.priority)->end++] = index;
            ++index;
        }
    }

    void retire(qsizetype index) { m_retired[static_cast<size_t>(index)] = true; }

    // The leftmost waiting operator before `end` whose priority is the highest and above
    // `floor`; -1 when there is none.
    qsizetype best(qint64 floor, qsizetype end)
    {
        for (Level &level : m_levels) {
            if (level.priority <= floor)
                break;
            while (level.cursor < level.end && m_retired[static_cast<size_t>(m_operators[level.cursor])])
                ++level.cursor;
            if (level.cursor < level.end && m_operators[level.cursor] < end)
                return m_operators[level.cursor];
        }
        return -1;
    }

private:
    struct Level {
        qint64 priority;
        size_t cursor; // the first of its operators that may still wait
        size_t end;
    };

    // The level of `priority`, or where it belongs: levels run from the highest priority down.
    std::vector<Level>::iterator levelAt(qint64 priority)
    {
        return std::lower_bound(m_levels.begin(), m_levels.end(), priority,
                                [](const Level &level, qint64 p) { return level.priority > p; });
    }

    std::vector<Level> m_levels;
    std::vector<qsizetype> m_operators; // by level, each level's in text order
    std::vector<bool> m_retired;
};

} // namespace

OperationCalculator::OperationCalculator(OperatorCollection &operatorCollection,
                                         OperationCollection &operationCollection,
                                         const UnitConverter &unitConverter)
    : m_operatorCollection(operatorCollection), m_operationCollection(operationCollection),
      m_unitConverter(unitConverter)
{
}

qint64 OperationCalculator::priorityOf(const Value &operation, const QString *id, bool *known) const
{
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
    return reduce(values, operations, forms, context);
}

std::optional<Value> OperationCalculator::calculate(std::initializer_list<Value> values,
                                                    std::initializer_list<Value> operations,
                                                    Context &context) const
{
    const qsizetype count = static_cast<qsizetype>(values.size());
    if (count == 0 || static_cast<qsizetype>(operations.size()) < count - 1)
        return std::nullopt;
    QVarLengthArray<Value, 4> working(values.begin(), values.end());
    QVarLengthArray<OperandForm, 4> forms(count);
    return reduce(working, std::span<const Value>(operations.begin(), static_cast<size_t>(count - 1)), forms,
                  context);
}

Value OperationCalculator::reduce(std::span<Value> values, std::span<const Value> operations,
                                  std::span<OperandForm> forms, Context &context) const
{
    if (values.empty() || operations.size() + 1 != values.size() || forms.size() != values.size())
        return refused(Refusal::MissingOperand);
    // A refusal anywhere is the sequence's, whatever the operators: the leftmost one.
    for (const Value &value : values) {
        if (isRefusal(value))
            return value;
    }
    const qsizetype count = static_cast<qsizetype>(operations.size());

    // Operator i joins the value left of it with value i + 1. A combination keeps its result in
    // the left value and retires the operator; operator i's right value stays value i + 1, and
    // its left value is the one after the nearest waiting operator on its left (or value 0).
    struct Waiting {
        qsizetype previous;
        qsizetype next;
        qint64 priority;
        const QString *id;
        bool known; // whether the operator competes with the ones on its left
    };
    QVarLengthArray<Waiting, 16> waiting(count);
    // The operators "in" whose right value is a conversion target: the first of them waits
    // until everything on its left is one value; the operators after it wait for it.
    std::set<qsizetype> conversions;
    for (qsizetype i = 0; i < count; ++i) {
        Waiting &slot = waiting[i];
        slot.previous = i - 1;
        slot.next = i + 1;
        slot.id = operations[i].string(keys::operation);
        slot.priority = priorityOf(operations[i], slot.id, &slot.known);
        if (slot.id && isOperator(slot.id, u"in") && isConversionTarget(values[i + 1]))
            conversions.insert(i);
    }
    // A few operators are compared directly; a long line ranks them by priority.
    constexpr qsizetype directComparisons = 32;
    std::optional<PriorityLevels> ranked;
    if (count > directComparisons)
        ranked.emplace(waiting);

    qsizetype first = 0;
    while (first < count) {
        // The first operator always competes (with its priority, even when unknown); the
        // others only with a known priority, and a tie goes to the leftmost.
        const qsizetype end = conversions.empty() ? count : *conversions.begin();
        qsizetype best = first;
        if (ranked) {
            const qsizetype challenger = ranked->best(waiting[first].priority, end);
            if (challenger >= 0)
                best = challenger;
        } else {
            qint64 top = waiting[first].priority;
            for (qsizetype i = waiting[first].next; i < end; i = waiting[i].next) {
                if (waiting[i].known && waiting[i].priority > top) {
                    best = i;
                    top = waiting[i].priority;
                }
            }
        }

        const qsizetype left = waiting[best].previous < 0 ? 0 : waiting[best].previous + 1;
        const qsizetype right = best + 1;
        const Value &lhs = values[left];
        const Value &rhs = values[right];
        const Decimal *leftDecimal = lhs.decimal();
        const Decimal *rightDecimal = rhs.decimal();
        // A number that failed before it came here (a literal beyond the decimal's range).
        if ((leftDecimal && leftDecimal->isNaN()) || (rightDecimal && rightDecimal->isNaN()))
            return refused(Refusal::NoResult);

        const QString *id = waiting[best].id;
        const OperandForm leftForm = forms[left];
        const OperandForm rightForm = forms[right];
        if (const std::optional<Refusal> refusal =
                reading::refusalToMeet(id, lhs, leftForm, rhs, rightForm, m_unitConverter))
            return refused(*refusal);
        // The numbers of a fraction with a unit after it are divided, and the quotient takes the
        // unit (1/2 kg is 0.5 kg).
        std::optional<QString> fractionUnit;
        if (reading::unitBelongsToFraction(id, lhs, rhs, rightForm))
            fractionUnit = *rhs.unit();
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
                return refused(reading::noCombinationReason(lhs, rightOperand, m_unitConverter));
            result = rightOperand.isEmpty() ? lhs : rightOperand;
        }
        // An operation that refused, or applied but whose number failed, ends the sequence.
        if (isRefusal(*result))
            return *result;
        if (reading::holdsNotANumber(*result))
            return refused(reading::failureReason(id, lhs, rightOperand, m_unitConverter));
        if (fractionUnit)
            result = result->with(IsEquatable(*fractionUnit), keys::unit);
        if (reading::countGivenUnit(id, lhs, leftForm, rhs, rightForm, *result))
            return refused(Refusal::CountGivenUnit);

        // The combined operand keeps what its text said: a negated operand stays as written.
        forms[left] =
            lhs.isEmpty() ? rightForm : OperandForm{false, leftForm.unreadText || rightForm.unreadText};
        values[left] = std::move(*result);

        // Retire the operator; the one before it now has the result as its right value.
        if (ranked)
            ranked->retire(best);
        conversions.erase(best);
        const qsizetype before = waiting[best].previous;
        const qsizetype after = waiting[best].next;
        if (after < count)
            waiting[after].previous = before;
        if (before >= 0) {
            waiting[before].next = after;
            const QString *beforeId = waiting[before].id;
            if (isOperator(beforeId, u"in")) {
                if (isConversionTarget(values[left]))
                    conversions.insert(before);
                else
                    conversions.erase(before);
            }
        } else {
            first = after;
        }
    }
    return std::move(values.front());
}

Value OperationCalculator::addToTotal(const Value &total, const Value &value, qsizetype line,
                                      Context &context) const
{
    if (isRefusal(total))
        return total;
    if (isRefusal(value))
        return value;
    if (reading::addsToTotalOfKind(total, value, m_unitConverter)) {
        static const Value plus = Value().with(IsEquatable(QStringLiteral("+")), keys::operation);
        const std::optional<Value> sum = calculate({total, value}, {plus}, context);
        if (sum && !failsAsTwoKinds(*sum))
            return *sum;
    }
    return reading::totalOfTwoKinds(line, total, value, m_unitConverter);
}

} // namespace zalt
