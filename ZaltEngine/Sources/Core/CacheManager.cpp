#include "Core/CacheManager.h"

namespace zalt {

bool CacheManager::KeyFilter::follow(const Dictionary &data, KeyTable &keys, qsizetype lookUps)
{
    qsizetype from = 0;
    if (m_keys == keys.serial() && data.extendsKeys(m_stamp)) {
        from = m_stamp.size;
        if (from == data.size())
            return true;
    } else {
        m_searched += lookUps;
        if (m_searched < data.size())
            return false;
        m_searched = 0;
        std::fill(m_bits.begin(), m_bits.end(), 0);
        m_keys = keys.serial();
    }
    const bool interned = data.internedIn() == keys.serial();
    for (auto it = data.iteratorAt(from); it != data.cend(); ++it) {
        const size_t id = static_cast<size_t>(interned ? it.keyId() : keys.intern(it.key()));
        if (id / 64 >= m_bits.size())
            m_bits.resize(std::max(id / 64 + 1, 2 * m_bits.size()), 0);
        m_bits[id / 64] |= uint64_t(1) << (id % 64);
    }
    m_stamp = data.keysStamp();
    return true;
}

bool CacheManager::dependenciesHold(const Dictionary &recorded, const Dictionary &data) const
{
    // Keys interned in the table come with their ids (and hashes): one that the data does not
    // hold needs no search. Others are searched for by their texts.
    const bool interned = recorded.internedIn() == m_keys.serial();
    const bool filtered = interned && m_dataKeys.follow(data, m_keys, recorded.size());
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const IsEquatable *current = nullptr;
        if (!interned) {
            current = data.find(it.key());
        } else if (!filtered || m_dataKeys.holds(it.keyId())) {
            current = data.find(it.key(), m_keys.hash(it.keyId()));
        }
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

CacheManager::CacheManager() = default;

void CacheManager::trimKeys(qsizetype held)
{
    if (m_keys.size() > kMaxKeys + 2 * held)
        m_keys.clear();
}

void CacheManager::compact(CalculatorResult &result)
{
    result.formattedString.squeeze();
    // Recorded with the table's ids, the keys are the table's already; otherwise each key is
    // interned where it lies. What a line wrote it mostly read too (a variable it names).
    result.dependencies.squeezeInterned(m_keys);
    result.updates.squeezeInterned(m_keys);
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
    const QString key = result->formattedString.compoundString();
    storeUnder(result, key == line ? line : key);
}

void CacheManager::storeUnder(const SharedCalculatorResult &result, const QString &text)
{
    m_cache.update(text, [&](const StoredResults *older) {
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
            if (dependenciesHold(result->dependencies, data))
                return result;
        }
        return SharedCalculatorResult();
    });
}

} // namespace zalt
