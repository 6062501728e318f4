#include "AggregateFunctions.h"

#include "OperationCalculator.h"

#include <algorithm>

namespace zalt {

namespace {

const QString kPlus = QStringLiteral("+");
const QString kDivide = QStringLiteral("/");

void recordDependency(Context &context)
{
    context.addDependencyOn(Context::prevResultsKey, IsEquatable(), IsEquatable(Value()));
}

// The values at the end of "prev_results" up to the nearest empty one, in document order;
// empty when there is no list or the last value is empty.
QList<Value> lastRun(const Context &context)
{
    const IsEquatable entry = context.value(Context::prevResultsKey);
    const ValuesList *list = entry.valuesList();
    if (!list)
        return {};
    // Walks back over the block only, not the whole document.
    QList<Value> run;
    for (qsizetype i = list->count() - 1; i >= 0; --i) {
        Value value = list->at(i);
        if (value.isEmpty())
            break;
        run.append(std::move(value));
    }
    std::reverse(run.begin(), run.end());
    return run;
}

std::optional<Value> sumOf(const QList<Value> &run, const OperationCalculator &calculator, Context &context)
{
    const Value plus = Value().with(IsEquatable(kPlus), keys::operation);
    return calculator.calculate(run, QList<Value>(run.size() - 1, plus), context);
}

} // namespace

SumToken::SumToken(OperationCalculator &operationCalculator, QString id, QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_operationCalculator(operationCalculator)
{
}

std::optional<Value> SumToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    const QList<Value> run = lastRun(context);
    if (run.isEmpty())
        return std::nullopt;
    return sumOf(run, m_operationCalculator, context);
}

AvgToken::AvgToken(OperationCalculator &operationCalculator, QString id, QStringList phrases)
    : Function(std::move(id), std::move(phrases)), m_operationCalculator(operationCalculator)
{
}

std::optional<Value> AvgToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    const QList<Value> run = lastRun(context);
    if (run.isEmpty())
        return std::nullopt;
    const std::optional<Value> sum = sumOf(run, m_operationCalculator, context);
    if (!sum)
        return std::nullopt;
    const Value divide = Value().with(IsEquatable(kDivide), keys::operation);
    return m_operationCalculator.calculate({*sum, Value::fromInteger(run.size())}, {divide}, context);
}

std::optional<Value> PrevToken::evaluate(const QList<Value> &, Context &context)
{
    recordDependency(context);
    const IsEquatable entry = context.value(Context::prevResultKey);
    if (const Value *previous = entry.value())
        return *previous;
    return std::nullopt;
}

} // namespace zalt
