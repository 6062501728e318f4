#include "Functions/AggregateFunctions.h"

#include "Operations/OperationCalculator.h"
#include "Reading/Totals.h"

namespace zalt {

namespace {

const QString kDivide = QStringLiteral("/");

void recordDependency(Context &context)
{
    context.addDependencyOn(Context::prevResultsKey, IsEquatable(), IsEquatable(Value()));
}

} // namespace

std::pair<qsizetype, std::optional<Value>> BlockTotal::sum(Context &context)
{
    const IsEquatable entry = context.value(Context::prevResultsKey);
    const ValuesList *list = entry.valuesList();
    if (!list)
        return {0, std::nullopt};
    const qsizetype count = list->count();

    // The kept sum goes on when this list extends its values and nothing since ended the run.
    qsizetype start = -1;
    qsizetype next = 0;
    std::optional<Value> sum;
    bool refusedLine = false;
    if (m_kept && m_list.sharesStoreWith(*list) && m_end <= count) {
        bool runGoesOn = true;
        for (qsizetype i = m_end; i < count && runGoesOn; ++i)
            runGoesOn = !list->at(i).isEmpty();
        if (runGoesOn) {
            start = m_start;
            next = m_end;
            sum = m_sum;
            refusedLine = m_refusedLine;
        }
    }
    if (start < 0) {
        // Walks back over the run only, not the whole document.
        start = count;
        while (start > 0 && !list->at(start - 1).isEmpty())
            --start;
        if (start == count)
            return {0, std::nullopt};
        next = start + 1;
        sum = list->at(start);
        refusedLine = reading::readsRefusedLine(*list, start, next);
    }
    // Only the values added since are looked at: a refused line high in a long block would
    // otherwise be looked for again by every aggregate below it.
    refusedLine = refusedLine || reading::readsRefusedLine(*list, next, count);

    const quint64 recordings = context.dependencyRecordings();
    // The values of the lines are those of lines 1, 2, ... of the document.
    for (qsizetype i = next; i < count && sum; ++i)
        sum = m_operationCalculator.addToTotal(*sum, list->at(i), i + 1, context);

    m_kept = context.dependencyRecordings() == recordings;
    if (m_kept) {
        m_list = *list;
        m_start = start;
        m_end = count;
        m_sum = sum;
        m_refusedLine = refusedLine;
    } else {
        m_list = ValuesList();
        m_sum.reset();
    }
    if (sum && isRefusal(*sum) && refusedLine)
        return {count - start, refused(Refusal::RefusedLineAbove)};
    return {count - start, sum};
}

SumToken::SumToken(OperationCalculator &operationCalculator, QString id, QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_operationCalculator(operationCalculator),
      m_total(operationCalculator)
{
}

std::optional<Value> SumToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    return m_total.sum(context).second;
}

AvgToken::AvgToken(OperationCalculator &operationCalculator, QString id, QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_operationCalculator(operationCalculator),
      m_total(operationCalculator)
{
}

std::optional<Value> AvgToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    const auto [length, sum] = m_total.sum(context);
    if (!sum || isRefusal(*sum))
        return sum;
    const Value divide = Value().with(IsEquatable(kDivide), keys::operation);
    return m_operationCalculator.calculate({*sum, Value::fromInteger(length)}, {divide}, context);
}

std::optional<Value> PrevToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    const IsEquatable entry = context.value(Context::prevResultKey);
    if (const Value *previous = entry.value())
        return isRefusal(*previous) ? refused(Refusal::RefusedLineAbove) : *previous;
    return std::nullopt;
}

} // namespace zalt
