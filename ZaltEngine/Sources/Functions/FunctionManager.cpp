#include "Functions/FunctionManager.h"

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
