#include "CacheManager.h"

namespace zalt {

namespace {

bool dependenciesHold(const Dictionary &recorded, const Dictionary &data)
{
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const auto current = data.constFind(it.key());
        if (current != data.cend()) {
            if (!it.value().isEqual(current.value()))
                return false;
            continue;
        }
        const Value *value = it.value().value();
        if (!value || !value->isEmpty())
            return false;
    }
    return true;
}

} // namespace

CacheManager::CacheManager() = default;

CalculatorResult CacheManager::compacted(const CalculatorResult &result)
{
    CalculatorResult kept = result;
    kept.formattedString.squeeze();
    kept.dependencies.squeeze();
    return kept;
}

void CacheManager::store(const CalculatorResult &result)
{
    const QString key = result.formattedString.compoundString();
    QList<CalculatorResult> results = m_cache.get(key).value_or(QList<CalculatorResult>());
    results.prepend(compacted(result));
    while (results.size() > m_cacheLevel)
        results.removeLast();
    m_cache.set(key, std::move(results));
}

std::optional<CalculatorResult> CacheManager::cachedResult(const QString &text, const Dictionary &data) const
{
    if (!m_cache.enabled())
        return std::nullopt;
    const std::optional<QList<CalculatorResult>> results = m_cache.get(text);
    if (!results)
        return std::nullopt;
    for (const CalculatorResult &result : *results) {
        if (dependenciesHold(result.dependencies, data))
            return result;
    }
    return std::nullopt;
}

} // namespace zalt
