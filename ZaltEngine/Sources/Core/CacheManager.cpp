#include "CacheManager.h"

namespace zalt {

namespace {

bool dependenciesHold(const Dictionary &recorded, const Dictionary &data, const KeyTable &keys)
{
    // Keys interned in the table come with their hashes.
    const bool interned = recorded.internedIn() == keys.serial();
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const IsEquatable *current =
            interned ? data.find(it.key(), keys.hash(it.keyId())) : data.find(it.key());
        if (current) {
            if (!it.value().isEqual(*current))
                return false;
            continue;
        }
        if (it.value().isAbsent())
            continue;
        // A name recorded with the empty value held it: a variable set to nothing, read otherwise
        // now that it is gone. Other keys read an absent one as the empty value.
        const Value *value = it.value().value();
        if (!value || !value->isEmpty() || it.key().startsWith(Context::varPrefix))
            return false;
    }
    return true;
}

} // namespace

CacheManager::CacheManager() = default;

void CacheManager::trimKeys()
{
    if (m_keys.size() > kMaxKeys)
        m_keys.clear();
    else
        m_keys.settle();
}

void CacheManager::compact(CalculatorResult &result)
{
    result.formattedString.squeeze();
    // Recorded with the table's ids, the keys are the table's already; otherwise each key is
    // interned where it lies.
    result.dependencies.squeezeInterned(m_keys);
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
    m_cache.update(key, [&](const StoredResults *older) {
        return older ? older->prepending(result) : StoredResults().prepending(result);
    });
}

void CacheManager::remove(const CalculatorResult &result)
{
    const QString text = result.formattedString.compoundString();
    const std::optional<StoredResults> stored = m_cache.get(text);
    if (!stored)
        return;
    const StoredResults kept = stored->without(result);
    if (kept.size() == stored->size())
        return;
    if (kept.isEmpty())
        m_cache.remove(text);
    else
        m_cache.set(text, kept);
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
    // Only the result that holds is copied.
    return m_cache.read(text, [&](const StoredResults &results) {
        for (const SharedCalculatorResult &result : results) {
            if (dependenciesHold(result->dependencies, data, m_keys))
                return result;
        }
        return SharedCalculatorResult();
    });
}

} // namespace zalt
