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

void CacheManager::compact(CalculatorResult &result)
{
    result.formattedString.squeeze();

    if (m_keys.size() > kMaxSharedKeys)
        m_keys.clear();
    const Dictionary &dependencies = result.dependencies;
    bool shared = true;
    for (auto it = dependencies.cbegin(); it != dependencies.cend() && shared; ++it) {
        const auto found = m_keys.constFind(it.key());
        shared = found != m_keys.cend() && found->constData() == it.key().constData();
    }
    if (shared) {
        result.dependencies.squeeze();
        return;
    }
    Dictionary rebuilt;
    rebuilt.reserve(dependencies.size());
    for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it) {
        auto found = m_keys.constFind(it.key());
        if (found == m_keys.cend())
            found = m_keys.insert(it.key());
        rebuilt.insert(*found, it.value());
    }
    rebuilt.squeeze();
    result.dependencies = std::move(rebuilt);
}

void CacheManager::store(const CalculatorResult &result, const QString &line)
{
    CalculatorResult stored = result;
    stored.extensionsLog.clear();
    compact(stored);
    store(SharedCalculatorResult(std::move(stored)), line);
}

void CacheManager::store(const SharedCalculatorResult &result, const QString &line)
{
    QString key = result->formattedString.compoundString();
    if (key == line)
        key = line;
    const StoredResults older = m_cache.get(key).value_or(StoredResults());
    m_cache.set(key, older.prepending(result));
}

std::optional<CalculatorResult> CacheManager::cachedResult(const QString &text, const Dictionary &data) const
{
    const SharedCalculatorResult result = sharedResult(text, data);
    if (result.isNull())
        return std::nullopt;
    return *result;
}

SharedCalculatorResult CacheManager::sharedResult(const QString &text, const Dictionary &data) const
{
    if (!m_cache.enabled())
        return SharedCalculatorResult();
    const std::optional<StoredResults> results = m_cache.get(text);
    if (!results)
        return SharedCalculatorResult();
    for (const SharedCalculatorResult &result : *results) {
        if (dependenciesHold(result->dependencies, data))
            return result;
    }
    return SharedCalculatorResult();
}

} // namespace zalt
