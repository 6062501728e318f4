/*
 * Keeps one phrase detector and one identifier-keyed table in step: add() registers each phrase
 * for the function's identifier and then stores the function under it. Every lookup goes by
 * identifier through the table. evaluateInLine() wraps evaluate() for calls written in a line: it
 * turns a NaN result into a refusal and limits a numeric result to the digits its arguments hold.
 */
#include "Functions/FunctionManager.h"

#include "Reading/Numbers.h"

#include <algorithm>

namespace zalt {

FunctionManager::FunctionManager(StringRangeDetector &stringRangeDetector)
    : m_phraseDetector(stringRangeDetector)
{
    m_phraseDetector.setMaxWordsLookup(7);
}

void FunctionManager::add(std::shared_ptr<Function> function)
{
    if (!function)
        return;
    const QString id = function->id();
    for (const QString &phrase : function->phrases())
        m_phraseDetector.add(phrase, id, true);
    // QHash::insert replaces any function already stored under this identifier, which is how a
    // later registration wins.
    m_evaluators.insert(id, std::move(function));
}

std::optional<Value> FunctionManager::evaluate(const QString &functionId, const QList<Value> &arguments,
                                               Context &context) const
{
    const auto found = m_evaluators.constFind(functionId);
    if (found == m_evaluators.cend())
        return std::nullopt;
    // A script function may register a function under its own identifier while it runs: the
    // table's reference goes then, this one keeps the running function alive.
    const std::shared_ptr<Function> function = found.value();
    return function->evaluate(arguments, context);
}

std::optional<Value> FunctionManager::evaluateInLine(const QString &functionId, const QList<Value> &arguments,
                                                     Context &context) const
{
    std::optional<Value> result = evaluate(functionId, arguments, context);
    // A result without a decimal, such as a date or a zone, passes through unchanged.
    const Decimal *number = result ? result->decimal() : nullptr;
    if (!number)
        return result;
    if (number->isNaN())
        return refused(reading::functionFailureReason(functionId, arguments));
    // Known to no more digits than the numbers it was made of (one rounded below 1E-90).
    int held = Decimal::kMaxDigits;
    for (const Value &argument : arguments) {
        if (const Decimal *x = argument.decimal())
            held = std::min(held, x->heldDigits());
    }
    // Digits are only ever cut, never added: a 16-digit result from those arguments is trimmed to
    // 3.
    if (held < number->heldDigits())
        result = result->with(IsEquatable(number->heldTo(held)), keys::decimal);
    return result;
}

std::optional<int> FunctionManager::argumentCount(const QString &functionId) const
{
    const auto found = m_evaluators.constFind(functionId);
    return found == m_evaluators.cend() ? std::nullopt : found.value()->argumentCount();
}

bool FunctionManager::readsLinesAbove(const QString &functionId) const
{
    const auto found = m_evaluators.constFind(functionId);
    return found != m_evaluators.cend() && found.value()->readsLinesAbove();
}

bool FunctionManager::givesMoment(const QString &functionId) const
{
    const auto found = m_evaluators.constFind(functionId);
    return found != m_evaluators.cend() && found.value()->givesMoment();
}

} // namespace zalt
